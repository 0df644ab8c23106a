#include "CombineOperations.h"

#include "WordRowKernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MGraphX {

namespace {

// A copy of the first image in which `combine(first, second, mask, out, n)`
// writes the first n words of every row of the common area; the rest of each
// row, and the rows below, are the first image's. `mask` may be null (then
// the kernel receives null rows).
template <typename Combine>
QImage combineRows(
    const QImage& firstImage, const QImage& secondImage, const QImage* maskImage, Combine combine)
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
                combine(in, wordRow(secondBits, secondStride, y),
                    maskBits ? wordRow(maskBits, maskStride, y) : nullptr, out, commonWidth);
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

// Whether Qt's fast doubling copies these words unchanged: it does for
// opaque Format_RGB32 and Format_ARGB32 words and for valid premultiplied
// ones, not for translucent straight words (which it passes through
// premultiplied form) or raw Format_RGB32 alpha bytes.
bool doublesExactly(const uint32_t* row, int count, bool premultiplied)
{
    if (premultiplied) {
        bool exact = true;
        for (int x = 0; x < count; ++x) {
            const uint32_t a = row[x] >> 24;
            exact &= ((row[x] >> 16) & 0xff) <= a && ((row[x] >> 8) & 0xff) <= a && (row[x] & 0xff) <= a;
        }
        return exact;
    }
    uint32_t alpha = 0xff000000u;
    for (int x = 0; x < count; ++x)
        alpha &= row[x];
    return alpha == 0xff000000u;
}

// As described, through Qt's own scaling: the first image doubled (every
// pixel a 2 x 2 block), the second's doubled pixels written over one
// diagonal of every block in the common area (three of four pixels when
// `threeOfFour`), and the result smoothly scaled back to the first's size.
QImage interlacedThroughQt(const QImage& first, const QImage& second, bool threeOfFour)
{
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

// Per byte: floor((a + b) / 2).
inline uint32_t halfAndHalf(uint32_t a, uint32_t b)
{
    return (a & b) + (((a ^ b) >> 1) & 0x7f7f7f7fu);
}

// Per byte: floor((a + 3b) / 4), two bytes at a time in 16-bit lanes.
inline uint32_t quarterAndThreeQuarters(uint32_t a, uint32_t b)
{
    const uint32_t low = (a & 0x00ff00ffu) + 3 * (b & 0x00ff00ffu);
    const uint32_t high = ((a >> 8) & 0x00ff00ffu) + 3 * ((b >> 8) & 0x00ff00ffu);
    return ((low >> 2) & 0x00ff00ffu) | ((high << 6) & 0xff00ff00u);
}

// A row of the one-pass interlacing: `count` words of the common area.
void interlacedRow(
    const uint32_t* a, const uint32_t* b, uint32_t* out, int count, bool threeOfFour, uint32_t opaque)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(opaque));
    const __m128i zero = _mm_setzero_si128();
    if (threeOfFour) {
        for (; x + 4 <= count; x += 4) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            const auto mix = [](__m128i p, __m128i q) {
                return _mm_srli_epi16(_mm_add_epi16(p, _mm_add_epi16(q, _mm_add_epi16(q, q))), 2);
            };
            const __m128i low = mix(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
            const __m128i high = mix(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(low, high), alpha));
        }
    } else {
        const __m128i seven = _mm_set1_epi8(0x7f);
        for (; x + 4 <= count; x += 4) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            const __m128i half = _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(va, vb), 1), seven);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                _mm_or_si128(_mm_add_epi8(_mm_and_si128(va, vb), half), alpha));
        }
    }
#endif
    if (threeOfFour) {
        for (; x < count; ++x)
            out[x] = quarterAndThreeQuarters(a[x], b[x]) | opaque;
    } else {
        for (; x < count; ++x)
            out[x] = halfAndHalf(a[x], b[x]) | opaque;
    }
}

