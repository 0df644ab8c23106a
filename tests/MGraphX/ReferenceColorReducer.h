// A slow, literal colour reducer written straight from its description: the
// histogram, boxes and walk over plain lists, colours moved one pixel at a
// time with QImage::pixel/setPixel, nearest colours by the floating-point
// Euclidean distance over the whole palette, and Qt's own conversion to the
// indexed format. The oracle for MGraphX::ColorReducer.
#pragma once

#include "ReferenceFurtherOperations.h"

#include <QImage>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Reference {

// Reduces an image to a palette by splitting boxes of colours, or to a number of levels per
// channel through a table. The constructor counts the colours; reduce() later overwrites those
// counts with box numbers, so each object is good for one such call.
class LiteralReducer {
public:
    // Percentages in the order reported: 0 at the start of reduce(), below 10 while boxes are
    // split, then from 10 to below 100 as dithering moves through the columns. Calls append and do
    // not clear.
    QVector<int> progress;

    LiteralReducer(const QImage& image, bool dither, bool greyDetection)
        : m_source(image)
        , m_working(image.convertToFormat(QImage::Format_RGB32))
        , m_dither(dither)
        , m_grey(greyDetection)
        , m_histogram(32768, 0)
    {
        for (int y = 0; y < m_working.height(); ++y)
            for (int x = 0; x < m_working.width(); ++x)
                ++m_histogram[keyOf(m_working.pixel(x, y))];
    }

