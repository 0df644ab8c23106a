// The C library's allocator for the export benchmarks.
#pragma once

#include "AllocatorTuning.h"

#include <QtGlobal>

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace BenchAllocator {

// --malloc MMAP,TRIM,ARENAS (bytes, bytes, count) sets the C library's
// allocator so instead of the program's own settings, to compare them.
inline void tune(int argc, char** argv)
{
    bool ownAllocatorSettings = false;
    for (int i = 1; i + 1 < argc; ++i) {
        long mmapThreshold = 0;
        long trimThreshold = 0;
        int arenas = 0;
        if (qstrcmp(argv[i], "--malloc") == 0
            && std::sscanf(argv[i + 1], "%ld,%ld,%d", &mmapThreshold, &trimThreshold, &arenas) == 3) {
#if defined(__GLIBC__)
            mallopt(M_MMAP_THRESHOLD, int(mmapThreshold));
            mallopt(M_TRIM_THRESHOLD, int(trimThreshold));
            if (arenas > 0)
                mallopt(M_ARENA_MAX, arenas);
#endif
            ownAllocatorSettings = true;
        }
    }
    if (!ownAllocatorSettings)
        MGraphX::tuneAllocator();
}

} // namespace BenchAllocator
