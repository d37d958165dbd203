#pragma once

// The register helpers the wide builds of ResamplerBank share (its own files only).

#include "dsp/ResamplerBank.h"

#if SKORVATH_RESAMPLER_WIDE
#include <immintrin.h>

namespace resampling
{
typedef float Vec16 __attribute__ ((vector_size (64)));
typedef float Vec16Unaligned __attribute__ ((vector_size (64), aligned (4)));
// The taps the AVX-512 forms at 4x are written for.
constexpr int quadTaps = 16;

__attribute__ ((target ("avx"))) inline Vec8 load8 (const float* p) noexcept
{
    return *reinterpret_cast<const Vec8Unaligned*> (p);
}
__attribute__ ((target ("avx"))) inline void store8 (float* p, Vec8 v) noexcept
{
    *reinterpret_cast<Vec8Unaligned*> (p) = v;
}
__attribute__ ((target ("avx"))) inline Vec8 join (Vec4 low, Vec4 high) noexcept
{
    return (Vec8)_mm256_insertf128_ps (_mm256_castps128_ps256 ((__m128)low), (__m128)high, 1);
}
} // namespace resampling
#endif
