// Slow, literal versions of the tone and combining operations, written
// straight from their description: one pixel and one channel at a time
// through scanLine words, level tables through byte planes, in the stated
// precision. They are the oracle for the fast kernels.
#pragma once

#include "ReferenceOperations.h"

#include <QImage>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Reference {

// Brightness is added before the contrast factor multiplies, so contrast scales the shift too.
// Brightness 10 and contrast 127 give k = 2, so 100 becomes 220 and 120 becomes 260, limited to
// 255. Contrast 0 is neutral, -127 turns the colours black, and alpha is kept.
inline QImage brightnessContrast(const QImage& image, int brightness, int contrast)
{
    // The quotient is rounded to single precision here and widened again in the product; that
    // rounding can decide which side of an integer the truncation falls on.
    const float k = float((double(contrast) + 127) / 127.0);
    return rewriteWords(asStraightWords(image), [&](int& r, int& g, int& b, int&) {
        const auto channel = [&](int c) { return truncatedClamped((double(c) + brightness) * double(k)); };
        r = channel(r);
        g = channel(g);
        b = channel(b);
    });
}

// Moves each channel along the line through the pixel's grey: factor 0 gives the grey itself, 1
// leaves the channel as it is, larger factors push it away. With grey 100 and factor 2, 150
// becomes 200 and 40 becomes -20, limited to 0.
inline QImage saturation(const QImage& image, float factor)
{
    return rewriteWords(asStraightWords(image), [&](int& r, int& g, int& b, int&) {
        // The grey is the root of the weighted squares, summed in double with single-precision
        // weights and then rounded to float. It is taken once, before the channels are
        // overwritten.
        const float grey
            = float(std::sqrt(double(0.299f) * r * r + double(0.587f) * g * g + double(0.114f) * b * b));
        const auto channel = [&](int c) {
            return truncatedClamped(double(grey) + double(factor) * (double(c) - double(grey)));
        };
        r = channel(r);
        g = channel(g);
        b = channel(b);
    });
}

inline QImage posterize(const QImage& image, const QVector<int>& levels)
{
    // Snaps a value to the nearer of the two levels around it, a tie going to the upper one. With
    // levels 50, 100, 200: 30 becomes 0, 70 becomes 50, 75 becomes 100 and 230 becomes 255. An
    // empty list leaves the value alone.
    const auto walk = [&levels](int value) {
        long long v = value;
        const int n = levels.size();
        for (int k = 0; k < n; ++k) {
            const long long L = levels[k];
            // Each step tests the value the previous steps left in v, not the input. A value
            // snapped up to a level is the lower end of the next interval, at distance 0, and so
            // stays there when the levels ascend.
            if (k == 0 && L > v)
                v = 0;
            else if (k >= 1 && levels[k - 1] <= v && v <= L)
                v = (v - levels[k - 1] < L - v) ? levels[k - 1] : L;
            else if (L < v && k == n - 1)
                v = 255;
        }
        // Levels may lie outside 0..255, so the limit is applied only after the walk has compared
        // them as given.
        return int(std::clamp<long long>(v, 0, 255));
    };
    return rewriteWords(asStraightWords(image), [&](int& r, int& g, int& b, int&) {
        r = walk(r);
        g = walk(g);
        b = walk(b);
    });
}

// The planar byte buffer's round trip: the image as Format_RGB32 split into
// red, green and blue planes, each mapped through the table, and put back
// column by column into an opaque Format_ARGB32 image.
inline QImage throughPlanes(const QImage& image, const std::vector<int>& table)
{
    if (image.isNull())
        return QImage();
    const QImage cached = image.convertToFormat(QImage::Format_RGB32);
    const int w = cached.width(), h = cached.height();
    std::vector<int> planes[3];
    for (auto& plane : planes)
        plane.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb word = reinterpret_cast<const QRgb*>(cached.constScanLine(y))[x];
            planes[0][size_t(y * w + x)] = qRed(word);
            planes[1][size_t(y * w + x)] = qGreen(word);
            planes[2][size_t(y * w + x)] = qBlue(word);
        }
    // The table is indexed by a channel byte and so needs 256 entries; only the low eight bits of
    // an entry reach the plane.
    for (auto& plane : planes)
        for (int& v : plane)
            v = table[size_t(v)] & 0xff;
    QImage out(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const size_t i = size_t(y * w + x);
            out.setPixel(x, y, qRgb(planes[0][i], planes[1][i], planes[2][i]));
        }
    return out.convertToFormat(QImage::Format_ARGB32);
}

// Levels below low map to 0, those from 255 - high upwards to 255, and those between are spread by
// 256 / (top - low). Low 10 and high 20 give top 235 and a factor of about 1.138, so 100 becomes
// 102.
inline std::vector<int> stretchTable(int low, int high)
{
    std::vector<int> table(256, -1);
    const long long top = 255 - (long long)high;
    if (low <= 0 && top <= 0)
        return std::vector<int>(256, 255);
    for (long long i = 0; i < low && i < 256; ++i)
        table[size_t(i)] = 0;
    long long from;
    if (low < top) {
        // A negative low starts the loop at 0 but still counts in i - low, so with low -10 and
        // high 0 level 0 already maps to 9.
        for (long long i = std::max<long long>(low, 0); i < top && i < 256; ++i)
            table[size_t(i)]
                = truncatedClamped((long double)(float(256.0 / double(top - low))) * (long double)(i - low));
        from = top;
    } else {
        // When the limits meet or cross there is no ramp, only a step at low: low 200 and high 100
        // give 0 up to 199 and 255 from 200.
        from = low;
    }
    for (long long i = std::max<long long>(from, 0); i < 256; ++i)
        table[size_t(i)] = 255;
    return table;
}

