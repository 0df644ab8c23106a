#include "FilterOperations.h"

#include "ParallelRows.h"
#include "PixelWords.h"
#include "VectorSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "VectorIntrinsics.h"
#if defined(__GNUC__) && defined(__x86_64__)
#define MGRAPHX_WIDE_VECTOR_KERNELS 1
#endif

namespace MGraphX {

namespace {

// Strength by radius - 1: the weight (out of 16) that each new pixel gets.
constexpr std::array<int, 17> blurStrengths = { 14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2 };

// Columns are handed to the workers in units of this many bytes.
constexpr int columnUnitBytes = 64;

int blurStrength(int radius)
{
    if (radius < 1)
        return 16;
    if (radius > 17)
        return 1;
    return blurStrengths[size_t(radius - 1)];
}

// How far a blur of this strength spreads, in pixels: each pass is an
// exponential filter of weight a = strength / 16, whose response has the
// variance (1 - a) / a^2, and each axis is filtered forward and backward.
// The strengths do not grow in step with the radius (18 spreads seven times
// as far as 4), so scaling the radius itself would misjudge the larger ones.
double blurSpread(int strength)
{
    const double weight = strength / 16.0;
    return std::sqrt(2.0 * (1.0 - weight)) / weight;
}

// One step of the recurrence on one component; the accumulator holds 16 x
// the smoothed value. The product can be negative and its division must
// truncate toward zero, so it is no shift.
inline uint8_t blurStep(int& accumulator, int value, int strength)
{
    accumulator += (16 * value - accumulator) * strength / 16;
    return uint8_t(accumulator / 16);
}

// The bytes of the pixels are B, G, R, A in memory; strength per byte lane.
using LaneStrengths = std::array<int, 4>;

struct BlurArea {
    uchar* bits;
    qsizetype stride;
    int left;
    int top;
    int right;
    int bottom;

    uchar* pixelAt(int x, int y) const { return bits + qsizetype(y) * stride + qsizetype(x) * 4; }
};

// Words of a source row as convertToFormat(Format_ARGB32_Premultiplied)
// gives them: premultiplied words as they are, RGB32 words made opaque and
// ARGB32 words premultiplied (opaque ones, most of a photo, as they are).
void premultiplyWords(const uint32_t* in, uint32_t* out, int count, QImage::Format format)
{
    if (format == QImage::Format_ARGB32_Premultiplied) {
        std::memcpy(out, in, size_t(count) * 4);
        return;
    }
    if (format == QImage::Format_RGB32) {
        for (int x = 0; x < count; ++x)
            out[x] = in[x] | 0xff000000u;
        return;
    }
    int x = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= count; x += 4) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(words, opaque), opaque)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), words);
            continue;
        }
        for (int k = 0; k < 4; ++k)
            out[x + k] = qPremultiply(in[x + k]);
    }
#endif
    for (; x < count; ++x)
        out[x] = qPremultiply(in[x]);
}

// The source's words converted into the result everywhere except inside the
// area, which the first column pass converts as it goes.
void premultiplyOutside(const QImage& source, const BlurArea& area, int width, int height)
{
    const SourceRows sourceRows(source);
    const QImage::Format format = source.format();
    parallelRows(height, width, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = sourceRows.row(y);
            uint32_t* out = wordRow(area.bits, area.stride, y);
            if (y < area.top || y > area.bottom) {
                premultiplyWords(in, out, width, format);
                continue;
            }
            premultiplyWords(in, out, area.left, format);
            premultiplyWords(in + area.right + 1, out + area.right + 1, width - 1 - area.right, format);
        }
    });
}

#if defined(__SSE2__)

// The same step on eight 16-bit lanes. The accumulator (at most 4080) and the
// difference (within +-4080) fit 16 bits; the product does not, so it is
// formed as its two 16-bit halves, divided by 16 (floor) from them, and
// moved up by one where the product is negative and not a multiple of 16.
inline __m128i blurStepVector(__m128i accumulator, __m128i values, __m128i strengths)
{
    const __m128i difference = _mm_sub_epi16(_mm_slli_epi16(values, 4), accumulator);
    const __m128i low = _mm_mullo_epi16(difference, strengths);
    const __m128i high = _mm_mulhi_epi16(difference, strengths);
    const __m128i floorQuotient = _mm_or_si128(_mm_slli_epi16(high, 12), _mm_srli_epi16(low, 4));
    const __m128i exact = _mm_cmpeq_epi16(_mm_and_si128(low, _mm_set1_epi16(15)), _mm_setzero_si128());
    const __m128i towardZero = _mm_andnot_si128(exact, _mm_srai_epi16(high, 15));
    return _mm_add_epi16(accumulator, _mm_sub_epi16(floorQuotient, towardZero));
}

