#include "AllocatorTuning.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MGraphX {

void tuneAllocator()
{
#if defined(__GLIBC__)
    // Photo-sized blocks get mappings of their own. A block on the heap is
    // allocated, grown (with a copy) and freed under the lock of the one
    // arena, and freeing one may give the heap's top back to the system
    // under that lock too: with photos up to 256 MB on the heap, a worker
    // growing or freeing one held the window's smallest allocation for
    // over 100 ms. A mapping is made under the lock in microseconds, grown
    // by the system without a copy and unmapped with no lock held. And a
    // freed photo leaves the process at once, where the heap kept it (up
    // to half a gigabyte at its top) beside the next photos' memory: what
    // the process holds is what its photos hold, which is what the
    // export's budget charges. Blocks of the window's size (a preview, a
    // picture on screen) stay on the heap, reused without a call to the
    // system: mapped too, each one's pages faulted in afresh made the
    // window wait more, not less.
    mallopt(M_MMAP_THRESHOLD, int(pictureMappingThreshold));
    // What the heap keeps free at its top for the next blocks; beyond it
    // the top goes back to the system, a few milliseconds at most under
    // the lock.
    mallopt(M_TRIM_THRESHOLD, int(2 * pictureMappingThreshold));
    // One heap for every thread: each arena keeps what it has once held,
    // so the many threads that work on photos (the export's, the pool's,
    // the rows') would each keep up to the trim threshold of smaller
    // blocks. With photos mapped apart, what the shared lock guards is
    // quick to do.
    mallopt(M_ARENA_MAX, 1);
#endif
}

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    // Under the heap's lock: visiting the free blocks takes well under a
    // millisecond, giving back the pages of a freed file or grey picture
    // (tens of megabytes) up to a few tens of milliseconds, as its unmap
    // would.
    malloc_trim(0);
#endif
}

} // namespace MGraphX
