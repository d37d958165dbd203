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

// The pair form's body, built once for the base instruction set and once for processors
// with AVX-512VL, whose 32 vector registers hold all of the loop's state (the base set's 16
// spill it to memory on every sample). Multiplies and adds stay separate (the library is
// built without contraction), so both builds give the same numbers. Its lambdas are inlined
// so that they are built for each.
__attribute__ ((always_inline)) inline void
OversampledFilter::pairBlock (OversampledFilter& a, OversampledFilter& b, const float* inL, const float* inR,
                              const float* cutoffA, const float* qA, const float* cutoffB, const float* qB,
                              float* outAL, float* outAR, float* outBL, float* outBR, int n) noexcept
{
    if (n <= 0)
        return;
    StateVariableFilter& fa = a.svf;
    StateVariableFilter& fb = b.svf;
    const auto pack = [](Vec4 x, Vec4 y) __attribute__ ((always_inline))
    {
        return Vec4{x[0], x[1], y[0], y[1]};
    };
    const auto pair = [](float x, float y) __attribute__ ((always_inline))
    {
        return Vec4{x, x, y, y};
    };
    const auto unpack = [](Vec4 v, Vec4 & x, Vec4 & y) __attribute__ ((always_inline))
    {
        x[0] = v[0];
        x[1] = v[1];
        y[0] = v[2];
        y[1] = v[3];
    };

    Vec4 s1 = pack (fa.s1, fb.s1), s2 = pack (fa.s2, fb.s2);
    Vec4 lastRaw = pack (fa.lastRaw, fb.lastRaw), offset = pack (fa.offset, fb.offset);
    Vec4 u0x = pack (a.up0.x1, b.up0.x1), u0y = pack (a.up0.y1, b.up0.y1);
    Vec4 u1x = pack (a.up1.x1, b.up1.x1), u1y = pack (a.up1.y1, b.up1.y1);
    Vec4 d0x = pack (a.down0.x1, b.down0.x1), d0y = pack (a.down0.y1, b.down0.y1);
    Vec4 d1x = pack (a.down1.x1, b.down1.x1), d1y = pack (a.down1.y1, b.down1.y1);
    const Vec4 decay = pair (fa.offsetDecay, fb.offsetDecay);

    typedef int Mask4 __attribute__ ((vector_size (16)));
    const auto modeMask = [&](int mode) __attribute__ ((always_inline))
    {
        const int ma = fa.mode == mode ? -1 : 0, mb = fb.mode == mode ? -1 : 0;
        return Mask4{ma, ma, mb, mb};
    };
    const Mask4 isBP = modeMask (StateVariableFilter::bandPass),
                isHP = modeMask (StateVariableFilter::highPass),
                isBR = modeMask (StateVariableFilter::bandReject);
    // A mode set since the last sample: its lanes start from the previous output.
    const int ca = fa.mode != fa.previousMode ? -1 : 0, cb = fb.mode != fb.previousMode ? -1 : 0;
    bool modeChanged = (ca | cb) != 0;
    const Mask4 changedLanes{ca, ca, cb, cb};
    fa.previousMode = fa.mode;
    fb.previousMode = fb.mode;

    fa.updateCoefficients (cutoffA[0], qA[0]);
    fb.updateCoefficients (cutoffB[0], qB[0]);
    Vec4 g, kd, nv, c1, c2, c3;
    const auto loadCoefficients = [&]
    {
        g = pair (fa.g, fb.g);
        kd = pair (fa.kd, fb.kd);
        nv = pair (fa.n, fb.n);
        c1 = pair (fa.twoGN, fb.twoGN);
        c2 = pair (fa.twoGDampN, fb.twoGDampN);
        c3 = pair (fa.twoGGN, fb.twoGGN);
    };
    loadCoefficients();

    // Without a mode change the glide offset only matters while it is not yet zero; a loop
    // without it has fewer values to keep in registers.
    const auto runLoop = [&](auto glide) __attribute__ ((always_inline))
    {
        constexpr bool Glide = decltype (glide)::value;
        const auto step = [&](Vec4 x) __attribute__ ((always_inline))
        {
            const Vec4 hp = (x - (kd + g) * s1 - s2) * nv;
            const Vec4 bp = s1 + g * hp;
            const Vec4 lp = s2 + g * bp;
            StateVariableFilter::advanceStates (x, s1, s2, c1, c2, c3);
            const Vec4 y = isBP ? bp : (isHP ? hp : (isBR ? x - kd * bp : lp));
            if constexpr (!Glide)
                return y;
            else
            {
                if (modeChanged)
                {
                    offset = changedLanes ? y - lastRaw : offset;
                    modeChanged = false;
                }
                lastRaw = y;
                const Vec4 result = y - offset;
                offset *= decay;
                return result;
            }
        };

        // Both up-sampling branches take the same input, so they share its previous value.
        Vec4 ux = u0x, second{};
        for (int i = 0; i < n; ++i)
        {
            if (i > 0 && (cutoffA[i] != fa.lastCutoff || qA[i] != fa.lastQ || cutoffB[i] != fb.lastCutoff ||
                          qB[i] != fb.lastQ))
            {
                fa.updateCoefficients (cutoffA[i], qA[i]);
                fb.updateCoefficients (cutoffB[i], qB[i]);
                loadCoefficients();
            }
            const float l = inL[i], r = inR[i];
            const Vec4 x{l, r, l, r};

            const Vec4 up0 = halfBandCoefficient0 * (x - u0y) + ux;
            u0y = up0;
            const Vec4 first = step (up0);
            const Vec4 up1 = halfBandCoefficient1 * (x - u1y) + ux;
            ux = x;
            u1y = up1;
            second = step (up1);

            const Vec4 down0 = halfBandCoefficient0 * (second - d0y) + d0x;
            d0x = second;
            d0y = down0;
            const Vec4 down1 = halfBandCoefficient1 * (first - d1y) + d1x;
            d1x = first;
            d1y = down1;
            const Vec4 y = 0.5f * (down0 + down1);
            outAL[i] = y[0];
            outAR[i] = y[1];
            outBL[i] = y[2];
            outBR[i] = y[3];
        }
        u0x = u1x = ux;
        if constexpr (!Glide)
            lastRaw = second;
    };
    const Vec4 zero{};
    typedef int Mask4 __attribute__ ((vector_size (16)));
    const Mask4 offsetIsZero = offset == zero;
    if (!modeChanged && (offsetIsZero[0] & offsetIsZero[1] & offsetIsZero[2] & offsetIsZero[3]) != 0)
        runLoop (std::false_type());
    else
        runLoop (std::true_type());

    offset = StateVariableFilter::endGlide (offset);
    unpack (s1, fa.s1, fb.s1);
    unpack (s2, fa.s2, fb.s2);
    unpack (lastRaw, fa.lastRaw, fb.lastRaw);
    unpack (offset, fa.offset, fb.offset);
    unpack (u0x, a.up0.x1, b.up0.x1);
    unpack (u0y, a.up0.y1, b.up0.y1);
    unpack (u1x, a.up1.x1, b.up1.x1);
    unpack (u1y, a.up1.y1, b.up1.y1);
    unpack (d0x, a.down0.x1, b.down0.x1);
    unpack (d0y, a.down0.y1, b.down0.y1);
    unpack (d1x, a.down1.x1, b.down1.x1);
    unpack (d1y, a.down1.y1, b.down1.y1);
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
