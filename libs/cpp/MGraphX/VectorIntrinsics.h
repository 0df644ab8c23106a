#pragma once

// The processor's vector intrinsics for the kernels: the x86-64 baseline
// always, and the wider AVX2 and AVX-512 ones where the compiler offers them
// (chosen at run time through VectorSupport.h, never by build flags).
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#if !defined(__clang__)
// GCC 12 warns about the deliberately undefined registers inside its own
// AVX-512 intrinsics (fixed in GCC 13).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define MGRAPHX_WIDE_VECTOR_KERNELS 1
#endif

// A kernel is written once over a `Lanes` type and compiled once per width,
// each copy inside its own target region. A template cannot do this: its
// instantiations share the target of the template, so either the wide
// intrinsics do not inline or the 256-bit copy may use AVX-512 instructions
// that an AVX2 processor lacks. Every function defined between BEGIN and END
// gets the target; kernels there pass no vectors through lambdas, whose
// conversion to plain functions GCC compiles for the default target.
#if defined(MGRAPHX_WIDE_VECTOR_KERNELS)
#define MGRAPHX_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define MGRAPHX_TARGET_BEGIN(isa)                                                                            \
    MGRAPHX_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define MGRAPHX_TARGET_END MGRAPHX_PRAGMA(clang attribute pop)
#else
#define MGRAPHX_TARGET_BEGIN(isa) MGRAPHX_PRAGMA(GCC push_options) MGRAPHX_PRAGMA(GCC target(isa))
#define MGRAPHX_TARGET_END MGRAPHX_PRAGMA(GCC pop_options)
#endif
#endif
