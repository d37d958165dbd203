#include "dsp/ResamplerBank.h"

#include "dsp/ResamplerWide.h"

#include <algorithm>
#include <cstddef>

#if SKORVATH_RESAMPLER_WIDE
// The stereo forms. At 8x and 16x they take four samples of each channel per step (the
// rest of a run two, then one, at a time), at 4x two: windows that share every
// coefficient, and each sample's window is the one before moved on by one, so each history
// value (or row) is loaded once for all the windows that read it. Each window is summed as
// in the single-sample form: its newest value starts the even sum, then odd and even taps
// alternate.
// GCC 12 takes the undefined upper halves inside its AVX-512 intrinsics for uninitialised
// values.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
using resampling::join;
using resampling::load8;
using resampling::quadTaps;
using resampling::store8;
using resampling::Vec16;
using resampling::Vec16Unaligned;
using resampling::Vec8;
using resampling::Vec8Unaligned;

namespace
{

template <int F> struct Lanes;
template <> struct Lanes<8>
{
    using V = Vec8;
    __attribute__ ((target ("avx512f,avx512vl"))) static V load (const float* p) noexcept
    {
        return load8 (p);
    }
    __attribute__ ((target ("avx512f,avx512vl"))) static void store (float* p, V v) noexcept
    {
        store8 (p, v);
    }
    __attribute__ ((target ("avx512f,avx512vl"))) static V splat (float x) noexcept
    {
        return (V)_mm256_set1_ps (x);
    }
    // The decimator's sum of one window: its phases in groups of four, in order, then the
    // group's lanes pairwise.
    __attribute__ ((target ("avx512f,avx512vl"))) static float total (V v) noexcept
    {
        const Vec4 t = (Vec4)_mm256_castps256_ps128 ((__m256)v) + (Vec4)_mm256_extractf128_ps ((__m256)v, 1);
        return (t[0] + t[1]) + (t[2] + t[3]);
    }
};
template <> struct Lanes<16>
{
    using V = Vec16;
    __attribute__ ((target ("avx512f,avx512vl"))) static V load (const float* p) noexcept
    {
        return *reinterpret_cast<const Vec16Unaligned*> (p);
    }
    __attribute__ ((target ("avx512f,avx512vl"))) static void store (float* p, V v) noexcept
    {
        *reinterpret_cast<Vec16Unaligned*> (p) = v;
    }
    __attribute__ ((target ("avx512f,avx512vl"))) static V splat (float x) noexcept
    {
        return (V)_mm512_set1_ps (x);
    }
    __attribute__ ((target ("avx512f,avx512vl"))) static float total (V v) noexcept
    {
        const __m512 m = (__m512)v;
        Vec4 t = (Vec4)_mm512_castps512_ps128 (m);
        t += (Vec4)_mm512_extractf32x4_ps (m, 1);
        t += (Vec4)_mm512_extractf32x4_ps (m, 2);
        t += (Vec4)_mm512_extractf32x4_ps (m, 3);
        return (t[0] + t[1]) + (t[2] + t[3]);
    }
};

// The windows of samples x0 and x1 (the one after it) of both channels at F phases (one
// register). older[c] holds the Taps - 1 values before x0, oldest first: tap j >= 1 of x0's
// window is older[j - 1], of x1's older[j], and x0 for the last tap.
template <int F, int Taps>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
interpolateTwoStereo (const float* const* older, const float* x0, const float* x1, const float* coeffs,
                      float* const* out0, float* const* out1) noexcept
{
    using L = Lanes<F>;
    using V = typename L::V;
    const V c0 = L::load (coeffs);
    V even0[2], odd0[2], even1[2], odd1[2];
    for (int c = 0; c < 2; ++c)
    {
        even0[c] = L::splat (x0[c]) * c0;
        even1[c] = L::splat (x1[c]) * c0;
        odd0[c] = odd1[c] = V{};
    }
    int j = 1;
    for (; j + 1 < Taps; j += 2)
    {
        const V a = L::load (coeffs + j * F), b = L::load (coeffs + (j + 1) * F);
        for (int c = 0; c < 2; ++c)
        {
            const V h0 = L::splat (older[c][j - 1]), h1 = L::splat (older[c][j]);
            const V h2 = j + 1 < Taps - 1 ? L::splat (older[c][j + 1]) : L::splat (x0[c]);
            odd0[c] += h0 * a;
            even0[c] += h1 * b;
            odd1[c] += h1 * a;
            even1[c] += h2 * b;
        }
    }
    for (; j < Taps; ++j)
    {
        const V a = L::load (coeffs + j * F);
        for (int c = 0; c < 2; ++c)
        {
            odd0[c] += L::splat (older[c][j - 1]) * a;
            odd1[c] += (j < Taps - 1 ? L::splat (older[c][j]) : L::splat (x0[c])) * a;
        }
    }
    for (int c = 0; c < 2; ++c)
    {
        L::store (out0[c], even0[c] + odd0[c]);
        L::store (out1[c], even1[c] + odd1[c]);
    }
}

// The same for the decimator: rows of F sub-samples instead of single values, and each
// window's sum to one value.
template <int F, int Taps>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
decimateTwoStereo (const float* const* older, const float* const* row0, const float* const* row1,
                   const float* coeffs, float* sum0, float* sum1) noexcept
{
    using L = Lanes<F>;
    using V = typename L::V;
    const V c0 = L::load (coeffs);
    V even0[2], odd0[2], even1[2], odd1[2], r0[2];
    for (int c = 0; c < 2; ++c)
    {
        r0[c] = L::load (row0[c]);
        even0[c] = r0[c] * c0;
        even1[c] = L::load (row1[c]) * c0;
        odd0[c] = odd1[c] = V{};
    }
    int j = 1;
    for (; j + 1 < Taps; j += 2)
    {
        const V a = L::load (coeffs + j * F), b = L::load (coeffs + (j + 1) * F);
        for (int c = 0; c < 2; ++c)
        {
            const V h0 = L::load (older[c] + (j - 1) * F), h1 = L::load (older[c] + j * F);
            const V h2 = j + 1 < Taps - 1 ? L::load (older[c] + (j + 1) * F) : r0[c];
            odd0[c] += h0 * a;
            even0[c] += h1 * b;
            odd1[c] += h1 * a;
            even1[c] += h2 * b;
        }
    }
    for (; j < Taps; ++j)
    {
        const V a = L::load (coeffs + j * F);
        for (int c = 0; c < 2; ++c)
        {
            odd0[c] += L::load (older[c] + (j - 1) * F) * a;
            odd1[c] += (j < Taps - 1 ? L::load (older[c] + j * F) : r0[c]) * a;
        }
    }
    for (int c = 0; c < 2; ++c)
    {
        sum0[c] = L::total (even0[c] + odd0[c]);
        sum1[c] = L::total (even1[c] + odd1[c]);
    }
}

// How windowSteps reads its values: single samples broadcast over the phases, or rows.
template <int F, int Taps, bool Rows> struct WindowValues
{
    using V = typename Lanes<F>::V;
    static constexpr int stride = Rows ? F : 1;
    __attribute__ ((target ("avx512f,avx512vl"), always_inline)) static V fetch (const float* p) noexcept
    {
        if constexpr (Rows)
            return Lanes<F>::load (p);
        else
            return Lanes<F>::splat (*p);
    }
    // value k of the sequence of history and new values
    __attribute__ ((target ("avx512f,avx512vl"), always_inline)) static V
    at (const float* older, const float* newest, int k) noexcept
    {
        return k < Taps - 1 ? fetch (older + k * stride) : fetch (newest + (k - (Taps - 1)) * stride);
    }
};

// S windows of C channels per step, one register of F phases each: the windows share every
// coefficient, and neighbouring windows share their history, so each history value is
// fetched once for all the windows that read it. older[c] holds the Taps - 1 values before
// the first new one, oldest first, and newest[c] the S new ones; seen as one sequence, tap
// j >= 1 of window s reads value j - 1 + s. The interpolator's values are single samples,
// broadcast over the phases (Rows false); the decimator's are rows of F sub-samples (Rows
// true). Each window is summed as in the single-sample form.
template <int F, int Taps, int C, int S, bool Rows>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
windowSteps (const float* const* older, const float* const* newest, const float* coeffs,
             typename Lanes<F>::V (&windows)[C][S]) noexcept
{
    // Every step loads the coefficients afresh: held over from step to step they would not
    // fit in the registers, and the compiler would keep them on the stack instead.
    __asm__("" : "+r"(coeffs));
    using L = Lanes<F>;
    using V = typename L::V;
    using Values = WindowValues<F, Taps, Rows>;
    const V c0 = L::load (coeffs);
    V even[C][S], odd[C][S];
    for (int c = 0; c < C; ++c)
        for (int s = 0; s < S; ++s)
        {
            even[c][s] = Values::fetch (newest[c] + s * Values::stride) * c0;
            odd[c][s] = V{};
        }
    // The pairs of taps that read history only, in a loop; then those that reach the new
    // values.
    int j = 1;
    // h[c] holds the pair's values: each stays for the next pair, which reads it again two
    // windows on.
    V h[C][S + 1];
    for (int c = 0; c < C; ++c)
        for (int k = 0; k + 1 < S; ++k)
            h[c][k] = Values::fetch (older[c] + k * Values::stride);
            // Kept as a loop: unrolled, the compiler runs out of registers and spills.
#pragma GCC unroll 1
    for (; j + S - 1 <= Taps - 2; j += 2)
    {
        const V a = L::load (coeffs + j * F), b = L::load (coeffs + (j + 1) * F);
        for (int c = 0; c < C; ++c)
        {
            h[c][S - 1] = Values::fetch (older[c] + (j + S - 2) * Values::stride);
            h[c][S] = Values::fetch (older[c] + (j + S - 1) * Values::stride);
            for (int s = 0; s < S; ++s)
            {
                odd[c][s] += h[c][s] * a;
                even[c][s] += h[c][s + 1] * b;
            }
            for (int k = 0; k + 1 < S; ++k)
                h[c][k] = h[c][k + 2];
        }
    }
#pragma GCC unroll 4
    for (; j + 1 < Taps; j += 2)
    {
        const V a = L::load (coeffs + j * F), b = L::load (coeffs + (j + 1) * F);
        for (int c = 0; c < C; ++c)
            for (int s = 0; s < S; ++s)
            {
                odd[c][s] += Values::at (older[c], newest[c], j - 1 + s) * a;
                even[c][s] += Values::at (older[c], newest[c], j + s) * b;
            }
    }
    const V a = L::load (coeffs + j * F);
    for (int c = 0; c < C; ++c)
        for (int s = 0; s < S; ++s)
        {
            odd[c][s] += Values::at (older[c], newest[c], j - 1 + s) * a;
            windows[c][s] = even[c][s] + odd[c][s];
        }
}

template <int F, int Taps, int C, int S>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
interpolateSteps (const float* const* older, const float* const* x, const float* coeffs,
                  float* const* out) noexcept
{
    typename Lanes<F>::V windows[C][S];
    windowSteps<F, Taps, C, S, false> (older, x, coeffs, windows);
    for (int c = 0; c < C; ++c)
        for (int s = 0; s < S; ++s)
            Lanes<F>::store (out[c] + s * F, windows[c][s]);
}

// The decimator's sums of four windows, one register each, as Lanes<F>::total takes them:
// the registers' four-phase groups are regrouped so that one addition serves all four
// windows, in the same order, and the four sums land in the lowest lane of each group.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec4 groupTotals (__m512 t) noexcept
{
    // (t0 + t1) + (t2 + t3) in every group
    const __m512 pairs = _mm512_add_ps (t, _mm512_movehdup_ps (t));
    const __m512 sums = _mm512_add_ps (pairs, _mm512_permute_ps (pairs, 0x02));
    return (Vec4)_mm512_castps512_ps128 (
        _mm512_permutexvar_ps (_mm512_setr_epi32 (0, 4, 8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), sums));
}
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec4 fourTotals (const Vec16* w) noexcept
{
    const __m512 ab0 = _mm512_shuffle_f32x4 ((__m512)w[0], (__m512)w[1], 0x44); // a0 a1 b0 b1
    const __m512 ab1 = _mm512_shuffle_f32x4 ((__m512)w[0], (__m512)w[1], 0xee); // a2 a3 b2 b3
    const __m512 cd0 = _mm512_shuffle_f32x4 ((__m512)w[2], (__m512)w[3], 0x44);
    const __m512 cd1 = _mm512_shuffle_f32x4 ((__m512)w[2], (__m512)w[3], 0xee);
    __m512 t = _mm512_shuffle_f32x4 (ab0, cd0, 0x88);             // a0 b0 c0 d0
    t = _mm512_add_ps (t, _mm512_shuffle_f32x4 (ab0, cd0, 0xdd)); // + a1 b1 c1 d1
    t = _mm512_add_ps (t, _mm512_shuffle_f32x4 (ab1, cd1, 0x88));
    t = _mm512_add_ps (t, _mm512_shuffle_f32x4 (ab1, cd1, 0xdd));
    return groupTotals (t);
}
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline __m512 joinHalves (Vec8 low,
                                                                                       Vec8 high) noexcept
{
    return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castps_pd (_mm512_castps256_ps512 ((__m256)low)),
                                                 _mm256_castps_pd ((__m256)high), 1));
}
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec4 fourTotals (const Vec8* w) noexcept
{
    const __m512 ab = joinHalves (w[0], w[1]), cd = joinHalves (w[2], w[3]);
    return groupTotals (
        _mm512_add_ps (_mm512_shuffle_f32x4 (ab, cd, 0x88), _mm512_shuffle_f32x4 (ab, cd, 0xdd)));
}

