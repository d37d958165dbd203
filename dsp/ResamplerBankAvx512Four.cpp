#include "dsp/ResamplerBank.h"

#include "dsp/ResamplerWide.h"

#include <algorithm>

// The AVX-512 stereo forms at 4x.
#if SKORVATH_RESAMPLER_WIDE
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

namespace
{
// At 4x the pair entries (see ResamplerBank.h) put two samples' windows in one 256-bit
// register already, so the step takes both channels' pairs; the coefficients, sixteen
// registers, stay in registers for the whole run.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec8
pairWindowIn (Vec8 first, const float* pairs, const Vec8* coeffs) noexcept
{
    Vec8 even = first * coeffs[0], odd = Vec8{};
    int j = 1;
    for (; j + 1 < 16; j += 2)
    {
        odd += load8 (pairs + 8 * j) * coeffs[j];
        even += load8 (pairs + 8 * (j + 1)) * coeffs[j + 1];
    }
    odd += load8 (pairs + 8 * j) * coeffs[j];
    return even + odd;
}

// At 4x four samples' windows fill one 512-bit register, four phases each. The values (the
// interpolator's, each four times over) or rows (the decimator's) sit in one line, older
// ones first, so that one load gives a tap of four consecutive windows: tap j >= 1 of
// window s reads entry j - 1 + s. Each window is summed as in the single-sample form: its
// newest value starts the even sum, then odd and even taps alternate. The interpolator
// takes sixteen samples at a time where it can, one phase per register.

__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec16 load16 (const float* p) noexcept
{
    return *reinterpret_cast<const Vec16Unaligned*> (p);
}

// The windows of four samples of both channels: line[c] holds the quadTaps - 1 entries
// before the first new one, then the four new ones (entries of four floats).
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
quadWindows (const float* const* line, const Vec16* coeffs, Vec16* out) noexcept
{
    Vec16 even[2], odd[2];
    for (int c = 0; c < 2; ++c)
    {
        even[c] = load16 (line[c] + 4 * (quadTaps - 1)) * coeffs[0];
        odd[c] = Vec16{};
    }
    int j = 1;
    for (; j + 1 < quadTaps; j += 2)
        for (int c = 0; c < 2; ++c)
        {
            odd[c] += load16 (line[c] + 4 * (j - 1)) * coeffs[j];
            even[c] += load16 (line[c] + 4 * j) * coeffs[j + 1];
        }
    for (int c = 0; c < 2; ++c)
    {
        odd[c] += load16 (line[c] + 4 * (j - 1)) * coeffs[j];
        out[c] = even[c] + odd[c];
    }
}

// The decimator's first four groups of windows reach back into the older rows. Their taps
// are read from the ring and the new rows where they are, and a tap that spans both is put
// together in a register: a line of the two written just before it is read back would wait
// for its stores on every call. Rows r .. r + 3 of the line the older rows and then the new
// ones make; tail holds older rows 11 .. 14, head new rows 0 .. 3.
template <int R>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline Vec16
joinedRows (const float* older, const float* in, Vec16 tail, Vec16 head) noexcept
{
    constexpr int olderRows = quadTaps - 1;
    if constexpr (R + 4 <= olderRows)
        return load16 (older + 4 * R);
    else if constexpr (R >= olderRows)
        return load16 (in + 4 * (R - olderRows));
    else
    {
        constexpr int d = 4 * (R - (olderRows - 4));
        return __builtin_shufflevector (tail, head, d, d + 1, d + 2, d + 3, d + 4, d + 5, d + 6, d + 7, d + 8,
                                        d + 9, d + 10, d + 11, d + 12, d + 13, d + 14, d + 15);
    }
}

// quadWindows for the group of windows from sample S (below quadTaps - 1), tap by tap in
// the same order.
template <int S, int... K>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
joinedWindows (const float* const* older, const float* const* in, const Vec16* tail, const Vec16* head,
               const Vec16* coeffs, Vec16* out, std::integer_sequence<int, K...>) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        Vec16 even = joinedRows<S + quadTaps - 1> (older[c], in[c], tail[c], head[c]) * coeffs[0];
        Vec16 odd{};
        ((odd += joinedRows<S + 2 * K> (older[c], in[c], tail[c], head[c]) * coeffs[2 * K + 1],
          even += joinedRows<S + 2 * K + 1> (older[c], in[c], tail[c], head[c]) * coeffs[2 * K + 2]),
         ...);
        odd += joinedRows<S + quadTaps - 2> (older[c], in[c], tail[c], head[c]) * coeffs[quadTaps - 1];
        out[c] = even + odd;
    }
}

