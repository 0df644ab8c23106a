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
namespace baseline {

// Eight lanes; a vector holds two pixels.
struct Lanes {
    using Vector = __m128i;
    static constexpr int count = 8;

    static inline Vector load(const int16_t* p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static inline void store(int16_t* p, Vector v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static inline Vector lanes(int16_t v) { return _mm_set1_epi16(v); }
    static inline Vector strengths(const LaneStrengths& s)
    {
        return _mm_setr_epi16(short(s[0]), short(s[1]), short(s[2]), short(s[3]), short(s[0]), short(s[1]),
            short(s[2]), short(s[3]));
    }
    static inline Vector add(Vector a, Vector b) { return _mm_add_epi16(a, b); }
    static inline Vector sub(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
    static inline Vector mulLow(Vector a, Vector b) { return _mm_mullo_epi16(a, b); }
    static inline Vector mulHigh(Vector a, Vector b) { return _mm_mulhi_epi16(a, b); }
    static inline Vector bitAnd(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static inline Vector bitOr(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static inline Vector andNot(Vector a, Vector b) { return _mm_andnot_si128(a, b); }
    static inline Vector equal(Vector a, Vector b) { return _mm_cmpeq_epi16(a, b); }
    template <int bits> static inline Vector shiftLeft(Vector v) { return _mm_slli_epi16(v, bits); }
    template <int bits> static inline Vector shiftRight(Vector v) { return _mm_srli_epi16(v, bits); }
    template <int bits> static inline Vector shiftRightSigned(Vector v) { return _mm_srai_epi16(v, bits); }

    // Sixteen bytes as two vectors of lanes, in order.
    static inline void loadBytes(const uchar* p, Vector& low, Vector& high)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        low = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
        high = _mm_unpackhi_epi8(bytes, _mm_setzero_si128());
    }
    // Two vectors of lanes (0..255 each) back into sixteen bytes.
    static inline void storeBytes(uchar* p, Vector low, Vector high)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(low, high));
    }
    // The pixel at `offset` bytes in each of two rows.
    static inline Vector loadPixels(uchar* const* rows, qsizetype offset)
    {
        return _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(loadWord(rows[0] + offset), loadWord(rows[1] + offset)), _mm_setzero_si128());
    }
    static inline void storePixels(uchar* const* rows, qsizetype offset, Vector v)
    {
        const __m128i packed = _mm_packus_epi16(v, _mm_setzero_si128());
        storeWord(rows[0] + offset, packed);
        storeWord(rows[1] + offset, _mm_srli_si128(packed, 4));
    }

private:
    static inline __m128i loadWord(const uchar* pixel)
    {
        int32_t word;
        std::memcpy(&word, pixel, 4);
        return _mm_cvtsi32_si128(word);
    }
    static inline void storeWord(uchar* pixel, __m128i v)
    {
        const int32_t word = _mm_cvtsi128_si32(v);
        std::memcpy(pixel, &word, 4);
    }
};

#include "BlurKernelBody.h"

} // namespace baseline
#endif

#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)
MGRAPHX_TARGET_BEGIN("avx2")
namespace wide {

// Sixteen lanes; a vector holds four pixels.
struct Lanes {
    using Vector = __m256i;
    static constexpr int count = 16;

