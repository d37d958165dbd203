#include "dsp/Shaper.h"

#include "dsp/ShaperRuns.h"
#include "dsp/TanhPieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#if SKORVATH_SHAPER_WIDE
// GCC 12 takes the undefined upper halves inside its AVX-512 intrinsics for uninitialised
// values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
using shaping::ChannelExcursions;
using shaping::tanhPieceOf;
using shaping::tanhPieces;

namespace
{
typedef float Vec16 __attribute__ ((vector_size (64)));
typedef float Vec16Unaligned __attribute__ ((vector_size (64), aligned (4)));
typedef int Mask16 __attribute__ ((vector_size (64)));

// Each lane's value of a piece table.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline __m512 ofPiece (const float (&values)[32],
                                                                                    __m512i piece) noexcept
{
    return _mm512_permutex2var_ps (_mm512_load_ps (values), piece, _mm512_load_ps (values + 16));
}

// The table's entries for sixteen signed positions from its centre (each within the
// table's distinct range), worked out as Shaper::tanhOfStep does, lane by lane, rather
// than read: a gather of sixteen lanes costs more than the polynomial.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline __m512
tanhOfSteps16 (__m512i steps) noexcept
{
    const __m512i k = _mm512_abs_epi32 (steps);
    const __m512i piece = _mm512_min_epi32 (
        _mm512_srli_epi32 (k, 10), _mm512_add_epi32 (_mm512_srli_epi32 (k, 12), _mm512_set1_epi32 (12)));
    const auto& c = tanhPieces.coefficient;
    const __m512 d = _mm512_sub_ps (_mm512_cvtepi32_ps (k), ofPiece (tanhPieces.centre, piece));
    __m512 p = ofPiece (c[4], piece);
    p = _mm512_fmadd_ps (p, d, ofPiece (c[3], piece));
    p = _mm512_fmadd_ps (p, d, ofPiece (c[2], piece));
    p = _mm512_fmadd_ps (p, d, ofPiece (c[1], piece));
    p = _mm512_fmadd_ps (p, d, ofPiece (c[0], piece));
    const __m512 y = _mm512_fmadd_ps (p, d, ofPiece (tanhPieces.value, piece));
    // The entry of a negative position is minus that of its magnitude; every value is at
    // least +0, so the position's sign bit gives the entry's.
    return _mm512_castsi512_ps (_mm512_ternarylogic_epi32 (_mm512_castps_si512 (y), steps,
                                                           _mm512_set1_epi32 ((int)0x80000000), 0xf8));
}