template <int S>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
joinedWindows (const float* const* older, const float* const* in, const Vec16* tail, const Vec16* head,
               const Vec16* coeffs, Vec16* out) noexcept
{
    joinedWindows<S> (older, in, tail, head, coeffs, out,
                      std::make_integer_sequence<int, quadTaps / 2 - 1>{});
}

// Each window's four phases, (p0 + p1) + (p2 + p3), as the single-sample form adds them.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
storeQuadTotals (const Vec16* sums, float inverse, float* const* y, int s) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        const Vec16 t = sums[c];
        const Vec16 pairs =
            t + __builtin_shufflevector (t, t, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
        const Vec16 totals = pairs + __builtin_shufflevector (pairs, pairs, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8,
                                                              9, 14, 15, 12, 13);
        const Vec4 four{totals[0], totals[4], totals[8], totals[12]};
        storeVec4 (y[c] + s, four * inverse);
    }
}

// The line sixteenWindows reads, sixteen values from entry k at a time: in memory (raw[c]),
// or, for a run's first sixteen samples, put together from two registers, the ring's older
// values (from the one before them) and the first new ones: a line of both written just
// before it is read back would wait for its stores on every call.
template <bool Joined> struct SixteenLine
{
    const float* raw[2];
    Vec16 older[2], newest[2];

    __attribute__ ((target ("avx512f,avx512vl"), always_inline)) Vec16 values (int c, int k) const noexcept
    {
        if constexpr (!Joined)
            return load16 (raw[c] + k);
        // Entry k + i is value k + i + 1 of the two registers side by side.
        const __m512i index = _mm512_add_epi32 (
            _mm512_setr_epi32 (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), _mm512_set1_epi32 (k));
        return (Vec16)_mm512_permutex2var_ps ((__m512)older[c], index, (__m512)newest[c]);
    }
};

// Tap j (>= 1) of sixteenWindows into its even or odd sums.
template <bool Joined>
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
sixteenWindowsTap (const SixteenLine<Joined>& line, const float* taps, int j, Vec16 (&sums)[2][4]) noexcept
{
    const Vec16 v[2] = {line.values (0, j - 1), line.values (1, j - 1)};
    for (int p = 0; p < 4; ++p)
    {
        const Vec16 coefficient = (Vec16)_mm512_set1_ps (taps[4 * j + p]);
        for (int c = 0; c < 2; ++c)
            sums[c][p] += v[c] * coefficient;
    }
}

