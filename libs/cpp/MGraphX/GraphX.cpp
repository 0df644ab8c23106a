#include "GraphX.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace MGraphX {

namespace {

constexpr int classWideValue = 0;
constexpr int classWideValue2 = 0;
constexpr quint8 classWideByte = 0;
constexpr qint64 never = std::numeric_limits<qint64>::max();

inline qint64 absolute(qint64 v)
{
    return v < 0 ? -v : v;
}

// Division rounding toward minus infinity, for the closed form of the line.
inline __int128 floorDiv(__int128 a, __int128 b)
{
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Every pixel of a primitive goes through here: coordinates outside the
// buffer are dropped before they reach setPixel (which would ignore them).
struct Raster {
    GraphX& target;
    qint64 w;
    qint64 h;
    unsigned colour;
    // For fills: rows already set across the whole buffer. The fills of
    // very wide shapes cover the same whole rows again and again.
    std::vector<bool> fullRows;

    void plot(qint64 x, qint64 y)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        target.setPixel(int(x), int(y), colour);
    }

    void span(qint64 x1, qint64 x2, qint64 y)
    {
        if (y < 0 || y >= h)
            return;
        const qint64 first = std::max<qint64>(x1, 0);
        const qint64 end = std::min<qint64>(x2, w);
        const bool wholeRow = !fullRows.empty() && first == 0 && end == w;
        if (wholeRow && fullRows[size_t(y)])
            return;
        for (qint64 x = first; x < end; ++x)
            target.setPixel(int(x), int(y), colour);
        if (wholeRow)
            fullRows[size_t(y)] = true;
    }
};

// Largest distance from the centre to a buffer edge along one axis: an
// offset beyond it puts both c + offset and c - offset outside 0 .. size - 1.
inline qint64 reach(qint64 centre, qint64 size)
{
    return std::max(absolute(centre), absolute(size - 1 - centre));
}

// Smallest offset o >= 0 for which c + o or c - o lies in 0 .. size - 1;
// `never` when there is none.
qint64 pointWindowStart(qint64 c, qint64 size)
{
    qint64 start = never;
    if (size - 1 - c >= 0)
        start = std::max<qint64>(0, -c);
    if (c >= 0)
        start = std::min(start, std::max<qint64>(0, c - size + 1));
    return start;
}

// Smallest half-width o for which the span c - o .. c + o (end excluded)
// reaches into 0 .. size - 1.
qint64 spanWindowStart(qint64 c, qint64 size)
{
    return std::max<qint64>(0, std::max(c - size, -c) + 1);
}

// The midpoint recurrence shared by circles and ellipses. At the start of
// step x the decision value is d = R^2 - x^2 - e(x) - y^2 + y, with e(x) = 0
// for the outline form (d -= 2x + 1 with the old x) and e(x) = x for the
// form of the filled circle (d -= 2x with the new x); y drops by one when d
// is negative. While y stays clear of x, y after step x is therefore the
// largest y with y^2 - y <= R^2 - x^2 - e(x), which lets a shape far larger
// than the buffer start where it can first be seen.
struct Midpoint {
    qint64 radius;
    bool fillForm;

    // y after step k, or -1 when no y >= 0 fits.
    qint64 yAfter(qint64 k) const
    {
        const __int128 t = __int128(radius) * radius - __int128(k) * k - (fillForm ? k : 0);
        if (t < 0)
            return -1;
        qint64 y = qint64((1.0L + std::sqrt(1.0L + 4.0L * (long double)t)) / 2.0L);
        auto fits = [t](qint64 v) { return __int128(v) * v - v <= t; };
        while (y > 0 && !fits(y))
            --y;
        while (fits(y + 1))
            ++y;
        return y;
    }

