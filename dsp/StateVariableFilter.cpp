#include "dsp/StateVariableFilter.h"

#include "dsp/FilterGlideRuns.h"
#include "dsp/FilterLanes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <type_traits>

StateVariableFilter::StateVariableFilter (const SampleRateContext& ctx)
    : context (ctx)
{
    period = (float)((1.0 / context.sampleRate) * 0.5);
    warp = (float)(2.0 * context.sampleRate * 2.0);
    offsetDecay = (float)(1.0 - 0.00005 * context.rateFactor);
}

void StateVariableFilter::prepare()
{
    period = (float)(0.5 / context.sampleRate);
    warp = (float)(4.0 * context.sampleRate);
    offsetDecay = (float)(1.0 - 0.001 * context.rateFactor);
    g = kd = n = 0;
    twoGN = twoGDampN = twoGGN = 0;
    lastCutoff = lastQ = -1.0f;
    ++designsMade;
    s1 = s2 = lastRaw = offset = Vec4{};
}

using namespace filterlanes;

float StateVariableFilter::floatArgument (float cutoffHz) const noexcept
{
    // As designBatch works it out, lane by lane.
    const float top = (float)(context.sampleRate - 1.0);
    return (cutoffHz < 1e-05f ? 6.283185e-05f : 6.2831855f * (cutoffHz < top ? cutoffHz : top)) * period *
           0.5f;
}

float StateVariableFilter::prewarpTangent (double x) noexcept
{
    const bool above = x > quarterPi;
    const float u = (float)(above ? (halfPiHigh - x) + halfPiLow : x);
    float t;
    reducedTangent (u, above, t);
    return t;
}

void StateVariableFilter::design (float cutoffHz, float q, Design& d) const noexcept
{
    float t;
    const float argument = floatArgument (cutoffHz);
    if (argument <= floatArgumentLimit)
        reducedTangent (argument, false, t);
    else
    {
        const double f = std::fmin ((double)cutoffHz, context.sampleRate - 1.0);
        const double omega = cutoffHz < 1e-05f ? 6.283185e-05 : 2.0 * 3.14159265358979323846 * f;
        t = prewarpTangent (omega * (double)period * 0.5);
    }
    float v[20];
    designFromWarped (t * warp, q, period, mode, v);
    storeDesign (d, v, 1);
}

template <int Lanes, int N>
__attribute__ ((always_inline)) inline void
StateVariableFilter::designBatch (const float* cutoffHz, const float* q,
                                  float (&out)[designValues][N]) const noexcept
{
    using F = typename DesignLanes<Lanes>::F;
    using I = typename DesignLanes<Lanes>::I;
    if constexpr (Lanes < 16)
    {
        for (int p = 0; p < N; p += 2 * Lanes)
            designTwin<F, I, N> (cutoffHz + p, q + p, mode, &out[0][p]);
    }
    else
        for (int p = 0; p < N; p += Lanes)
        {
            // The tangent's arguments in float where that is close enough (they stay below
            // pi / 4, where the tangent does not magnify their rounding), else reduced in double,
            // half of the lanes at a time; then everything in float.
            F c, qf;
            loadLanes (cutoffHz + p, c);
            loadLanes (q + p, qf);
            const F top = F{} + (float)(context.sampleRate - 1.0);
            const F argument =
                (c < 1e-05f ? F{} + 6.283185e-05f : 6.2831855f * (c < top ? c : top)) * period * 0.5f;
            const I fast = argument <= floatArgumentLimit;
            F t;
            if (allLanes (fast))
                reducedTangent (argument, I{}, t);
            else
                designTangentsInDouble (cutoffHz + p, argument, fast, t);
            // Straight into the output's rows, which are aligned for it: through a copy, the
            // values would go to memory twice.
            Rows<F, N> rows{&out[0][p]};
            designFromWarped (t * warp, qf, period, mode, rows);
        }
}

// As designBatch does in one register, over the lanes of two side by side.
template <typename F, typename I, int Row, typename Modes>
__attribute__ ((always_inline)) inline void
StateVariableFilter::designTwin (const float* cutoffHz, const float* q, const Modes& modes,
                                 float* rows) const noexcept
{
    constexpr int lanes = (int)(sizeof (F) / sizeof (float));
    Twin<F> t, qs;
    Twin<F> argument;
    Twin<I> fast;
    for (int h = 0; h < 2; ++h)
    {
        F c;
        loadLanes (cutoffHz + h * lanes, c);
        loadLanes (q + h * lanes, h == 0 ? qs.lo : qs.hi);
        const F top = F{} + (float)(context.sampleRate - 1.0);
        (h == 0 ? argument.lo : argument.hi) =
            (c < 1e-05f ? F{} + 6.283185e-05f : 6.2831855f * (c < top ? c : top)) * period * 0.5f;
        (h == 0 ? fast.lo : fast.hi) = (h == 0 ? argument.lo : argument.hi) <= floatArgumentLimit;
    }
    if (allLanes (fast.lo & fast.hi))
        reducedTangent (argument, Twin<I>{}, t);
    else
    {
        designTangentsInDouble (cutoffHz, argument.lo, fast.lo, t.lo);
        designTangentsInDouble (cutoffHz + lanes, argument.hi, fast.hi, t.hi);
    }
    TwinRows<F, Row> out{rows};
    designFromWarped (t * warp, qs, period, modes, out);
}