// The decimator's step: row[c] the S new rows, one after the other, and each window's sum
// to one value (S a multiple of 4).
template <int F, int Taps, int C, int S>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
decimateSteps (const float* const* older, const float* const* row, const float* coeffs, Vec4* sums) noexcept
{
    typename Lanes<F>::V windows[C][S];
    windowSteps<F, Taps, C, S, true> (older, row, coeffs, windows);
    for (int c = 0; c < C; ++c)
        for (int g = 0; g < S / 4; ++g)
            sums[c * (S / 4) + g] = fourTotals (windows[c] + 4 * g);
}

// One row of 8 or 16 sub-samples, as one register: a library call for so few values costs
// more than the copy.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void copyRow (const float* from,
                                                                                  float* to, int F) noexcept
{
    if (F == 8)
        Lanes<8>::store (to, Lanes<8>::load (from));
    else
        Lanes<16>::store (to, Lanes<16>::load (from));
}

} // namespace

// interpolateStereo512 at 8x and 16x from sample i on, four and then two samples at a time.
__attribute__ ((target ("avx512f,avx512vl"))) int
ResamplerBank::interpolateSteps512 (ResamplerBank& left, ResamplerBank& right, const float* const* x,
                                    float* const* sub, int i, int count) noexcept
{
    ResamplerBank* banks[2] = {&left, &right};
    const int F = left.factor;
    const float* xL = x[0];
    const float* xR = x[1];
    float* subL = sub[0];
    float* subR = sub[1];
    // Four samples per step; the rest two and one at a time.
    for (; i + 3 < count; i += 4)
    {
        const float* older[2];
        const float* newest[2] = {xL + i, xR + i};
        float* out[2] = {subL + i * F, subR + i * F};
        for (int c = 0; c < 2; ++c)
            older[c] = banks[c]->inputRing.view().from (0, banks[c]->writeIndex) + 1;
        if (F == 8)
            interpolateSteps<8, 16, 2, 4> (older, newest, left.interpolationTaps.data(), out);
        else
            interpolateSteps<16, 32, 2, 4> (older, newest, left.interpolationTaps.data(), out);
        // The new values go where the windows read their oldest, so after them.
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            const MirroredLine<1>::View ring = b.inputRing.view();
            int w = b.writeIndex;
            for (int s = 0; s < 4; ++s)
            {
                ring.write (0, w, x[c][i + s]);
                w = ring.next (w);
            }
            b.writeIndex = w;
        }
    }
    for (; i + 1 < count; i += 2)
    {
        const float* older[2];
        float* out0[2];
        float* out1[2];
        const float x0[2] = {xL[i], xR[i]}, x1[2] = {xL[i + 1], xR[i + 1]};
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            const MirroredLine<1>::View ring = b.inputRing.view();
            ring.write (0, b.writeIndex, x0[c]);
            older[c] = ring.from (0, b.writeIndex) + 1;
            out0[c] = sub[c] + i * F;
            out1[c] = sub[c] + (i + 1) * F;
        }
        // The second value goes where the first window reads its oldest, so after them.
        if (F == 8)
            interpolateTwoStereo<8, 16> (older, x0, x1, left.interpolationTaps.data(), out0, out1);
        else
            interpolateTwoStereo<16, 32> (older, x0, x1, left.interpolationTaps.data(), out0, out1);
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            const MirroredLine<1>::View ring = b.inputRing.view();
            const int next = ring.next (b.writeIndex);
            ring.write (0, next, x1[c]);
            b.writeIndex = ring.next (next);
        }
    }
    return i;
}