    // The latest step j <= wanted (j >= 2) that the recurrence provably
    // reaches with y = yAfter(j - 1); 0 when there is none.
    qint64 safeStart(qint64 wanted) const
    {
        auto tracked = [this](qint64 j) { return yAfter(j - 1) >= j + 1; };
        if (wanted < 2 || radius < 2 || !tracked(2))
            return 0;
        qint64 low = 2, high = wanted; // tracked(low) holds
        while (low < high) {
            const qint64 mid = low + (high - low + 1) / 2;
            if (tracked(mid))
                low = mid;
            else
                high = mid - 1;
        }
        return low;
    }
};

// Smallest x in 0 .. limit with offset(x) >= threshold, for an offset that
// never shrinks as x grows; `never` when there is none.
template <typename Offset> qint64 firstReaching(qint64 threshold, qint64 limit, Offset offset)
{
    if (threshold == never || offset(limit) < threshold)
        return never;
    qint64 low = 0, high = limit;
    while (low < high) {
        const qint64 mid = low + (high - low) / 2;
        if (offset(mid) >= threshold)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The rest of a fill whose spans all cover the whole width from step x on
// (x - 1, or s(x - 1), at least the larger distance from the centre to the
// far edges): only the set of rows is left to find. The row offsets come
// from x', or s(x'), for x' from x to the last step and from y', or s(y'),
// for y' from the last step's y up to this step's; both run through
// consecutive integers and s (0 <= ratio <= 65536) never skips a value, so
// each is an interval. The recurrence is jumped to its last tracked step and
// finished exactly to find the ends.
void fillRemainingRows(Raster& raster, qint64 cy, qint64 radius, qint64 ratio, bool runsOnX, bool fillForm,
    qint64 x, qint64 y, qint64 d)
{
    const qint64 firstX = x;
    const qint64 firstY = d < 0 ? y - 1 : y;
    const Midpoint midpoint { radius, fillForm };
    const qint64 last = midpoint.safeStart(radius);
    if (last > x) {
        x = last;
        y = midpoint.yAfter(last - 1);
        d = qint64(__int128(radius) * radius - __int128(x) * x - (fillForm ? x : 0) - __int128(y) * y + y);
    }
    qint64 lastX = x, lastY = y;
    do {
        if (d < 0) {
            --y;
            d += 2 * y;
        }
        lastX = x;
        lastY = y;
        if (fillForm) {
            ++x;
            d -= 2 * x;
        } else {
            d -= 2 * x + 1;
            ++x;
        }
    } while (y >= x);

    auto offset = [ratio, runsOnX](qint64 v) { return runsOnX ? (ratio * v) >> 16 : v; };
    // Rows at cy +- o for o in [o(firstX), o(lastX)] and [o(lastY), o(firstY)].
    const qint64 limit = reach(cy, raster.h);
    auto fillRows = [&](qint64 low, qint64 high) {
        for (qint64 o = std::max<qint64>(low, 0); o <= std::min(high, limit); ++o) {
            raster.span(0, raster.w, cy - o);
            raster.span(0, raster.w, cy + o);
        }
    };
    fillRows(offset(firstX), offset(lastX));
    fillRows(offset(lastY), offset(firstY));
}

// Circles and ellipses. The recurrence runs on the radius R; offsets along
// the other axis are scaled by ratio / 65536 (s(v) = ratio * v >> 16, with
// the running sum g = ratio * x for the x offset). With runsOnX the points
// are (cx +- x, cy +- s(y)) and (cx +- y, cy +- s(x)), otherwise
// (cx +- s(x), cy +- y) and (cx +- s(y), cy +- x); a fill draws the spans
// between each pair of points on the same row instead.
void conic(Raster& raster, qint64 cx, qint64 cy, qint64 radius, qint64 ratio, bool runsOnX, bool filled,
    bool fillForm)
{
    if (raster.w <= 0 || raster.h <= 0)
        return;
    if (filled)
        raster.fullRows.assign(size_t(raster.h), false);
    auto scaled = [ratio](qint64 v) { return (ratio * v) >> 16; };
    const qint64 reachX = reach(cx, raster.w);
    const qint64 reachY = reach(cy, raster.h);

    qint64 x = 0, y = radius, d = radius, g = 0;
    if (radius >= 2) {
        // Each family of points or spans has one coordinate that grows with
        // x (x itself or |s(x)|); until it reaches the buffer that family
        // sets nothing.
        auto plainOffset = [](qint64 v) { return v; };
        auto scaledOffset = [&scaled](qint64 v) { return absolute(scaled(v)); };
        const qint64 firstThreshold = filled ? spanWindowStart(cx, raster.w) : pointWindowStart(cx, raster.w);
        const qint64 secondThreshold = pointWindowStart(cy, raster.h);
        const qint64 first = runsOnX ? firstReaching(firstThreshold, radius, plainOffset)
                                     : firstReaching(firstThreshold, radius, scaledOffset);
        const qint64 second = runsOnX ? firstReaching(secondThreshold, radius, scaledOffset)
                                      : firstReaching(secondThreshold, radius, plainOffset);
        const qint64 wanted = std::min(first, second);
        if (wanted == never)
            return;
        const Midpoint midpoint { radius, fillForm };
        const qint64 start = midpoint.safeStart(wanted);
        if (start > 0) {
            x = start;
            y = midpoint.yAfter(start - 1);
            d = qint64(
                __int128(radius) * radius - __int128(x) * x - (fillForm ? x : 0) - __int128(y) * y + y);
            g = ratio * x;
        }
    }

    do {
        if (x >= 1) {
            // From the second step on y >= x - 1 >= 0, and |s| grows with its
            // argument, so once the offsets of x - 1 put a family outside the
            // buffer, it stays outside.
            const qint64 before = x - 1;
            const qint64 scaledBefore = absolute(scaled(before));
            const bool done = runsOnX
                ? (filled ? scaledBefore > reachY : before > reachX || scaledBefore > reachY)
                : (filled ? before > reachY : before > reachY || scaledBefore > reachX);
            if (done)
                break;
            if (filled && ratio >= 0 && radius >= 2) {
                const qint64 fullHalf = std::max(cx, raster.w - cx);
                if ((runsOnX ? before : scaled(before)) >= fullHalf) {
                    fillRemainingRows(raster, cy, radius, ratio, runsOnX, fillForm, x, y, d);
                    return;
                }
            }
        }
        if (d < 0) {
            --y;
            d += 2 * y;
        }
        const qint64 sx = g >> 16;
        const qint64 sy = scaled(y);
        if (runsOnX) {
            if (filled) {
                raster.span(cx - x, cx + x, cy - sy);
                raster.span(cx - x, cx + x, cy + sy);
                raster.span(cx - y, cx + y, cy - sx);
                raster.span(cx - y, cx + y, cy + sx);
            } else {
                raster.plot(cx + x, cy + sy);
                raster.plot(cx - x, cy + sy);
                raster.plot(cx + x, cy - sy);
                raster.plot(cx - x, cy - sy);
                raster.plot(cx + y, cy + sx);
                raster.plot(cx - y, cy + sx);
                raster.plot(cx + y, cy - sx);
                raster.plot(cx - y, cy - sx);
            }
        } else {
            if (filled) { // an empty span sets nothing
                raster.span(cx - sx, cx + sx, cy - y);
                raster.span(cx - sx, cx + sx, cy + y);
                raster.span(cx - sy, cx + sy, cy - x);
                raster.span(cx - sy, cx + sy, cy + x);
            } else {
                raster.plot(cx + sx, cy + y);
                raster.plot(cx - sx, cy + y);
                raster.plot(cx + sx, cy - y);
                raster.plot(cx - sx, cy - y);
                raster.plot(cx + sy, cy + x);
                raster.plot(cx - sy, cy + x);
                raster.plot(cx + sy, cy - x);
                raster.plot(cx - sy, cy - x);
            }
        }
        if (fillForm) {
            ++x;
            d -= 2 * x;
        } else {
            d -= 2 * x + 1;
            ++x;
        }
        g += ratio;
    } while (y >= x);
}

void ellipse(Raster& raster, qint64 cx, qint64 cy, qint64 rx, qint64 ry, bool filled)
{
    const bool runsOnX = ry < rx;
    const qint64 larger = runsOnX ? rx : ry;
    const qint64 smaller = runsOnX ? ry : rx;
    // Two zero radii would divide by zero; their shape is the centre point,
    // which a ratio of 0 gives.
    const qint64 ratio = larger != 0 ? smaller * 65536 / larger : 0;
    conic(raster, cx, cy, larger, ratio, runsOnX, filled, false);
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

void GraphX::notify()
{
}

void GraphX::notificationHook(int, int)
{
}

void GraphX::hook4(int, int, int, int)
{
}

void GraphX::hook1(int)
{
}

void GraphX::hook1Second(int)
{
}

void GraphX::hook6(int, int, int, int, int, int)
{
}

void GraphX::drawHLine(int x1, int x2, int y, unsigned colour)
{
    Raster raster { *this, width(), height(), colour, {} };
    raster.span(x1, x2, y);
}

void GraphX::drawVLine(int y1, int y2, int x, unsigned colour)
{
    Raster raster { *this, width(), height(), colour, {} };
    const qint64 end = std::min<qint64>(y2, raster.h);
    for (qint64 y = std::max(y1, 0); y < end; ++y)
        raster.plot(x, y);
}

void GraphX::drawRect(int x, int y, int w, int h, unsigned colour)
{
    Raster raster { *this, width(), height(), colour, {} };
    const qint64 right = qint64(x) + w;
    const qint64 bottom = qint64(y) + h;
    if (w > 0) {
        raster.span(x, right, y);
        raster.span(x, right, bottom - 1);
    }
    const qint64 top = std::max<qint64>(qint64(y) + 1, 0);
    for (qint64 j = top; j < std::min(bottom, raster.h); ++j)
        raster.plot(x, j);
    for (qint64 j = top; j < std::min(bottom - 1, raster.h); ++j)
        raster.plot(right - 1, j);
}

void GraphX::fillRect(int x, int y, int w, int h, unsigned colour)
{
    Raster raster { *this, width(), height(), colour, {} };
    const qint64 bottom = std::min(qint64(y) + h - 1, raster.h - 1);
    for (qint64 row = bottom; row >= std::max(y, 0); --row)
        raster.span(x, qint64(x) + w, row);
}

void GraphX::drawLine(int x1, int y1, int x2, int y2, unsigned colour)
{
    Raster raster { *this, width(), height(), colour, {} };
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
    const qint64 limit = stepInX ? raster.w : raster.h;
    if (limit <= 0 || a2 < 0 || a1 >= limit)
        return;

    const qint64 skipped = std::max<qint64>(0, -a1);
    qint64 b = b1;
    qint64 error = major;
    if (skipped > 0) {
        // After k steps the error has been raised m times, where m keeps it
        // within (0, 2 * major].
        const __int128 raised = floorDiv(__int128(2) * skipped * minor - major, __int128(2) * major) + 1;
        b = b1 + qint64(raised) * minorStep;
        error = qint64(__int128(major) - __int128(2) * skipped * minor + raised * 2 * major);
    }
    const qint64 lastA = std::min(a2, limit - 1);
    for (qint64 a = a1 + skipped; a <= lastA; ++a) {
        if (stepInX)
            raster.plot(a, b);
        else
            raster.plot(b, a);
        error -= 2 * minor;
        if (error <= 0) {
            error += 2 * major;
            b += minorStep;
        }
    }
}

void GraphX::drawCircle(int cx, int cy, int r, unsigned colour)
{
    // The ellipse outline with equal radii: s(v) = v.
    Raster raster { *this, width(), height(), colour, {} };
    conic(raster, cx, cy, r, 65536, false, false, false);
}

void GraphX::fillCircle(int cx, int cy, int r, unsigned colour)
{
    Raster raster { *this, width(), height(), colour, {} };
    conic(raster, cx, cy, r, 65536, false, true, true);
}

void GraphX::drawEllipse(int cx, int cy, int rx, int ry, unsigned colour)
{
    Raster raster { *this, width(), height(), colour, {} };
    ellipse(raster, cx, cy, rx, ry, false);
}

void GraphX::fillEllipse(int cx, int cy, int rx, int ry, unsigned colour)
{
    Raster raster { *this, width(), height(), colour, {} };
    ellipse(raster, cx, cy, rx, ry, true);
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