// designBatch's tangents where some argument needs reducing in double; the lanes where
// fast holds keep their float argument.
template <typename F, typename I>
__attribute__ ((always_inline)) inline void
StateVariableFilter::designTangentsInDouble (const float* cutoffHz, const F& argument, const I& fast,
                                             F& t) const noexcept
{
    constexpr int lanes = (int)(sizeof (F) / sizeof (float));
    using L = DesignLanes<lanes>;
    using D = typename L::D;
    typename L::HalfF u[2];
    typename L::HalfI above[2];
    for (int h = 0; h < 2; ++h)
    {
        typename L::HalfF cutoffs;
        loadLanes (cutoffHz + lanes / 2 * h, cutoffs);
        const D c = __builtin_convertvector(cutoffs, D);
        const D top = D{} + (context.sampleRate - 1.0);
        // fmin: a NaN cutoff gives the top, as it does there
        const D f = c < top ? c : top;
        const D omega = c < (D{} + (double)1e-05f) ? D{} + 6.283185e-05 : 2.0 * 3.14159265358979323846 * f;
        const D arg = omega * (double)period * 0.5;
        const auto isAbove = arg > (D{} + quarterPi);
        u[h] = __builtin_convertvector(isAbove ? (halfPiHigh - arg) + halfPiLow : arg, typename L::HalfF);
        above[h] = __builtin_convertvector(isAbove, typename L::HalfI);
    }
    F reduced;
    I reducedAbove;
    joined (u[0], u[1], reduced);
    joined (above[0], above[1], reducedAbove);
    reducedTangent (fast ? argument : reduced, fast ? I{} : reducedAbove, t);
}

// The two filters' states, two lanes each: a's left and right in lanes 0 and 1, b's in 2
// and 3.
struct OversampledFilter::PairLanes
{
    Vec4 s1, s2, lastRaw, offset;
    Vec4 u0x, u0y, u1x, u1y, d0x, d0y, d1x, d1y;

    __attribute__ ((always_inline)) static Vec4 pack (Vec4 x, Vec4 y) noexcept
    {
        return Vec4{x[0], x[1], y[0], y[1]};
    }
    __attribute__ ((always_inline)) static void unpack (Vec4 v, Vec4& x, Vec4& y) noexcept
    {
        x[0] = v[0];
        x[1] = v[1];
        y[0] = v[2];
        y[1] = v[3];
    }

    __attribute__ ((always_inline)) void load (const OversampledFilter& a,
                                               const OversampledFilter& b) noexcept
    {
        s1 = pack (a.svf.s1, b.svf.s1);
        s2 = pack (a.svf.s2, b.svf.s2);
        lastRaw = pack (a.svf.lastRaw, b.svf.lastRaw);
        offset = pack (a.svf.offset, b.svf.offset);
        u0x = pack (a.up0.x1, b.up0.x1);
        u0y = pack (a.up0.y1, b.up0.y1);
        u1x = pack (a.up1.x1, b.up1.x1);
        u1y = pack (a.up1.y1, b.up1.y1);
        d0x = pack (a.down0.x1, b.down0.x1);
        d0y = pack (a.down0.y1, b.down0.y1);
        d1x = pack (a.down1.x1, b.down1.x1);
        d1y = pack (a.down1.y1, b.down1.y1);
    }

    __attribute__ ((always_inline)) void store (OversampledFilter& a, OversampledFilter& b) const noexcept
    {
        unpack (s1, a.svf.s1, b.svf.s1);
        unpack (s2, a.svf.s2, b.svf.s2);
        unpack (lastRaw, a.svf.lastRaw, b.svf.lastRaw);
        unpack (offset, a.svf.offset, b.svf.offset);
        unpack (u0x, a.up0.x1, b.up0.x1);
        unpack (u0y, a.up0.y1, b.up0.y1);
        unpack (u1x, a.up1.x1, b.up1.x1);
        unpack (u1y, a.up1.y1, b.up1.y1);
        unpack (d0x, a.down0.x1, b.down0.x1);
        unpack (d0y, a.down0.y1, b.down0.y1);
        unpack (d1x, a.down1.x1, b.down1.x1);
        unpack (d1y, a.down1.y1, b.down1.y1);
    }
};

// The two responses in the same lanes: the two-sample weights (which hold the modes) and
// the glide after a mode change.
struct OversampledFilter::PairResponse
{
    TwoSampleWeights<Vec4> w;
    Vec4 decay;
    // A mode set since the last sample: its lanes start from the previous output.
    Mask4 changedLanes;
    bool modeChanged;

    __attribute__ ((always_inline)) static Vec4 pair (float x, float y) noexcept { return Vec4{x, x, y, y}; }

    // The weights kept in fa where neither filter was designed anew since they were worked out.
    __attribute__ ((always_inline)) void loadCoefficients (StateVariableFilter& fa,
                                                           const StateVariableFilter& fb) noexcept
    {
        auto& kept = fa.keptPairWeights;
        if (kept.partner == &fb && kept.designs == fa.designsMade && kept.partnerDesigns == fb.designsMade)
        {
            w = kept.w;
            return;
        }
        loadWeights (fa.weights, fb.weights);
        kept.partner = &fb;
        kept.designs = fa.designsMade;
        kept.partnerDesigns = fb.designsMade;
        kept.w = w;
    }

