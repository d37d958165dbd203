#include "dsp/Shaper.h"

#include "dsp/ShaperRuns.h"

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

// The tanh curve built for AVX2, eight values a register: the arithmetic of tanhBend4's
// lanes, with the table read by a gather. Where the processor has FMA, the positions are
// found in single precision as the AVX-512 build finds them.
namespace
{
// Four table positions as tableTanh4 works them out; max takes its second operand for NaN,
// as the scalar clamp does.
__attribute__ ((target ("avx2"), always_inline)) inline __m128i positions4 (const Shaper::TanhLookup& table,
                                                                            __m128 e) noexcept
{
    const __m256d x =
        _mm256_mul_pd (_mm256_add_pd (_mm256_cvtps_pd (e), _mm256_set1_pd (10.0)), _mm256_set1_pd (6400.0));
    return _mm256_cvttpd_epi32 (
        _mm256_min_pd (_mm256_max_pd (x, _mm256_set1_pd (table.lowest)), _mm256_set1_pd (table.highest)));
}

// a b - c for processors with FMA, the instruction itself: code built for AVX2 here must not
// let the compiler fuse anything. It is taken only where the result is exact (the rounding
// error of a product), so that fusing changes no bits.
__attribute__ ((target ("avx2"), always_inline)) inline __m256 fusedMultiplySubtract8 (__m256 a, __m256 b,
                                                                                       __m256 c) noexcept
{
    __asm__("vfmsub231ps %2, %1, %0" : "+x"(c) : "x"(a), "x"(b));
    return c;
}

// The table positions of eight values, signed from its centre, found in single precision as
// tableTanh16 finds them (see there why they are the base build's): floor (h), less one
// where h is whole and the exact product lies below it.
__attribute__ ((target ("avx2"), always_inline)) inline __m256i
positionsFused8 (const Shaper::TanhLookup& table, __m256 e) noexcept
{
    const __m256 scale = _mm256_set1_ps (6400.0f), zero = _mm256_setzero_ps();
    e = _mm256_min_ps (_mm256_max_ps (e, _mm256_set1_ps (table.lowestInput)),
                       _mm256_set1_ps (table.highestInput));
    e = _mm256_blendv_ps (e, _mm256_max_ps (e, zero),
                          _mm256_cmp_ps (e, _mm256_set1_ps (-0x1p-50f), _CMP_GE_OQ));
    const __m256 h = _mm256_mul_ps (e, scale);
    const __m256 below = _mm256_cmp_ps (fusedMultiplySubtract8 (e, scale, h), zero, _CMP_LT_OQ);
    const __m256 down = _mm256_floor_ps (h);
    const __m256 lessOne = _mm256_and_ps (below, _mm256_cmp_ps (down, h, _CMP_EQ_OQ)); // all ones: -1
    return _mm256_add_epi32 (_mm256_cvttps_epi32 (down), _mm256_castps_si256 (lessOne));
}

// Shaper::tableTanh4 on eight values: the same double-precision positions, the entries
// gathered.
__attribute__ ((target ("avx2"), always_inline)) inline __m256 tableTanh8 (const Shaper::TanhLookup& table,
                                                                           __m256 e) noexcept
{
    const __m256i index =
        _mm256_sub_epi32 (_mm256_set_m128i (positions4 (table, _mm256_extractf128_ps (e, 1)),
                                            positions4 (table, _mm256_castps256_ps128 (e))),
                          _mm256_set1_epi32 (table.first));
    return _mm256_i32gather_ps (table.values, index, 4);
}

// tanhBend8 on M registers at x with the single-precision positions, stage by stage over all
// of them: one register's chain of steps is long, and taken one at a time the processor's
// window holds too few of them to overlap their gathers. A group with no value beyond the
// threshold is left as it is.
template <int M>
__attribute__ ((target ("avx2"), always_inline)) inline void tanhBendFused8 (const Shaper::TanhLookup& table,
                                                                             float* x, const __m256 (&t)[M],
                                                                             const __m256 (&s)[M]) noexcept
{
    const __m256 signBit = _mm256_castsi256_ps (_mm256_set1_epi32 ((int)0x80000000));
    __m256 v[M], outside[M], edge[M], y[M];
    __m256i steps[M];
    int any = 0;
    for (int j = 0; j < M; ++j)
    {
        v[j] = _mm256_loadu_ps (x + 8 * j);
        outside[j] = _mm256_cmp_ps (_mm256_andnot_ps (signBit, v[j]), t[j], _CMP_GT_OQ);
        any |= _mm256_movemask_ps (outside[j]);
    }
    if (any == 0)
        return;
    for (int j = 0; j < M; ++j)
    {
        edge[j] = _mm256_or_ps (t[j], _mm256_and_ps (v[j], signBit));
        steps[j] = positionsFused8 (table, _mm256_mul_ps (_mm256_sub_ps (v[j], edge[j]), s[j]));
    }
    // Only the positive half is read (entry -k is minus entry k), so the entries a signal
    // reads take half the cache.
    for (int j = 0; j < M; ++j)
        y[j] = _mm256_xor_ps (_mm256_i32gather_ps (table.centre, _mm256_abs_epi32 (steps[j]), 4),
                              _mm256_and_ps (_mm256_castsi256_ps (steps[j]), signBit));
    for (int j = 0; j < M; ++j)
        _mm256_storeu_ps (
            x + 8 * j,
            _mm256_blendv_ps (v[j], _mm256_add_ps (_mm256_div_ps (y[j], s[j]), edge[j]), outside[j]));
}

// Shaper::tanhBend4 on eight values; a register with no value beyond the threshold is
// returned as it is, its lookups skipped.
__attribute__ ((target ("avx2"), always_inline)) inline __m256
tanhBend8 (const Shaper::TanhLookup& table, __m256 v, __m256 t, __m256 s) noexcept
{
    const __m256 signBit = _mm256_castsi256_ps (_mm256_set1_epi32 ((int)0x80000000));
    const __m256 outside = _mm256_cmp_ps (_mm256_andnot_ps (signBit, v), t, _CMP_GT_OQ);
    if (_mm256_movemask_ps (outside) == 0)
        return v;
    const __m256 edge = _mm256_or_ps (t, _mm256_and_ps (v, signBit));
    const __m256 e = _mm256_mul_ps (_mm256_sub_ps (v, edge), s);
    const __m256 bent = _mm256_add_ps (_mm256_div_ps (tableTanh8 (table, e), s), edge);
    return _mm256_blendv_ps (v, bent, outside);
}

// Lanes 0 .. 7 with the value of input sample lane / f, for the sub-samples of 8 / f input
// samples (one sample's for f of 8 and more).
template <int F>
__attribute__ ((target ("avx2"), always_inline)) inline __m256 perInputSample8 (const float* values) noexcept
{
    if constexpr (F == 1)
        return _mm256_loadu_ps (values);
    else if constexpr (F >= 8)
        return _mm256_broadcast_ss (values);
    else
        return _mm256_set_m128 (_mm_broadcast_ss (values + 1), _mm_broadcast_ss (values));
}

// lastExcursionsBy's registers: eight values.
struct ExcursionLanes8
{
    static constexpr int width = 8;
    template <int F>
    __attribute__ ((target ("avx2"))) static void sides (const float* x, const float* threshold, bool needP,
                                                         bool needN, unsigned& forP, unsigned& forN) noexcept
    {
        const __m256 signBit = _mm256_castsi256_ps (_mm256_set1_epi32 ((int)0x80000000));
        const __m256 v = _mm256_loadu_ps (x);
        const __m256 t = perInputSample8<F> (threshold);
        if (needP)
            forP = (unsigned)_mm256_movemask_ps (_mm256_cmp_ps (v, _mm256_xor_ps (t, signBit), _CMP_NLT_UQ));
        if (needN)
            forN = (unsigned)_mm256_movemask_ps (_mm256_cmp_ps (v, t, _CMP_NGT_UQ));
    }
};

template <int F>
__attribute__ ((target ("avx2"), always_inline)) inline void
lastExcursions8 (const float* x, int count, const float* threshold, const float* shapeGain, float& P,
                 float& N) noexcept
{
    shaping::lastExcursionsBy<ExcursionLanes8, F> (x, count, threshold, shapeGain, P, N);
}
} // namespace