__attribute__ ((target ("avx512f,avx512vl"))) void
ResamplerBank::interpolateStereo512 (ResamplerBank& left, ResamplerBank& right, const float* xL,
                                     const float* xR, int count, float* subL, float* subR) noexcept
{
    ResamplerBank* banks[2] = {&left, &right};
    for (auto* b : banks)
        if (b->inputRingBehind) // the AVX2 form ran last (a test limited the builds)
            b->catchUpInputRing();
    const float* x[2] = {xL, xR};
    float* sub[2] = {subL, subR};
    const int F = left.factor;
    const int length = left.taps; // the input rings' length
    int i = 0;
    if (F == 4 && length == quadTaps && count >= 4)
    {
        i = count & ~3;
        interpolateQuads (left, right, xL, xR, i, subL, subR);
    }
    if (F == 4)
        i = interpolatePairs512 (left, right, x, sub, i, count);
    else
        i = interpolateSteps512 (left, right, x, sub, i, count);
    for (; i < count; ++i)
        for (int c = 0; c < 2; ++c)
            banks[c]->interpolate (x[c][i], sub[c] + i * F);
}

// decimateStereo512 at 8x and 16x from sample i on, four and then two samples at a time.
__attribute__ ((target ("avx512f,avx512vl"))) int
ResamplerBank::decimateSteps512 (ResamplerBank& left, ResamplerBank& right, const float* const* in,
                                 float* const* y, int i, int count) noexcept
{
    ResamplerBank* banks[2] = {&left, &right};
    const int F = left.factor;
    const int taps = left.taps;
    const float inverse = left.inverseFactor;
    const float* subL = in[0];
    const float* subR = in[1];
    for (; i + 3 < count; i += 4)
    {
        const float* older[2];
        const float* rows[2] = {subL + i * F, subR + i * F};
        for (int c = 0; c < 2; ++c)
            older[c] =
                banks[c]->shapedRings.data() + (std::size_t) (banks[c]->decimationIndex + 1) * (std::size_t)F;
        Vec4 sums[2];
        if (F == 8)
            decimateSteps<8, 16, 2, 4> (older, rows, left.decimationTaps.data(), sums);
        else
            decimateSteps<16, 32, 2, 4> (older, rows, left.decimationTaps.data(), sums);
        // The rows go where the windows read their oldest, so after them.
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            float* ring = b.shapedRings.data();
            int at = b.decimationIndex;
            for (int s = 0; s < 4; ++s)
            {
                copyRow (in[c] + (i + s) * F, ring + (std::size_t)at * (std::size_t)F, F);
                copyRow (in[c] + (i + s) * F, ring + (std::size_t) (at + taps) * (std::size_t)F, F);
                at = nextRingPosition (at, taps);
            }
            b.decimationIndex = at;
            storeVec4 (y[c] + i, sums[c] * inverse);
        }
    }
    for (; i + 1 < count; i += 2)
    {
        const float* older[2];
        const float* row0[2];
        const float* row1[2];
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            const int at = b.decimationIndex;
            float* rows = b.shapedRings.data();
            row0[c] = in[c] + i * F;
            row1[c] = in[c] + (i + 1) * F;
            copyRow (row0[c], rows + (std::size_t)at * (std::size_t)F, F);
            copyRow (row0[c], rows + (std::size_t) (at + taps) * (std::size_t)F, F);
            older[c] = rows + (std::size_t) (at + 1) * (std::size_t)F;
        }
        float sum0[2], sum1[2];
        if (F == 8)
            decimateTwoStereo<8, 16> (older, row0, row1, left.decimationTaps.data(), sum0, sum1);
        else
            decimateTwoStereo<16, 32> (older, row0, row1, left.decimationTaps.data(), sum0, sum1);
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            const int next = nextRingPosition (b.decimationIndex, taps);
            float* rows = b.shapedRings.data();
            copyRow (row1[c], rows + (std::size_t)next * (std::size_t)F, F);
            copyRow (row1[c], rows + (std::size_t) (next + taps) * (std::size_t)F, F);
            y[c][i] = sum0[c] * inverse;
            y[c][i + 1] = sum1[c] * inverse;
            b.decimationIndex = nextRingPosition (next, taps);
        }
    }
    return i;
}

__attribute__ ((target ("avx512f,avx512vl"))) void
ResamplerBank::decimateStereo512 (ResamplerBank& left, ResamplerBank& right, const float* subL,
                                  const float* subR, int count, float* yL, float* yR) noexcept
{
    ResamplerBank* banks[2] = {&left, &right};
    for (auto* b : banks)
        if (b->shapedRingBehind)
            b->catchUpShapedRing();
    const float* in[2] = {subL, subR};
    float* y[2] = {yL, yR};
    const int F = left.factor;
    int i = 0;
    if (F == 4 && left.taps == quadTaps && count >= 4)
    {
        i = count & ~3;
        decimateQuads (left, right, subL, subR, i, yL, yR);
    }
    if (F == 4)
        i = decimatePairs512 (left, right, in, y, i, count);
    else
        i = decimateSteps512 (left, right, in, y, i, count);
    for (; i < count; ++i)
        for (int c = 0; c < 2; ++c)
            y[c][i] = banks[c]->decimate (in[c] + i * F);
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
