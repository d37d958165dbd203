#include "dsp/StateVariableFilter.h"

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
    s1 = s2 = lastRaw = offset = Vec4{};
}

void StateVariableFilter::computeCoefficients (float cutoffHz, float q) noexcept
{
    lastCutoff = cutoffHz;
    lastQ = q;
    const double f = std::fmin ((double)cutoffHz, context.sampleRate - 1.0);
    const double omega = cutoffHz < 1e-05f ? 6.283185e-05 : 2.0 * 3.14159265358979323846 * f;
    const double T = period;
    const double omegaA = std::tan (omega * T * 0.5) * (double)warp;
    const double gd = T * omegaA * 0.5;
    const double kdd = 1.0 / ((double)q + 0.1);
    g = (float)gd;
    kd = (float)kdd;
    const double nd = 1.0 / (1.0 + kdd * gd + gd * gd);
    n = (float)nd;
    twoGN = (float)(2.0 * gd * nd);
    twoGDampN = (float)(2.0 * gd * (kdd + gd) * nd);
    twoGGN = (float)(2.0 * gd * gd * nd);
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

// The two responses in the same lanes: coefficients, the modes as masks, and the glide
// after a mode change.
struct OversampledFilter::PairResponse
{
    Vec4 g, kd, nv, c1, c2, c3;
    Mask4 isBP, isHP, isBR;
    Vec4 decay;
    // A mode set since the last sample: its lanes start from the previous output.
    Mask4 changedLanes;
    bool modeChanged;

    __attribute__ ((always_inline)) static Vec4 pair (float x, float y) noexcept { return Vec4{x, x, y, y}; }

    __attribute__ ((always_inline)) void loadCoefficients (const StateVariableFilter& fa,
                                                           const StateVariableFilter& fb) noexcept
    {
        g = pair (fa.g, fb.g);
        kd = pair (fa.kd, fb.kd);
        nv = pair (fa.n, fb.n);
        c1 = pair (fa.twoGN, fb.twoGN);
        c2 = pair (fa.twoGDampN, fb.twoGDampN);
        c3 = pair (fa.twoGGN, fb.twoGGN);
    }

    // The modes, and whether each changed since the last sample (which it then takes as
    // its previous mode).
    __attribute__ ((always_inline)) void loadModes (StateVariableFilter& fa, StateVariableFilter& fb) noexcept
    {
        const auto modeMask = [&](int mode) __attribute__ ((always_inline))
        {
            const int ma = fa.mode == mode ? -1 : 0, mb = fb.mode == mode ? -1 : 0;
            return Mask4{ma, ma, mb, mb};
        };
        isBP = modeMask (StateVariableFilter::bandPass);
        isHP = modeMask (StateVariableFilter::highPass);
        isBR = modeMask (StateVariableFilter::bandReject);
        const int ca = fa.mode != fa.previousMode ? -1 : 0, cb = fb.mode != fb.previousMode ? -1 : 0;
        modeChanged = (ca | cb) != 0;
        changedLanes = Mask4{ca, ca, cb, cb};
        fa.previousMode = fa.mode;
        fb.previousMode = fb.mode;
        decay = pair (fa.offsetDecay, fb.offsetDecay);
    }
};

// One 2x sample of all four lanes: StateVariableFilter::step with the modes as masks.
// Without a mode change the glide offset only matters while it is not yet zero; a loop
// without it has fewer values to keep in registers.
template <bool Glide>
__attribute__ ((always_inline)) inline Vec4 OversampledFilter::pairStep (Vec4 x, PairLanes& v,
                                                                         PairResponse& r) noexcept
{
    const Vec4 hp = (x - (r.kd + r.g) * v.s1 - v.s2) * r.nv;
    const Vec4 bp = v.s1 + r.g * hp;
    const Vec4 lp = v.s2 + r.g * bp;
    StateVariableFilter::advanceStates (x, v.s1, v.s2, r.c1, r.c2, r.c3);
    const Vec4 y = r.isBP ? bp : (r.isHP ? hp : (r.isBR ? x - r.kd * bp : lp));
    if constexpr (!Glide)
        return y;
    else
    {
        if (r.modeChanged)
        {
            v.offset = r.changedLanes ? y - v.lastRaw : v.offset;
            r.modeChanged = false;
        }
        v.lastRaw = y;
        const Vec4 result = y - v.offset;
        v.offset *= r.decay;
        return result;
    }
}

// The block's samples: the half-band interpolator's two branches, a filter step on each
// 2x sample, the decimator's two branches. The coefficients are worked out again only
// where a cutoff or Q moves.
template <bool Glide>
__attribute__ ((always_inline)) inline void
OversampledFilter::pairLoop (StateVariableFilter& fa, StateVariableFilter& fb, PairLanes& v, PairResponse& r,
                             PairIo io) noexcept
{
    // Both up-sampling branches take the same input, so they share its previous value.
    Vec4 ux = v.u0x, second{};
    for (int i = 0; i < io.n; ++i)
    {
        if (i > 0 && (io.cutoffA[i] != fa.lastCutoff || io.qA[i] != fa.lastQ ||
                      io.cutoffB[i] != fb.lastCutoff || io.qB[i] != fb.lastQ))
        {
            fa.updateCoefficients (io.cutoffA[i], io.qA[i]);
            fb.updateCoefficients (io.cutoffB[i], io.qB[i]);
            r.loadCoefficients (fa, fb);
        }
        const float left = io.inL[i], right = io.inR[i];
        const Vec4 x{left, right, left, right};

        const Vec4 up0 = halfBandCoefficient0 * (x - v.u0y) + ux;
        v.u0y = up0;
        const Vec4 first = pairStep<Glide> (up0, v, r);
        const Vec4 up1 = halfBandCoefficient1 * (x - v.u1y) + ux;
        ux = x;
        v.u1y = up1;
        second = pairStep<Glide> (up1, v, r);

        const Vec4 down0 = halfBandCoefficient0 * (second - v.d0y) + v.d0x;
        v.d0x = second;
        v.d0y = down0;
        const Vec4 down1 = halfBandCoefficient1 * (first - v.d1y) + v.d1x;
        v.d1x = first;
        v.d1y = down1;
        const Vec4 y = 0.5f * (down0 + down1);
        io.outAL[i] = y[0];
        io.outAR[i] = y[1];
        io.outBL[i] = y[2];
        io.outBR[i] = y[3];
    }
    v.u0x = v.u1x = ux;
    if constexpr (!Glide)
        v.lastRaw = second;
}

// The pair form's body, built once for the base instruction set and once for processors
// with AVX-512VL, whose 32 vector registers hold all of the loop's state (the base set's 16
// spill it to memory on every sample). Multiplies and adds stay separate (the library is
// built without contraction), so both builds give the same numbers. Its steps are inlined
// so that they are built for each.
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
    r.loadCoefficients (fa, fb);

    const Mask4 offsetIsZero = v.offset == Vec4{};
    if (!r.modeChanged && (offsetIsZero[0] & offsetIsZero[1] & offsetIsZero[2] & offsetIsZero[3]) != 0)
        pairLoop<false> (fa, fb, v, r, io);
    else
        pairLoop<true> (fa, fb, v, r, io);

    v.offset = StateVariableFilter::endGlide (v.offset);
    v.store (a, b);
}