    __attribute__ ((always_inline)) void loadWeights (const TwoSampleWeights<float>& a,
                                                      const TwoSampleWeights<float>& b) noexcept
    {
        w = TwoSampleWeights<Vec4>{pair (a.o0, b.o0),   pair (a.o1, b.o1),   pair (a.o2, b.o2),
                                   pair (a.r0, b.r0),   pair (a.r1, b.r1),   pair (a.r2, b.r2),
                                   pair (a.p1, b.p1),   pair (a.p2, b.p2),   pair (a.b1, b.b1),
                                   pair (a.b2, b.b2),   pair (a.e11, b.e11), pair (a.e12, b.e12),
                                   pair (a.e21, b.e21), pair (a.e22, b.e22)};
    }

    // Whether each mode changed since the last sample (which it then takes as its previous
    // mode).
    __attribute__ ((always_inline)) void loadModes (StateVariableFilter& fa, StateVariableFilter& fb) noexcept
    {
        const int ca = fa.mode != fa.previousMode ? -1 : 0, cb = fb.mode != fb.previousMode ? -1 : 0;
        modeChanged = (ca | cb) != 0;
        changedLanes = Mask4{ca, ca, cb, cb};
        fa.previousMode = fa.mode;
        fb.previousMode = fb.mode;
        decay = pair (fa.offsetDecay, fb.offsetDecay);
    }
};

// Both 2x samples of all four lanes: StateVariableFilter::stepTwice with the mode changes
// as masks. Without a mode change the glide offset only matters while it is not yet zero;
// a loop without it has fewer values to keep in registers.
template <bool Glide>
__attribute__ ((always_inline)) inline void
OversampledFilter::pairSteps (Vec4 x0, Vec4 x1, PairLanes& v, PairResponse& r,
                              const TwoSampleWeights<Vec4>& w, Vec4& y0, Vec4& y1) noexcept
{
    Vec4 raw0, raw1;
    w.step (x0, x1, v.s1, v.s2, raw0, raw1);
    if constexpr (!Glide)
    {
        y0 = raw0;
        y1 = raw1;
    }
    else
    {
        if (r.modeChanged)
        {
            v.offset = r.changedLanes ? raw0 - v.lastRaw : v.offset;
            r.modeChanged = false;
        }
        v.lastRaw = raw1;
        y0 = raw0 - v.offset;
        v.offset *= r.decay;
        y1 = raw1 - v.offset;
        v.offset *= r.decay;
    }
}

namespace
{
__attribute__ ((always_inline)) inline Mask4 movedFromBefore (const float* p) noexcept
{
    return loadVec4 (p) != loadVec4 (p - 1);
}
} // namespace

// The first index after `from` (below n) where a cutoff or Q differs from the one before
// it, or n: four samples of all four at a time, then the exact index one at a time.
__attribute__ ((always_inline)) inline int OversampledFilter::nextMove (const PairIo& io, int from) noexcept
{
    int k = from + 1;
    for (; k + 4 <= io.n; k += 4)
    {
        const Mask4 moved = movedFromBefore (io.cutoffA + k) | movedFromBefore (io.qA + k) |
                            movedFromBefore (io.cutoffB + k) | movedFromBefore (io.qB + k);
        if (anyLane (moved))
            break;
    }
    // The last few as one more four, over some already looked at, rather than one at a time.
    const int lastFour = io.n - 4;
    if (k < io.n && k > lastFour && lastFour > from &&
        !anyLane (movedFromBefore (io.cutoffA + lastFour) | movedFromBefore (io.qA + lastFour) |
                  movedFromBefore (io.cutoffB + lastFour) | movedFromBefore (io.qB + lastFour)))
        return io.n;
    for (; k < io.n; ++k)
        if (io.cutoffA[k] != io.cutoffA[k - 1] || io.qA[k] != io.qA[k - 1] ||
            io.cutoffB[k] != io.cutoffB[k - 1] || io.qB[k] != io.qB[k - 1])
            return k;
    return io.n;
}

// The pair loop's outputs, one register of four lanes per sample, go out a run at a time:
// four samples at once turned into four channels' runs, with one store per channel.
__attribute__ ((always_inline)) inline void OversampledFilter::unstage (const Vec4* staged, const PairIo& io,
                                                                        int from, int to) noexcept
{
    int k = from;
    for (; k + 4 <= to; k += 4)
    {
        const Vec4* r = staged + (k - from);
        const Vec4 t0 = __builtin_shufflevector (r[0], r[1], 0, 4, 1, 5);
        const Vec4 t1 = __builtin_shufflevector (r[2], r[3], 0, 4, 1, 5);
        const Vec4 t2 = __builtin_shufflevector (r[0], r[1], 2, 6, 3, 7);
        const Vec4 t3 = __builtin_shufflevector (r[2], r[3], 2, 6, 3, 7);
        storeVec4 (io.outAL + k, __builtin_shufflevector (t0, t1, 0, 1, 4, 5));
        storeVec4 (io.outAR + k, __builtin_shufflevector (t0, t1, 2, 3, 6, 7));
        storeVec4 (io.outBL + k, __builtin_shufflevector (t2, t3, 0, 1, 4, 5));
        storeVec4 (io.outBR + k, __builtin_shufflevector (t2, t3, 2, 3, 6, 7));
    }
    for (; k < to; ++k)
    {
        const Vec4 y = staged[k - from];
        io.outAL[k] = y[0];
        io.outAR[k] = y[1];
        io.outBL[k] = y[2];
        io.outBR[k] = y[3];
    }
}

