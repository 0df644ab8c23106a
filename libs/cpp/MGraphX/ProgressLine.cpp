#include "ProgressLine.h"

#include <algorithm>

namespace MGraphX {

namespace {
constexpr int fullProgress = 100;
}

// The five settings are part of the interface; nothing in the line reads them.
ProgressLine::ProgressLine(const int&, const int&, const int&, const int&, const int&) { }

ProgressLine::~ProgressLine() = default;

void ProgressLine::setProgress(const int& p)
{
    if (p > m_progress)
        m_progress = std::min(p, fullProgress);
}

void ProgressLine::addProgress(const int& d)
{
    if (d < 0)
        return;
    m_progress = int(std::min<long long>(static_cast<long long>(m_progress) + d, fullProgress));
}

void ProgressLine::hook1()
{
}

void ProgressLine::hook2()
{
}

} // namespace MGraphX