// The same in one pass at the first's size, where Qt's doubling copies the
// words unchanged (photos are opaque). Qt's smooth halving is exactly the
// per-channel floor of the mean of each 2 x 2 block, taken on premultiplied
// words (a Format_ARGB32 image is premultiplied first; a Format_RGB32 one
// stays so and comes out opaque). A block {A, B; B, A} thus gives
// floor((A + B) / 2), {A, B; B, B} floor((A + 3B) / 4), and a block of the
// first alone A. The tests hold this against the path through Qt.
QImage interlaced(const QImage& firstImage, const QImage& secondImage, bool threeOfFour)
{
    QImage first = toPixelWords(firstImage);
    if (first.isNull())
        return QImage();
    QImage second = toPixelWords(secondImage);
    const QImage::Format format = first.format();
    const bool firstPremultiplied = format == QImage::Format_ARGB32_Premultiplied;
    const bool secondPremultiplied = second.format() == QImage::Format_ARGB32_Premultiplied;
    // The second's words as the doubled first holds them when it is
    // Format_ARGB32: taken as straight and premultiplied with it. (Opaque
    // words, the only others taken here, stay as they are.)
    QImage secondWords = second;
    if (format == QImage::Format_ARGB32 && secondPremultiplied) {
        const QImage asStraight(second.constBits(), second.width(), second.height(), second.bytesPerLine(),
            QImage::Format_ARGB32);
        secondWords = asStraight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // What Qt's scaling carries over: everything but the offset.
    QImage result
        = blankCopyOf(first, format == QImage::Format_ARGB32 ? QImage::Format_ARGB32_Premultiplied : format);
    if (result.isNull() || (!second.isNull() && secondWords.isNull()))
        return QImage();
    result.setOffset(QPoint());
    const int commonWidth = second.isNull() ? 0 : std::min(first.width(), second.width());
    const int commonHeight = second.isNull() ? 0 : std::min(first.height(), second.height());
    const uint32_t opaque = format == QImage::Format_RGB32 ? 0xff000000u : 0u;
    const uchar* firstBits = first.constBits();
    const qsizetype firstStride = first.bytesPerLine();
    const uchar* secondBits = second.constBits();
    const qsizetype secondStride = second.bytesPerLine();
    const uchar* wordsBits = secondWords.constBits();
    const qsizetype wordsStride = secondWords.bytesPerLine();
    uchar* resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    const int width = first.width();
    std::atomic<bool> exact { true };
    parallelRows(first.height(), width, [&](int firstRow, int lastRow) {
        for (int y = firstRow; y < lastRow && exact.load(std::memory_order_relaxed); ++y) {
            const uint32_t* a = wordRow(firstBits, firstStride, y);
            uint32_t* out = wordRow(resultBits, resultStride, y);
            // Only the first's pixels and the second's in the common area
            // reach the result.
            bool rowExact = doublesExactly(a, width, firstPremultiplied);
            int x = 0;
            if (y < commonHeight) {
                rowExact = rowExact
                    && doublesExactly(wordRow(secondBits, secondStride, y), commonWidth, secondPremultiplied);
                interlacedRow(a, wordRow(wordsBits, wordsStride, y), out, commonWidth, threeOfFour, opaque);
                x = commonWidth;
            }
            if (!rowExact)
                exact = false;
            for (; x < width; ++x)
                out[x] = a[x] | opaque;
        }
    });
    return exact ? result : interlacedThroughQt(first, second, threeOfFour);
}

} // namespace

QImage difference(const QImage& first, const QImage& second)
{
    return combineRows(first, second, nullptr,
        [](const uint32_t* a, const uint32_t* b, const uint32_t*, uint32_t* out, int n) {
            int x = 0;
#if defined(__SSE2__)
            // |a - b| per byte as the larger saturated difference.
            const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
            for (; x + 4 <= n; x += 4) {
                const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
                const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
                const __m128i d = _mm_or_si128(_mm_subs_epu8(va, vb), _mm_subs_epu8(vb, va));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(d, alpha));
            }
#endif
            for (; x < n; ++x)
                out[x] = 0xff000000u | channelDistance(a[x], b[x], 16) << 16
                    | channelDistance(a[x], b[x], 8) << 8 | channelDistance(a[x], b[x], 0);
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
            int x = 0;
#if defined(__SSE2__)
            if (limit >= 1 && limit <= 255) {
                // A byte is similar where its distance minus (limit - 1),
                // saturated, is 0; a word where its three colour bytes are.
                const __m128i allowance = _mm_set1_epi8(char(limit - 1));
                const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
                const __m128i ones = _mm_set1_epi32(-1);
                for (; x + 4 <= n; x += 4) {
                    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
                    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
                    const __m128i d = _mm_or_si128(_mm_subs_epu8(va, vb), _mm_subs_epu8(vb, va));
                    const __m128i near = _mm_cmpeq_epi8(_mm_subs_epu8(d, allowance), _mm_setzero_si128());
                    const __m128i similar = _mm_cmpeq_epi32(_mm_or_si128(near, alpha), ones);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                        _mm_or_si128(_mm_and_si128(similar, vb), _mm_andnot_si128(similar, va)));
                }
            }
#endif
            for (; x < n; ++x) {
                const bool similar = int(channelDistance(a[x], b[x], 16)) < limit
                    && int(channelDistance(a[x], b[x], 8)) < limit
                    && int(channelDistance(a[x], b[x], 0)) < limit;
                out[x] = similar ? b[x] : a[x];
            }
        });
}

QPixmap applyAlphaMask(const QPixmap& pixmap, const QPixmap& mask)
{
    if (pixmap.isNull() || mask.isNull())
        return pixmap;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage alpha
        = mask.toImage()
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
