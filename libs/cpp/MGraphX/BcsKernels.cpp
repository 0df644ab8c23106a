/*
 * Changes the brightness, contrast and saturation of rows of 32-bit pixel words, keeping the top
 * byte of each. A pixel's colour bytes are spread around its grey, shifted, scaled and clamped to
 * 0..255. The plain bcsRow takes four pixels at a time where SSE2 exists and the rest singly; the
 * wide and widest namespaces compile one shared body against their own Lanes and pass their
 * remainder to the plain bcsRow. All paths must round alike, or a pixel's result would depend on
 * its place in the row.
 */
#include "BcsKernels.h"

#include "PixelWords.h"

#include <cmath>

namespace MGraphX {

namespace {

// The weighted squares are exact in double (a float weight times at most
// 16 bits), so their sum is exact in any order and the square root sees the
// same value however it is formed.
inline double weightedSquares(uint32_t r, uint32_t g, uint32_t b)
{
    // A square is at most 255 * 255 = 65025, and a float weight has 24 significant bits, so a
    // product needs at most 40 of a double's 53. The weights must stay widened floats:
    // double(0.299f) is not the same number as 0.299.
    return double(0.299f) * double(r * r) + double(0.587f) * double(g * g) + double(0.114f) * double(b * b);
}

inline uint32_t bcsPixel(uint32_t word, const BcsFactors& f)
{
    const uint32_t r = (word >> 16) & 0xff, g = (word >> 8) & 0xff, b = word & 0xff;
    // Rounding the root to float is part of the result, and the vector paths repeat it.
    const double grey = double(float(std::sqrt(weightedSquares(r, g, b))));
    const auto channel = [&](uint32_t c) {
        // With grey 100, saturation 2, brightness 10 and contrast 1, a channel of 120 becomes (20
        // * 2 + 100 + 10) * 1 = 150. Brightness is added before the contrast factor, so contrast
        // scales it too.
        return truncatedChannel(((double(c) - grey) * f.saturation + grey + f.brightness) * f.contrast);
    };
    return (word & 0xff000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
}

#if defined(__SSE2__)
// Four clamped channel values (int32 lanes) back into words with the source's alpha.
inline __m128i packChannels(__m128i words, __m128i r, __m128i g, __m128i b)
{
    const __m128i zero = _mm_setzero_si128();
    // Saturating packs clamp to 0..255; truncation already happened.
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(r, g), _mm_packs_epi32(b, b));
    // From the lowest byte up, bytes holds four reds, four greens, then the blues twice.
    // Interleaving with zero widens them to 16 bits, reds in the low half of rg and greens in the
    // high half; the second interleaving below widens to 32 bits, so that each value can be
    // shifted to its place in the word.
    const __m128i rg = _mm_unpacklo_epi8(bytes, zero);
    const __m128i bb = _mm_unpackhi_epi8(bytes, zero);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(words, _mm_set1_epi32(int(0xff000000u))),
                            _mm_slli_epi32(_mm_unpacklo_epi16(rg, zero), 16)),
        _mm_or_si128(_mm_slli_epi32(_mm_unpackhi_epi16(rg, zero), 8), _mm_unpacklo_epi16(bb, zero)));
}
#endif

} // namespace

// Four pixels per step in double lanes: the same operations in the same
// order as bcsPixel, each rounded as its scalar counterpart. Values are
// clamped to 255 before the truncating conversion, which turns NaN and large
// negative values into a value the saturating pack makes 0.
void bcsRow(const uint32_t* in, uint32_t* out, int width, const BcsFactors& f)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128d wr = _mm_set1_pd(double(0.299f)), wg = _mm_set1_pd(double(0.587f)),
                  wb = _mm_set1_pd(double(0.114f));
    const __m128d sv = _mm_set1_pd(f.saturation), bv = _mm_set1_pd(f.brightness),
                  kv = _mm_set1_pd(f.contrast);
    const __m128d top = _mm_set1_pd(255.0);
    const __m128i mask = _mm_set1_epi32(0xff);
    const auto low = [](__m128i v) { return _mm_cvtepi32_pd(v); };
    // The conversion reads only the two lowest lanes, so 0xee first copies lanes 2 and 3 down
    // there.
    const auto high = [](__m128i v) { return _mm_cvtepi32_pd(_mm_shuffle_epi32(v, 0xee)); };
    const auto channel = [&](__m128d c, __m128d grey) {
        const __m128d v
            = _mm_mul_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(c, grey), sv), grey), bv), kv);
        // The operand order matters: the minimum returns its second operand when either is NaN, so
        // a NaN reaches the conversion and ends as 0. With the operands swapped it would end as
        // 255.
        return _mm_cvttpd_epi32(_mm_min_pd(top, v));
    };
    // Each step loads its four words before storing to the same positions, so in and out may be
    // the same row.
    for (; x + 4 <= width; x += 4) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i r = _mm_and_si128(_mm_srli_epi32(words, 16), mask);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(words, 8), mask);
        const __m128i b = _mm_and_si128(words, mask);
        // Each 32-bit lane holds a value up to 255 with its upper 16 bits zero, so the pairwise
        // multiply and add yields just the square.
        const __m128i r2 = _mm_madd_epi16(r, r), g2 = _mm_madd_epi16(g, g), b2 = _mm_madd_epi16(b, b);
        const auto greyOf = [&](__m128d rr, __m128d gg, __m128d bb) {
            const __m128d sum
                = _mm_add_pd(_mm_add_pd(_mm_mul_pd(rr, wr), _mm_mul_pd(gg, wg)), _mm_mul_pd(bb, wb));
            return _mm_cvtps_pd(_mm_cvtpd_ps(_mm_sqrt_pd(sum)));
        };
        const __m128d greyLow = greyOf(low(r2), low(g2), low(b2));
        const __m128d greyHigh = greyOf(high(r2), high(g2), high(b2));
        const auto channels = [&](__m128i c) {
            // Each conversion leaves two integers in the low 64 bits; joining the halves restores
            // the pixel order.
            return _mm_unpacklo_epi64(channel(low(c), greyLow), channel(high(c), greyHigh));
        };
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + x), packChannels(words, channels(r), channels(g), channels(b)));
    }
