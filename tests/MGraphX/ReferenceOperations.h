// Slow, literal versions of the operations flow's image operations, written
// straight from their description: one pixel at a time through scanLine
// words or QImage::pixel/setPixel, in the stated precision. They are the
// oracle the fast kernels are compared with (tests) and the baseline the
// benchmark prints beside them. Sound-behaviour choices of the library
// (limited parameters, filled edge border, conversion of formats without
// 32-bit words) are made here too, so results compare one to one.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Reference {

// Formats without 32-bit words are converted to Format_ARGB32 first.
inline QImage asWords(const QImage& image)
{
    switch (image.format()) {
    // A null image is passed on as it is, so callers can test the result with isNull.
    case QImage::Format_Invalid:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return image.convertToFormat(QImage::Format_ARGB32);
    }
}

// The colour operations work on straight colours: a premultiplied image is
// converted to Format_ARGB32 first, like formats without 32-bit words.
inline QImage asStraightWords(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
        ? image.convertToFormat(QImage::Format_ARGB32)
        : asWords(image);
}

// Truncated toward zero, then clamped to 0..255.
inline int truncatedClamped(long double value)
{
    // NaN fails both comparisons below and would reach the conversion to int, which is undefined
    // for it.
    if (std::isnan(value))
        return 0;
    // The limits are applied while the value is still floating, so even a huge one converts within
    // range: 255.9 gives 255, -0.5 gives 0 and 1e20 gives 255.
    const long double truncated = std::trunc(value);
    if (truncated < 0)
        return 0;
    if (truncated > 255)
        return 255;
    return int(truncated);
}

// Runs `change(r, g, b, a)` on every pixel word of a copy, row by row.
template <typename Change> QImage rewriteWords(const QImage& image, Change change)
{
    // The copy shares its pixels with the argument until the first non-const scanLine call
    // detaches it, so the caller's image is not altered.
    QImage result = asWords(image);
    for (int y = 0; y < result.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]), a = qAlpha(line[x]);
            change(r, g, b, a);
            // The channels are packed without masking, so the callback must leave each in 0..255;
            // a red of 256 would spill into the alpha bits.
            line[x] = uint(a) << 24 | uint(r) << 16 | uint(g) << 8 | uint(b);
        }
    }
    return result;
}

inline QImage grayscale(const QImage& image)
{
    return rewriteWords(asStraightWords(image), [](int& r, int& g, int& b, int&) {
        // The mean is unweighted and its fraction is dropped: 10, 20 and 40 give 23.
        const float mean = float(r + g + b) / 3.0f;
        r = g = b = truncatedClamped(mean);
    });
}

// Saturation comes first, then brightness, then the contrast factor over the whole sum, and the
// value is truncated only once at the end. With grey 100, saturation 2, brightness 10 and contrast
// 0, a channel of 150 becomes 210.
inline QImage brightnessContrastSaturation(
    const QImage& image, int brightness, int contrast, float saturation)
{
    const float k = float((double(contrast) + 127) / 127.0);
    return rewriteWords(asStraightWords(image), [&](int& r, int& g, int& b, int&) {
        // The grey comes from the pixel's original channels, so it has to be computed before any
        // of them is assigned.
        const float grey
            = float(std::sqrt(double(0.299f) * r * r + double(0.587f) * g * g + double(0.114f) * b * b));
        const auto channel = [&](int c) {
            return truncatedClamped(
                ((double(c) - double(grey)) * double(saturation) + double(grey) + brightness) * double(k));
        };
        r = channel(r);
        g = channel(g);
        b = channel(b);
    });
}

inline QImage invert(const QImage& image)
{
    QImage result = asWords(image);
    result.invertPixels(QImage::InvertRgb);
    return result;
}

// Each channel is tested by itself and the threshold counts as bright, so the result need not be
// black and white: with 128, (200, 100, 128) becomes (255, 0, 255).
inline QImage binarize(const QImage& image, int threshold)
{
    return rewriteWords(asStraightWords(image), [threshold](int& r, int& g, int& b, int&) {
        r = r >= threshold ? 255 : 0;
        g = g >= threshold ? 255 : 0;
        b = b >= threshold ? 255 : 0;
    });
}

inline QImage swapRedBlue(const QImage& image)
{
    return rewriteWords(asStraightWords(image), [](int& r, int&, int& b, int&) { std::swap(r, b); });
}