    static inline Vector load(const int16_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static inline void store(int16_t* p, Vector v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static inline Vector lanes(int16_t v) { return _mm256_set1_epi16(v); }
    static inline Vector strengths(const LaneStrengths& s)
    {
        return _mm256_setr_epi16(short(s[0]), short(s[1]), short(s[2]), short(s[3]), short(s[0]), short(s[1]),
            short(s[2]), short(s[3]), short(s[0]), short(s[1]), short(s[2]), short(s[3]), short(s[0]),
            short(s[1]), short(s[2]), short(s[3]));
    }
    static inline Vector add(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
    static inline Vector sub(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
    static inline Vector mulLow(Vector a, Vector b) { return _mm256_mullo_epi16(a, b); }
    static inline Vector mulHigh(Vector a, Vector b) { return _mm256_mulhi_epi16(a, b); }
    static inline Vector bitAnd(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static inline Vector bitOr(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static inline Vector andNot(Vector a, Vector b) { return _mm256_andnot_si256(a, b); }
    static inline Vector equal(Vector a, Vector b) { return _mm256_cmpeq_epi16(a, b); }
    template <int bits> static inline Vector shiftLeft(Vector v) { return _mm256_slli_epi16(v, bits); }
    template <int bits> static inline Vector shiftRight(Vector v) { return _mm256_srli_epi16(v, bits); }
    template <int bits> static inline Vector shiftRightSigned(Vector v) { return _mm256_srai_epi16(v, bits); }

    // Thirty-two bytes as two vectors of lanes, in order.
    static inline void loadBytes(const uchar* p, Vector& low, Vector& high)
    {
        low = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        high = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
    }
    // Two vectors of lanes (0..255 each) back into thirty-two bytes. packus
    // works within 128-bit halves; the permutation puts the bytes back in order.
    static inline void storeBytes(uchar* p, Vector low, Vector high)
    {
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(p), _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xd8));
    }
    // The pixel at `offset` bytes in each of four rows, gathered in registers
    // (going through memory would stall on store forwarding at every step).
    static inline Vector loadPixels(uchar* const* rows, qsizetype offset)
    {
        int32_t w0, w1, w2, w3;
        std::memcpy(&w0, rows[0] + offset, 4);
        std::memcpy(&w1, rows[1] + offset, 4);
        std::memcpy(&w2, rows[2] + offset, 4);
        std::memcpy(&w3, rows[3] + offset, 4);
        __m128i words = _mm_cvtsi32_si128(w0);
        words = _mm_insert_epi32(words, w1, 1);
        words = _mm_insert_epi32(words, w2, 2);
        words = _mm_insert_epi32(words, w3, 3);
        return _mm256_cvtepu8_epi16(words);
    }
    static inline void storePixels(uchar* const* rows, qsizetype offset, Vector v)
    {
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        const int32_t w0 = _mm_cvtsi128_si32(bytes), w1 = _mm_extract_epi32(bytes, 1);
        const int32_t w2 = _mm_extract_epi32(bytes, 2), w3 = _mm_extract_epi32(bytes, 3);
        std::memcpy(rows[0] + offset, &w0, 4);
        std::memcpy(rows[1] + offset, &w1, 4);
        std::memcpy(rows[2] + offset, &w2, 4);
        std::memcpy(rows[3] + offset, &w3, 4);
    }
};

#include "BlurKernelBody.h"

} // namespace wide
MGRAPHX_TARGET_END
#endif

// One line of a column pass: `count` bytes of a row against their
// accumulators (the same bytes of the rows already passed), the widest
// kernel first and the narrower ones on what it leaves.
void blurColumnsOfRow(
    uchar* row, int16_t* accumulators, int count, const LaneStrengths& strengths, bool wideKernels)
{
    int i = 0;
#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)
    if (wideKernels)
        i = wide::blurColumnsOfRow(row, accumulators, i, count, strengths);
#endif
#if defined(__SSE2__)
    i = baseline::blurColumnsOfRow(row, accumulators, i, count, strengths);
#endif
    Q_UNUSED(wideKernels)
    for (; i < count; ++i) {
        int acc = accumulators[i];
        row[i] = blurStep(acc, row[i], strengths[size_t(i & 3)]);
        accumulators[i] = int16_t(acc);
    }
}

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
    const bool wideKernels = vectorWidth() >= VectorWidth::Wide;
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
        for (int k = 1; k < rows; ++k)
            blurColumnsOfRow(rowAt(k), accumulators.data(), count, strengths, wideKernels);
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

// Every row of the area from left to right (or right to left); workers take
// bands of rows.
void blurRows(const BlurArea& area, const LaneStrengths& strengths, bool rightward)
{
    const int rows = area.bottom - area.top + 1;
    const int length = area.right - area.left + 1;
    constexpr int rowsPerGroup = 8;
    const int groups = (rows + rowsPerGroup - 1) / rowsPerGroup;
    const bool wideKernels = vectorWidth() >= VectorWidth::Wide;
    Q_UNUSED(wideKernels)
    parallelRows(groups, qint64(length) * rowsPerGroup * 4, [&](int firstGroup, int lastGroup) {
        const int firstRow = area.top + firstGroup * rowsPerGroup;
        const int endRow = std::min(area.bottom + 1, area.top + lastGroup * rowsPerGroup);
        int y = firstRow;
#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)
        if (wideKernels)
            for (; y + rowsPerGroup <= endRow; y += rowsPerGroup)
                wide::blurEightRows(area, y, strengths, rightward);
#endif
#if defined(__SSE2__)
        for (; y + rowsPerGroup <= endRow; y += rowsPerGroup)
            baseline::blurEightRows(area, y, strengths, rightward);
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