    QImage reduce(int n)
    {
        progress << 0;
        int count = std::min(n, 256);
        if (m_working.isNull())
            return QImage();
        const bool alpha = m_source.hasAlphaChannel();
        // Keeps palette entry 255 free for transparent pixels; smaller counts leave it free
        // anyway.
        if (alpha && (count == 255 || count == 256))
            count = 254;
        if (m_grey && m_source.allGray())
            return grey(count);

        // Only colours that occur are listed, so every box holds at least one pixel and the mean
        // below has no zero divisor.
        QVector<int> keys;
        long long total = 0;
        for (int k = 0; k < 32768; ++k)
            if (m_histogram[k]) {
                keys << k;
                total += m_histogram[k];
            }
        QVector<Box> boxes;
        boxes << Box { 0, int(keys.size()) - 1, total, 0 };
        // A count below 2, zero and negative included, skips the loop and leaves one box, hence
        // one mean colour.
        while (boxes.size() < count && count >= 2) {
            progress << int(boxes.size() * 10.0 / count);
            int chosen = -1;
            // Picks the box with the fewest splits behind it, the earliest on a tie. A box with a
            // single key cannot be split; when only such boxes remain, the palette stays smaller
            // than asked.
            for (int i = 0; i < boxes.size(); ++i)
                if (boxes[i].first != boxes[i].last && (chosen < 0 || boxes[i].level < boxes[chosen].level))
                    chosen = i;
            if (chosen < 0)
                break;
            Box& box = boxes[chosen];
            int lo[3] = { 255, 255, 255 }, hi[3] = { 0, 0, 0 };
            for (int i = box.first; i <= box.last; ++i)
                for (int c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], channel(keys[i], c));
                    hi[c] = std::max(hi[c], channel(keys[i], c));
                }
            const int ranges[3] = { hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2] };
            // Ties go to blue, then green: equal ranges of 40 split along blue, while red 48
            // against 40 and 40 splits along red.
            int axis = 0; // 0 red, 1 green, 2 blue
            if (ranges[2] >= ranges[1] && ranges[2] >= ranges[0])
                axis = 2;
            else if (ranges[1] >= ranges[0])
                axis = 1;
            std::sort(keys.begin() + box.first, keys.begin() + box.last + 1,
                [axis](int a, int b) { return arranged(a, axis) < arranged(b, axis); });
            long long sum = 0;
            int i = box.first;
            // Stops at half of the pixels, but no later than the last key but one, so the second
            // box is not empty. Counts 1, 1, 8 have half 5; the walk stops at the second key with
            // sum 2 and leaves 8 for the other box.
            while (true) {
                sum += m_histogram[keys[i]];
                if (sum >= box.count / 2 || i + 1 == box.last)
                    break;
                ++i;
            }
            // Must be built before the first box is changed, since it needs the old end, count and
            // level. Appending may move the vector's storage, so the reference is not used after
            // that.
            const Box second { i + 1, box.last, box.count - sum, box.level + 1 };
            box.last = i;
            box.count = sum;
            box.level += 1;
            boxes << second;
        }
        QVector<QRgb> palette;
        for (const Box& box : boxes) {
            float sums[3] = { 0, 0, 0 };
            // The sum is rounded to float after every key. Beyond 2^24 that drops low bits, so the
            // key order left by the sorts can affect the mean.
            for (int i = box.first; i <= box.last; ++i)
                for (int c = 0; c < 3; ++c)
                    sums[c] = float(
                        (long double)sums[c] + (long double)m_histogram[keys[i]] * channel(keys[i], c));
            int mean[3];
            for (int c = 0; c < 3; ++c)
                mean[c] = int(double(sums[c]) / double(box.count));
            // Channels keep five bits and reach 248 at most, so white would come out slightly grey
            // without this step.
            if (mean[0] == 248 && mean[1] == 248 && mean[2] == 248)
                mean[0] = mean[1] = mean[2] = 255;
            palette << qRgb(mean[0], mean[1], mean[2]);
        }
        // From here on a cell holds the number of its box, which the undithered mapping uses as
        // palette index.
        for (int b = 0; b < boxes.size(); ++b)
            for (int i = boxes[b].first; i <= boxes[b].last; ++i)
                m_histogram[keys[i]] = b;

        QImage mapped;
        if (m_dither) {
            mapped = ditherLiteral(m_working, palette);
        } else {
            mapped = m_working.copy();
            for (int y = 0; y < mapped.height(); ++y)
                for (int x = 0; x < mapped.width(); ++x)
                    mapped.setPixel(x, y, palette[m_histogram[keyOf(mapped.pixel(x, y))]]);
        }
        // Every pixel is already a palette colour by now, so the conversion only has to find its
        // index.
        QImage result = mapped.convertToFormat(QImage::Format_Indexed8, palette);
        if (alpha) {
            QVector<QRgb> table = result.colorTable();
            table.resize(256);
            table[255] = 0;
            // The table must have its 256 entries before index 255 is written, as QImage rejects
            // an index outside the table. Alpha 126 becomes transparent, 127 stays opaque.
            result.setColorTable(table);
            for (int y = 0; y < result.height(); ++y)
                for (int x = 0; x < result.width(); ++x)
                    if (qAlpha(m_source.pixel(x, y)) <= 126)
                        result.setPixel(x, y, 255);
        }
        return result;
    }

    // An n outside 1 to 255 counts as 255, which makes the table an identity. With n = 4, c is
    // 251: input 63 gives 251 and then 0, input 64 gives 252 and then 63, and 255 stays 255, so
    // five values can come out.
    QImage reduceToLevels(int n)
    {
        const int levels = n >= 1 && n <= 255 ? n : 255;
        const int c = 255 - levels;
        std::vector<int> table(256);
        for (int i = 0; i < 256; ++i) {
            const int compressed = int((long long)std::trunc(c + i * levels / 255.0) & 0xff);
            table[size_t(i)]
                = compressed < c ? 0 : int((long long)std::trunc(255.0 / levels * (compressed - c)) & 0xff);
        }
        QImage result = throughPlanes(m_source, table);
        if (m_dither && !result.isNull()) {
            // The palette is every pixel of the result, repeats included. Each pixel thus finds
            // its own colour at distance 0 and passes no error on.
            QVector<QRgb> palette;
            for (int y = 0; y < result.height(); ++y)
                for (int x = 0; x < result.width(); ++x)
                    palette << (result.pixel(x, y) | 0xff000000u);
            result = ditherLiteral(result, palette);
        }
        return result;
    }

