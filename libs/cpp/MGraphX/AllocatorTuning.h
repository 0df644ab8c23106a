#pragma once

#include <cstddef>

namespace MGraphX {

// Sets the C library's allocator up for a program that holds pictures of
// up to a gigabyte on several threads at once, beside a window that must
// not wait for them. Call once at program start, before other threads run.
// Does nothing where the C library offers no such setting.
void tuneAllocator();

// Gives the pages of the heap's free blocks back to the system, wherever
// they lie in it. Blocks under the mapping threshold (a file's bytes, a
// grey or palette picture, an encoder's output) stay in the heap once
// freed, and a small block left after them keeps the heap's top from
// shrinking: call it once a photo's work is over and its memory freed, so
// that the process holds what the photos at work hold, which is what the
// export's budget charges. Does nothing where the C library offers no
// such call.
void giveBackFreedMemory();

// Blocks of at least this many bytes (photos, files read whole, large
// encoded output) get mappings of their own once tuneAllocator has run.
constexpr std::size_t pictureMappingThreshold = std::size_t(32) << 20;

} // namespace MGraphX