// tanhOverRun eight sub-samples a register, each input sample's threshold and shape gain
// over its sub-samples.
template <int F, bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
Shaper::tanhOverRunAvx2 (float* sub, int count, const float* threshold, const float* shapeGain) noexcept
{
    float P = positiveExcursion, N = negativeExcursion;
    lastExcursions8<F> (sub, count * F, threshold, shapeGain, P, N);
    const TanhLookup table = tanhLookup();
    constexpr int samplesPerRegister = F >= 8 ? 1 : 8 / F, registersPerSample = F >= 8 ? F / 8 : 1;
    int i = 0;
    if constexpr (Fused)
    {
        // Four registers a step; register r holds the sub-samples from 8 r on.
        constexpr int group = 4, samplesPerGroup = group * samplesPerRegister / registersPerSample;
        for (; i + samplesPerGroup <= count; i += samplesPerGroup)
        {
            __m256 t[group], s[group];
            for (int r = 0; r < group; ++r)
            {
                t[r] = perInputSample8<F> (threshold + i + 8 * r / F);
                s[r] = perInputSample8<F> (shapeGain + i + 8 * r / F);
            }
            tanhBendFused8<group> (table, sub + i * F, t, s);
        }
    }
    for (; i + samplesPerRegister <= count; i += samplesPerRegister)
    {
        const __m256 t = perInputSample8<F> (threshold + i), s = perInputSample8<F> (shapeGain + i);
        float* x = sub + i * F;
        for (int r = 0; r < registersPerSample; ++r)
        {
            if constexpr (Fused)
                tanhBendFused8<1> (table, x + 8 * r, {t}, {s});
            else
                _mm256_storeu_ps (x + 8 * r, tanhBend8 (table, _mm256_loadu_ps (x + 8 * r), t, s));
        }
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

// processOversampled for the tanh curve, its sub-samples shaped by tanhOverRunAvx2.
template <int F, bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
Shaper::tanhOversampledAvx2 (ResamplerBank& bank, float* samples, int numSamples, const float* threshold,
                             const float* shapeGain) noexcept
{
    float* sub = scratch.data();
    for (int start = 0; start < numSamples; start += scratchSamples)
    {
        const int count = std::min (scratchSamples, numSamples - start);
        if (F == 4 && bank.runsInPairs())
            bank.interpolateRun4 (samples + start, count, sub);
        else
            for (int i = 0; i < count; ++i)
                bank.interpolateFixed<F> (samples[start + i], sub + i * F);
        tanhOverRunAvx2<F, Fused> (sub, count, threshold + start, shapeGain + start);
        if (F == 4 && bank.runsInPairs())
            bank.decimateRun4 (sub, count, samples + start);
        else
            for (int i = 0; i < count; ++i)
                samples[start + i] = bank.decimateFixed<F> (sub + i * F);
    }
}

template <bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
Shaper::processTanhStereoAvx2With (ResamplerBank& left, ResamplerBank& right, float* samplesL,
                                   float* samplesR, int numSamples, const float* threshold,
                                   const float* shapeGain) noexcept
{
    // processStereoWith's runs, with the tanh curve eight sub-samples at a time.
    const int factor = left.getFactor();
    float* sub[2];
    ChannelExcursions excursions (positiveExcursion, negativeExcursion);
    for (int start = 0; start < numSamples; start += scratchSamples)
    {
        const int count = std::min (scratchSamples, numSamples - start);
        rowsForRun (left, right, count, sub);
        ResamplerBank::interpolateStereo (left, right, samplesL + start, samplesR + start, count, sub[0],
                                          sub[1]);
        for (int c = 0; c < 2; ++c)
        {
            excursions.enter (c, positiveExcursion, negativeExcursion);
            if (factor == 4)
                tanhOverRunAvx2<4, Fused> (sub[c], count, threshold + start, shapeGain + start);
            else if (factor == 8)
                tanhOverRunAvx2<8, Fused> (sub[c], count, threshold + start, shapeGain + start);
            else
                tanhOverRunAvx2<16, Fused> (sub[c], count, threshold + start, shapeGain + start);
            excursions.leave (c, positiveExcursion, negativeExcursion);
        }
        ResamplerBank::decimateStereo (left, right, sub[0], sub[1], count, samplesL + start,
                                       samplesR + start);
    }
    excursions.finish (positiveExcursion, negativeExcursion);
}

__attribute__ ((target ("avx2"))) void
Shaper::processTanhStereoAvx2 (ResamplerBank& left, ResamplerBank& right, float* samplesL, float* samplesR,
                               int numSamples, const float* threshold, const float* shapeGain,
                               const float*) noexcept
{
    if (tanhFused)
        processTanhStereoAvx2With<true> (left, right, samplesL, samplesR, numSamples, threshold, shapeGain);
    else
        processTanhStereoAvx2With<false> (left, right, samplesL, samplesR, numSamples, threshold, shapeGain);
}

template <bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
Shaper::processTanhAvx2With (int channel, int quality, float* samples, int numSamples, const float* threshold,
                             const float* shapeGain, const float* shape) noexcept
{
    if (quality > 0)
    {
        auto& bank = banks[(size_t)bankIndex (quality, channel)];
        if (bank.getFactor() == 4)
            tanhOversampledAvx2<4, Fused> (bank, samples, numSamples, threshold, shapeGain);
        else if (bank.getFactor() == 8)
            tanhOversampledAvx2<8, Fused> (bank, samples, numSamples, threshold, shapeGain);
        else
            tanhOversampledAvx2<16, Fused> (bank, samples, numSamples, threshold, shapeGain);
        return;
    }
    // processDraft's four-sample steps, eight samples at a time.
    float P = positiveExcursion, N = negativeExcursion;
    const int vectorEnd = numSamples & ~3;
    lastExcursions8<1> (samples, vectorEnd, threshold, shapeGain, P, N);
    const TanhLookup table = tanhLookup();
    int i = 0;
    if constexpr (Fused)
        for (; i + 32 <= numSamples; i += 32)
        {
            __m256 t[4], s[4];
            for (int r = 0; r < 4; ++r)
            {
                t[r] = _mm256_loadu_ps (threshold + i + 8 * r);
                s[r] = _mm256_loadu_ps (shapeGain + i + 8 * r);
            }
            tanhBendFused8<4> (table, samples + i, t, s);
        }
    for (; i + 8 <= numSamples; i += 8)
    {
        if constexpr (Fused)
            tanhBendFused8<1> (table, samples + i, {_mm256_loadu_ps (threshold + i)},
                               {_mm256_loadu_ps (shapeGain + i)});
        else
            _mm256_storeu_ps (samples + i,
                              tanhBend8 (table, _mm256_loadu_ps (samples + i),
                                         _mm256_loadu_ps (threshold + i), _mm256_loadu_ps (shapeGain + i)));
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

__attribute__ ((target ("avx2"))) void Shaper::processTanhAvx2 (int channel, int quality, float* samples,
                                                                int numSamples, const float* threshold,
                                                                const float* shapeGain,
                                                                const float* shape) noexcept
{
    if (tanhFused)
        processTanhAvx2With<true> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
    else
        processTanhAvx2With<false> (channel, quality, samples, numSamples, threshold, shapeGain, shape);
}
__attribute__ ((target ("avx2"))) void
Shaper::processTanhDraftStereoAvx2 (float* left, float* right, int numSamples, const float* threshold,
                                    const float* shapeGain, const float* shape) noexcept
{
    processTanhAvx2 (0, 0, left, numSamples, threshold, shapeGain, shape);
    processTanhAvx2 (1, 0, right, numSamples, threshold, shapeGain, shape);
}
#pragma GCC diagnostic pop
#endif