inline __m128i laneStrengthVector(const LaneStrengths& s)
{
    return _mm_setr_epi16(short(s[0]), short(s[1]), short(s[2]), short(s[3]), short(s[0]), short(s[1]),
        short(s[2]), short(s[3]));
}

inline __m128i loadPixel(const uchar* pixel)
{
    int32_t word;
    std::memcpy(&word, pixel, 4);
    return _mm_cvtsi32_si128(word);
}

inline void storePixel(uchar* pixel, __m128i packed)
{
    const int32_t word = _mm_cvtsi128_si32(packed);
    std::memcpy(pixel, &word, 4);
}

// Two pixels (one from each of two rows) as eight 16-bit lanes.
inline __m128i loadPixelPair(const uchar* first, const uchar* second)
{
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(loadPixel(first), loadPixel(second)), _mm_setzero_si128());
}

inline void storePixelPair(uchar* first, uchar* second, __m128i accumulator)
{
    const __m128i packed = _mm_packus_epi16(_mm_srli_epi16(accumulator, 4), _mm_setzero_si128());
    storePixel(first, packed);
    storePixel(second, _mm_srli_si128(packed, 4));
}

#endif

// One line of a column pass: `count` bytes of a row against their
// accumulators (the same bytes of the rows already passed).
void blurColumnsOfRow(uchar* row, int16_t* accumulators, int count, const LaneStrengths& strengths)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i strengthVector = laneStrengthVector(strengths);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        __m128i* acc = reinterpret_cast<__m128i*>(accumulators + i);
        const __m128i low
            = blurStepVector(_mm_loadu_si128(acc), _mm_unpacklo_epi8(bytes, zero), strengthVector);
        const __m128i high
            = blurStepVector(_mm_loadu_si128(acc + 1), _mm_unpackhi_epi8(bytes, zero), strengthVector);
        _mm_storeu_si128(acc, low);
        _mm_storeu_si128(acc + 1, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
            _mm_packus_epi16(_mm_srli_epi16(low, 4), _mm_srli_epi16(high, 4)));
    }
#endif
    for (; i < count; ++i) {
        int acc = accumulators[i];
        row[i] = blurStep(acc, row[i], strengths[size_t(i & 3)]);
        accumulators[i] = int16_t(acc);
    }
}

#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)

// blurStepVector on sixteen lanes.
__attribute__((target("avx2"))) inline __m256i blurStepWide(
    __m256i accumulator, __m256i values, __m256i strengths)
{
    const __m256i difference = _mm256_sub_epi16(_mm256_slli_epi16(values, 4), accumulator);
    const __m256i low = _mm256_mullo_epi16(difference, strengths);
    const __m256i high = _mm256_mulhi_epi16(difference, strengths);
    const __m256i floorQuotient = _mm256_or_si256(_mm256_slli_epi16(high, 12), _mm256_srli_epi16(low, 4));
    const __m256i exact
        = _mm256_cmpeq_epi16(_mm256_and_si256(low, _mm256_set1_epi16(15)), _mm256_setzero_si256());
    const __m256i towardZero = _mm256_andnot_si256(exact, _mm256_srai_epi16(high, 15));
    return _mm256_add_epi16(accumulator, _mm256_sub_epi16(floorQuotient, towardZero));
}

__attribute__((target("avx2"))) inline __m256i laneStrengthsWide(const LaneStrengths& s)
{
    return _mm256_setr_epi16(short(s[0]), short(s[1]), short(s[2]), short(s[3]), short(s[0]), short(s[1]),
        short(s[2]), short(s[3]), short(s[0]), short(s[1]), short(s[2]), short(s[3]), short(s[0]),
        short(s[1]), short(s[2]), short(s[3]));
}