// Shaper::tableTanh4 on sixteen values, its positions found in single precision. The rule
// truncates ((double) e + 10) * 6400, clamped: that is 64000 + floor (6400 e) of the exact
// product, except for -2^-50 <= e < 0, where e + 10 rounds to 10 and it gives 64000 (checked
// for every float). So the clamp is taken on e (NaN to the lowest, as max gives its second
// operand), those tiny e go to zero, and the exact product is split into its float h and
// the remainder r: floor (h + r) is floor (h), or ceil (h) - 1 where r is negative.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec16
tableTanh16 (const Shaper::TanhLookup& table, __m512 e, __mmask16 wanted) noexcept
{
    const __m512 scale = _mm512_set1_ps (6400.0f), zero = _mm512_setzero_ps();
    e = _mm512_min_ps (_mm512_max_ps (e, _mm512_set1_ps (table.lowestInput)),
                       _mm512_set1_ps (table.highestInput));
    e = _mm512_mask_max_ps (e, _mm512_cmp_ps_mask (e, _mm512_set1_ps (-0x1p-50f), _CMP_GE_OQ), e, zero);
    const __m512 h = _mm512_mul_ps (e, scale);
    const __mmask16 below = _mm512_cmp_ps_mask (_mm512_fmsub_ps (e, scale, h), zero, _CMP_LT_OQ);
    __m512i steps = _mm512_cvt_roundps_epi32 (h, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    steps = _mm512_mask_cvt_roundps_epi32 (steps, below, h, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    steps = _mm512_mask_sub_epi32 (steps, below, steps, _mm512_set1_epi32 (1));
    // Nothing is worked out when no lane bends (a quiet run); the lanes that do not bend
    // keep e, which nobody reads.
    if (wanted == 0)
        return (Vec16)e;
    return (Vec16)_mm512_mask_mov_ps (e, wanted, tanhOfSteps16 (steps));
}

// Shaper::tanhBend4 on sixteen values.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec16
tanhBend16 (const Shaper::TanhLookup& table, Vec16 v, Vec16 t, Vec16 s) noexcept
{
    const __m512 magnitude =
        _mm512_castsi512_ps (_mm512_and_epi32 ((__m512i)v, _mm512_set1_epi32 (0x7fffffff)));
    const __mmask16 outside = _mm512_cmp_ps_mask (magnitude, (__m512)t, _CMP_GT_OQ);
    const Vec16 edge =
        (Vec16)_mm512_ternarylogic_epi32 ((__m512i)t, (__m512i)v, _mm512_set1_epi32 ((int)0x80000000),
                                          0xf8); // t | (v & sign)
    const Vec16 bent = tableTanh16 (table, (__m512)((v - edge) * s), outside) / s + edge;
    return (Vec16)_mm512_mask_mov_ps ((__m512)v, outside, (__m512)bent);
}

// Lanes 0 .. 15 with the value of input sample lane / f, for the sub-samples of 16 / f
// input samples.
template <int F>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec16
perInputSample (const float* values) noexcept
{
    if constexpr (F == 1)
        return *reinterpret_cast<const Vec16Unaligned*> (values);
    else if constexpr (F == 16)
        return (Vec16)_mm512_set1_ps (values[0]);
    else if constexpr (F == 8)
        return (Vec16)_mm512_permutexvar_ps (
            _mm512_setr_epi32 (0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1),
            _mm512_castps128_ps512 (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (values)))));
    else
        return (Vec16)_mm512_permutexvar_ps (
            _mm512_setr_epi32 (0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3),
            _mm512_castps128_ps512 (_mm_loadu_ps (values)));
}
// lastExcursionsBy's registers: sixteen values.
struct ExcursionLanes16
{
    static constexpr int width = 16;
    template <int F>
    __attribute__ ((target ("avx512f,avx512vl"))) static void sides (const float* x, const float* threshold,
                                                                     bool needP, bool needN, unsigned& forP,
                                                                     unsigned& forN) noexcept
    {
        const __m512 v = _mm512_loadu_ps (x);
        const Vec16 t = perInputSample<F> (threshold);
        if (needP)
            forP = _mm512_cmp_ps_mask (v, (__m512)-t, _CMP_NLT_UQ);
        if (needN)
            forN = _mm512_cmp_ps_mask (v, (__m512)t, _CMP_NGT_UQ);
    }
};

template <int F>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
lastExcursionsWide (const float* x, int count, const float* threshold, const float* shapeGain, float& P,
                    float& N) noexcept
{
    shaping::lastExcursionsBy<ExcursionLanes16, F> (x, count, threshold, shapeGain, P, N);
}
} // namespace

// tanhOverRun sixteen sub-samples at a time: the lanes do the arithmetic of its four-value
// steps, with each input sample's threshold and shape gain over its sub-samples.
template <int F>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
Shaper::tanhOverRunWide (float* sub, int count, const float* threshold, const float* shapeGain) noexcept
{
    float P = positiveExcursion, N = negativeExcursion;
    lastExcursionsWide<F> (sub, count * F, threshold, shapeGain, P, N);
    const TanhLookup table = tanhLookup();
    constexpr int perRegister = 16 / F;
    int i = 0;
    for (; i + perRegister <= count; i += perRegister)
    {
        float* x = sub + i * F;
        const Vec16 y = tanhBend16 (table, *reinterpret_cast<const Vec16Unaligned*> (x),
                                    perInputSample<F> (threshold + i), perInputSample<F> (shapeGain + i));
        *reinterpret_cast<Vec16Unaligned*> (x) = y;
    }
    for (; i < count; ++i)
    {
        const Vec4 tv = splatVec4 (threshold[i]), sv = splatVec4 (shapeGain[i]);
        for (int q = 0; q < F; q += 4)
        {
            int anyOutside;
            storeVec4 (sub + i * F + q, tanhBend4 (table, loadVec4 (sub + i * F + q), tv, sv, anyOutside));
        }
    }
    positiveExcursion = P;
    negativeExcursion = N;
}

