#include "ColorOperations.h"

#include "BcsKernels.h"
#include "ParallelRows.h"
#include "PixelWords.h"
#include "VectorSupport.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "VectorIntrinsics.h"

namespace MGraphX {

namespace {

// Runs `map` over every pixel word of a fresh copy of the image. The copy is
// written in one pass instead of being duplicated and then rewritten, which
// halves the memory traffic on full-size photos. `mapFour`, when given, does
// the same to four words in a 128-bit vector.
struct NoVectorMap { };

// Wraps a vector map so that builds without SSE2 leave it out.
#if defined(__SSE2__)
#define FOUR_WORDS(...) __VA_ARGS__
#else
#define FOUR_WORDS(...) NoVectorMap()
#endif

template <typename WordMap, typename VectorMap = NoVectorMap>
QImage mapPixelWords(const QImage& image, int costPerPixel, WordMap map, VectorMap mapFour = VectorMap())
{
    const QImage source = toPixelWords(image);
    QImage result = blankCopyOf(source);
    if (result.isNull())
        return QImage();
    const SourceRows sourceRows(source);
    const ResultRows resultRows(result);
    const int width = source.width();
    parallelRows(source.height(), qint64(width) * costPerPixel, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = sourceRows.row(y);
            uint32_t* out = resultRows.row(y);
            int x = 0;
#if defined(__SSE2__)
            if constexpr (!std::is_same_v<VectorMap, NoVectorMap>) {
                for (; x + 4 <= width; x += 4)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                        mapFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x))));
            }
#endif
            for (; x < width; ++x)
                out[x] = map(in[x]);
        }
    });
    Q_UNUSED(mapFour)
    return result;
}

// One table for the three colour channels of each word.
QImage mapColorChannels(const QImage& image, const std::array<uint8_t, 256>& red,
    const std::array<uint8_t, 256>& green, const std::array<uint8_t, 256>& blue)
{
    return mapPixelWords(image, 1, [&](uint32_t word) {
        return (word & 0xff000000u) | uint32_t(red[(word >> 16) & 0xff]) << 16
            | uint32_t(green[(word >> 8) & 0xff]) << 8 | blue[word & 0xff];
    });
}

// Channel times a single-precision factor, in double (exact for a byte
// times a float), truncated and clamped: what the colour matrix gives for a
// diagonal matrix, at the cost of a table look-up.
std::array<uint8_t, 256> scaleTable(float factor)
{
    std::array<uint8_t, 256> table;
    for (int c = 0; c < 256; ++c)
        table[c] = uint8_t(truncatedChannel(double(c) * double(factor)));
    return table;
}

// The same product in integers: a positive factor is m x 2^-shift with m
// below 2^24, so a channel times m fits 32 bits and the truncation is a shift.
struct IntegerScale {
    uint32_t multiplier;
    uint32_t shift;
};

IntegerScale integerScale(float factor)
{
    if (!(factor > 0.0f))
        return { 0, 0 }; // every product is 0 or negative
    int exponent = 0;
    const double fraction = std::frexp(double(factor), &exponent); // factor = fraction x 2^exponent
    const int shift = 24 - exponent;
    if (shift <= 0)
        return { 255, 0 }; // factor of 2^23 or more: every channel above 0 saturates
    if (shift >= 32)
        return { 0, 0 }; // every product is below 1
    return { uint32_t(fraction * 16777216.0), uint32_t(shift) };
}

// The vector kernels of brightnessContrastSaturation are in BcsKernels.cpp.

#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)
__attribute__((target("avx2"))) inline __m256i scaledChannelWide(
    __m256i channel, __m256i factor, __m128i shift)
{
    return _mm256_min_epu32(
        _mm256_srl_epi32(_mm256_mullo_epi32(channel, factor), shift), _mm256_set1_epi32(0xff));
}

