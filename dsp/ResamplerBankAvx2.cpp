#include "dsp/ResamplerBank.h"

#include "dsp/ResamplerWide.h"

#include <algorithm>

#if SKORVATH_RESAMPLER_WIDE
// GCC 12 takes the undefined upper halves inside its intrinsics for uninitialised values.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
using resampling::join;
using resampling::load8;
using resampling::store8;
using resampling::Vec8;
using resampling::Vec8Unaligned;

// The stereo forms for AVX2. Its sixteen 256-bit registers hold neither a window's sixteen
// phases with their coefficients nor the AVX-512 form's steps, so the phases go in groups of eight,
// one register per window, and each group runs four windows of one channel, then of the
// other: their even and odd sums, the pair of coefficients and the history values they share
// fill the registers without spilling (measured faster than two windows of each channel).
// Each lane does the single-sample form's arithmetic, in the same order, fused where the
// bank's forms are (Fused).
namespace
{
using resampling::multiplyAdd;

// Joined: the newest values (or rows) follow the older ones, so every tap reads from older.
template <int F, int Taps, bool Rows, bool Joined> struct EightPhaseValues
{
    static constexpr int stride = Rows ? F : 1;
    __attribute__ ((target ("avx2"), always_inline)) static Vec8 fetch (const float* p) noexcept
    {
        if constexpr (Rows)
            return load8 (p);
        else
            return (Vec8)_mm256_broadcast_ss (p);
    }
    __attribute__ ((target ("avx2"), always_inline)) static Vec8 at (const float* older, const float* newest,
                                                                     int k) noexcept
    {
        if constexpr (Joined)
            return fetch (older + k * stride);
        else
            return k < Taps - 1 ? fetch (older + k * stride) : fetch (newest + (k - (Taps - 1)) * stride);
    }
};

// windowSteps for one group of eight phases: coeffs, and for the decimator older and newest,
// start at the group's first phase; the taps (or rows) are F apart. Where the values are
// joined, the loop that holds them in registers runs to the last pair of taps.
template <int F, int Taps, int C, int S, bool Rows, bool Joined, bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
eightPhaseSteps (const float* const* older, const float* const* newest, const float* coeffs,
                 Vec8 (&windows)[C][S]) noexcept
{
    using Values = EightPhaseValues<F, Taps, Rows, Joined>;
    constexpr int lastHeld = Joined ? Taps - 2 : Taps - S - 1; // the loop's last j
    const Vec8 c0 = load8 (coeffs);
    Vec8 even[C][S], odd[C][S];
    for (int c = 0; c < C; ++c)
        for (int s = 0; s < S; ++s)
        {
            even[c][s] = Values::fetch (newest[c] + s * Values::stride) * c0;
            odd[c][s] = Vec8{};
        }
    int j = 1;
    Vec8 h[C][S + 1];
    for (int c = 0; c < C; ++c)
        for (int k = 0; k + 1 < S; ++k)
            h[c][k] = Values::fetch (older[c] + k * Values::stride);
#pragma GCC unroll 5
    // Five pairs of taps a turn (three turns at 16x): less loop for the same registers.
    for (; j <= lastHeld; j += 2)
    {
        const Vec8 a = load8 (coeffs + j * F), b = load8 (coeffs + (j + 1) * F);
        for (int c = 0; c < C; ++c)
        {
            h[c][S - 1] = Values::fetch (older[c] + (j + S - 2) * Values::stride);
            h[c][S] = Values::fetch (older[c] + (j + S - 1) * Values::stride);
            for (int s = 0; s < S; ++s)
            {
                multiplyAdd<Fused> (odd[c][s], h[c][s], a);
                multiplyAdd<Fused> (even[c][s], h[c][s + 1], b);
            }
            for (int k = 0; k + 1 < S; ++k)
                h[c][k] = h[c][k + 2];
        }
    }
    for (; j + 1 < Taps; j += 2)
    {
        const Vec8 a = load8 (coeffs + j * F), b = load8 (coeffs + (j + 1) * F);
        for (int c = 0; c < C; ++c)
            for (int s = 0; s < S; ++s)
            {
                multiplyAdd<Fused> (odd[c][s], Values::at (older[c], newest[c], j - 1 + s), a);
                multiplyAdd<Fused> (even[c][s], Values::at (older[c], newest[c], j + s), b);
            }
    }
    const Vec8 a = load8 (coeffs + j * F);
    for (int c = 0; c < C; ++c)
        for (int s = 0; s < S; ++s)
        {
            multiplyAdd<Fused> (odd[c][s], Values::at (older[c], newest[c], j - 1 + s), a);
            windows[c][s] = even[c][s] + odd[c][s];
        }
}

constexpr int eightPhaseSamples = 4; // per step

template <int F, int Taps, bool Joined, bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
interpolateEightPhases (const float* const* older, const float* const* x, const float* coeffs,
                        float* const* out) noexcept
{
    constexpr int S = eightPhaseSamples;
#pragma GCC unroll 1
    for (int g = 0; g < F; g += 8)
    {
        // Each channel's windows are stored as soon as they are summed: held for both
        // channels they went through the stack.
        for (int c = 0; c < 2; ++c)
        {
            Vec8 windows[1][S];
            eightPhaseSteps<F, Taps, 1, S, false, Joined, Fused> (older + c, x + c, coeffs + g, windows);
            for (int s = 0; s < S; ++s)
                store8 (out[c] + s * F + g, windows[0][s]);
        }
    }
}

// Each window's sum as Lanes<F>::total takes it: its four-phase groups in order, then the
// lanes pairwise; two windows a register, their halves side by side. Scaled, the four
// outputs of each channel go to y.
template <int F, int Taps, bool Joined, bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
decimateEightPhases (const float* const* older, const float* const* rows, const float* coeffs, float inverse,
                     float* const* y) noexcept
{
    constexpr int S = eightPhaseSamples;
    static_assert (S == 4, "the totals below take four windows of each channel");
    Vec8 groups[F / 8][2][S];
#pragma GCC unroll 1
    for (int g = 0; g < F / 8; ++g)
    {
        const float* o[2] = {older[0] + 8 * g, older[1] + 8 * g};
        const float* r[2] = {rows[0] + 8 * g, rows[1] + 8 * g};
        for (int c = 0; c < 2; ++c)
            eightPhaseSteps<F, Taps, 1, S, true, Joined, Fused> (
                o + c, r + c, coeffs + 8 * g, *reinterpret_cast<Vec8 (*)[1][S]> (groups[g] + c));
    }
    __m256 pairs[2];
    for (int c = 0; c < 2; ++c)
    {
        // Windows s and s + 1: the low four phases of both, then the high four, group by group.
        __m256 t[2];
        for (int s = 0; s < S; s += 2)
        {
            __m256 sum{};
            for (int g = 0; g < F / 8; ++g)
            {
                const __m256 a = (__m256)groups[g][c][s], b = (__m256)groups[g][c][s + 1];
                const __m256 low = _mm256_permute2f128_ps (a, b, 0x20);
                sum = g == 0 ? low : _mm256_add_ps (sum, low);
                sum = _mm256_add_ps (sum, _mm256_permute2f128_ps (a, b, 0x31));
            }
            t[s / 2] = sum;
        }
        pairs[c] = _mm256_hadd_ps (t[0], t[1]);
    }
    // Left 0, 2, right 0, 2 in the low half; 1, 3 of each in the high one.
    const __m256 scaled = _mm256_mul_ps (_mm256_hadd_ps (pairs[0], pairs[1]), _mm256_set1_ps (inverse));
    const __m128 low = _mm256_castps256_ps128 (scaled), high = _mm256_extractf128_ps (scaled, 1);
    _mm_storeu_ps (y[0], _mm_unpacklo_ps (low, high));
    _mm_storeu_ps (y[1], _mm_unpackhi_ps (low, high));
}

// At 4x the AVX2 forms take eight windows of one channel at a time. The interpolator's
// hold one phase each (its values are single samples, so one load gives a tap of eight
// consecutive windows, and each coefficient is broadcast once for the eight); the
// decimator's two windows each, four phases apiece, from the line of rows, which is the
// sub-samples themselves. The windows of a run's first sixteen samples reach back into the
// ring; they read a copy of its values (or rows) and the new ones beside them. Each lane
// adds its taps in the single-sample form's order.
constexpr int fourTaps = 16;

// Tap j >= 1 of window s reads line[s + j - 1], tap 0 line[s + fourTaps - 1].
template <bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
interpolateEightWindows4 (const float* line, const float* taps, float* out) noexcept
{
    // Broadcast afresh for every call: held over from call to call they would not fit in the
    // registers, and the compiler would keep them on the stack and load each value four times.
    __asm__("" : "+r"(taps));
    Vec8 even[4], odd[4];
    const Vec8 newest = load8 (line + fourTaps - 1);
    for (int p = 0; p < 4; ++p)
    {
        even[p] = newest * (Vec8)_mm256_broadcast_ss (taps + p);
        odd[p] = Vec8{};
    }
    int j = 1;
    // A loop (unrolled, the compiler loads everything up front and spills it).
#pragma GCC unroll 1
    for (; j + 1 < fourTaps; j += 2)
    {
        const Vec8 a = load8 (line + j - 1), b = load8 (line + j);
        for (int p = 0; p < 4; ++p)
            multiplyAdd<Fused> (odd[p], a, (Vec8)_mm256_broadcast_ss (taps + 4 * j + p));
        for (int p = 0; p < 4; ++p)
            multiplyAdd<Fused> (even[p], b, (Vec8)_mm256_broadcast_ss (taps + 4 * (j + 1) + p));
    }
    const Vec8 last = load8 (line + j - 1);
    __m256 sums[4];
    for (int p = 0; p < 4; ++p)
    {
        multiplyAdd<Fused> (odd[p], last, (Vec8)_mm256_broadcast_ss (taps + 4 * j + p));
        sums[p] = (__m256)(even[p] + odd[p]);
    }
    // Phase-major to sample-major: u0 holds samples 0 and 4, u1 1 and 5, and so on.
    const __m256 t0 = _mm256_unpacklo_ps (sums[0], sums[1]), t1 = _mm256_unpackhi_ps (sums[0], sums[1]);
    const __m256 t2 = _mm256_unpacklo_ps (sums[2], sums[3]), t3 = _mm256_unpackhi_ps (sums[2], sums[3]);
    const __m256 u0 = _mm256_shuffle_ps (t0, t2, 0x44), u1 = _mm256_shuffle_ps (t0, t2, 0xee);
    const __m256 u2 = _mm256_shuffle_ps (t1, t3, 0x44), u3 = _mm256_shuffle_ps (t1, t3, 0xee);
    _mm256_storeu_ps (out, _mm256_permute2f128_ps (u0, u1, 0x20));
    _mm256_storeu_ps (out + 8, _mm256_permute2f128_ps (u2, u3, 0x20));
    _mm256_storeu_ps (out + 16, _mm256_permute2f128_ps (u0, u1, 0x31));
    _mm256_storeu_ps (out + 24, _mm256_permute2f128_ps (u2, u3, 0x31));
}

// Rows of four: tap j >= 1 of window s reads row s + j - 1 of the line, tap 0 row
// s + fourTaps - 1; coeffs holds each tap's phases twice, 16 floats apart.
template <bool Fused>
__attribute__ ((target ("avx2"), always_inline)) inline void
decimateEightWindows4 (const float* line, const float* coeffs, float inverse, float* y) noexcept
{
    __asm__("" : "+r"(coeffs));
    Vec8 even[4], odd[4];
    const Vec8 c0 = load8 (coeffs);
    for (int r = 0; r < 4; ++r)
    {
        even[r] = load8 (line + 4 * (fourTaps - 1 + 2 * r)) * c0;
        odd[r] = Vec8{};
    }
    int j = 1;
#pragma GCC unroll 1
    for (; j + 1 < fourTaps; j += 2)
    {
        const Vec8 a = load8 (coeffs + 16 * j), b = load8 (coeffs + 16 * (j + 1));
        for (int r = 0; r < 4; ++r)
        {
            multiplyAdd<Fused> (odd[r], load8 (line + 4 * (j - 1 + 2 * r)), a);
            multiplyAdd<Fused> (even[r], load8 (line + 4 * (j + 2 * r)), b);
        }
    }
    const Vec8 a = load8 (coeffs + 16 * j);
    __m256 t[4];
    for (int r = 0; r < 4; ++r)
    {
        multiplyAdd<Fused> (odd[r], load8 (line + 4 * (j - 1 + 2 * r)), a);
        t[r] = (__m256)(even[r] + odd[r]);
    }
    // Each window's (p0 + p1) + (p2 + p3): windows 0, 2, 4, 6 in the low half, 1, 3, 5, 7 in
    // the high one.
    const __m256 sums = _mm256_hadd_ps (_mm256_hadd_ps (t[0], t[1]), _mm256_hadd_ps (t[2], t[3]));
    const __m256 scaled = _mm256_mul_ps (sums, _mm256_set1_ps (inverse));
    const __m128 even4 = _mm256_castps256_ps128 (scaled), odd4 = _mm256_extractf128_ps (scaled, 1);
    _mm_storeu_ps (y, _mm_unpacklo_ps (even4, odd4));
    _mm_storeu_ps (y + 4, _mm_unpackhi_ps (even4, odd4));
}

// n a multiple of eight; forward, so a copy to lower addresses within one line is safe.
__attribute__ ((target ("avx2"), always_inline)) inline void copyFloats (const float* from, float* to,
                                                                         int n) noexcept
{
    for (int k = 0; k < n; k += 8)
        store8 (to + k, load8 (from + k));
}

// Any n: eight at a time, the last eight overlapping the ones before. Forward: to lower
// addresses within one line it is safe where the gap is at least that overlap (one float for
// the 15 and 31 kept here), so that the last eight are read before anything is stored there.
__attribute__ ((target ("avx2"), always_inline)) inline void copyAnyFloats (const float* from, float* to,
                                                                            int n) noexcept
{
    if (n < 8)
    {
        for (int k = 0; k < n; ++k)
            to[k] = from[k];
        return;
    }
    int k = 0;
    for (; k + 8 < n; k += 8)
        store8 (to + k, load8 (from + k));
    store8 (to + n - 8, load8 (from + n - 8));
}
} // namespace

