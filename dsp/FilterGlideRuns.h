#pragma once

// The filter pair's glides designed a run at a time and staged in the loops' lanes (the
// filters' own files only, after FilterLanes.h).

#include "dsp/FilterLanes.h"

#include <algorithm>

// One filter's designs for the samples from..end of a glide (at most glideBatch), a
// register or two at a time: each sample is designed from its own values (a pure function
// of them, so one whose values did not move keeps the design it had). The filter is left
// with the last one, as stepping through the run one sample at a time would leave it.
template <VectorUnits U>
__attribute__ ((always_inline)) inline void
OversampledFilter::designRun (StateVariableFilter& f, const float* cutoff, const float* q, int from, int end,
                              GlideDesigns& v) noexcept
{
    using namespace filterlanes;
    const int count = end - from;
    const float* c = cutoff + from;
    const float* r = q + from;
    // The last values again where the run is shorter than a batch.
    float paddedC[glideBatch], paddedR[glideBatch];
    if (count < glideBatch)
    {
        for (int k = 0; k < glideBatch; ++k)
        {
            paddedC[k] = c[std::min (k, count - 1)];
            paddedR[k] = r[std::min (k, count - 1)];
        }
        c = paddedC;
        r = paddedR;
    }
    // Whether any value differs from the last design's, by its bits: a design made again
    // for values that only compare equal is the same design.
    constexpr int lanes = U == VectorUnits::avx512 ? 16 : U == VectorUnits::avx2 ? 8 : 4;
    using F = typename DesignLanes<lanes>::F;
    using I = typename DesignLanes<lanes>::I;
    const I lastCutoff = (I)(F{} + f.lastCutoff), lastQ = (I)(F{} + f.lastQ);
    I moved{};
    for (int p = 0; p < glideBatch; p += lanes)
    {
        F cutoffs, qs;
        loadLanes (c + p, cutoffs);
        loadLanes (r + p, qs);
        moved |= ((I)cutoffs ^ lastCutoff) | ((I)qs ^ lastQ);
    }
    if (allLanes (I (moved == 0)))
    {
        const auto& w = f.weights;
        const float held[StateVariableFilter::designValues] = {
            f.g,  f.kd, f.n,  f.twoGN, f.twoGDampN, f.twoGGN, w.o0,  w.o1,  w.o2,  w.r0,
            w.r1, w.r2, w.p1, w.p2,    w.b1,        w.b2,     w.e11, w.e12, w.e21, w.e22};
        for (int k = 0; k < StateVariableFilter::designValues; ++k)
            std::fill (v.v[k], v.v[k] + glideBatch, held[k]);
        return;
    }
    f.designBatch<lanes, glideBatch> (c, r, v.v);
    StateVariableFilter::Design last;
    storeDesign (last, &v.v[0][count - 1], glideBatch);
    f.apply (last, c[count - 1], r[count - 1]);
}