// Red, green and blue scaled by integer factors, eight pixels per step.
__attribute__((target("avx2"))) void scaleRowWide(
    const uint32_t* in, uint32_t* out, int width, const IntegerScale (&scales)[3])
{
    const __m256i byte = _mm256_set1_epi32(0xff);
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
    const __m256i redFactor = _mm256_set1_epi32(int(scales[0].multiplier));
    const __m256i greenFactor = _mm256_set1_epi32(int(scales[1].multiplier));
    const __m256i blueFactor = _mm256_set1_epi32(int(scales[2].multiplier));
    const __m128i redShift = _mm_cvtsi32_si128(int(scales[0].shift));
    const __m128i greenShift = _mm_cvtsi32_si128(int(scales[1].shift));
    const __m128i blueShift = _mm_cvtsi32_si128(int(scales[2].shift));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i r
            = scaledChannelWide(_mm256_and_si256(_mm256_srli_epi32(words, 16), byte), redFactor, redShift);
        const __m256i g
            = scaledChannelWide(_mm256_and_si256(_mm256_srli_epi32(words, 8), byte), greenFactor, greenShift);
        const __m256i b = scaledChannelWide(_mm256_and_si256(words, byte), blueFactor, blueShift);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
            _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(words, alpha), _mm256_slli_epi32(r, 16)),
                _mm256_or_si256(_mm256_slli_epi32(g, 8), b)));
    }
    for (; x < width; ++x) {
        const uint32_t word = in[x];
        const auto scaled = [](uint32_t c, const IntegerScale& scale) {
            return std::min<uint32_t>((c * scale.multiplier) >> scale.shift, 255);
        };
        out[x] = (word & 0xff000000u) | scaled((word >> 16) & 0xff, scales[0]) << 16
            | scaled((word >> 8) & 0xff, scales[1]) << 8 | scaled(word & 0xff, scales[2]);
    }
}
#endif

// Red, green and blue each times a single-precision factor, truncated and clamped.
QImage scaleChannels(const QImage& image, float red, float green, float blue)
{
#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)
    if (vectorWidth() >= VectorWidth::Wide) {
        const QImage source = toPixelWords(image);
        QImage result = blankCopyOf(source);
        if (result.isNull())
            return QImage();
        const IntegerScale scales[3] = { integerScale(red), integerScale(green), integerScale(blue) };
        const SourceRows sourceRows(source);
        const ResultRows resultRows(result);
        const int width = source.width();
        parallelRows(source.height(), width, [&](int first, int last) {
            for (int y = first; y < last; ++y)
                scaleRowWide(sourceRows.row(y), resultRows.row(y), width, scales);
        });
        return result;
    }
#endif
    return mapColorChannels(image, scaleTable(red), scaleTable(green), scaleTable(blue));
}

} // namespace

QImage grayscale(const QImage& image)
{
    const QImage source = toStraightWords(image);
    // (R + G + B) / 3.0 in single precision, for every possible sum. The
    // quotient never lies close enough to the next integer for the rounding
    // to matter, so it truncates to the integer quotient (tested for every sum).
    std::array<uint32_t, 766> grey;
    for (int sum = 0; sum < 766; ++sum) {
        const uint32_t g = truncatedChannel(double(float(sum / 3.0)));
        grey[sum] = g << 16 | g << 8 | g;
    }
    return mapPixelWords(
        source, 1,
        [&](uint32_t word) {
            return (word & 0xff000000u) | grey[((word >> 16) & 0xff) + ((word >> 8) & 0xff) + (word & 0xff)];
        },
        FOUR_WORDS([](__m128i words) {
            const __m128i byte = _mm_set1_epi32(0xff);
            const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(_mm_srli_epi32(words, 16), byte),
                                                  _mm_and_si128(_mm_srli_epi32(words, 8), byte)),
                _mm_and_si128(words, byte));
            // sum / 3 as (sum x 0xaaab) >> 17 on 16-bit lanes (exact up to 98303).
            const __m128i third = _mm_srli_epi16(
                _mm_mulhi_epu16(_mm_packs_epi32(sum, sum), _mm_set1_epi16(short(0xaaab))), 1);
            const __m128i g = _mm_unpacklo_epi16(third, _mm_setzero_si128());
            return _mm_or_si128(_mm_and_si128(words, _mm_set1_epi32(int(0xff000000u))),
                _mm_or_si128(_mm_or_si128(g, _mm_slli_epi32(g, 8)), _mm_slli_epi32(g, 16)));
        }));
}