// blurColumnsOfRow, 32 bytes per step.
__attribute__((target("avx2"))) void blurColumnsOfRowWide(
    uchar* row, int16_t* accumulators, int count, const LaneStrengths& strengths)
{
    const __m256i strengthVector = laneStrengthsWide(strengths);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i* acc = reinterpret_cast<__m256i*>(accumulators + i);
        const __m256i low = blurStepWide(_mm256_loadu_si256(acc),
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i))), strengthVector);
        const __m256i high = blurStepWide(_mm256_loadu_si256(acc + 1),
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 16))),
            strengthVector);
        _mm256_storeu_si256(acc, low);
        _mm256_storeu_si256(acc + 1, high);
        // packus works within 128-bit halves; the permutation puts the bytes back in order.
        const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(low, 4), _mm256_srli_epi16(high, 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_permute4x64_epi64(packed, 0xd8));
    }
    blurColumnsOfRow(row + i, accumulators + i, count - i, strengths);
}

// One pixel from each of four rows as sixteen lanes, gathered in registers
// (going through memory would stall on store forwarding at every step).
__attribute__((target("avx2"))) inline __m256i loadPixelQuad(
    const uchar* p0, const uchar* p1, const uchar* p2, const uchar* p3)
{
    int32_t w0, w1, w2, w3;
    std::memcpy(&w0, p0, 4);
    std::memcpy(&w1, p1, 4);
    std::memcpy(&w2, p2, 4);
    std::memcpy(&w3, p3, 4);
    __m128i words = _mm_cvtsi32_si128(w0);
    words = _mm_insert_epi32(words, w1, 1);
    words = _mm_insert_epi32(words, w2, 2);
    words = _mm_insert_epi32(words, w3, 3);
    return _mm256_cvtepu8_epi16(words);
}

__attribute__((target("avx2"))) inline void storePixelQuad(
    uchar* p0, uchar* p1, uchar* p2, uchar* p3, __m256i accumulator)
{
    const __m256i shifted = _mm256_srli_epi16(accumulator, 4);
    const __m128i bytes
        = _mm_packus_epi16(_mm256_castsi256_si128(shifted), _mm256_extracti128_si256(shifted, 1));
    const int32_t w0 = _mm_cvtsi128_si32(bytes), w1 = _mm_extract_epi32(bytes, 1);
    const int32_t w2 = _mm_extract_epi32(bytes, 2), w3 = _mm_extract_epi32(bytes, 3);
    std::memcpy(p0, &w0, 4);
    std::memcpy(p1, &w1, 4);
    std::memcpy(p2, &w2, 4);
    std::memcpy(p3, &w3, 4);
}

// blurEightRows with four rows per vector.
__attribute__((target("avx2"))) void blurEightRowsWide(
    const BlurArea& area, int y, const LaneStrengths& strengths, bool rightward)
{
    const int length = area.right - area.left + 1;
    const qsizetype step = rightward ? 4 : -4;
    const int startX = rightward ? area.left : area.right;
    uchar* p0 = area.pixelAt(startX, y);
    uchar* p1 = area.pixelAt(startX, y + 1);
    uchar* p2 = area.pixelAt(startX, y + 2);
    uchar* p3 = area.pixelAt(startX, y + 3);
    uchar* p4 = area.pixelAt(startX, y + 4);
    uchar* p5 = area.pixelAt(startX, y + 5);
    uchar* p6 = area.pixelAt(startX, y + 6);
    uchar* p7 = area.pixelAt(startX, y + 7);
    const __m256i strengthVector = laneStrengthsWide(strengths);
    __m256i acc0 = _mm256_slli_epi16(loadPixelQuad(p0, p1, p2, p3), 4);
    __m256i acc1 = _mm256_slli_epi16(loadPixelQuad(p4, p5, p6, p7), 4);
    for (int k = 1; k < length; ++k) {
        p0 += step;
        p1 += step;
        p2 += step;
        p3 += step;
        p4 += step;
        p5 += step;
        p6 += step;
        p7 += step;
        acc0 = blurStepWide(acc0, loadPixelQuad(p0, p1, p2, p3), strengthVector);
        acc1 = blurStepWide(acc1, loadPixelQuad(p4, p5, p6, p7), strengthVector);
        storePixelQuad(p0, p1, p2, p3, acc0);
        storePixelQuad(p4, p5, p6, p7, acc1);
    }
}

#endif

