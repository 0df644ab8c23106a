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
#endif
}

} // namespace MGraphX