QImage brightnessContrastSaturation(const QImage& image, int brightness, int contrast, float saturation)
{
    const QImage source = toStraightWords(image);
    // In double: contrast + 127 overflows int at the top of its range.
    const BcsFactors factors { double(saturation), double(brightness),
        double(float((double(contrast) + 127) / 127.0)) };
    if (saturation == 1.0f) {
        // (c - grey) x 1 + grey gives c back exactly (c - grey is exact in
        // double), so each channel depends on itself alone: a table.
        std::array<uint8_t, 256> table;
        for (int c = 0; c < 256; ++c)
            table[c] = uint8_t(truncatedChannel((double(c) + factors.brightness) * factors.contrast));
        return mapColorChannels(source, table, table, table);
    }

    QImage result = blankCopyOf(source);
    if (result.isNull())
        return QImage();
    const SourceRows sourceRows(source);
    const ResultRows resultRows(result);
    const int width = source.width();
    const VectorWidth vectors = vectorWidth();
    parallelRows(source.height(), qint64(width) * 8, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = sourceRows.row(y);
            uint32_t* out = resultRows.row(y);
#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)
            if (vectors == VectorWidth::Widest) {
                widest::bcsRow(in, out, width, factors);
                continue;
            }
            if (vectors == VectorWidth::Wide) {
                wide::bcsRow(in, out, width, factors);
                continue;
            }
#endif
            bcsRow(in, out, width, factors);
        }
    });
    Q_UNUSED(vectors)
    return result;
}

QImage invert(const QImage& image)
{
    const QImage source = toPixelWords(image);
    if (source.format() != QImage::Format_ARGB32_Premultiplied)
        return mapPixelWords(
            source, 1, [](uint32_t word) { return word ^ 0x00ffffffu; },
            FOUR_WORDS([](__m128i words) { return _mm_xor_si128(words, _mm_set1_epi32(0x00ffffff)); }));
    // Qt inverts premultiplied pixels on their straight values, so that the
    // result stays valid premultiplied data.
    return mapPixelWords(
        source, 2, [](uint32_t word) { return qPremultiply(qUnpremultiply(word) ^ 0x00ffffffu); });
}

QImage binarize(const QImage& image, int threshold)
{
    const QImage source = toStraightWords(image);
    std::array<uint8_t, 256> table;
    for (int c = 0; c < 256; ++c)
        table[c] = c >= threshold ? 255 : 0;
    if (threshold < 1 || threshold > 255)
        return mapColorChannels(source, table, table, table);
    return mapPixelWords(
        source, 1,
        [&](uint32_t word) {
            return (word & 0xff000000u) | uint32_t(table[(word >> 16) & 0xff]) << 16
                | uint32_t(table[(word >> 8) & 0xff]) << 8 | table[word & 0xff];
        },
        FOUR_WORDS([threshold](__m128i words) {
            // A byte is at least the threshold where max(byte, threshold) is the byte.
            const __m128i atLeast
                = _mm_cmpeq_epi8(_mm_max_epu8(words, _mm_set1_epi8(char(threshold))), words);
            const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
            return _mm_or_si128(_mm_andnot_si128(alpha, atLeast), _mm_and_si128(words, alpha));
        }));
}

QImage swapRedBlue(const QImage& image)
{
    return mapPixelWords(
        toStraightWords(image), 1,
        [](uint32_t word) { return (word & 0xff00ff00u) | (word >> 16 & 0xffu) | (word & 0xffu) << 16; },
        FOUR_WORDS([](__m128i words) {
            const __m128i byte = _mm_set1_epi32(0xff);
            return _mm_or_si128(_mm_and_si128(words, _mm_set1_epi32(int(0xff00ff00u))),
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(words, 16), byte),
                    _mm_slli_epi32(_mm_and_si128(words, byte), 16)));
        }));
}

QImage swapRedGreen(const QImage& image)
{
    return mapPixelWords(
        toStraightWords(image), 1,
        [](uint32_t word) { return (word & 0xff0000ffu) | (word >> 8 & 0xff00u) | (word & 0xff00u) << 8; },
        FOUR_WORDS([](__m128i words) {
            const __m128i green = _mm_set1_epi32(0xff00);
            return _mm_or_si128(_mm_and_si128(words, _mm_set1_epi32(int(0xff0000ffu))),
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(words, 8), green),
                    _mm_slli_epi32(_mm_and_si128(words, green), 8)));
        }));
}

