#pragma once

// The row kernels of brightnessContrastSaturation: a scalar one with SSE2
// pairs, and wider ones the caller picks by the processor's vector width.
// Each gives bit for bit what the scalar pixel formula gives.

#include <QtGlobal>

#include <cstdint>

#include "VectorIntrinsics.h"

namespace MGraphX {

struct BcsFactors {
    double saturation;
    double brightness;
    double contrast; // (contrast + 127) / 127 in single precision
};

void bcsRow(const uint32_t* in, uint32_t* out, int width, const BcsFactors& f);

#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)
// bcsRow with four double lanes per instruction (AVX2 processors only).
MGRAPHX_TARGET_BEGIN("avx2")
namespace wide {
void bcsRow(const uint32_t* in, uint32_t* out, int width, const BcsFactors& f);
} // namespace wide
MGRAPHX_TARGET_END

// bcsRow with eight double lanes per instruction (AVX-512 processors only).
MGRAPHX_TARGET_BEGIN("avx512f,avx2")
namespace widest {
void bcsRow(const uint32_t* in, uint32_t* out, int width, const BcsFactors& f);
} // namespace widest
MGRAPHX_TARGET_END
#endif

} // namespace MGraphX