private:
    // An inclusive range of positions in the key list, its pixel count and the number of splits
    // that led to it. Boxes do not overlap and together cover the list.
    struct Box {
        int first;
        int last;
        long long count;
        int level;
    };

    // Packs five bits per channel, blue highest and red lowest: red 255, green 0, blue 8 gives 1
    // << 10 | 31 = 1055. channel() returns the lower edge of the cell, here 248 for red and 8 for
    // blue.
    static int keyOf(QRgb p) { return (qBlue(p) >> 3) << 10 | (qGreen(p) >> 3) << 5 | (qRed(p) >> 3); }
    static int channel(int key, int c) { return ((key >> (5 * c)) & 31) * 8; }
    // Moves the chosen channel to the top bits. Different keys stay different, so the sort has no
    // ties and its order is fully determined.
    static int arranged(int key, int axis)
    {
        const int r = key & 31, g = (key >> 5) & 31, b = (key >> 10) & 31;
        return axis == 0 ? (r << 10 | b << 5 | g) : axis == 1 ? (g << 10 | b << 5 | r) : key;
    }

    // Walks down each column, then on to the next, so the three neighbours that receive error are
    // still unvisited. They get 13/16 of it and the rest is dropped. The palette must not be
    // empty.
    QImage ditherLiteral(const QImage& image, const QVector<QRgb>& palette)
    {
        QImage error = image.copy();
        QImage result = image.copy();
        const int w = image.width(), h = image.height();
        for (int x = 0; x < w; ++x) {
            progress << int(x * 90.0 / w + 10);
            for (int y = 0; y < h; ++y) {
                const QRgb p = error.pixel(x, y);
                int best = 0;
                double bestDistance = std::numeric_limits<double>::infinity();
                for (int i = 0; i < palette.size(); ++i) {
                    const double dr = qRed(p) - qRed(palette[i]), dg = qGreen(p) - qGreen(palette[i]),
                                 db = qBlue(p) - qBlue(palette[i]);
                    const double distance = std::sqrt(dr * dr + dg * dg + db * db);
                    // Strictly less, so the first of equally near entries wins.
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
                result.setPixel(x, y, palette[best] | 0xff000000u);
                const int er = qRed(p) - qRed(palette[best]), eg = qGreen(p) - qGreen(palette[best]),
                          eb = qBlue(p) - qBlue(palette[best]);
                // Division truncates toward zero: an error of 10 gives shares 4, 3 and 0, and -5
                // with weight 7 gives -2. Each share is clamped to 0..255 as it is added, and
                // shares beyond the edge are lost.
                const auto give = [&](int px, int py, int weight) {
                    if (px >= w || py >= h)
                        return;
                    const QRgb q = error.pixel(px, py);
                    const auto add = [](int v, int share) { return std::clamp(v + share, 0, 255); };
                    error.setPixel(px, py,
                        qRgb(add(qRed(q), er * weight / 16), add(qGreen(q), eg * weight / 16),
                            add(qBlue(q), eb * weight / 16)));
                };
                give(x + 1, y, 7);
                give(x, y + 1, 5);
                give(x + 1, y + 1, 1);
            }
        }
        return result;
    }

    QImage grey(int count)
    {
        // With b = 2 the table yields 0 for inputs up to 127, 127 for 128 to 254, and 255 for 255:
        // b + 1 greys in general.
        const int b = std::max(count / 2, 2);
        std::vector<int> table(256);
        for (int i = 0; i < 256; ++i) {
            const int compressed = int(std::trunc((255 - b) + i * b / 255.0));
            table[size_t(i)]
                = compressed < 255 - b ? 0 : int(std::trunc(255.0 / b * (compressed - (255 - b))));
        }
        QImage image = throughPlanes(m_source, table);
        // Each grey in use is stored at its own index, then sorting packs them from dark to light
        // with white filling the rest. At most 129 greys occur, so entry 255 is a spare white.
        QVector<QRgb> palette(256, 0xffffffffu);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int v = qRed(image.pixel(x, y));
                palette[v] = qRgb(v, v, v);
            }
        std::sort(palette.begin(), palette.end());
        if (m_dither)
            image = ditherLiteral(m_working, palette);
        // Done after sorting, which would move a zero to the front, and after dithering, which
        // would otherwise take it for black.
        if (m_source.hasAlphaChannel())
            palette[255] = 0;
        QImage result(image.size(), QImage::Format_Indexed8);
        result.setColorTable(palette);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // The whole word is compared, alpha included. A pixel without a match gets entry
                // 255, as a transparent one does.
                const int found = int(palette.indexOf(image.pixel(x, y)));
                result.setPixel(x, y, qAlpha(m_source.pixel(x, y)) <= 126 || found < 0 ? 255 : found);
            }
        return result;
    }

    QImage m_source;
    QImage m_working;
    bool m_dither;
    bool m_grey;
    QVector<int> m_histogram;
};

} // namespace Reference