template <VectorUnits U>
__attribute__ ((always_inline)) inline void
OversampledFilter::designPairRun (StateVariableFilter& fa, StateVariableFilter& fb, const PairIo& io,
                                  int from, int end, PairGlideDesigns& v) noexcept
{
    using namespace filterlanes;
    // The cutoffs and Qs side by side, the last ones again where the run is shorter than a
    // batch.
    const int count = end - from;
    float c[2 * pairBatch], r[2 * pairBatch];
    if (count == pairBatch)
    {
        for (int j = 0; j < pairBatch; j += 4)
        {
            const Vec4 ca = loadVec4 (io.cutoffA + from + j), cb = loadVec4 (io.cutoffB + from + j);
            const Vec4 qa = loadVec4 (io.qA + from + j), qb = loadVec4 (io.qB + from + j);
            if constexpr (U == VectorUnits::avx2)
            {
                // One store per register the design loads: a load from two stores just made
                // waits until they reach the cache.
                const Floats8 cs = __builtin_shufflevector (ca, cb, 0, 4, 1, 5, 2, 6, 3, 7);
                const Floats8 qs = __builtin_shufflevector (qa, qb, 0, 4, 1, 5, 2, 6, 3, 7);
                __builtin_memcpy (c + 2 * j, &cs, sizeof cs);
                __builtin_memcpy (r + 2 * j, &qs, sizeof qs);
            }
            else
            {
                storeVec4 (c + 2 * j, __builtin_shufflevector (ca, cb, 0, 4, 1, 5));
                storeVec4 (c + 2 * j + 4, __builtin_shufflevector (ca, cb, 2, 6, 3, 7));
                storeVec4 (r + 2 * j, __builtin_shufflevector (qa, qb, 0, 4, 1, 5));
                storeVec4 (r + 2 * j + 4, __builtin_shufflevector (qa, qb, 2, 6, 3, 7));
            }
        }
    }
    else
    {
        for (int j = 0; j < pairBatch; ++j)
        {
            const int k = from + std::min (j, count - 1);
            c[2 * j] = io.cutoffA[k];
            c[2 * j + 1] = io.cutoffB[k];
            r[2 * j] = io.qA[k];
            r[2 * j + 1] = io.qB[k];
        }
    }
    constexpr int lanes = U == VectorUnits::avx2 ? 8 : 4;
    using F = typename DesignLanes<lanes>::F;
    using I = typename DesignLanes<lanes>::I;
    PairModes<Twin<I>> modes{fa.mode, fb.mode, {}};
    for (int k = 0; k < lanes; k += 2)
        modes.isA.lo[k] = modes.isA.hi[k] = -1;
    for (int p = 0; p < 2 * pairBatch; p += 2 * lanes)
        fa.designTwin<F, I, pairRow> (c + p, r + p, modes, &v.v[0][p]);
    // The samples' steps read their two values four at a time; the last one reads past the
    // designs.
    for (int k = 0; k < StateVariableFilter::designValues; ++k)
        storeVec4 (&v.v[k][2 * pairBatch], Vec4{});
    StateVariableFilter::Design last;
    storeDesign (last, &v.v[0][2 * (count - 1)], pairRow);
    fa.apply (last, io.cutoffA[end - 1], io.qA[end - 1]);
    storeDesign (last, &v.v[0][2 * (count - 1) + 1], pairRow);
    fb.apply (last, io.cutoffB[end - 1], io.qB[end - 1]);
}

namespace filterlanes
{
// Eight samples' values x and y side by side as each sample's register (x, x, y, y) of the
// loops, into the member of out[0..7], where each sample's step reads it. One shuffle of
// 512-bit registers where there are some; without, the compiler would build that one lane
// at a time through memory, so it goes four samples at a time in registers of four.
template <VectorUnits U, typename S>
__attribute__ ((always_inline)) inline void interleaveEight (const float* x, const float* y, S* out,
                                                             Vec4 S::*member) noexcept
{
    if constexpr (U == VectorUnits::avx512)
    {
        const Floats8 a = *reinterpret_cast<const Floats8Unaligned*> (x);
        const Floats8 b = *reinterpret_cast<const Floats8Unaligned*> (y);
        const Floats16 both[2] = {
            __builtin_shufflevector (a, b, 0, 0, 8, 8, 1, 1, 9, 9, 2, 2, 10, 10, 3, 3, 11, 11),
            __builtin_shufflevector (a, b, 4, 4, 12, 12, 5, 5, 13, 13, 6, 6, 14, 14, 7, 7, 15, 15)};
        for (int k = 0; k < 8; ++k)
            __builtin_memcpy (&(out[k].*member), reinterpret_cast<const float*> (both) + 4 * k,
                              sizeof (Vec4));
    }
    else
    {
        for (int h = 0; h < 8; h += 4)
        {
            const Vec4 a = loadVec4 (x + h), b = loadVec4 (y + h);
            const Vec4 low = __builtin_shufflevector (a, b, 0, 4, 1, 5);
            const Vec4 high = __builtin_shufflevector (a, b, 2, 6, 3, 7);
            out[h].*member = __builtin_shufflevector (low, low, 0, 0, 1, 1);
            out[h + 1].*member = __builtin_shufflevector (low, low, 2, 2, 3, 3);
            out[h + 2].*member = __builtin_shufflevector (high, high, 0, 0, 1, 1);
            out[h + 3].*member = __builtin_shufflevector (high, high, 2, 2, 3, 3);
        }
    }
}
} // namespace filterlanes