__attribute__ ((target ("avx2"))) void
ResamplerBank::interpolateStereo2 (ResamplerBank& left, ResamplerBank& right, const float* xL,
                                   const float* xR, int count, float* subL, float* subR) noexcept
{
    ResamplerBank* banks[2] = {&left, &right};
    const float* x[2] = {xL, xR};
    float* sub[2] = {subL, subR};
    const int F = left.factor;
    constexpr int S = eightPhaseSamples;
    int i = 0;
    if (F == 4)
    {
        i = count & ~7;
        if (i > 0)
            for (auto* b : banks)
                b->interpolateEights (b == &left ? xL : xR, i, b == &left ? subL : subR);
    }
    else
    {
        // The windows that reach back before the run read the line of the last values and
        // the run's first ones; the others read the run where it is. The line then keeps the
        // run's last values for the next run.
        const int reach = left.taps - 1;
        const int head = std::min (count, (reach + S - 1) / S * S);
        float* line[2];
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            line[c] = b.valueLine.data();
            if (!b.inputRingBehind)
                copyAnyFloats (b.inputRing.view().from (0, b.writeIndex) + 1, line[c], reach);
            copyAnyFloats (x[c], line[c] + reach, head);
        }
        const float* coeffs = left.interpolationTaps.data();
        const bool fused = left.fused;
        for (; i + S <= count; i += S)
        {
            const bool inRun = i >= reach;
            const float* older[2];
            const float* newest[2];
            for (int c = 0; c < 2; ++c)
            {
                older[c] = inRun ? x[c] + i - reach : line[c] + i;
                newest[c] = inRun ? x[c] + i : line[c] + reach + i;
            }
            float* out[2] = {subL + i * F, subR + i * F};
            if (F == 8)
                fused ? interpolateEightPhases<8, 16, true, true> (older, newest, coeffs, out)
                      : interpolateEightPhases<8, 16, true, false> (older, newest, coeffs, out);
            else
                fused ? interpolateEightPhases<16, 32, true, true> (older, newest, coeffs, out)
                      : interpolateEightPhases<16, 32, true, false> (older, newest, coeffs, out);
        }
        for (int c = 0; c < 2; ++c)
        {
            copyAnyFloats (i >= reach ? x[c] + i - reach : line[c] + i, line[c], reach);
            banks[c]->inputRingBehind = true;
        }
    }
    // The rest (the pair entries are made again only if there is one).
    for (int c = 0; c < 2 && i < count; ++c)
        if (F == 4 && banks[c]->runsInPairs())
            banks[c]->interpolateRun4 (x[c] + i, count - i, sub[c] + i * F);
        else
            for (int k = i; k < count; ++k)
                banks[c]->interpolate (x[c][k], sub[c] + k * F);
}

