/*
 * Rounds a large block inwards to whole 2 MiB pages and hands that range to madvise.
 */
#include "LargePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace MTools {

void adviseLargePages(void* data, qint64 bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr qint64 smallestBlock = qint64(32) << 20;
    constexpr std::uintptr_t largePage = std::uintptr_t(2) << 20;
    if (!data || bytes < smallestBlock)
        return;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    // Start rounds up and end rounds down, so memory outside the block gets no advice: 3 to 37 MiB
    // is advised from 4 to 36.
    const std::uintptr_t first = (start + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t end = (start + std::uintptr_t(bytes)) & ~(largePage - 1);
    // Only advice: where it is refused, the pages stay small.
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace MTools