// Where a cutoff or Q moves at `from` and again on the samples after it: the end of that
// run (at most Batch long), or from + 1 where it moves only once.
template <int Batch>
__attribute__ ((always_inline)) inline int OversampledFilter::glideRun (const PairIo& io, int from) noexcept
{
    int k = from + 1;
    const int limit = std::min (io.n, from + Batch);
    // Four samples at a time: the first where none of the four moved ends the run.
    for (; k + 4 <= limit; k += 4)
    {
        const Mask4 moved = movedFromBefore (io.cutoffA + k) | movedFromBefore (io.qA + k) |
                            movedFromBefore (io.cutoffB + k) | movedFromBefore (io.qB + k);
        if (!allLanes (moved))
            break;
    }
    while (k < limit && (io.cutoffA[k] != io.cutoffA[k - 1] || io.qA[k] != io.qA[k - 1] ||
                         io.cutoffB[k] != io.cutoffB[k - 1] || io.qB[k] != io.qB[k - 1]))
        ++k;
    return k;
}

// pairLoop's half-band stages, the interpolator's and the decimator's two branches. In the
// AVX2 build each stage's two branches run side by side in a 256-bit register (branch 0 in
// the low half), which leaves registers for the loop's other states: with 16 of them some
// would otherwise go to memory and back on every sample. The decimator's outputs go to
// staged, stageSize at a time, and from there to the outputs.
template <VectorUnits U> struct OversampledFilter::PairHalfBands
{
    PairLanes& v;
    const PairIo& io;
    Vec4* staged;
    // Both up-sampling branches take the same input, so they share its previous value.
    Vec4 ux;
    [[maybe_unused]] Floats8 branches{}, upY{}, downX{}, downY{};

    __attribute__ ((always_inline))
    PairHalfBands (PairLanes& lanes, const PairIo& pairIo, Vec4* stage) noexcept
        : v (lanes)
        , io (pairIo)
        , staged (stage)
        , ux (lanes.u0x)
    {
        if constexpr (U == VectorUnits::avx2)
        {
            branches = Floats8{} + halfBandCoefficient0;
            branches[4] = branches[5] = branches[6] = branches[7] = halfBandCoefficient1;
            joined (v.u0y, v.u1y, upY);
            joined (v.d0x, v.d1x, downX);
            joined (v.d0y, v.d1y, downY);
        }
    }

    __attribute__ ((always_inline)) void interpolate (int k, Vec4& u0, Vec4& u1) noexcept
    {
        if constexpr (U == VectorUnits::avx2)
        {
            Floats8 up;
            interpolateJoined (k, up);
            u0 = __builtin_shufflevector (up, up, 0, 1, 2, 3);
            u1 = __builtin_shufflevector (up, up, 4, 5, 6, 7);
        }
        else
        {
            const float left = io.inL[k], right = io.inR[k];
            const Vec4 x{left, right, left, right};
            u0 = halfBandCoefficient0 * (x - v.u0y) + ux;
            v.u0y = u0;
            u1 = halfBandCoefficient1 * (x - v.u1y) + ux;
            ux = x;
            v.u1y = u1;
        }
    }

    // interpolate with both branches' outputs in one register, branch 0's in the low half.
    __attribute__ ((always_inline)) void interpolateJoined (int k, Floats8& up) noexcept
    {
        const float left = io.inL[k], right = io.inR[k];
        const Vec4 x{left, right, left, right};
        const Floats8 x8 = __builtin_shufflevector (x, x, 0, 1, 2, 3, 0, 1, 2, 3);
        const Floats8 ux8 = __builtin_shufflevector (ux, ux, 0, 1, 2, 3, 0, 1, 2, 3);
        up = branches * (x8 - upY) + ux8;
        upY = up;
        ux = x;
    }

    // decimate with the second 2x sample in the low half of in, the first in the high half.
    __attribute__ ((always_inline)) void decimateJoined (int k, const Floats8& in) noexcept
    {
        const Floats8 d = branches * (in - downY) + downX;
        downX = in;
        downY = d;
        staged[k % stageSize] =
            0.5f * (__builtin_shufflevector (d, d, 0, 1, 2, 3) + __builtin_shufflevector (d, d, 4, 5, 6, 7));
        if (k % stageSize == stageSize - 1 || k == io.n - 1)
            unstage (staged, io, k - k % stageSize, k + 1);
    }

    __attribute__ ((always_inline)) void decimate (int k, Vec4 first, Vec4 second) noexcept
    {
        if constexpr (U == VectorUnits::avx2)
        {
            Floats8 in;
            joined (second, first, in);
            decimateJoined (k, in);
            return;
        }
        else
        {
            const Vec4 d0 = halfBandCoefficient0 * (second - v.d0y) + v.d0x;
            v.d0x = second;
            v.d0y = d0;
            const Vec4 d1 = halfBandCoefficient1 * (first - v.d1y) + v.d1x;
            v.d1x = first;
            v.d1y = d1;
            staged[k % stageSize] = 0.5f * (d0 + d1);
        }
        if (k % stageSize == stageSize - 1 || k == io.n - 1)
            unstage (staged, io, k - k % stageSize, k + 1);
    }

    // The stages' states back into the lanes.
    __attribute__ ((always_inline)) void finish() noexcept
    {
        v.u0x = v.u1x = ux;
        if constexpr (U == VectorUnits::avx2)
        {
            v.u0y = __builtin_shufflevector (upY, upY, 0, 1, 2, 3);
            v.u1y = __builtin_shufflevector (upY, upY, 4, 5, 6, 7);
            v.d0x = __builtin_shufflevector (downX, downX, 0, 1, 2, 3);
            v.d1x = __builtin_shufflevector (downX, downX, 4, 5, 6, 7);
            v.d0y = __builtin_shufflevector (downY, downY, 0, 1, 2, 3);
            v.d1y = __builtin_shufflevector (downY, downY, 4, 5, 6, 7);
        }
    }
};