inline QImage swapRedGreen(const QImage& image)
{
    return rewriteWords(asStraightWords(image), [](int& r, int& g, int&, int&) { std::swap(r, g); });
}

inline QImage swapGreenBlue(const QImage& image)
{
    return rewriteWords(asStraightWords(image), [](int&, int& g, int& b, int&) { std::swap(g, b); });
}

// The colour matrix: four outputs from four inputs, single-precision
// factors, evaluated in extended precision.
inline QImage applyColorMatrix(const QImage& image, const float (&m)[4][4])
{
    // The first index of m is the input channel and the second the output, in the order red,
    // green, blue, alpha. Premultiplied words are used as stored here, so callers that need
    // straight colours convert beforehand.
    return rewriteWords(image, [&m](int& r, int& g, int& b, int& a) {
        // Each output depends on all four inputs, so the results wait here until the last one is
        // computed.
        int out[4];
        for (int c = 0; c < 4; ++c) {
            const long double v = r * (long double)m[0][c] + g * (long double)m[1][c]
                + b * (long double)m[2][c] + a * (long double)m[3][c];
            out[c] = truncatedClamped(v);
        }
        r = out[0];
        g = out[1];
        b = out[2];
        a = out[3];
    });
}

// A setting of 127 is neutral, 0 removes the channel and 254 doubles it; negative settings end at
// 0 through the clamp.
inline QImage colorBalance(const QImage& image, int red, int green, int blue)
{
    float m[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
    m[0][0] = float(red / 127.0);
    m[1][1] = float(green / 127.0);
    m[2][2] = float(blue / 127.0);
    return applyColorMatrix(asStraightWords(image), m);
}

// 100 percent is neutral; at 150 a channel of 100 becomes 150 and one of 200 is limited to 255.
// Alpha keeps its factor of 1.
inline QImage scaleRgb(const QImage& image, int percent)
{
    float m[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
    m[0][0] = m[1][1] = m[2][2] = float(percent / 100.0);
    return applyColorMatrix(asStraightWords(image), m);
}

inline QImage mirror(const QImage& image, bool horizontal, bool vertical)
{
    return image.mirrored(horizontal, vertical);
}

// A clockwise quarter turn: the source's top left pixel lands at the top right, x = h - 1. The
// result's width is the source's height, so y runs to w and x to h.
inline QImage rotate90(const QImage& image)
{
    const QImage source = asWords(image);
    const int w = source.width(), h = source.height();
    QImage result(h, w, source.format());
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x)
            result.setPixel(x, y, source.pixel(y, h - 1 - x));
    return result;
}

// A counterclockwise quarter turn: the source's top left pixel lands at the bottom left, y = w -
// 1.
inline QImage rotate270(const QImage& image)
{
    const QImage source = asWords(image);
    const int w = source.width(), h = source.height();
    QImage result(h, w, source.format());
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x)
            result.setPixel(x, y, source.pixel(w - 1 - y, x));
    return result;
}

inline QImage rotate180(const QImage& image)
{
    const QImage source = asWords(image);
    const int w = source.width(), h = source.height();
    QImage result(w, h, source.format());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            result.setPixel(x, y, source.pixel(w - 1 - x, h - 1 - y));
    return result;
}

inline QImage addFrame(const QImage& image, int percent, const QColor& color)
{
    const QImage source = asWords(image);
    if (source.isNull())
        return QImage();
    const int w = source.width(), h = source.height();
    // The border is a share of the width and is used on all four sides, with the fraction dropped:
    // 5 percent of 250 gives 12, so both dimensions grow by 24. The product is taken in 64 bits,
    // so it cannot overflow.
    const int border = int(double(qint64(w) * qBound(0, percent, 100)) / 100.0);
    QImage result(w + 2 * border, h + 2 * border, source.format());
    result.fill(color);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            result.setPixel(border + x, border + y, source.pixel(x, y));
    return result;
}

// The four numbers are margins to cut off, not coordinates. Each is limited to the image on its
// own, so opposite margins can still cross: 30 and 80 from a width of 100 leave nothing, and the
// result is a null image.
inline QImage crop(const QImage& image, int left, int right, int top, int bottom)
{
    const QImage source = asWords(image);
    const int w = source.width(), h = source.height();
    left = qBound(0, left, w);
    right = qBound(0, right, w);
    top = qBound(0, top, h);
    bottom = qBound(0, bottom, h);
    const int width = w - left - right, height = h - top - bottom;
    if (width <= 0 || height <= 0)
        return QImage();
    QImage result(width, height, source.format());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.setPixel(x, y, source.pixel(left + x, top + y));
    return result;
}