#if SKORVATH_FILTER_WIDE
__attribute__ ((target ("avx512f,avx512vl"))) void
OversampledFilter::pairBlockWide (OversampledFilter& a, OversampledFilter& b, const float* inL,
                                  const float* inR, const float* cutoffA, const float* qA,
                                  const float* cutoffB, const float* qB, float* outAL, float* outAR,
                                  float* outBL, float* outBR, int n) noexcept
{
    pairBlock (a, b, inL, inR, cutoffA, qA, cutoffB, qB, outAL, outAR, outBL, outBR, n);
}

namespace
{
bool hasWideRegisters() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512vl") != 0;
}
const bool wideAvailable = hasWideRegisters();
std::atomic<bool> wideAllowed{true};
} // namespace

void OversampledFilter::allowWideRegisters (bool allowed) noexcept
{
    wideAllowed.store (allowed, std::memory_order_relaxed);
}

bool OversampledFilter::usesWideRegisters() noexcept
{
    return wideAvailable && wideAllowed.load (std::memory_order_relaxed);
}
#else
void OversampledFilter::allowWideRegisters (bool) noexcept
{
}
bool OversampledFilter::usesWideRegisters() noexcept
{
    return false;
}
#endif

void OversampledFilter::processPairBlock (OversampledFilter& a, OversampledFilter& b, const float* inL,
                                          const float* inR, const float* cutoffA, const float* qA,
                                          const float* cutoffB, const float* qB, float* outAL, float* outAR,
                                          float* outBL, float* outBR, int n) noexcept
{
#if SKORVATH_FILTER_WIDE
    if (usesWideRegisters())
    {
        pairBlockWide (a, b, inL, inR, cutoffA, qA, cutoffB, qB, outAL, outAR, outBL, outBR, n);
        return;
    }
#endif
    pairBlock (a, b, inL, inR, cutoffA, qA, cutoffB, qB, outAL, outAR, outBL, outBR, n);
}