// pairLoop's glides, samples i .. glideEnd - 1 (i is left at glideEnd); sample(i, w) steps
// sample i with the weights w. Filters of one rate: both filters' designs for the run first,
// independent of each other; then its samples, each spreading its weights from them into
// the lanes of their filters. (The AVX-512 build stages them with its wide shuffles, in
// glideApart.)
template <VectorUnits U, typename Sample>
__attribute__ ((always_inline)) inline void
OversampledFilter::glideTogether (StateVariableFilter& fa, StateVariableFilter& fb, PairResponse& r,
                                  const PairIo& io, int& i, int glideEnd, const Sample& sample) noexcept
{
    PairGlideDesigns d;
    designPairRun<U> (fa, fb, io, i, glideEnd, d);
    const auto weights = [&d] (int j)
    {
        const auto pick = [&d, j] (int k)
        {
            const Vec4 both = loadVec4 (&d.v[k][2 * j]);
            return __builtin_shufflevector (both, both, 0, 0, 1, 1);
        };
        return TwoSampleWeights<Vec4>{pick (6),  pick (7),  pick (8),  pick (9),  pick (10),
                                      pick (11), pick (12), pick (13), pick (14), pick (15),
                                      pick (16), pick (17), pick (18), pick (19)};
    };
    const int count = glideEnd - i;
    for (int k = 0; i < glideEnd; ++i, ++k)
        sample (i, weights (k));
    r.w = weights (count - 1);
}

// Filters of any rates: the run's designs first, independent of each other, each weight
// staged in the lanes of its filters; then its samples.
template <VectorUnits U, typename Sample>
__attribute__ ((always_inline)) inline void
OversampledFilter::glideApart (StateVariableFilter& fa, StateVariableFilter& fb, PairResponse& r,
                               const PairIo& io, int& i, int glideEnd, const Sample& sample) noexcept
{
    GlideDesigns da, db;
    designRun<U> (fa, io.cutoffA, io.qA, i, glideEnd, da);
    designRun<U> (fb, io.cutoffB, io.qB, i, glideEnd, db);
    using W = TwoSampleWeights<Vec4>;
    static constexpr Vec4 W::*members[14] = {&W::o0, &W::o1, &W::o2, &W::r0,  &W::r1,  &W::r2,  &W::p1,
                                             &W::p2, &W::b1, &W::b2, &W::e11, &W::e12, &W::e21, &W::e22};
    W w[glideBatch];
    const int count = glideEnd - i;
    for (int k = 0; k < 14; ++k)
        for (int j = 0; j < count; j += 8)
            interleaveEight<U> (da.v[6 + k] + j, db.v[6 + k] + j, w + j, members[k]);
    for (int k = 0; i < glideEnd; ++i, ++k)
        sample (i, w[k]);
    r.w = w[count - 1];
}

// pairLoop's samples i .. end - 1 (i is left at end) with weights that hold and no glide, in
// the AVX2 build: both states in one 256-bit register (s1 in the low half, s2 in the high)
// and both 2x samples' outputs in another, so that the two-sample step takes one
// instruction for each two of pairSteps. Each lane does pairSteps' operations in its order,
// so the numbers are the same.
template <VectorUnits U>
__attribute__ ((always_inline)) inline void
OversampledFilter::heldRunJoined (PairHalfBands<U>& bands, PairLanes& v, const TwoSampleWeights<Vec4>& w,
                                  int& i, int end, Vec4& nextUp0, Vec4& nextUp1, Vec4& first,
                                  Vec4& second) noexcept
{
    if (i >= end)
        return;
    Floats8 k, o0, k1, k2, p, b, e1, e2, state, up, both;
    joined (w.o0, w.r0, k);
    joined (w.o0, w.o0, o0);
    joined (w.o1, w.r1, k1);
    joined (w.o2, w.r2, k2);
    joined (w.p1, w.p2, p);
    joined (w.b1, w.b2, b);
    joined (w.e11, w.e21, e1);
    joined (w.e12, w.e22, e2);
    joined (v.s1, v.s2, state);
    joined (nextUp0, nextUp1, up);
    joined (first, second, both);
    const int last = bands.io.n - 1;
    for (; i < end; ++i)
    {
        if (i > 0)
        {
            const Floats8 swapped = __builtin_shufflevector (both, both, 4, 5, 6, 7, 0, 1, 2, 3);
            bands.decimateJoined (i - 1, swapped);
        }
        const Floats8 x0 = __builtin_shufflevector (up, up, 0, 1, 2, 3, 0, 1, 2, 3),
                      x1 = __builtin_shufflevector (up, up, 4, 5, 6, 7, 4, 5, 6, 7);
        if (i < last)
            bands.interpolateJoined (i + 1, up);
        const Floats8 s1 = __builtin_shufflevector (state, state, 0, 1, 2, 3, 0, 1, 2, 3),
                      s2 = __builtin_shufflevector (state, state, 4, 5, 6, 7, 4, 5, 6, 7);
        // the first 2x sample's output has no x1 term
        const Floats8 t = k * x0;
        const Floats8 withX1 = t + o0 * x1;
        both = (__builtin_shufflevector (t, withX1, 0, 1, 2, 3, 12, 13, 14, 15) + k1 * s1) + k2 * s2;
        const Floats8 in = state + (p * x0 + b * x1);
        state = in + (e1 * s1 + e2 * s2);
    }
    v.s1 = __builtin_shufflevector (state, state, 0, 1, 2, 3);
    v.s2 = __builtin_shufflevector (state, state, 4, 5, 6, 7);
    nextUp0 = __builtin_shufflevector (up, up, 0, 1, 2, 3);
    nextUp1 = __builtin_shufflevector (up, up, 4, 5, 6, 7);
    first = __builtin_shufflevector (both, both, 0, 1, 2, 3);
    second = __builtin_shufflevector (both, both, 4, 5, 6, 7);
}