__attribute__ ((target ("avx2"))) void
ResamplerBank::decimateStereo2 (ResamplerBank& left, ResamplerBank& right, const float* subL,
                                const float* subR, int count, float* yL, float* yR) noexcept
{
    ResamplerBank* banks[2] = {&left, &right};
    const float* in[2] = {subL, subR};
    float* y[2] = {yL, yR};
    const int F = left.factor, taps = left.taps;
    const float inverse = left.inverseFactor;
    constexpr int S = eightPhaseSamples;
    int i = 0;
    if (F == 4)
    {
        i = count & ~7;
        if (i > 0)
            for (int c = 0; c < 2; ++c)
                banks[c]->decimateEights (in[c], i, y[c]);
    }
    else
    {
        // As in the interpolator, with rows; a run written in place (rowsToFill) already
        // follows the kept rows, and its last rows are kept where they are.
        const int reach = taps - 1;
        const int head = std::min (count, (reach + S - 1) / S * S);
        float* line[2];
        bool inPlace[2];
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            inPlace[c] =
                b.shapedRingBehind && in[c] == b.keptRows() + reach * F && b.rowsFitBehindKept (count);
            if (!inPlace[c])
            {
                b.makeRoomForRows (head);
                copyFloats (in[c], b.keptRows() + reach * F, head * F);
            }
            line[c] = b.keptRows();
        }
        const float* coeffs = left.decimationTaps.data();
        const bool fused = left.fused;
        for (; i + S <= count; i += S)
        {
            const float* older[2];
            const float* rows[2];
            for (int c = 0; c < 2; ++c)
            {
                older[c] = inPlace[c] || i < reach ? line[c] + i * F : in[c] + (i - reach) * F;
                rows[c] = older[c] + reach * F;
            }
            float* out[2] = {yL + i, yR + i};
            if (F == 8)
                fused ? decimateEightPhases<8, 16, true, true> (older, rows, coeffs, inverse, out)
                      : decimateEightPhases<8, 16, true, false> (older, rows, coeffs, inverse, out);
            else
                fused ? decimateEightPhases<16, 32, true, true> (older, rows, coeffs, inverse, out)
                      : decimateEightPhases<16, 32, true, false> (older, rows, coeffs, inverse, out);
        }
        for (int c = 0; c < 2; ++c)
        {
            if (inPlace[c])
                banks[c]->rowLineStart += i;
            else
                copyFloats (i >= reach ? in[c] + (i - reach) * F : line[c] + i * F, line[c], reach * F);
        }
    }
    for (int c = 0; c < 2 && i < count; ++c)
        if (F == 4 && banks[c]->runsInPairs())
            banks[c]->decimateRun4 (in[c] + i * F, count - i, y[c] + i);
        else
            for (int k = i; k < count; ++k)
                y[c][k] = banks[c]->decimate (in[c] + k * F);
}