QImage swapGreenBlue(const QImage& image)
{
    return mapPixelWords(
        toStraightWords(image), 1,
        [](uint32_t word) { return (word & 0xffff0000u) | (word >> 8 & 0xffu) | (word & 0xffu) << 8; },
        FOUR_WORDS([](__m128i words) {
            const __m128i byte = _mm_set1_epi32(0xff);
            return _mm_or_si128(_mm_and_si128(words, _mm_set1_epi32(int(0xffff0000u))),
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(words, 8), byte),
                    _mm_slli_epi32(_mm_and_si128(words, byte), 8)));
        }));
}

QImage colorBalance(const QImage& image, const int& red, const int& green, const int& blue)
{
    return scaleChannels(
        toStraightWords(image), float(red / 127.0), float(green / 127.0), float(blue / 127.0));
}

QImage scaleRgb(const QImage& image, const int& percent)
{
    const float factor = float(percent / 100.0);
    return scaleChannels(toStraightWords(image), factor, factor, factor);
}

QImage autoLevels(const QImage& image, int first, int second)
{
    if (image.isNull())
        return QImage();
    // The levels are taken from the image as Format_RGB32. For RGB32 and
    // ARGB32 sources that conversion keeps the colour bytes as they are, so
    // it is only paid for other formats (premultiplied ones are un-premultiplied).
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return QImage();
    const int width = source.width();
    const int height = source.height();
    const SourceRows sourceRows(source);

    // Red histogram, counted per band of rows and summed afterwards.
    const int bands = std::min(height, 64);
    std::vector<std::array<qint64, 256>> bandCounts(bands);
    parallelRows(bands, qint64(width) * (height / bands + 1), [&](int firstBand, int lastBand) {
        for (int band = firstBand; band < lastBand; ++band) {
            std::array<qint64, 256>& counts = bandCounts[band];
            counts.fill(0);
            const int endRow = int(qint64(height) * (band + 1) / bands);
            for (int y = int(qint64(height) * band / bands); y < endRow; ++y) {
                const uint32_t* row = sourceRows.row(y);
                for (int x = 0; x < width; ++x)
                    ++counts[(row[x] >> 16) & 0xff];
            }
        }
    });
    std::array<qint64, 256> histogram {};
    for (const auto& counts : bandCounts)
        for (int i = 0; i < 256; ++i)
            histogram[i] += counts[i];

    const qint64 pixels = qint64(width) * height;
    const auto clipCount
        = [pixels](int share) { return qint64(double(pixels) * std::min(share * 0.5, 100.0) / 100.0); };
    const qint64 darkClip = clipCount(second);
    const qint64 brightClip = clipCount(first);
    int low = 256;
    for (qint64 i = 0, sum = 0; i < 256; ++i) {
        sum += histogram[i];
        if (sum > darkClip) {
            low = int(i);
            break;
        }
    }
    int high = -1;
    for (qint64 i = 255, sum = 0; i >= 0; --i) {
        sum += histogram[i];
        if (sum > brightClip) {
            high = int(i);
            break;
        }
    }
    std::array<uint32_t, 256> table;
    const double step = high > low ? double(float(256.0 / (high - low))) : 0.0;
    for (int i = 0; i < 256; ++i) {
        if (i < low)
            table[i] = 0;
        else if (i < high)
            table[i] = uint32_t(step * (i - low));
        else
            table[i] = 255;
    }

    // Built anew, like the planar buffer's image: opaque, no text keys.
    QImage result(width, height, QImage::Format_ARGB32);
    if (result.isNull())
        return QImage();
    const ResultRows resultRows(result);
    parallelRows(height, width, [&](int firstRow, int lastRow) {
        for (int y = firstRow; y < lastRow; ++y) {
            const uint32_t* in = sourceRows.row(y);
            uint32_t* out = resultRows.row(y);
            for (int x = 0; x < width; ++x) {
                const uint32_t word = in[x];
                out[x] = 0xff000000u | table[(word >> 16) & 0xff] << 16 | table[(word >> 8) & 0xff] << 8
                    | table[word & 0xff];
            }
        }
    });
    return result;
}