// The windows of sixteen consecutive samples of both channels, one phase per register:
// the line holds the quadTaps - 1 values before the first new one, then the sixteen new ones,
// so that one load gives a tap of sixteen windows and each coefficient, loaded once, serves
// both channels. Each lane adds its taps in the single-sample form's order. The phases are
// stored interleaved, as the sub-samples are laid out.
// Not inlined: in the caller's loop the compiler would keep the coefficients' broadcasts in
// registers across it and load the lines again for each use instead.
template <bool Joined>
__attribute__ ((target ("avx512f,avx512vl"), noinline)) void
sixteenWindows (const SixteenLine<Joined>& line, const float* taps, float* const* out) noexcept
{
    Vec16 even[2][4], odd[2][4];
    for (int c = 0; c < 2; ++c)
    {
        const Vec16 newest = line.values (c, quadTaps - 1);
        for (int p = 0; p < 4; ++p)
        {
            even[c][p] = newest * (Vec16)_mm512_set1_ps (taps[p]);
            odd[c][p] = Vec16{};
        }
    }
    // A loop (unrolled, the compiler loads everything up front and spills it): an odd tap
    // and the even one after it per step, then the last, odd, tap.
    int j = 1;
#pragma GCC unroll 1
    for (; j + 1 < quadTaps; j += 2)
    {
        sixteenWindowsTap (line, taps, j, odd);
        sixteenWindowsTap (line, taps, j + 1, even);
    }
    sixteenWindowsTap (line, taps, j, odd);
    for (int c = 0; c < 2; ++c)
    {
        Vec16 a[4];
        for (int p = 0; p < 4; ++p)
            a[p] = even[c][p] + odd[c][p];
        // Phase-major to sample-major: within each 128-bit lane, then across them.
        const Vec16 t0 =
            __builtin_shufflevector (a[0], a[1], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        const Vec16 t1 =
            __builtin_shufflevector (a[0], a[1], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
        const Vec16 t2 =
            __builtin_shufflevector (a[2], a[3], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        const Vec16 t3 =
            __builtin_shufflevector (a[2], a[3], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
        // u_m holds in 128-bit lane l sample 4 l + m's four phases.
        const Vec16 u0 =
            __builtin_shufflevector (t0, t2, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        const Vec16 u1 =
            __builtin_shufflevector (t0, t2, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
        const Vec16 u2 =
            __builtin_shufflevector (t1, t3, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        const Vec16 u3 =
            __builtin_shufflevector (t1, t3, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
        const Vec16 v0 =
            __builtin_shufflevector (u0, u1, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
        const Vec16 v1 =
            __builtin_shufflevector (u0, u1, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
        const Vec16 v2 =
            __builtin_shufflevector (u2, u3, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
        const Vec16 v3 =
            __builtin_shufflevector (u2, u3, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
        Vec16Unaligned* to = reinterpret_cast<Vec16Unaligned*> (out[c]);
        to[0] = __builtin_shufflevector (v0, v2, 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27);
        to[1] = __builtin_shufflevector (v0, v2, 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31);
        to[2] = __builtin_shufflevector (v1, v3, 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27);
        to[3] = __builtin_shufflevector (v1, v3, 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31);
    }
}

// Each tap's four phases, four times over.
__attribute__ ((target ("avx512f,avx512vl"), always_inline)) inline void
loadQuadCoefficients (const float* taps, Vec16* coeffs) noexcept
{
    for (int j = 0; j < quadTaps; ++j)
    {
        const Vec4 c = loadVec4 (taps + 4 * j);
        coeffs[j] = __builtin_shufflevector (c, c, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3);
    }
}
} // namespace

__attribute__ ((target ("avx512f,avx512vl"))) void
ResamplerBank::interpolateQuads (ResamplerBank& left, ResamplerBank& right, const float* xL, const float* xR,
                                 int count, float* subL, float* subR) noexcept
{
    ResamplerBank* banks[2] = {&left, &right};
    const float* x[2] = {xL, xR};
    float* sub[2] = {subL, subR};
    const float* older[2];
    for (int c = 0; c < 2; ++c)
        older[c] = banks[c]->inputRing.view().from (0, banks[c]->writeIndex) + 1;
    int s = 0;
    for (; s + 16 <= count; s += 16)
    {
        float* to[2] = {sub[0] + 4 * s, sub[1] + 4 * s};
        if (s == 0)
        {
            SixteenLine<true> line{};
            for (int c = 0; c < 2; ++c)
            {
                line.older[c] = load16 (older[c] - 1);
                line.newest[c] = load16 (x[c]);
            }
            sixteenWindows (line, left.interpolationTaps.data(), to);
        }
        else
        {
            SixteenLine<false> line{};
            for (int c = 0; c < 2; ++c)
                line.raw[c] = x[c] + s - (quadTaps - 1);
            sixteenWindows (line, left.interpolationTaps.data(), to);
        }
    }
    if (s < count)
    {
        // The last groups of four (three at most), from their entries: each value four
        // times over, value k of the older ones then the new ones at entry k - s.
        Vec16 coeffs[quadTaps];
        loadQuadCoefficients (left.interpolationTaps.data(), coeffs);
        alignas (64) float lines[2][4 * (quadTaps - 1 + 12)];
        const int rest = count - s;
        for (int c = 0; c < 2; ++c)
            for (int e = 0; e < quadTaps - 1 + rest; ++e)
            {
                const int k = s + e;
                storeVec4 (lines[c] + 4 * e,
                           splatVec4 (k < quadTaps - 1 ? older[c][k] : x[c][k - (quadTaps - 1)]));
            }
        for (int g = 0; g < rest; g += 4)
        {
            const float* line[2] = {lines[0] + 4 * g, lines[1] + 4 * g};
            Vec16 out[2];
            quadWindows (line, coeffs, out);
            for (int c = 0; c < 2; ++c)
                *reinterpret_cast<Vec16Unaligned*> (sub[c] + 4 * (s + g)) = out[c];
        }
    }
    for (int c = 0; c < 2; ++c)
    {
        // The ring keeps the last quadTaps values.
        ResamplerBank& b = *banks[c];
        const MirroredLine<1>::View ring = b.inputRing.view();
        const int from = std::max (0, count - quadTaps);
        int w = ring.advance (b.writeIndex, from);
        for (int k = from; k < count; ++k)
        {
            ring.write (0, w, x[c][k]);
            w = ring.next (w);
        }
        b.writeIndex = w;
    }
    for (auto* b : banks)
        b->inputPairsStale = true;
}

__attribute__ ((target ("avx512f,avx512vl"))) void
ResamplerBank::decimateQuads (ResamplerBank& left, ResamplerBank& right, const float* subL, const float* subR,
                              int count, float* yL, float* yR) noexcept
{
    ResamplerBank* banks[2] = {&left, &right};
    const float* in[2] = {subL, subR};
    float* y[2] = {yL, yR};
    Vec16 coeffs[quadTaps];
    loadQuadCoefficients (left.decimationTaps.data(), coeffs);
    const float inverse = left.inverseFactor;
    const float* older[2];
    Vec16 tail[2], head[2];
    for (int c = 0; c < 2; ++c)
    {
        older[c] = banks[c]->shapedRings.data() + 4 * (banks[c]->decimationIndex + 1);
        tail[c] = load16 (older[c] + 4 * (quadTaps - 5));
        head[c] = load16 (in[c]);
    }
    static_assert (quadTaps == 16, "the first groups below are those of sixteen taps");
    Vec16 sums[2];
    joinedWindows<0> (older, in, tail, head, coeffs, sums);
    storeQuadTotals (sums, inverse, y, 0);
    if (count >= 8)
    {
        joinedWindows<4> (older, in, tail, head, coeffs, sums);
        storeQuadTotals (sums, inverse, y, 4);
    }
    if (count >= 12)
    {
        joinedWindows<8> (older, in, tail, head, coeffs, sums);
        storeQuadTotals (sums, inverse, y, 8);
    }
    if (count >= 16)
    {
        joinedWindows<12> (older, in, tail, head, coeffs, sums);
        storeQuadTotals (sums, inverse, y, 12);
    }
    for (int s = 16; s < count; s += 4)
    {
        const float* line[2] = {in[0] + 4 * (s - (quadTaps - 1)), in[1] + 4 * (s - (quadTaps - 1))};
        quadWindows (line, coeffs, sums);
        storeQuadTotals (sums, inverse, y, s);
    }
    for (int c = 0; c < 2; ++c)
    {
        // The ring keeps the last quadTaps rows.
        ResamplerBank& b = *banks[c];
        float* rows = b.shapedRings.data();
        const int from = std::max (0, count - quadTaps);
        int d = (b.decimationIndex + from) % quadTaps;
        for (int k = from; k < count; ++k)
        {
            const Vec4 row = loadVec4 (in[c] + 4 * k);
            storeVec4 (rows + 4 * d, row);
            storeVec4 (rows + 4 * (d + quadTaps), row);
            d = nextRingPosition (d, quadTaps);
        }
        b.decimationIndex = d;
    }
    for (auto* b : banks)
        b->rowPairsStale = true;
}

// interpolateStereo512 at 4x from sample i on, two samples at a time; returns where it stopped.
__attribute__ ((target ("avx512f,avx512vl"))) int
ResamplerBank::interpolatePairs512 (ResamplerBank& left, ResamplerBank& right, const float* const* x,
                                    float* const* sub, int i, int count) noexcept
{
    if (i + 1 >= count)
        return i;
    ResamplerBank* banks[2] = {&left, &right};
    const int length = left.taps;
    for (auto* b : banks)
        if (b->inputPairsStale)
            b->rebuildInputPairs();
    Vec8 coeffs[16];
    for (int j = 0; j < 16; ++j)
        coeffs[j] = load8 (left.pairTaps.data() + 16 * j);
    for (; i + 1 < count; i += 2)
    {
        // interpolateRun4's step, for both channels.
        Vec8 out[2];
        int w[2], next[2];
        Vec8 first[2];
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            const MirroredLine<1>::View ring = b.inputRing.view();
            w[c] = b.writeIndex;
            next[c] = ring.next (w[c]);
            ring.write (0, w[c], x[c][i]);
            const int before = w[c] == 0 ? length - 1 : w[c] - 1;
            const Vec8 completed = join (splatVec4 (ring.from (0, before)[0]), splatVec4 (x[c][i]));
            store8 (b.inputPairs.data() + 8 * before, completed);
            store8 (b.inputPairs.data() + 8 * (before + length), completed);
            first[c] = join (splatVec4 (x[c][i]), splatVec4 (x[c][i + 1]));
        }
        for (int c = 0; c < 2; ++c)
            out[c] = pairWindowIn (first[c], banks[c]->inputPairs.data() + 8 * w[c], coeffs);
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            store8 (sub[c] + 4 * i, out[c]);
            b.inputRing.view().write (0, next[c], x[c][i + 1]);
            store8 (b.inputPairs.data() + 8 * w[c], first[c]);
            store8 (b.inputPairs.data() + 8 * (w[c] + length), first[c]);
            b.writeIndex = nextRingPosition (next[c], length);
        }
    }
    return i;
}

// decimateStereo512 at 4x from sample i on, two samples at a time; returns where it stopped.
__attribute__ ((target ("avx512f,avx512vl"))) int
ResamplerBank::decimatePairs512 (ResamplerBank& left, ResamplerBank& right, const float* const* in,
                                 float* const* y, int i, int count) noexcept
{
    if (i + 1 >= count)
        return i;
    ResamplerBank* banks[2] = {&left, &right};
    const int taps = left.taps;
    const float inverse = left.inverseFactor;
    for (auto* b : banks)
        if (b->rowPairsStale)
            b->rebuildRowPairs();
    Vec8 coeffs[16];
    for (int j = 0; j < 16; ++j)
        coeffs[j] = load8 (left.pairTaps.data() + 8 + 16 * j);
    for (; i + 1 < count; i += 2)
    {
        // decimateRun4's step, for both channels.
        int d[2], next[2];
        Vec8 first[2], both[2];
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            float* rows = b.shapedRings.data();
            d[c] = b.decimationIndex;
            next[c] = nextRingPosition (d[c], taps);
            const Vec4 a = loadVec4 (in[c] + 4 * i);
            storeVec4 (rows + 4 * d[c], a);
            storeVec4 (rows + 4 * (d[c] + taps), a);
            const int before = d[c] == 0 ? taps - 1 : d[c] - 1;
            const Vec8 completed = join (loadVec4 (rows + 4 * before), a);
            store8 (b.rowPairs.data() + 8 * before, completed);
            store8 (b.rowPairs.data() + 8 * (before + taps), completed);
            first[c] = load8 (in[c] + 4 * i);
        }
        for (int c = 0; c < 2; ++c)
            both[c] = pairWindowIn (first[c], banks[c]->rowPairs.data() + 8 * d[c], coeffs);
        for (int c = 0; c < 2; ++c)
        {
            ResamplerBank& b = *banks[c];
            float* rows = b.shapedRings.data();
            const Vec4 second = loadVec4 (in[c] + 4 * i + 4);
            storeVec4 (rows + 4 * next[c], second);
            storeVec4 (rows + 4 * (next[c] + taps), second);
            store8 (b.rowPairs.data() + 8 * d[c], first[c]);
            store8 (b.rowPairs.data() + 8 * (d[c] + taps), first[c]);
            const Vec8 s = both[c];
            y[c][i] = ((s[0] + s[1]) + (s[2] + s[3])) * inverse;
            y[c][i + 1] = ((s[4] + s[5]) + (s[6] + s[7])) * inverse;
            b.decimationIndex = nextRingPosition (next[c], taps);
        }
    }
    return i;
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
