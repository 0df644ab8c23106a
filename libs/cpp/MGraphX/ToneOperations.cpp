#include "ToneOperations.h"

#include "ColorOperations.h"
#include "PixelWords.h"
#include "WordRowKernels.h"

#include <cmath>

namespace MGraphX {

namespace {

using WordRows::ChannelTable;

uint8_t clampedByte(qint64 value)
{
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// A level table on red, green and blue of the image's Format_RGB32 words,
// into a fresh opaque Format_ARGB32 image: what the planar byte buffer gives
// after applyLut and toImage, in one pass. Format_RGB32 and Format_ARGB32
// sources need no conversion (their Format_RGB32 words differ in alpha only).
QImage applyLevelTable(const QImage& image, const ChannelTable& table)
{
    if (image.isNull())
        return QImage();
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return QImage();
    QImage result(source.width(), source.height(), QImage::Format_ARGB32);
    if (result.isNull())
        return QImage();
    const uchar* sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    uchar* resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    const int width = source.width();
    parallelRows(source.height(), width, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = wordRow(sourceBits, sourceStride, y);
            uint32_t* out = wordRow(resultBits, resultStride, y);
            for (int x = 0; x < width; ++x)
                out[x] = table(in[x] | 0xff000000u);
        }
    });
    return result;
}

// Truncated toward zero and clamped: with extreme bounds the single-precision
// ramp factor can round a step past 255.
uint8_t truncatedByte(double value)
{
    return value >= 255.0 ? 255 : value > 0.0 ? uint8_t(value) : 0;
}

// Entries below `low` are 0, the ramp runs up to 255 - high, 255 from there.
// Bounds outside 0..255 only decide which rule covers an entry: they never
// address one outside the table.
ChannelTable stretchTable(int low, int high)
{
    const qint64 top = 255 - qint64(high);
    ChannelTable table;
    for (int i = 0; i < 256; ++i) {
        if (i < low)
            table.value[i] = 0;
        else if (i < top)
            table.value[i]
                = truncatedByte(double(float(256.0 / double(top - low))) * double(i - qint64(low)));
        else
            table.value[i] = 255;
    }
    return table;
}

// (low modulo 256) + (255 - high - low) x i / 256, truncated, low 8 bits.
// The product is exact in 64 bits and in double, so the sum is rounded once.
ChannelTable compressTable(int low, int high)
{
    const qint64 span = 255 - qint64(high) - qint64(low);
    ChannelTable table;
    for (int i = 0; i < 256; ++i) {
        const double value = double(low & 0xff) + double(span * i) * 0.00390625;
        table.value[i] = uint8_t(qint64(std::trunc(value)) & 0xff);
    }
    return table;
}

} // namespace

QImage brightnessContrast(const QImage& image, int brightness, int contrast)
{
    // (c - grey) x 1 + grey gives c back exactly, so the combined operation
    // with saturation 1 is this one, table and all.
    return brightnessContrastSaturation(image, brightness, contrast, 1.0f);
}

QImage saturation(const QImage& image, float factor)
{
    // grey + factor x (c - grey) is the combined formula with brightness 0
    // and the contrast factor 1: the same products and sums in double, in
    // an order that cannot change them.
    return brightnessContrastSaturation(image, 0, 0, factor);
}

QImage posterize(const QImage& image, const QVector<int>& levels)
{
    // The walk depends on the channel value alone: run it once per value.
    ChannelTable table;
    const int n = levels.size();
    for (int value = 0; value < 256; ++value) {
        qint64 v = value;
        for (int k = 0; k < n; ++k) {
            const qint64 level = levels[k];
            if (k == 0 && level > v) {
                v = 0;
            } else if (k >= 1 && levels[k - 1] <= v && v <= level) {
                const qint64 previous = levels[k - 1];
                v = v - previous < level - v ? previous : level;
            } else if (level < v && k == n - 1) {
                v = 255;
            }
        }
        table.value[value] = clampedByte(v);
    }
    return WordRows::mapChannels(toStraightWords(image), table);
}

QImage stretchLevels(const QImage& image, int low, int high)
{
    return applyLevelTable(image, stretchTable(low, high));
}

QImage compressLevels(const QImage& image, int low, int high)
{
    return applyLevelTable(image, compressTable(low, high));
}

QImage compressAndStretchLevels(const QImage& image, int amount)
{
    // The compressed image is opaque Format_ARGB32, whose Format_RGB32 words
    // are its own: stretching it is the composed table.
    const ChannelTable compress = compressTable(amount, amount);
    const ChannelTable stretch = stretchTable(amount, amount);
    ChannelTable both;
    for (int i = 0; i < 256; ++i)
        both.value[i] = stretch.value[compress.value[i]];
    return applyLevelTable(image, both);
}

} // namespace MGraphX