// The block's samples: the half-band interpolator's two branches, the filter's two-sample
// step over both 2x samples, the decimator's two branches. The coefficients are worked out
// again only where a cutoff or Q moves; the stretches where none does are found first, so
// that the sample loop does not test for it.
//
// Each of the three stages waits on its own state only, but one sample passes through all
// of them in turn, deeper than the processor looks ahead. So the loop runs them skewed:
// while the filter steps sample i, the interpolator works on sample i + 1 and the
// decimator on sample i - 1, and every stage's inputs are ready when the sample starts. The
// arithmetic is the same, and so are the numbers.
template <VectorUnits U, bool Glide>
__attribute__ ((always_inline)) inline void
OversampledFilter::pairLoop (StateVariableFilter& fa, StateVariableFilter& fb, PairLanes& v, PairResponse& r,
                             PairIo io) noexcept
{
    Vec4 staged[stageSize];
    PairHalfBands<U> bands (v, io, staged);
    Vec4 nextUp0, nextUp1, first{}, second{};
    bands.interpolate (0, nextUp0, nextUp1);
    const int last = io.n - 1;
    const auto sample = [&] (int i, const TwoSampleWeights<Vec4>& w)
    {
        if (i > 0)
            bands.decimate (i - 1, first, second);
        const Vec4 u0 = nextUp0, u1 = nextUp1;
        if (i < last)
            bands.interpolate (i + 1, nextUp0, nextUp1);
        pairSteps<Glide> (u0, u1, v, r, w, first, second);
    };
    const bool together = U != VectorUnits::avx512 && &fa.context == &fb.context && fa.period == fb.period &&
                          fa.warp == fb.warp;
    for (int i = 0; i < io.n;)
    {
        if (io.cutoffA[i] != fa.lastCutoff || io.qA[i] != fa.lastQ || io.cutoffB[i] != fb.lastCutoff ||
            io.qB[i] != fb.lastQ)
        {
            const int glideEnd = together ? glideRun<pairBatch> (io, i) : glideRun (io, i);
            if (glideEnd > i + 1 && together)
            {
                glideTogether<U> (fa, fb, r, io, i, glideEnd, sample);
                continue;
            }
            if (glideEnd > i + 1)
            {
                glideApart<U> (fa, fb, r, io, i, glideEnd, sample);
                continue;
            }
            fa.updateCoefficients (io.cutoffA[i], io.qA[i]);
            fb.updateCoefficients (io.cutoffB[i], io.qB[i]);
            r.loadCoefficients (fa, fb);
        }
        const int end = nextMove (io, i);
        if constexpr (U == VectorUnits::avx2 && !Glide)
            heldRunJoined (bands, v, r.w, i, end, nextUp0, nextUp1, first, second);
        else
            for (; i < end; ++i)
                sample (i, r.w);
    }
    bands.decimate (last, first, second);
    bands.finish();
    if constexpr (!Glide)
        v.lastRaw = second;
}

namespace
{
__attribute__ ((always_inline)) inline Vec4 lowHalves (Vec4 v) noexcept
{
    return Vec4{v[0], v[1], v[0], v[1]};
}
__attribute__ ((always_inline)) inline Vec4 highHalves (Vec4 v) noexcept
{
    return Vec4{v[2], v[3], v[2], v[3]};
}
__attribute__ ((always_inline)) inline Vec4 swapHalves (Vec4 v) noexcept
{
    return Vec4{v[2], v[3], v[0], v[1]};
}
__attribute__ ((always_inline)) inline Vec4 joinHalves (Vec4 low, Vec4 high) noexcept
{
    return Vec4{low[0], low[1], high[2], high[3]};
}
__attribute__ ((always_inline)) inline Vec4 halves (float low, float high) noexcept
{
    return Vec4{low, low, high, high};
}

// One filter's two-sample weights laid out for singleLoop: the first 2x sample's (or the
// first state's) in lanes 0 and 1, the second's in 2 and 3.
struct SingleWeights
{
    Vec4 k0, o0, k1, k2, p, b, ea, eb;

