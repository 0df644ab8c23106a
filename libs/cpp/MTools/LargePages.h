#pragma once

#include <QtGlobal>

namespace MTools {

// Asks the system to back the whole 2 MiB pages inside `data` (`bytes`
// long, not yet written) with large pages where it can. A picture or a
// file's bytes of hundreds of megabytes then takes 512 times fewer page
// faults to fill and page releases to give back: in 4 KiB pages, freeing a
// gigabyte takes a tenth of a second of processor time or more, filling it
// seconds on a virtual machine, and a Stop waits for the freeing. Blocks
// under 32 MiB are left alone: the allocator keeps those in its own heap,
// where the advice would outlive the block; larger ones are mappings of
// their own, which go with their advice when freed. Changes nothing where
// the system has no large pages.
void adviseLargePages(void* data, qint64 bytes);

} // namespace MTools