// As the stereo forms at 8x and 16x: the line keeps the last values (rows) beside the run's
// first ones, and the ring catches up only when something else reads it.
__attribute__ ((target ("avx2"))) void ResamplerBank::interpolateEights (const float* x, int count,
                                                                         float* out) noexcept
{
    constexpr int reach = fourTaps - 1;
    float* line = valueLine.data();
    if (!inputRingBehind)
        copyAnyFloats (inputRing.view().from (0, writeIndex) + 1, line, reach);
    const int head = std::min (count, fourTaps);
    for (int k = 0; k < head; k += 8)
        store8 (line + reach + k, load8 (x + k));
    for (int s = 0; s + 8 <= count; s += 8)
    {
        const float* window = s < fourTaps ? line + s : x + s - reach;
        if (fused)
            interpolateEightWindows4<true> (window, interpolationTaps.data(), out + 4 * s);
        else
            interpolateEightWindows4<false> (window, interpolationTaps.data(), out + 4 * s);
    }
    copyAnyFloats (count >= reach ? x + count - reach : line + count, line, reach);
    inputRingBehind = true;
    inputPairsStale = true;
}

__attribute__ ((target ("avx2"))) void ResamplerBank::decimateEights (const float* in, int count,
                                                                      float* y) noexcept
{
    constexpr int reach = fourTaps - 1;
    float* line = rowLine.data();
    if (!shapedRingBehind)
    {
        const float* older = shapedRings.data() + 4 * (decimationIndex + 1);
        for (int k = 0; k < reach; ++k)
            storeVec4 (line + 4 * k, loadVec4 (older + 4 * k));
    }
    const int head = std::min (count, fourTaps);
    for (int k = 0; k < head; k += 2)
        store8 (line + 4 * (reach + k), load8 (in + 4 * k));
    for (int s = 0; s + 8 <= count; s += 8)
    {
        const float* window = s < fourTaps ? line + 4 * s : in + 4 * (s - reach);
        if (fused)
            decimateEightWindows4<true> (window, pairTaps.data() + 8, inverseFactor, y + s);
        else
            decimateEightWindows4<false> (window, pairTaps.data() + 8, inverseFactor, y + s);
    }
    const float* last = count >= reach ? in + 4 * (count - reach) : line + 4 * count;
    for (int k = 0; k < reach; ++k)
        storeVec4 (line + 4 * k, loadVec4 (last + 4 * k));
    shapedRingBehind = true;
    rowPairsStale = true;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