    __attribute__ ((always_inline)) void load (const TwoSampleWeights<float>& w) noexcept
    {
        k0 = halves (w.o0, w.r0);
        o0 = halves (w.o0, w.o0);
        k1 = halves (w.o1, w.r1);
        k2 = halves (w.o2, w.r2);
        p = halves (w.p1, w.p2);
        b = halves (w.b1, w.b2);
        ea = halves (w.e11, w.e21);
        eb = halves (w.e12, w.e22);
    }
};
} // namespace

// One filter alone, settled (no glide): the pair form would compute it twice over. Here
// the register holds both 2x samples of the left and right channel, the half-band
// branches side by side and the two states side by side, so one set of operations does
// what the pair form does in two; each lane computes exactly the pair form's value, so the
// numbers are the same.
template <VectorUnits U>
__attribute__ ((always_inline)) inline void OversampledFilter::singleLoop (StateVariableFilter& f,
                                                                           PairLanes& v, PairIo io) noexcept
{
    const Vec4 branch = halves (halfBandCoefficient0, halfBandCoefficient1);
    Vec4 state = joinHalves (v.s1, lowHalves (v.s2)), upY = joinHalves (v.u0y, lowHalves (v.u1y));
    Vec4 upX = lowHalves (v.u0x), downX = joinHalves (v.d0x, lowHalves (v.d1x)),
         downY = joinHalves (v.d0y, lowHalves (v.d1y)), both{};
    SingleWeights held;
    held.load (f.weights);
    // Skewed as in pairLoop: the interpolator one sample ahead, the decimator one behind.
    const auto interpolate = [&] (int k)
    {
        const float left = io.inL[k], right = io.inR[k];
        const Vec4 x{left, right, left, right};
        // up0 and up1 side by side
        const Vec4 up = branch * (x - upY) + upX;
        upX = x;
        upY = up;
        return up;
    };
    const auto decimate = [&] (int k, Vec4 outputs)
    {
        // down0 takes the second 2x sample, down1 the first
        const Vec4 z = swapHalves (outputs);
        const Vec4 down = branch * (z - downY) + downX;
        downX = z;
        downY = down;
        const Vec4 y = 0.5f * (down + swapHalves (down));
        io.outAL[k] = y[0];
        io.outAR[k] = y[1];
    };
    Vec4 nextUp = interpolate (0);
    const int last = io.n - 1;
    const auto sample = [&] (int i, const SingleWeights& w)
    {
        if (i > 0)
            decimate (i - 1, both);
        const Vec4 up = nextUp;
        if (i < last)
            nextUp = interpolate (i + 1);
        // the two-sample step of TwoSampleWeights
        const Vec4 x0 = lowHalves (up), x1 = highHalves (up);
        const Vec4 a = lowHalves (state), bs = highHalves (state);
        const Vec4 t = w.k0 * x0;
        both = ((joinHalves (t, t + w.o0 * x1)) + w.k1 * a) + w.k2 * bs;
        const Vec4 in = state + (w.p * x0 + w.b * x1);
        state = in + (w.ea * a + w.eb * bs);
    };
    for (int i = 0; i < io.n;)
    {
        if (io.cutoffA[i] != f.lastCutoff || io.qA[i] != f.lastQ)
        {
            const int glideEnd = glideRun (io, i);
            if (glideEnd > i + 1)
            {
                // A glide, as in pairLoop, with the weights staged as SingleWeights holds them.
                GlideDesigns d;
                designRun<U> (f, io.cutoffA, io.qA, i, glideEnd, d);
                using S = SingleWeights;
                static constexpr int pairs[8][2] = {{6, 9},   {6, 6},   {7, 10},  {8, 11},
                                                    {12, 13}, {14, 15}, {16, 18}, {17, 19}};
                static constexpr Vec4 S::*members[8] = {&S::k0, &S::o0, &S::k1, &S::k2,
                                                        &S::p,  &S::b,  &S::ea, &S::eb};
                S s[glideBatch];
                const int count = glideEnd - i;
                for (int k = 0; k < 8; ++k)
                    for (int j = 0; j < count; j += 8)
                        interleaveEight<U> (d.v[pairs[k][0]] + j, d.v[pairs[k][1]] + j, s + j, members[k]);
                for (int k = 0; i < glideEnd; ++i, ++k)
                    sample (i, s[k]);
                held = s[count - 1];
                continue;
            }
            f.updateCoefficients (io.cutoffA[i], io.qA[i]);
            held.load (f.weights);
        }
        const int end = nextMove (io, i);
        for (; i < end; ++i)
            sample (i, held);
    }
    decimate (last, both);
    // Back into the pair layout, both halves the same filter.
    v.s1 = lowHalves (state);
    v.s2 = highHalves (state);
    v.u0x = v.u1x = upX;
    v.u0y = lowHalves (upY);
    v.u1y = highHalves (upY);
    v.d0x = lowHalves (downX);
    v.d1x = highHalves (downX);
    v.d0y = lowHalves (downY);
    v.d1y = highHalves (downY);
    v.lastRaw = highHalves (both);
}