// Squeezes the full range into the part from low to about 255 - high. Low 10 and high 20 leave a
// span of 225, so 0 becomes 10, 128 becomes 122 and 255 becomes 234.
inline std::vector<int> compressTable(int low, int high)
{
    std::vector<int> table(256);
    // The remainder of a negative number is negative in C++, hence the second step: -10 becomes
    // 246. The slope below uses low unwrapped.
    const long long lowModulo = ((long long)low % 256 + 256) % 256;
    for (int i = 0; i < 256; ++i) {
        const long double v = (long double)lowModulo
            + (long double)(255 - (long long)high - low) * i * (long double)0.00390625;
        // Results wrap modulo 256 instead of being limited: with low -10 and high 0, level 10
        // gives 256.35 and is stored as 0.
        table[size_t(i)] = int((long long)std::trunc(v) & 0xff);
    }
    return table;
}

inline QImage stretchLevels(const QImage& image, int low, int high)
{
    return throughPlanes(image, stretchTable(low, high));
}

inline QImage compressLevels(const QImage& image, int low, int high)
{
    return throughPlanes(image, compressTable(low, high));
}

// The truncation in both tables makes the round trip lossy: with amount 10, level 100 is
// compressed to 101 and stretched back to 99.
inline QImage compressAndStretchLevels(const QImage& image, int amount)
{
    return stretchLevels(compressLevels(image, amount, amount), amount, amount);
}

// Runs `change(first word, second word, mask word)` on the common area of
// a copy of the first image; the mask may be absent.
template <typename Change>
QImage combineWords(
    const QImage& firstImage, const QImage& secondImage, const QImage* maskImage, Change change)
{
    // Pixels outside the common area keep the first image's words. Premultiplied images are not
    // converted, so the callback sees the channels as stored.
    QImage result = asWords(firstImage);
    const QImage second = asWords(secondImage);
    const QImage mask = maskImage ? asWords(*maskImage) : QImage();
    // A null second image, or a mask that is given but null, leaves the first image unchanged.
    if (result.isNull() || second.isNull() || (maskImage && mask.isNull()))
        return result;
    int w = std::min(result.width(), second.width());
    int h = std::min(result.height(), second.height());
    if (maskImage) {
        w = std::min(w, mask.width());
        h = std::min(h, mask.height());
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const QRgb* other = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        const QRgb* masks = maskImage ? reinterpret_cast<const QRgb*>(mask.constScanLine(y)) : nullptr;
        for (int x = 0; x < w; ++x)
            line[x] = change(line[x], other[x], masks ? masks[x] : 0u);
    }
    return result;
}

// The common area becomes opaque whatever the alphas were, so equal colours give opaque black.
inline QImage difference(const QImage& first, const QImage& second)
{
    return combineWords(first, second, nullptr, [](QRgb a, QRgb b, QRgb) {
        return qRgba(
            std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)), 255);
    });
}

// Integer halves drop the remainder, alpha included: 100 and 101 give 100.
inline QImage average(const QImage& first, const QImage& second)
{
    return combineWords(first, second, nullptr, [](QRgb a, QRgb b, QRgb) {
        return qRgba((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2,
            (qAlpha(a) + qAlpha(b)) / 2);
    });
}

// The second image shows only where the mask's colour is pure black; the mask's alpha is not
// looked at.
inline QImage copyMasked(const QImage& first, const QImage& second, const QImage& mask)
{
    return combineWords(first, second, &mask,
        [](QRgb a, QRgb b, QRgb m) { return qRed(m) == 0 && qGreen(m) == 0 && qBlue(m) == 0 ? b : a; });
}

// All three differences must be strictly below the tolerance: 0 replaces nothing, 1 only equal
// colours, 10 differences up to 9. The second image's alpha comes along with its colour.
inline QImage replaceSimilar(const QImage& first, const QImage& second, int tolerance)
{
    return combineWords(first, second, nullptr, [tolerance](QRgb a, QRgb b, QRgb) {
        return std::abs(qRed(a) - qRed(b)) < tolerance && std::abs(qGreen(a) - qGreen(b)) < tolerance
                && std::abs(qBlue(a) - qBlue(b)) < tolerance
            ? b
            : a;
    });
}

// Blends by enlarging to 2x2 cells, overwriting two of the four pixels with the second image's, or
// three with blocks, and shrinking smoothly back to the first image's size.
inline QImage interlace(const QImage& firstImage, const QImage& secondImage, bool blocks)
{
    const QImage first = asWords(firstImage);
    const QImage second = asWords(secondImage);
    if (first.isNull())
        return QImage();
    QImage big = first.scaled(qRound(first.width() * 2.0), qRound(first.height() * 2.0),
        Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!second.isNull()) {
        const QImage bigSecond = second.scaled(qRound(second.width() * 2.0), qRound(second.height() * 2.0),
            Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // Both sizes are doubled and therefore even, which keeps j + 1 and i + 1 inside the image
        // in the loops below.
        const int w = std::min(big.width(), bigSecond.width());
        const int h = std::min(big.height(), bigSecond.height());
        for (int i = 0; i < h; i += 2)
            for (int j = 0; j < w; j += 2) {
                // Doubling without smoothing makes the four pixels of a cell equal, so its top
                // left one stands for the cell.
                const QRgb word = reinterpret_cast<const QRgb*>(bigSecond.constScanLine(i))[j];
                reinterpret_cast<QRgb*>(big.scanLine(i))[j + 1] = word;
                reinterpret_cast<QRgb*>(big.scanLine(i + 1))[j] = word;
                if (blocks)
                    reinterpret_cast<QRgb*>(big.scanLine(i + 1))[j + 1] = word;
            }
    }
    return big.scaled(first.width(), first.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace Reference