// Every column of the area from top to bottom (or bottom to top). Run along
// the rows with one accumulator per byte, so memory is read in row order;
// workers take bands of columns. When a source is given, each row of the
// band is first converted from it, saving a pass over the whole image.
void blurColumns(
    const BlurArea& area, const LaneStrengths& strengths, bool downward, const QImage* source = nullptr)
{
    const int rowBytes = (area.right - area.left + 1) * 4;
    const int rows = area.bottom - area.top + 1;
    const int units = (rowBytes + columnUnitBytes - 1) / columnUnitBytes;
    const bool wide = vectorWidth() >= VectorWidth::Wide;
    Q_UNUSED(wide)
    parallelRows(units, qint64(rows) * columnUnitBytes / 4, [&](int firstUnit, int lastUnit) {
        const int begin = firstUnit * columnUnitBytes;
        const int count = std::min(rowBytes, lastUnit * columnUnitBytes) - begin;
        const int firstRow = downward ? area.top : area.bottom;
        const int step = downward ? 1 : -1;
        const auto rowAt = [&](int k) {
            const int y = firstRow + k * step;
            uchar* row = area.pixelAt(area.left, y) + begin;
            if (source) {
                const uchar* in = source->constScanLine(y) + qsizetype(area.left) * 4 + begin;
                premultiplyWords(reinterpret_cast<const uint32_t*>(in), reinterpret_cast<uint32_t*>(row),
                    count / 4, source->format());
            }
            return row;
        };
        std::vector<int16_t> accumulators(size_t(count) + 8);
        const uchar* first = rowAt(0);
        for (int i = 0; i < count; ++i)
            accumulators[size_t(i)] = int16_t(16 * first[i]);
        for (int k = 1; k < rows; ++k) {
#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)
            if (wide) {
                blurColumnsOfRowWide(rowAt(k), accumulators.data(), count, strengths);
                continue;
            }
#endif
            blurColumnsOfRow(rowAt(k), accumulators.data(), count, strengths);
        }
    });
}

// One row from its first pixel to its last in the pass's direction.
void blurRow(const BlurArea& area, int y, const LaneStrengths& strengths, bool rightward)
{
    const int length = area.right - area.left + 1;
    const int step = rightward ? 4 : -4;
    uchar* pixel = area.pixelAt(rightward ? area.left : area.right, y);
    std::array<int, 4> acc;
    for (int c = 0; c < 4; ++c)
        acc[size_t(c)] = 16 * pixel[c];
    for (int k = 1; k < length; ++k) {
        pixel += step;
        for (int c = 0; c < 4; ++c)
            pixel[c] = blurStep(acc[size_t(c)], pixel[c], strengths[size_t(c)]);
    }
}

#if defined(__SSE2__)
// Eight rows at once: each step of a row depends on the one before, so the
// rows are interleaved (two per vector, four vectors) to keep the processor busy.
void blurEightRows(const BlurArea& area, int y, const LaneStrengths& strengths, bool rightward)
{
    const int length = area.right - area.left + 1;
    const qsizetype step = rightward ? 4 : -4;
    const int startX = rightward ? area.left : area.right;
    std::array<uchar*, 8> p;
    for (int i = 0; i < 8; ++i)
        p[size_t(i)] = area.pixelAt(startX, y + i);
    const __m128i strengthVector = laneStrengthVector(strengths);
    __m128i acc0 = _mm_slli_epi16(loadPixelPair(p[0], p[1]), 4);
    __m128i acc1 = _mm_slli_epi16(loadPixelPair(p[2], p[3]), 4);
    __m128i acc2 = _mm_slli_epi16(loadPixelPair(p[4], p[5]), 4);
    __m128i acc3 = _mm_slli_epi16(loadPixelPair(p[6], p[7]), 4);
    for (int k = 1; k < length; ++k) {
        for (uchar*& pixel : p)
            pixel += step;
        acc0 = blurStepVector(acc0, loadPixelPair(p[0], p[1]), strengthVector);
        acc1 = blurStepVector(acc1, loadPixelPair(p[2], p[3]), strengthVector);
        acc2 = blurStepVector(acc2, loadPixelPair(p[4], p[5]), strengthVector);
        acc3 = blurStepVector(acc3, loadPixelPair(p[6], p[7]), strengthVector);
        storePixelPair(p[0], p[1], acc0);
        storePixelPair(p[2], p[3], acc1);
        storePixelPair(p[4], p[5], acc2);
        storePixelPair(p[6], p[7], acc3);
    }
}
#endif