inline QImage cropPercent(const QImage& image, int left, int right, int top, int bottom)
{
    const qint64 w = image.width(), h = image.height();
    // The percentage is limited before the multiplication and the division drops the fraction: 10
    // percent of 155 is 15 pixels.
    const auto pixels = [](int percent, qint64 size) { return int(qBound(0, percent, 100) * size / 100); };
    return crop(image, pixels(left, w), pixels(right, w), pixels(top, h), pixels(bottom, h));
}

// Blurs in place with a running average sent through the rectangle down, right, up and left,
// component by component. Each pass reads what the one before it wrote, so their order is part of
// the result.
inline QImage blur(const QImage& image, const QRect& rect, int radius, bool alphaOnly)
{
    static const int strengths[17] = { 14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2 };
    // Averaging premultiplied components weights colours by their alpha. The result stays in this
    // format, even when the rectangle misses the image.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    const QRect r = rect.normalized();
    const int left = std::max(r.left(), 0), top = std::max(r.top(), 0);
    const int right = r.right() >= result.width() ? result.width() - 1 : r.right();
    const int bottom = r.bottom() >= result.height() ? result.height() - 1 : r.bottom();
    if (right < left || bottom < top)
        return result;
    // The strength is the share, in sixteenths, by which the average follows a new pixel, so
    // smaller means more blur. A radius below 1 gives 16, which changes nothing, and one above 17
    // gives 1.
    const int a = radius < 1 ? 16 : radius > 17 ? 1 : strengths[radius - 1];
    const int firstComponent = alphaOnly ? 3 : 0;
    // Component c (0 blue, 1 green, 2 red, 3 alpha) of the pixel at (x, y).
    const auto component = [&result](int x, int y, int c) -> uchar& { return result.scanLine(y)[x * 4 + c]; };
    const auto smooth = [a](int& acc, uchar& value) {
        // The average carries four fractional bits. With strength 8, an average of 100 (1600) and
        // a pixel of 200 give 1600 + 1600 * 8 / 16 = 2400, so 150 is stored.
        acc = acc + ((16 * value) - acc) * a / 16;
        value = uchar(acc / 16);
    };
    for (int c = firstComponent; c < 4; ++c) {
        for (int x = left; x <= right; ++x) {
            // Each line starts from its own edge pixel rather than from 0, so the edge does not
            // darken.
            int acc = 16 * component(x, top, c);
            for (int y = top + 1; y <= bottom; ++y)
                smooth(acc, component(x, y, c));
        }
        for (int y = top; y <= bottom; ++y) {
            int acc = 16 * component(left, y, c);
            for (int x = left + 1; x <= right; ++x)
                smooth(acc, component(x, y, c));
        }
        // The passes back from the far edges offset the shift that a one-way running average
        // leaves.
        for (int x = left; x <= right; ++x) {
            int acc = 16 * component(x, bottom, c);
            for (int y = bottom - 1; y >= top; --y)
                smooth(acc, component(x, y, c));
        }
        for (int y = top; y <= bottom; ++y) {
            int acc = 16 * component(right, y, c);
            for (int x = right - 1; x >= left; --x)
                smooth(acc, component(x, y, c));
        }
    }
    return result;
}