__attribute__ ((target ("avx512f,avx512vl"))) void
Shaper::processTanhStereoWide (ResamplerBank& left, ResamplerBank& right, float* samplesL, float* samplesR,
                               int numSamples, const float* threshold, const float* shapeGain,
                               const float* shape) noexcept
{
    // processStereoWith's runs, with the tanh curve sixteen sub-samples at a time.
    const int factor = left.getFactor();
    float* sub[2] = {scratch.data(), scratch.data() + scratchSamples * 16};
    ChannelExcursions excursions (positiveExcursion, negativeExcursion);
    for (int start = 0; start < numSamples; start += scratchSamples)
    {
        const int count = std::min (scratchSamples, numSamples - start);
        ResamplerBank::interpolateStereo (left, right, samplesL + start, samplesR + start, count, sub[0],
                                          sub[1]);
        for (int c = 0; c < 2; ++c)
        {
            excursions.enter (c, positiveExcursion, negativeExcursion);
            if (factor == 4)
                tanhOverRunWide<4> (sub[c], count, threshold + start, shapeGain + start);
            else if (factor == 8)
                tanhOverRunWide<8> (sub[c], count, threshold + start, shapeGain + start);
            else
                tanhOverRunWide<16> (sub[c], count, threshold + start, shapeGain + start);
            excursions.leave (c, positiveExcursion, negativeExcursion);
        }
        ResamplerBank::decimateStereo (left, right, sub[0], sub[1], count, samplesL + start,
                                       samplesR + start);
    }
    excursions.finish (positiveExcursion, negativeExcursion);
}

// The tanh curve, the one most used, also built for processors with AVX-512VL: its twice as
// many vector registers keep the loops' values out of memory. The library is built without
// multiply-add contraction, so the numbers are those of the base build.
__attribute__ ((target ("avx512f,avx512vl"))) void
Shaper::processTanhWide (int channel, int quality, float* samples, int numSamples, const float* threshold,
                         const float* shapeGain, const float* shape) noexcept
{
    if (quality > 0)
    {
        processTanhBase (channel, quality, samples, numSamples, threshold, shapeGain, shape);
        return;
    }
    // processDraft's four-sample steps, sixteen samples at a time.
    float P = positiveExcursion, N = negativeExcursion;
    const int vectorEnd = numSamples & ~3;
    lastExcursionsWide<1> (samples, vectorEnd, threshold, shapeGain, P, N);
    const TanhLookup table = tanhLookup();
    int i = 0;
    for (; i + 16 <= numSamples; i += 16)
    {
        const Vec16 v = *reinterpret_cast<const Vec16Unaligned*> (samples + i);
        const Vec16 t = *reinterpret_cast<const Vec16Unaligned*> (threshold + i);
        const Vec16 g = *reinterpret_cast<const Vec16Unaligned*> (shapeGain + i);
        *reinterpret_cast<Vec16Unaligned*> (samples + i) = tanhBend16 (table, v, t, g);
    }
    for (; i + 3 < numSamples; i += 4)
    {
        const Vec4 v = loadVec4 (samples + i), tv = loadVec4 (threshold + i), sv = loadVec4 (shapeGain + i);
        int anyOutside;
        storeVec4 (samples + i, tanhBend4 (table, v, tv, sv, anyOutside));
    }
    positiveExcursion = P;
    negativeExcursion = N;
    for (; i < numSamples; ++i)
        run<tanhCurve> (samples + i, 1, threshold[i], shapeGain[i], shape[i]);
}
#pragma GCC diagnostic pop
#endif
