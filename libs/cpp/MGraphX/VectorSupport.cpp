#include "VectorSupport.h"

#include <atomic>

namespace MGraphX {

namespace {

std::atomic<bool> wideVectorsAllowed{true};

bool processorHasWideVectors()
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool present = __builtin_cpu_supports("avx2");
    return present;
#else
    return false;
#endif
}

} // namespace

bool wideVectorsEnabled()
{
    return processorHasWideVectors() && wideVectorsAllowed.load(std::memory_order_relaxed);
}

void setWideVectorsEnabled(bool enabled)
{
    wideVectorsAllowed.store(enabled, std::memory_order_relaxed);
}

} // namespace MGraphX