// Every row of the area from left to right (or right to left); workers take
// bands of rows.
void blurRows(const BlurArea& area, const LaneStrengths& strengths, bool rightward)
{
    const int rows = area.bottom - area.top + 1;
    const int length = area.right - area.left + 1;
    constexpr int rowsPerGroup = 8;
    const int groups = (rows + rowsPerGroup - 1) / rowsPerGroup;
    const bool wide = vectorWidth() >= VectorWidth::Wide;
    Q_UNUSED(wide)
    parallelRows(groups, qint64(length) * rowsPerGroup * 4, [&](int firstGroup, int lastGroup) {
        const int firstRow = area.top + firstGroup * rowsPerGroup;
        const int endRow = std::min(area.bottom + 1, area.top + lastGroup * rowsPerGroup);
        int y = firstRow;
#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)
        if (wide)
            for (; y + rowsPerGroup <= endRow; y += rowsPerGroup)
                blurEightRowsWide(area, y, strengths, rightward);
#endif
#if defined(__SSE2__)
        for (; y + rowsPerGroup <= endRow; y += rowsPerGroup)
            blurEightRows(area, y, strengths, rightward);
#endif
        for (; y < endRow; ++y)
            blurRow(area, y, strengths, rightward);
    });
}

} // namespace

QImage blur(const QImage& image, const QRect& rect, int radius, bool alphaOnly)
{
    if (image.isNull())
        return QImage();
    // Formats without 32-bit words go through Qt's conversion; the others are
    // converted here, on all workers and partly within the first pass.
    const QImage source
        = hasPixelWords(image) ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result = blankCopyOf(source, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    const int width = result.width();
    const int height = result.height();
    const QRect area = rect.normalized();
    const int left = std::max(area.left(), 0);
    const int top = std::max(area.top(), 0);
    const int right = area.right() >= width ? width - 1 : area.right();
    const int bottom = area.bottom() >= height ? height - 1 : area.bottom();
    const int strength = blurStrength(radius);
    BlurArea blurArea { result.bits(), result.bytesPerLine(), left, top, right, bottom };
    // Strength 16 makes every step give back the value it reads.
    if (right < left || bottom < top || strength == 16) {
        blurArea.top = height; // nothing inside: convert every row
        premultiplyOutside(source, blurArea, width, height);
        return result;
    }

    // A lane with strength 16 keeps its values, which is how alpha-only
    // smoothing leaves the colour bytes alone.
    const LaneStrengths strengths = alphaOnly ? LaneStrengths { 16, 16, 16, strength }
                                              : LaneStrengths { strength, strength, strength, strength };
    premultiplyOutside(source, blurArea, width, height);
    blurColumns(blurArea, strengths, true, &source);
    blurRows(blurArea, strengths, true);
    blurColumns(blurArea, strengths, false);
    blurRows(blurArea, strengths, false);
    return result;
}

int blurRadiusAtScale(int radius, double scale)
{
    if (scale == 1.0)
        return radius;
    if (!(scale > 0.0))
        return 0;
    const double wanted = blurSpread(blurStrength(radius)) * scale;
    // The radius 0 (no blur) and the first radius of each strength, 18 being
    // the strongest; the nearest spread wins, the smaller radius on a tie.
    int best = 0;
    double bestDistance = wanted;
    for (int candidate = 1; candidate <= 18; ++candidate) {
        const int strength = blurStrength(candidate);
        if (strength == blurStrength(candidate - 1))
            continue;
        const double distance = std::abs(blurSpread(strength) - wanted);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

QImage edgeDetect(const QImage& image)
{
    const QImage source = toPixelWords(image);
    if (source.isNull())
        return QImage();
    const int width = source.width();
    const int height = source.height();
    QImage result(width, height, source.format());
    if (result.isNull())
        return QImage();
    constexpr uint32_t opaqueBlack = 0xff000000u;
    const SourceRows sourceRows(source);
    const ResultRows resultRows(result);
    // Computed: x in 1..W-3, y in 1..H-3; the rest is filled so that no
    // uninitialised memory leaves the function.
    const int lastX = width - 3;
    const int lastY = height - 3;
    const bool computes = width > 3 && lastY >= 1;

    // The three channels of a word spread over 16-bit fields of a 64-bit
    // value, so sums of up to nine pixels add all channels at once.
    const auto spread = [](uint32_t word) {
        return uint64_t(word & 0xff) | uint64_t((word >> 8) & 0xff) << 16
            | uint64_t((word >> 16) & 0xff) << 32;
    };
    // 9 x centre - sum of the 3 x 3 block, plus this bias so no field borrows.
    constexpr uint64_t bias = 4096u | uint64_t(4096u) << 16 | uint64_t(4096u) << 32;
    std::array<uint8_t, 8192> edgeValue;
    for (int field = 0; field < 8192; ++field)
        edgeValue[size_t(field)] = field < 4096 ? 0 : uint8_t((field - 4096) / 9);

    // One computed pixel the plain way, for the ends of the vector loop.
    const auto edgePixel = [&](const uint32_t* above, const uint32_t* row, const uint32_t* below, int x) {
        uint64_t block = 0;
        for (int dx = -1; dx <= 1; ++dx)
            block += spread(above[x + dx]) + spread(row[x + dx]) + spread(below[x + dx]);
        const uint64_t fields = spread(row[x]) * 9 + bias - block;
        return opaqueBlack | uint32_t(edgeValue[(fields >> 32) & 0xffff]) << 16
            | uint32_t(edgeValue[(fields >> 16) & 0xffff]) << 8 | edgeValue[fields & 0xffff];
    };

    parallelRows(height, qint64(width) * 4, [&](int first, int last) {
#if defined(__SSE2__)
        // Per row, the sums of each column's three pixels, as 16-bit lanes in
        // the pixels' byte order; a 3 x 3 block is then three loads.
        std::vector<int16_t> columnSums(computes ? size_t(width) * 4 + 8 : 0);
        const __m128i zero = _mm_setzero_si128();
        const __m128i ninthFactor = _mm_set1_epi16(7282); // (d x 7282) >> 16 = d / 9 for 0 <= d <= 2040
#endif
        for (int y = first; y < last; ++y) {
            uint32_t* out = resultRows.row(y);
            if (!computes || y < 1 || y > lastY) {
                std::fill(out, out + width, opaqueBlack);
                continue;
            }
            const uint32_t* above = sourceRows.row(y - 1);
            const uint32_t* row = sourceRows.row(y);
            const uint32_t* below = sourceRows.row(y + 1);
            out[0] = opaqueBlack;
            int x = 1;
#if defined(__SSE2__)
            const int summed = lastX + 2; // columns 0 .. lastX + 1
            int c = 0;
            for (; c + 4 <= summed; c += 4) {
                const auto bytesAt = [c](const uint32_t* line) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + c));
                };
                const __m128i a = bytesAt(above), m = bytesAt(row), b = bytesAt(below);
                const __m128i low
                    = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(m, zero)),
                        _mm_unpacklo_epi8(b, zero));
                const __m128i high
                    = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(m, zero)),
                        _mm_unpackhi_epi8(b, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(columnSums.data() + size_t(c) * 4), low);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(columnSums.data() + size_t(c) * 4 + 8), high);
            }
            for (; c < summed; ++c)
                for (int lane = 0; lane < 4; ++lane) {
                    const int shift = 8 * lane;
                    columnSums[size_t(c) * 4 + size_t(lane)] = int16_t(((above[c] >> shift) & 0xff)
                        + ((row[c] >> shift) & 0xff) + ((below[c] >> shift) & 0xff));
                }
            // Two pixels per vector: 9 x centre - block, 0 when negative, / 9.
            const auto twoPixels = [&](int at) {
                const int16_t* sums = columnSums.data() + size_t(at) * 4;
                const __m128i block
                    = _mm_add_epi16(_mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums - 4)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums))),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + 4)));
                const __m128i centre
                    = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at)), zero);
                const __m128i nine = _mm_add_epi16(_mm_slli_epi16(centre, 3), centre);
                const __m128i d = _mm_max_epi16(_mm_sub_epi16(nine, block), zero);
                return _mm_mulhi_epu16(d, ninthFactor);
            };
            const __m128i alpha = _mm_set1_epi32(int(opaqueBlack));
            for (; x + 4 <= lastX + 1; x += 4) {
                const __m128i packed = _mm_packus_epi16(twoPixels(x), twoPixels(x + 2));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(packed, alpha));
            }
#endif
            for (; x <= lastX; ++x)
                out[x] = edgePixel(above, row, below, x);
            std::fill(out + lastX + 1, out + width, opaqueBlack);
        }
    });
    return result;
}

} // namespace MGraphX