#endif
    // At most three pixels are left here after the SSE2 loop. A row of 15 in the eight-lane kernel
    // leaves 7: four go through the loop above and three through this one.
    for (; x < width; ++x)
        out[x] = bcsPixel(in[x], f);
}

#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)

// Code in this region uses AVX2 instructions, so its bcsRow may be called only on a processor that
// has them. The namespace keeps it apart from the plain bcsRow, which the shared body calls by its
// qualified name.
MGRAPHX_TARGET_BEGIN("avx2")
namespace wide {
namespace {

// Four pixels: their words in 128 bits, their channels in four double lanes.
struct Lanes {
    using Words = __m128i;
    using Doubles = __m256d;
    static constexpr int count = 4;

    static inline Words load(const uint32_t* p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static inline void store(uint32_t* p, Words v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static inline Words words(int v) { return _mm_set1_epi32(v); }
    static inline Words bitAnd(Words a, Words b) { return _mm_and_si128(a, b); }
    static inline Words bitOr(Words a, Words b) { return _mm_or_si128(a, b); }
    template <int bits> static inline Words shiftLeft(Words v) { return _mm_slli_epi32(v, bits); }
    template <int bits> static inline Words shiftRight(Words v) { return _mm_srli_epi32(v, bits); }
    static inline Words squared(Words v) { return _mm_madd_epi16(v, v); }
    // The shared body joins channels with plain shifts and no saturating pack, so a negative lane
    // would spread its sign bits over the neighbouring channels unless this signed maximum removed
    // it first.
    static inline Words max(Words a, Words b) { return _mm_max_epi32(a, b); }
    static inline Doubles toDoubles(Words v) { return _mm256_cvtepi32_pd(v); }
    static inline Words truncated(Doubles v) { return _mm256_cvttpd_epi32(v); }
    static inline Doubles doubles(double v) { return _mm256_set1_pd(v); }
    static inline Doubles add(Doubles a, Doubles b) { return _mm256_add_pd(a, b); }
    static inline Doubles sub(Doubles a, Doubles b) { return _mm256_sub_pd(a, b); }
    static inline Doubles mul(Doubles a, Doubles b) { return _mm256_mul_pd(a, b); }
    // A NaN in either operand returns b, so the limit has to be passed as a.
    static inline Doubles min(Doubles a, Doubles b) { return _mm256_min_pd(a, b); }
    static inline Doubles sqrt(Doubles v) { return _mm256_sqrt_pd(v); }
    static inline Doubles throughSingle(Doubles v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
};

} // namespace

#include "BcsKernelBody.h"

} // namespace wide
MGRAPHX_TARGET_END

MGRAPHX_TARGET_BEGIN("avx512f,avx2")
namespace widest {
namespace {

// Eight pixels: their words in 256 bits, their channels in eight double lanes.
struct Lanes {
    using Words = __m256i;
    using Doubles = __m512d;
    // Eight doubles fill 512 bits while their words need only 256. The integer operations below
    // are therefore AVX2 ones, which is why the target names both instruction sets.
    static constexpr int count = 8;

    static inline Words load(const uint32_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static inline void store(uint32_t* p, Words v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static inline Words words(int v) { return _mm256_set1_epi32(v); }
    static inline Words bitAnd(Words a, Words b) { return _mm256_and_si256(a, b); }
    static inline Words bitOr(Words a, Words b) { return _mm256_or_si256(a, b); }
    template <int bits> static inline Words shiftLeft(Words v) { return _mm256_slli_epi32(v, bits); }
    template <int bits> static inline Words shiftRight(Words v) { return _mm256_srli_epi32(v, bits); }
    static inline Words squared(Words v) { return _mm256_madd_epi16(v, v); }
    static inline Words max(Words a, Words b) { return _mm256_max_epi32(a, b); }
    static inline Doubles toDoubles(Words v) { return _mm512_cvtepi32_pd(v); }
    static inline Words truncated(Doubles v) { return _mm512_cvttpd_epi32(v); }
    static inline Doubles doubles(double v) { return _mm512_set1_pd(v); }
    static inline Doubles add(Doubles a, Doubles b) { return _mm512_add_pd(a, b); }
    static inline Doubles sub(Doubles a, Doubles b) { return _mm512_sub_pd(a, b); }
    static inline Doubles mul(Doubles a, Doubles b) { return _mm512_mul_pd(a, b); }
    static inline Doubles min(Doubles a, Doubles b) { return _mm512_min_pd(a, b); }
    static inline Doubles sqrt(Doubles v) { return _mm512_sqrt_pd(v); }
    static inline Doubles throughSingle(Doubles v) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(v)); }
};

} // namespace

#include "BcsKernelBody.h"

} // namespace widest
MGRAPHX_TARGET_END

#endif

} // namespace MGraphX
