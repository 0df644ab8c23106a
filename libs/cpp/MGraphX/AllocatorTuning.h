#pragma once

#include <cstddef>

namespace MGraphX {

// Sets the C library's allocator up for a program that holds pictures of
// up to a gigabyte on several threads at once, beside a window that must
// not wait for them. Call once at program start, before other threads run.
// Does nothing where the C library offers no such setting.
void tuneAllocator();

// Blocks of at least this many bytes (photos, files read whole, large
// encoded output) get mappings of their own once tuneAllocator has run.
constexpr std::size_t pictureMappingThreshold = std::size_t(32) << 20;

} // namespace MGraphX
