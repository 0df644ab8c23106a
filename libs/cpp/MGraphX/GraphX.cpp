#include "GraphX.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace MGraphX {

namespace {

constexpr int classWideValue = 0;
constexpr int classWideValue2 = 0;
constexpr quint8 classWideByte = 0;

inline qint64 absolute(qint64 v)
{
    return v < 0 ? -v : v;
}

// Largest distance from the centre to a buffer edge along one axis: an offset
// beyond it puts both c + offset and c - offset outside 0 .. size - 1.
inline qint64 reach(qint64 centre, int size)
{
    return std::max(absolute(centre), absolute(qint64(size) - 1 - centre));
}

// Division rounding toward minus infinity, for the closed form of the line.
inline __int128 floorDiv(__int128 a, __int128 b)
{
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

GraphX::~GraphX() = default;

int GraphX::classValue() const
{
    return classWideValue;
}

int GraphX::classValue2() const
{
    return classWideValue2;
}

quint8 GraphX::classByte() const
{
    return classWideByte;
}

void GraphX::notify() { }

void GraphX::notificationHook(int, int) { }

void GraphX::hook4(int, int, int, int) { }

void GraphX::hook1(int) { }

void GraphX::hook1Second(int) { }

void GraphX::hook6(int, int, int, int, int, int) { }

void GraphX::plot(qint64 x, qint64 y, unsigned colour)
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return;
    setPixel(int(x), int(y), colour);
}

void GraphX::span(qint64 x1, qint64 x2, qint64 y, unsigned colour)
{
    if (y < 0 || y >= height())
        return;
    const qint64 end = std::min<qint64>(x2, width());
    for (qint64 x = std::max<qint64>(x1, 0); x < end; ++x)
        setPixel(int(x), int(y), colour);
}

void GraphX::drawHLine(int x1, int x2, int y, unsigned colour)
{
    span(x1, x2, y, colour);
}

void GraphX::drawVLine(int y1, int y2, int x, unsigned colour)
{
    if (x < 0 || x >= width())
        return;
    const int end = std::min(y2, height());
    for (int y = std::max(y1, 0); y < end; ++y)
        setPixel(x, y, colour);
}

void GraphX::drawRect(int x, int y, int w, int h, unsigned colour)
{
    const qint64 right = qint64(x) + w;
    const qint64 bottom = qint64(y) + h;
    if (w > 0) {
        span(x, right, y, colour);
        span(x, right, bottom - 1, colour);
    }
    for (qint64 j = std::max<qint64>(qint64(y) + 1, 0); j < std::min<qint64>(bottom, height()); ++j)
        plot(x, j, colour);
    for (qint64 j = std::max<qint64>(qint64(y) + 1, 0); j < std::min<qint64>(bottom - 1, height()); ++j)
        plot(right - 1, j, colour);
}

void GraphX::fillRect(int x, int y, int w, int h, unsigned colour)
{
    const qint64 bottom = std::min<qint64>(qint64(y) + h - 1, qint64(height()) - 1);
    const qint64 top = std::max<qint64>(y, 0);
    for (qint64 row = bottom; row >= top; --row)
        span(x, qint64(x) + w, row, colour);
}

void GraphX::drawLine(int x1, int y1, int x2, int y2, unsigned colour)
{
    // Bresenham in the major axis; pixels before the buffer's first column
    // (or row) are skipped with the closed form of the error term, so a line
    // with far-away end points costs no more than its visible part.
    const qint64 dx = absolute(qint64(x2) - x1);
    const qint64 dy = absolute(qint64(y2) - y1);
    const bool stepInX = dx > dy;
    qint64 a1 = stepInX ? x1 : y1, b1 = stepInX ? y1 : x1;
    qint64 a2 = stepInX ? x2 : y2, b2 = stepInX ? y2 : x2;
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const qint64 major = stepInX ? dx : dy;
    const qint64 minor = stepInX ? dy : dx;
    const qint64 minorStep = b2 >= b1 ? 1 : -1;
    const qint64 limit = stepInX ? width() : height();
    if (limit <= 0 || a2 < 0 || a1 >= limit)
        return;

    qint64 firstStep = std::max<qint64>(0, -a1);
    qint64 b = b1;
    qint64 error = major;
    if (firstStep > 0) {
        // After k steps the error has been raised m times, where m keeps it
        // within (0, 2 * major].
        const __int128 raised = floorDiv(__int128(2) * firstStep * minor - major, __int128(2) * major) + 1;
        b = b1 + qint64(raised) * minorStep;
        error = qint64(__int128(major) - __int128(2) * firstStep * minor + raised * 2 * major);
    }
    const qint64 lastA = std::min(a2, limit - 1);
    for (qint64 a = a1 + firstStep; a <= lastA; ++a) {
        if (stepInX)
            plot(a, b, colour);
        else
            plot(b, a, colour);
        error -= 2 * minor;
        if (error <= 0) {
            error += 2 * major;
            b += minorStep;
        }
    }
}

void GraphX::drawCircle(int cx, int cy, int r, unsigned colour)
{
    if (width() <= 0 || height() <= 0)
        return;
    // From the second step on y >= x - 1, so once x - 1 passes the reach
    // along either axis every later point lies outside the buffer.
    const qint64 limit = std::min(reach(cx, width()), reach(cy, height()));
    qint64 x = 0, y = r, d = r;
    do {
        if (x - 1 > limit)
            break;
        if (d < 0) {
            --y;
            d += 2 * y;
        }
        plot(cx + x, cy + y, colour);
        plot(cx - x, cy + y, colour);
        plot(cx + x, cy - y, colour);
        plot(cx - x, cy - y, colour);
        plot(cx + y, cy + x, colour);
        plot(cx - y, cy + x, colour);
        plot(cx + y, cy - x, colour);
        plot(cx - y, cy - x, colour);
        d -= 2 * x + 1;
        ++x;
    } while (y >= x);
}

void GraphX::fillCircle(int cx, int cy, int r, unsigned colour)
{
    if (width() <= 0 || height() <= 0)
        return;
    // Rows cy +- x and cy +- y, with y >= x - 1: none is inside once x - 1
    // passes the vertical reach.
    const qint64 limit = reach(cy, height());
    qint64 x = 0, y = r, d = r;
    do {
        if (x - 1 > limit)
            break;
        if (d < 0) {
            --y;
            d += 2 * y;
        }
        span(cx - y, cx + y, cy - x, colour);
        span(cx - y, cx + y, cy + x, colour);
        span(cx - x, cx + x, cy - y, colour);
        span(cx - x, cx + x, cy + y, colour);
        ++x;
        d -= 2 * x;
    } while (y >= x);
}

void GraphX::ellipse(int cx, int cy, int rx, int ry, unsigned colour, bool filled)
{
    if (width() <= 0 || height() <= 0)
        return;
    const bool onX = ry < rx;
    const qint64 larger = onX ? rx : ry;
    const qint64 smaller = onX ? ry : rx;
    // Two zero radii would divide by zero; their shape is the centre point,
    // which a ratio of 0 gives.
    const qint64 ratio = larger != 0 ? smaller * 65536 / larger : 0;
    const qint64 reachX = reach(cx, width());
    const qint64 reachY = reach(cy, height());

    qint64 x = 0, y = larger, d = larger, g = 0;
    do {
        const qint64 sx = g >> 16;
        if (x >= 1) {
            // From the second step on y >= x - 1 >= 0, and a scaled offset
            // grows in size with the unscaled one, so once the offsets of
            // x - 1 put a family of points or span rows outside the buffer,
            // that family stays outside.
            const qint64 before = x - 1;
            const qint64 scaledBefore = absolute((g - ratio) >> 16);
            const bool done = onX ? (filled ? scaledBefore > reachY : before > reachX || scaledBefore > reachY)
                                  : (filled ? before > reachY : before > reachY || scaledBefore > reachX);
            if (done)
                break;
        }
        if (d < 0) {
            --y;
            d += 2 * y;
        }
        const qint64 sy = (ratio * y) >> 16;
        if (onX) {
            if (filled) {
                span(cx - x, cx + x, cy - sy, colour);
                span(cx - x, cx + x, cy + sy, colour);
                span(cx - y, cx + y, cy - sx, colour);
                span(cx - y, cx + y, cy + sx, colour);
            } else {
                plot(cx + x, cy + sy, colour);
                plot(cx - x, cy + sy, colour);
                plot(cx + x, cy - sy, colour);
                plot(cx - x, cy - sy, colour);
                plot(cx + y, cy + sx, colour);
                plot(cx - y, cy + sx, colour);
                plot(cx + y, cy - sx, colour);
                plot(cx - y, cy - sx, colour);
            }
        } else {
            if (filled) { // an empty span sets nothing
                span(cx - sx, cx + sx, cy - y, colour);
                span(cx - sx, cx + sx, cy + y, colour);
                span(cx - sy, cx + sy, cy - x, colour);
                span(cx - sy, cx + sy, cy + x, colour);
            } else {
                plot(cx + sx, cy + y, colour);
                plot(cx - sx, cy + y, colour);
                plot(cx + sx, cy - y, colour);
                plot(cx - sx, cy - y, colour);
                plot(cx + sy, cy + x, colour);
                plot(cx - sy, cy + x, colour);
                plot(cx + sy, cy - x, colour);
                plot(cx - sy, cy - x, colour);
            }
        }
        d -= 2 * x + 1;
        ++x;
        g += ratio;
    } while (y >= x);
}

void GraphX::drawEllipse(int cx, int cy, int rx, int ry, unsigned colour)
{
    ellipse(cx, cy, rx, ry, colour, false);
}

void GraphX::fillEllipse(int cx, int cy, int rx, int ry, unsigned colour)
{
    ellipse(cx, cy, rx, ry, colour, true);
}

void GraphX::floodFill(int x, int y, unsigned colour)
{
    const int w = width();
    const int h = height();
    if (unsigned(x) >= unsigned(w) || unsigned(y) >= unsigned(h))
        return;
    const int target = pixel(x, y);
    if (pixelAfterSet(x, y, colour) == target)
        return;

    // Scan-line fill from an explicit stack of run seeds, so a tall area
    // cannot exhaust the call stack. The visited marks keep the fill finite
    // even for a buffer that does not store what it is given.
    std::vector<bool> visited(size_t(w) * size_t(h), false);
    auto matches = [&](int px, int py) { return !visited[size_t(py) * w + px] && pixel(px, py) == target; };
    std::vector<std::pair<int, int>> seeds;
    seeds.emplace_back(x, y);
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        if (!matches(sx, sy))
            continue;
        int left = sx;
        while (left > 0 && matches(left - 1, sy))
            --left;
        int right = sx;
        while (right < w - 1 && matches(right + 1, sy))
            ++right;
        for (int i = left; i <= right; ++i) {
            setPixel(i, sy, colour);
            visited[size_t(sy) * w + i] = true;
        }
        for (const int row : { sy - 1, sy + 1 }) {
            if (row < 0 || row >= h)
                continue;
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool m = matches(i, row);
                if (m && !inRun)
                    seeds.emplace_back(i, row);
                inRun = m;
            }
        }
    }
}

} // namespace MGraphX