QImage replaceHue(const QImage& image, const QColor& from, const QColor& to)
{
    if (image.isNull())
        return QImage();
    const QImage source
        = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    QImage result = blankCopyOf(source);
    if (result.isNull())
        return QImage();

    int fromHue = 0, fromSaturation = 0, fromValue = 0;
    int toHue = 0, toSaturation = 0, toValue = 0;
    from.getHsv(&fromHue, &fromSaturation, &fromValue);
    to.getHsv(&toHue, &toSaturation, &toValue);
    const auto ratio = [](int numerator, int denominator) {
        return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
    };
    const double saturationRatio = ratio(toSaturation, fromSaturation);
    const double valueRatio = ratio(toValue, fromValue);
    const auto mapWord = [&](uint32_t word) -> uint32_t {
        int h = 0, s = 0, v = 0, a = 0;
        QColor::fromRgba(word).getHsv(&h, &s, &v, &a);
        if (std::abs(h - fromHue) > 9)
            return word;
        const int hue = (h - fromHue + toHue + 359) % 359;
        return QColor::fromHsv(
            hue, int(truncatedChannel(saturationRatio * s)), int(truncatedChannel(valueRatio * v)), a)
            .rgba();
    };

    const SourceRows sourceRows(source);
    const ResultRows resultRows(result);
    const int width = source.width();
    parallelRows(source.height(), qint64(width) * 16, [&](int first, int last) {
        // Photos and cursors repeat colours a lot, and the colour model round
        // trip is costly: remember recent words (the mapping depends on the
        // word alone).
        constexpr int cacheSize = 4096;
        std::vector<uint32_t> keys(cacheSize, 0u);
        std::vector<uint32_t> values(cacheSize, mapWord(0u));
        for (int y = first; y < last; ++y) {
            const uint32_t* in = sourceRows.row(y);
            uint32_t* out = resultRows.row(y);
            for (int x = 0; x < width; ++x) {
                const uint32_t word = in[x];
                const uint32_t slot = (word * 2654435761u) >> 20;
                if (keys[slot] != word) {
                    keys[slot] = word;
                    values[slot] = mapWord(word);
                }
                out[x] = values[slot];
            }
        }
    });
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace MGraphX

namespace {

// QPainter draws a premultiplied picture onto premultiplied pixels in 8-bit
// channels: the background keeps alpha / 255 of each channel under a pixel of
// that alpha, rounded as (t + (t >> 8) + 0x80) >> 8, two channels at a time.
inline uint32_t scaledByAlpha(uint32_t word, uint32_t alpha)
{
    uint32_t redBlue = (word & 0xff00ffu) * alpha;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    uint32_t alphaGreen = ((word >> 8) & 0xff00ffu) * alpha;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return alphaGreen | redBlue;
}

} // namespace

bool MGraphX::hasTransparency(const QImage& image, const std::function<bool()>& cancelled)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return false;
    if (!hasPixelWords(image))
        return true;
    const SourceRows rows(image);
    const int width = image.width();
    std::atomic<bool> found { false };
    parallelRows(image.height(), width, [&](int first, int last) {
        for (int y = first; y < last && !found.load(std::memory_order_relaxed); ++y) {
            if (cancelled && (y - first) % 64 == 0 && cancelled()) {
                found.store(true, std::memory_order_relaxed);
                return;
            }
            const uint32_t* row = rows.row(y);
            uint32_t all = 0xffffffffu;
            for (int x = 0; x < width; ++x)
                all &= row[x];
            if (all < 0xff000000u)
                found.store(true, std::memory_order_relaxed);
        }
    });
    return found.load();
}

