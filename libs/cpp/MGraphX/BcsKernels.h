#pragma once

// The row kernels of brightnessContrastSaturation: a scalar one with SSE2
// pairs, and wider ones the caller picks by the processor's vector width.
// Each gives bit for bit what the scalar pixel formula gives.

#include <QtGlobal>

#include <cstdint>

namespace MGraphX {

struct BcsFactors {
    double saturation;
    double brightness;
    double contrast; // (contrast + 127) / 127 in single precision
};

void bcsRow(const uint32_t* in, uint32_t* out, int width, const BcsFactors& f);

#if defined(__GNUC__) && defined(__x86_64__)
// bcsRow with four double lanes per instruction (AVX2 processors only).
__attribute__((target("avx2"))) void bcsRowWide(
    const uint32_t* in, uint32_t* out, int width, const BcsFactors& f);
// bcsRow with eight double lanes per instruction (AVX-512 processors only).
__attribute__((target("avx512f,avx2"))) void bcsRowWidest(
    const uint32_t* in, uint32_t* out, int width, const BcsFactors& f);
#endif

} // namespace MGraphX
