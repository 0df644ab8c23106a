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
#endif