QImage MGraphX::flattened(
    const QImage& image, const QColor& background, ClearPixels clear, const std::function<bool()>& cancelled)
{
    if (image.isNull() || !hasTransparency(image, cancelled))
        return image;
    if (cancelled && cancelled())
        return QImage();
    const bool keepClear = clear == ClearPixels::Kept;
    if (!hasPixelWords(image) || background.alpha() != 255) {
        // Neither the program's pixels nor its background: drawn by the
        // painter itself, which the row kernel below copies for those.
        const QImage source = keepClear ? toPixelWords(image) : image;
        QImage result(source.size(), source.format());
        if (result.isNull())
            return result;
        result.fill(background);
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRect(0, 0, source.width(), source.height()), source, source.rect());
        painter.end();
        if (keepClear) {
            for (int y = 0; y < source.height(); ++y) {
                const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
                for (int x = 0; x < source.width(); ++x)
                    if (qAlpha(in[x]) == 0)
                        out[x] = 0;
            }
        }
        return result;
    }
    const bool straight = image.format() == QImage::Format_ARGB32;
    QImage result(image.size(), image.format());
    if (result.isNull())
        return result;
    // What the background keeps under each alpha of a premultiplied pixel.
    const uint32_t backgroundWord = background.rgba();
    std::array<uint32_t, 256> under {};
    for (uint32_t alpha = 0; alpha < 256; ++alpha)
        under[alpha] = scaledByAlpha(backgroundWord, 255 - alpha);
    // Onto straight pixels QPainter draws in 16-bit channels: each 8-bit
    // value v widened to 257 v, the picture premultiplied as its vector code
    // does, (p >> 16) + ((p >> 16) >> 15) with p the product, the background
    // scaled by the rest of alpha, rounded as t / 65535, and the sum narrowed
    // to 8 bits, rounded as t / 257. Per alpha and value, for each channel of
    // the background.
    std::vector<uint8_t> overChannel;
    if (straight) {
        overChannel.resize(3 * 256 * 256);
        for (int channel = 0; channel < 3; ++channel) {
            const uint32_t under16 = 257 * ((backgroundWord >> (16 - 8 * channel)) & 0xffu);
            for (uint32_t alpha = 0; alpha < 256; ++alpha) {
                for (uint32_t value = 0; value < 256; ++value) {
                    const uint32_t product = (257 * value * 257 * alpha) >> 16;
                    const uint32_t picture = product + (product >> 15);
                    const uint32_t kept = under16 * (65535 - 257 * alpha);
                    const uint32_t sum = picture + ((kept + (kept >> 16) + 0x8000u) >> 16) + 128;
                    overChannel[size_t((channel * 256 + alpha) * 256 + value)]
                        = uint8_t((sum - (sum >> 8)) >> 8);
                }
            }
        }
    }
    const uint8_t* const overRed = overChannel.data();
    const uint8_t* const overGreen = overRed + (straight ? 256 * 256 : 0);
    const uint8_t* const overBlue = overGreen + (straight ? 256 * 256 : 0);
    const uint32_t onClear = keepClear ? 0u : backgroundWord;

    const SourceRows sourceRows(image);
    const ResultRows resultRows(result);
    const int width = image.width();
    std::atomic<bool> stopped { false };
    parallelRows(image.height(), qint64(width) * 2, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            if (stopped.load(std::memory_order_relaxed))
                return;
            // Asked every 64 rows: an answer costs far less than that.
            if (cancelled && (y - first) % 64 == 0 && cancelled()) {
                stopped.store(true, std::memory_order_relaxed);
                return;
            }
            const uint32_t* in = sourceRows.row(y);
            uint32_t* out = resultRows.row(y);
            for (int x = 0; x < width; ++x) {
                const uint32_t word = in[x];
                const uint32_t alpha = word >> 24;
                if (alpha == 255)
                    out[x] = word;
                else if (alpha == 0 && (straight || keepClear || word == 0))
                    out[x] = onClear;
                else if (straight) {
                    const size_t row = size_t(alpha) * 256;
                    out[x] = 0xff000000u | uint32_t(overRed[row + ((word >> 16) & 0xffu)]) << 16
                        | uint32_t(overGreen[row + ((word >> 8) & 0xffu)]) << 8
                        | overBlue[row + (word & 0xffu)];
                } else
                    out[x] = word + under[alpha];
            }
        }
    });
    if (stopped.load())
        return QImage();
    return result;
}
