/*
 * Yields the smaller of the processor's vector width and an adjustable limit, so raising the limit
 * never selects instructions the processor lacks.
 */
#include "VectorSupport.h"

#include <algorithm>
#include <atomic>

namespace MGraphX {

namespace {

std::atomic<int> widthLimit { int(VectorWidth::Widest) };

int processorWidth()
{
#if defined(__GNUC__) && defined(__x86_64__)
    // Widest needs AVX2 as well; AVX-512F alone gives Baseline.
    static const int width = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2")
        ? int(VectorWidth::Widest)
        : __builtin_cpu_supports("avx2") ? int(VectorWidth::Wide)
                                         : int(VectorWidth::Baseline);
    return width;
#else
    return int(VectorWidth::Baseline);
#endif
}

} // namespace

VectorWidth vectorWidth()
{
    // Relaxed order suffices, since the limit guards no other data.
    return VectorWidth(std::min(processorWidth(), widthLimit.load(std::memory_order_relaxed)));
}

void setVectorWidthLimit(VectorWidth limit)
{
    widthLimit.store(int(limit), std::memory_order_relaxed);
}

} // namespace MGraphX
