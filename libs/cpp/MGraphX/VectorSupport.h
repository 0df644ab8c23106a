#pragma once

namespace MGraphX {

// The vector instructions kernels may use: the x86-64 baseline (128-bit),
// AVX2 (256-bit) or AVX-512 (512-bit), as far as the processor has them.
// Every width gives exactly the results of the baseline kernels, only faster;
// tests lower the limit to check the narrower kernels on machines that have
// wider ones.
enum class VectorWidth { Baseline = 128, Wide = 256, Widest = 512 };

VectorWidth vectorWidth();
void setVectorWidthLimit(VectorWidth limit);

} // namespace MGraphX