// Finds the darkest and brightest levels that matter from the red plane's histogram alone, then
// stretches all three planes with the one table built from them.
inline QImage autoLevels(const QImage& image, int first, int second)
{
    // The planar buffer: the image as Format_RGB32 split into byte planes.
    if (image.isNull())
        return QImage();
    const QImage cached = image.convertToFormat(QImage::Format_RGB32);
    const int w = cached.width(), h = cached.height();
    const int n = w * h;
    std::vector<unsigned char> red(static_cast<size_t>(n)), green(static_cast<size_t>(n)),
        blue(static_cast<size_t>(n));
    for (int y = 0; y < h; ++y) {
        const uchar* bytes = cached.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            red[size_t(y * w + x)] = bytes[x * 4 + 2];
            green[size_t(y * w + x)] = bytes[x * 4 + 1];
            blue[size_t(y * w + x)] = bytes[x * 4 + 0];
        }
    }
    // The number of pixels that may be cut off at one end; p counts half percents, capped at 100
    // percent. For 10000 pixels p = 4 gives 200.
    const auto clip = [n](int p) { return (long long)(n * std::min(p * 0.5, 100.0) / 100); };
    long long hist[256] = {};
    for (unsigned char v : red)
        ++hist[v];
    // This start value remains if no sum exceeds the clip count, as when it equals the pixel
    // count; each table index is then below low and maps to 0.
    int low = 256;
    long long sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += hist[i];
        if (sum > clip(second)) {
            low = i;
            break;
        }
    }
    int high = -1;
    sum = 0;
    for (int i = 255; i >= 0; --i) {
        sum += hist[i];
        // The bright end is clipped by first and the dark end by second, and a level is taken only
        // once the running sum exceeds the count.
        if (sum > clip(first)) {
            high = i;
            break;
        }
    }
    unsigned char table[256];
    for (int i = 0; i < 256; ++i) {
        if (i < low)
            table[i] = 0;
        else if (i < high)
            table[i] = (unsigned char)(int(double(float(256.0 / (high - low))) * (i - low)));
        else
            table[i] = 255;
    }
    for (int i = 0; i < n; ++i) {
        red[size_t(i)] = table[red[size_t(i)]];
        green[size_t(i)] = table[green[size_t(i)]];
        blue[size_t(i)] = table[blue[size_t(i)]];
    }
    // toImage: column by column through setPixel, then the cached image's alpha.
    QImage out(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const int i = y * w + x;
            out.setPixel(x, y, uint(red[size_t(i)]) << 16 | uint(green[size_t(i)]) << 8 | blue[size_t(i)]);
        }
    out = out.convertToFormat(QImage::Format_ARGB32);
    const QImage alpha = cached.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.scanLine(y)[x * 4 + 3] = alpha.constScanLine(y)[x * 4 + 3];
    return out.convertToFormat(QImage::Format_ARGB32);
}

// Recolours pixels whose hue is within 9 of from's. The distance to that hue is kept, while
// saturation and value are scaled by the ratio of the two colours; other pixels keep their colour.
inline QImage replaceHue(const QImage& image, const QColor& from, const QColor& to)
{
    QImage result
        = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    int hf, sf, vf, ht, st, vt;
    from.getHsv(&hf, &sf, &vf);
    to.getHsv(&ht, &st, &vt);
    for (int y = 0; y < result.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            int h, s, v, a;
            QColor::fromRgba(line[x]).getHsv(&h, &s, &v, &a);
            if (std::abs(h - hf) <= 9) {
                // Adding 359 keeps the dividend positive when the difference is negative. For h
                // 125, hf 120 and ht 240 the sum 604 leaves 245.
                const int hue = (h - hf + ht + 359) % 359;
                // The zero test avoids a division by zero, and the clamp keeps the scaled value in
                // the range fromHsv accepts.
                const int saturation = sf == 0 ? 0 : truncatedClamped(double(st) / double(sf) * s);
                const int value = vf == 0 ? 0 : truncatedClamped(double(vt) / double(vf) * v);
                line[x] = QColor::fromHsv(hue, saturation, value, a).rgba();
            }
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

inline QImage edgeDetect(const QImage& image)
{
    const QImage source = asWords(image);
    const int w = source.width(), h = source.height();
    QImage result(w, h, source.format());
    // Pixels the loops do not reach stay opaque black.
    result.fill(0xff000000u);
    if (w <= 3)
        return result;
    // The range leaves one column free on the left and two on the right, likewise for rows: with w
    // = 10, x runs from 1 to 7.
    for (int x = 1; x <= w - 3; ++x)
        for (int y = 1; y <= h - 3; ++y) {
            int out[3];
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                const auto at = [&](int px, int py) { return int((source.pixel(px, py) >> shift) & 0xff); };
                // Eight times the centre minus its eight neighbours is 0 on a flat area. A centre
                // of 200 among 100s gives 800, stored as 88; a centre darker than its surroundings
                // goes negative and is stored as 0.
                const int d = 8 * at(x, y)
                    - (at(x - 1, y - 1) + at(x, y - 1) + at(x + 1, y - 1) + at(x - 1, y) + at(x + 1, y)
                        + at(x - 1, y + 1) + at(x, y + 1) + at(x + 1, y + 1));
                out[c] = d < 0 ? 0 : d / 9;
            }
            result.setPixel(x, y, 0xff000000u | uint(out[0]) << 16 | uint(out[1]) << 8 | uint(out[2]));
        }
    return result;
}

} // namespace Reference
