#include "CombineOperations.h"

#include "WordRowKernels.h"

#include <algorithm>
#include <cstring>

namespace MGraphX {

namespace {

// A copy of the first image in which `combine(first, second, mask, out, n)`
// writes the first n words of every row of the common area; the rest of each
// row, and the rows below, are the first image's. `mask` may be null (then
// the kernel receives null rows).
template <typename Combine>
QImage combineRows(const QImage& firstImage, const QImage& secondImage, const QImage* maskImage, Combine combine)
{
    const QImage first = toPixelWords(firstImage);
    QImage result = blankCopyOf(first);
    if (result.isNull())
        return QImage();
    const QImage second = toPixelWords(secondImage);
    const QImage mask = maskImage ? toPixelWords(*maskImage) : QImage();
    int commonWidth = std::min(first.width(), second.width());
    int commonHeight = std::min(first.height(), second.height());
    if (maskImage) {
        commonWidth = std::min(commonWidth, mask.width());
        commonHeight = std::min(commonHeight, mask.height());
    }
    if (second.isNull() || (maskImage && mask.isNull()))
        commonWidth = commonHeight = 0;

    const uchar* firstBits = first.constBits();
    const qsizetype firstStride = first.bytesPerLine();
    const uchar* secondBits = second.constBits();
    const qsizetype secondStride = second.bytesPerLine();
    const uchar* maskBits = mask.constBits();
    const qsizetype maskStride = mask.bytesPerLine();
    uchar* resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    const int width = first.width();
    parallelRows(first.height(), width, [&](int firstRow, int lastRow) {
        for (int y = firstRow; y < lastRow; ++y) {
            const uint32_t* in = wordRow(firstBits, firstStride, y);
            uint32_t* out = wordRow(resultBits, resultStride, y);
            int x = 0;
            if (y < commonHeight) {
                combine(in, wordRow(secondBits, secondStride, y), maskBits ? wordRow(maskBits, maskStride, y) : nullptr,
                    out, commonWidth);
                x = commonWidth;
            }
            std::memcpy(out + x, in + x, size_t(width - x) * 4);
        }
    });
    return result;
}

inline uint32_t channelDistance(uint32_t a, uint32_t b, int shift)
{
    const int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
    return uint32_t(d < 0 ? -d : d);
}

// The doubled first image with the second's pixels written into every 2 x 2
// block of the common area: at (j + 1, i) and (j, i + 1), and at
// (j + 1, i + 1) too when `threeOfFour`; then scaled back to the first's size.
QImage interlaced(const QImage& firstImage, const QImage& secondImage, bool threeOfFour)
{
    const QImage first = toPixelWords(firstImage);
    if (first.isNull())
        return QImage();
    const QImage second = toPixelWords(secondImage);
    const auto doubled = [](const QImage& image) {
        return image.scaled(qRound(image.width() * 2.0), qRound(image.height() * 2.0), Qt::IgnoreAspectRatio,
            Qt::FastTransformation);
    };
    QImage big = doubled(first);
    if (big.isNull())
        return QImage();
    if (!second.isNull()) {
        const QImage bigSecond = doubled(second);
        const int commonWidth = std::min(big.width(), bigSecond.width());
        const int commonHeight = std::min(big.height(), bigSecond.height());
        uchar* bits = big.bits();
        const qsizetype stride = big.bytesPerLine();
        const uchar* secondBits = bigSecond.constBits();
        const qsizetype secondStride = bigSecond.bytesPerLine();
        // Both sizes are even, so every block lies inside the common area.
        parallelRows(commonHeight / 2, qint64(commonWidth) * 2, [&](int firstPair, int lastPair) {
            for (int pair = firstPair; pair < lastPair; ++pair) {
                const int i = pair * 2;
                const uint32_t* from = wordRow(secondBits, secondStride, i);
                uint32_t* top = wordRow(bits, stride, i);
                uint32_t* bottom = wordRow(bits, stride, i + 1);
                for (int j = 0; j + 1 < commonWidth; j += 2) {
                    const uint32_t word = from[j];
                    top[j + 1] = word;
                    bottom[j] = word;
                    if (threeOfFour)
                        bottom[j + 1] = word;
                }
            }
        });
    }
    return big.scaled(first.width(), first.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage difference(const QImage& first, const QImage& second)
{
    return combineRows(first, second, nullptr,
        [](const uint32_t* a, const uint32_t* b, const uint32_t*, uint32_t* out, int n) {
            for (int x = 0; x < n; ++x)
                out[x] = 0xff000000u | channelDistance(a[x], b[x], 16) << 16 | channelDistance(a[x], b[x], 8) << 8
                    | channelDistance(a[x], b[x], 0);
        });
}

QImage average(const QImage& first, const QImage& second)
{
    return combineRows(first, second, nullptr,
        [](const uint32_t* a, const uint32_t* b, const uint32_t*, uint32_t* out, int n) {
            // Per byte: the common bits plus half the differing ones, which
            // rounds down and never carries into the next byte.
            for (int x = 0; x < n; ++x)
                out[x] = (a[x] & b[x]) + (((a[x] ^ b[x]) >> 1) & 0x7f7f7f7fu);
        });
}

QImage interlace(const QImage& first, const QImage& second)
{
    return interlaced(first, second, false);
}

QImage interlaceBlocks(const QImage& first, const QImage& second)
{
    return interlaced(first, second, true);
}

QImage copyMasked(const QImage& first, const QImage& second, const QImage& mask)
{
    return combineRows(first, second, &mask,
        [](const uint32_t* a, const uint32_t* b, const uint32_t* m, uint32_t* out, int n) {
            for (int x = 0; x < n; ++x)
                out[x] = (m[x] & 0x00ffffffu) == 0 ? b[x] : a[x];
        });
}

QImage replaceSimilar(const QImage& first, const QImage& second, const int& tolerance)
{
    const int limit = tolerance;
    return combineRows(first, second, nullptr,
        [limit](const uint32_t* a, const uint32_t* b, const uint32_t*, uint32_t* out, int n) {
            for (int x = 0; x < n; ++x) {
                const bool similar = int(channelDistance(a[x], b[x], 16)) < limit
                    && int(channelDistance(a[x], b[x], 8)) < limit && int(channelDistance(a[x], b[x], 0)) < limit;
                out[x] = similar ? b[x] : a[x];
            }
        });
}

QPixmap applyAlphaMask(const QPixmap& pixmap, const QPixmap& mask)
{
    if (pixmap.isNull() || mask.isNull())
        return pixmap;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage alpha = mask.toImage()
                             .scaled(image.width(), image.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || alpha.size() != image.size())
        return pixmap;
    for (int y = 0; y < image.height(); ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        const uint32_t* alphaRow = reinterpret_cast<const uint32_t*>(alpha.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = (row[x] & 0x00ffffffu) | (alphaRow[x] & 0x00ff0000u) << 8;
    }
    return QPixmap::fromImage(image);
}

} // namespace MGraphX