// The pair form's body, built for the base instruction set, for AVX2 (whose 256-bit
// registers and three-operand forms halve the glide designs' instructions) and for
// AVX-512VL, whose 32 vector registers hold all of the loop's state (the others' 16 spill
// it to memory on every sample). Multiplies and adds stay separate (the library is built
// without contraction, and the AVX2 build leaves out FMA), so every build gives the same
// numbers. Its steps are inlined so that they are built for each.
template <VectorUnits U>
__attribute__ ((always_inline)) inline void
OversampledFilter::pairBlock (OversampledFilter& a, OversampledFilter& b, const float* inL, const float* inR,
                              const float* cutoffA, const float* qA, const float* cutoffB, const float* qB,
                              float* outAL, float* outAR, float* outBL, float* outBR, int n) noexcept
{
    if (n <= 0)
        return;
    // Gathered here rather than passed in: across the out-of-line dispatch a struct this
    // size would go through memory, and the wide loop would reload it.
    const PairIo io{inL, inR, cutoffA, qA, cutoffB, qB, outAL, outAR, outBL, outBR, n};
    StateVariableFilter& fa = a.svf;
    StateVariableFilter& fb = b.svf;
    PairLanes v;
    v.load (a, b);
    PairResponse r;
    r.loadModes (fa, fb);
    fa.updateCoefficients (io.cutoffA[0], io.qA[0]);
    fb.updateCoefficients (io.cutoffB[0], io.qB[0]);

    const Mask4 offsetIsZero = v.offset == Vec4{};
    const bool gliding = r.modeChanged || !everyLane (offsetIsZero);
    // processBlock: the same filter, inputs and outputs in both halves.
    const bool single = &a == &b && cutoffA == cutoffB && qA == qB && outAL == outBL && outAR == outBR;
    if (!gliding && single)
        singleLoop<U> (fa, v, io); // lays out its own weights
    else
    {
        r.loadCoefficients (fa, fb);
        if (!gliding)
            pairLoop<U, false> (fa, fb, v, r, io);
        else
            pairLoop<U, true> (fa, fb, v, r, io);
    }

    v.offset = StateVariableFilter::endGlide (v.offset);
    v.store (a, b);
}

void OversampledFilter::pairBlockBase (OversampledFilter& a, OversampledFilter& b, const float* inL,
                                       const float* inR, const float* cutoffA, const float* qA,
                                       const float* cutoffB, const float* qB, float* outAL, float* outAR,
                                       float* outBL, float* outBR, int n) noexcept
{
    pairBlock<VectorUnits::base> (a, b, inL, inR, cutoffA, qA, cutoffB, qB, outAL, outAR, outBL, outBR, n);
}

#if SKORVATH_FILTER_WIDE
__attribute__ ((target ("avx2"))) void
OversampledFilter::pairBlockAvx2 (OversampledFilter& a, OversampledFilter& b, const float* inL,
                                  const float* inR, const float* cutoffA, const float* qA,
                                  const float* cutoffB, const float* qB, float* outAL, float* outAR,
                                  float* outBL, float* outBR, int n) noexcept
{
    pairBlock<VectorUnits::avx2> (a, b, inL, inR, cutoffA, qA, cutoffB, qB, outAL, outAR, outBL, outBR, n);
}

__attribute__ ((target ("avx512f,avx512vl"))) void
OversampledFilter::pairBlockAvx512 (OversampledFilter& a, OversampledFilter& b, const float* inL,
                                    const float* inR, const float* cutoffA, const float* qA,
                                    const float* cutoffB, const float* qB, float* outAL, float* outAR,
                                    float* outBL, float* outBR, int n) noexcept
{
    pairBlock<VectorUnits::avx512> (a, b, inL, inR, cutoffA, qA, cutoffB, qB, outAL, outAR, outBL, outBR, n);
}
#endif

namespace
{
// The limit already applied to what this processor has, so that a block's dispatch reads
// one value and calls nothing before its form.
std::atomic<VectorUnits> vectorUnitsAllowed{vectorUnitsAtMost (VectorUnits::avx512)};
} // namespace

void OversampledFilter::limitVectorUnits (VectorUnits most) noexcept
{
    vectorUnitsAllowed.store (vectorUnitsAtMost (most), std::memory_order_relaxed);
}

VectorUnits OversampledFilter::vectorUnitsInUse() noexcept
{
#if SKORVATH_FILTER_WIDE
    return vectorUnitsAllowed.load (std::memory_order_relaxed);
#else
    return VectorUnits::base;
#endif
}

void OversampledFilter::processPairBlock (OversampledFilter& a, OversampledFilter& b, const float* inL,
                                          const float* inR, const float* cutoffA, const float* qA,
                                          const float* cutoffB, const float* qB, float* outAL, float* outAR,
                                          float* outBL, float* outBR, int n) noexcept
{
#if SKORVATH_FILTER_WIDE
    switch (vectorUnitsAllowed.load (std::memory_order_relaxed))
    {
    case VectorUnits::avx512:
        pairBlockAvx512 (a, b, inL, inR, cutoffA, qA, cutoffB, qB, outAL, outAR, outBL, outBR, n);
        return;
    case VectorUnits::avx2:
        pairBlockAvx2 (a, b, inL, inR, cutoffA, qA, cutoffB, qB, outAL, outAR, outBL, outBR, n);
        return;
    case VectorUnits::base:
        break;
    }
#endif
    pairBlockBase (a, b, inL, inR, cutoffA, qA, cutoffB, qB, outAL, outAR, outBL, outBR, n);
}
