#include "AllocatorTuning.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MGraphX {

void tuneAllocator()
{
#if defined(__GLIBC__)
    // Blocks below this come from the heap and are reused after free; the
    // default (at most 32 MB, adjusted on the fly) sends every photo buffer to
    // its own mapping, whose pages are faulted in anew each time.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    // Keep up to this much free memory at the top of the heap.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    // Threads that allocate get arenas of their own, and an arena keeps
    // what it has once held: the export's threads, each with a photo, would
    // keep a photo's worth of memory each. One heap for everybody lets a
    // buffer freed on one thread serve the next photo on another; the
    // photo buffers are too few for the shared lock to matter.
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace MGraphX
