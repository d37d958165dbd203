#include "CoreHarness.h"
#include "dsp/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <xmmintrin.h>

namespace
{
// Steady-state gain of one filter for a sine at `freq`.
float gainAt (int mode, double freq, float cutoff, float q, double rate = 44100.0)
{
    SampleRateContext ctx;
    ctx.update (rate);
    OversampledFilter f (ctx);
    f.setMode (mode);
    f.prepare();
    const size_t n = (size_t)(rate * 0.5);
    const auto in = sine (n, freq, rate, 0.5f);
    std::vector<float> out (n);
    for (size_t i = 0; i < n; ++i)
        out[i] = f.processMono (in[i], cutoff, q);
    return peakOf (out, n / 2, n) / 0.5f;
}

struct ResponseCase
{
    int mode;
    double freq;
    float q;
    float expected;
    float tolerance;
};

TEST (FilterResponse, AtAndAroundTheCutoff)
{
    const float cutoff = 1000.0f;
    const float lowQ = 0.488f, highQ = 97.0f * 0.5f * 0.5f * 0.5f * 0.5f + 0.488f; // r = 0 and r = 0.5
    const ResponseCase cases[] = {
        // at the cutoff every low-, band- and high-pass has the resonance gain Q + 0.1
        {StateVariableFilter::lowPass, 1000.0, lowQ, lowQ + 0.1f, 0.02f},
        {StateVariableFilter::bandPass, 1000.0, lowQ, lowQ + 0.1f, 0.02f},
        {StateVariableFilter::highPass, 1000.0, lowQ, lowQ + 0.1f, 0.02f},
        {StateVariableFilter::lowPass, 1000.0, highQ, highQ + 0.1f, 0.1f},
        {StateVariableFilter::bandPass, 1000.0, highQ, highQ + 0.1f, 0.1f},
        // a decade away: second-order slopes
        {StateVariableFilter::lowPass, 100.0, lowQ, 1.0f, 0.02f},
        {StateVariableFilter::lowPass, 10000.0, lowQ, 0.0103f, 0.004f},
        {StateVariableFilter::highPass, 10000.0, lowQ, 1.0f, 0.03f},
        {StateVariableFilter::highPass, 100.0, lowQ, 0.0102f, 0.003f},
        {StateVariableFilter::bandPass, 100.0, lowQ, 0.0996f, 0.004f},
        // band-reject: a notch at the cutoff, flat far away
        {StateVariableFilter::bandReject, 1000.0, 2.0f, 0.0f, 0.01f},
        {StateVariableFilter::bandReject, 100.0, 2.0f, 1.0f, 0.01f},
        {StateVariableFilter::bandReject, 10000.0, 2.0f, 1.0f, 0.03f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (gainAt (c.mode, c.freq, cutoff, c.q), c.expected, c.tolerance)
            << "mode " << c.mode << " at " << c.freq << " Hz, Q " << c.q;
}

TEST (FilterResponse, CutoffIsLimitedBelowTheRateAndZeroIsSafe)
{
    SampleRateContext ctx;
    StateVariableFilter svf (ctx);
    svf.prepare();
    svf.updateCoefficients (1.0e6f, 1.0f);
    const float limited = svf.getG();
    svf.updateCoefficients (44100.0f - 1.0f, 1.0f);
    EXPECT_EQ (limited, svf.getG());
    EXPECT_TRUE (std::isfinite (limited));
    svf.updateCoefficients (0.0f, 1.0f);
    EXPECT_NEAR (svf.getG(), std::tan (6.283185e-05 * (0.5 / 44100.0) * 0.5), 1e-12);
    EXPECT_FLOAT_EQ (svf.getDamping(), 1.0f / 1.1f);
}

// The pre-warp's tangent, which every design and a glide's sixteen at a time use: close to
// the exact one over the whole range a cutoff can take, near pi / 2 (a cutoff at the rate)
// too.
TEST (FilterResponse, PrewarpTangentFollowsTheLibraryTangent)
{
    double worst = 0.0;
    const auto check = [&] (double x)
    {
        const double exact = std::tan (x);
        worst = std::max (worst, std::fabs ((double)StateVariableFilter::prewarpTangent (x) - exact) / exact);
    };
    for (int i = 1; i < 1000000; ++i)
        check (1.5707963267948966 * (double)i / 1000000.0);
    for (double x = 1e-9; x < 1e-3; x *= 1.01)
        check (x);
    for (double x = 1e-12; x < 1e-3; x *= 1.01)
        check (1.5707963267948966 - x);
    EXPECT_LE (worst, 4.0 * std::numeric_limits<float>::epsilon());
    EXPECT_GT (worst, 0.0) << "a tangent of its own, not the library's";
}

TEST (FilterResponse, ConstantInputSettlesThroughTheLowPass)
{
    SampleRateContext ctx;
    OversampledFilter f (ctx);
    f.prepare();
    float y = 0;
    for (int i = 0; i < 20000; ++i)
        y = f.processMono (0.25f, 2000.0f, 0.488f);
    EXPECT_NEAR (y, 0.25f, 1e-5f);
}

TEST (FilterResponse, ModeChangeStartsFromTheLastOutputAndGlides)
{
    SampleRateContext ctx;
    OversampledFilter f (ctx);
    f.prepare();
    float last = 0;
    for (int i = 0; i < 20000; ++i)
        last = f.processMono (0.5f, 500.0f, 0.488f); // low-pass passes DC
    f.setMode (StateVariableFilter::highPass);       // high-pass of DC is 0: a jump of 0.5
    const float first = f.processMono (0.5f, 500.0f, 0.488f);
    EXPECT_NEAR (first, last, 1e-3f);
    float y = first;
    for (int i = 0; i < 44100; ++i)
        y = f.processMono (0.5f, 500.0f, 0.488f);
    EXPECT_LT (std::fabs (y), 0.01f); // the offset has decayed
}

TEST (FilterResponse, TheGlideAfterAModeChangeComesToAnEnd)
{
    // Decaying by a constant factor, the glide would stop on the smallest denormal (slow
    // arithmetic from then on) unless it is ended; tests run without flush-to-zero.
    SampleRateContext ctx;
    OversampledFilter single (ctx), a (ctx), b (ctx);
    for (auto* f : {&single, &a, &b})
    {
        f->prepare();
        f->setMode (StateVariableFilter::lowPass);
    }
    const auto in = noise (2048, 0.5f, 3);
    std::vector<float> oL (in.size()), oR (in.size()), o2 (in.size()), o3 (in.size()), c (in.size(), 800.0f),
        q (in.size(), 2.0f);
    for (int round = 0; round < 2; ++round)
    {
        const int mode = round == 0 ? StateVariableFilter::highPass : StateVariableFilter::bandPass;
        for (auto* f : {&single, &a, &b})
            f->setMode (mode);
        for (int block = 0; block < 60; ++block) // about 2.8 s at 44.1 kHz
        {
            for (size_t i = 0; i < in.size(); ++i)
            {
                float l = in[i], r = -in[i];
                single.processStereo (l, r, c[i], q[i]);
            }
            OversampledFilter::processPairBlock (a, b, in.data(), in.data(), c.data(), q.data(), c.data(),
                                                 q.data(), oL.data(), oR.data(), o2.data(), o3.data(),
                                                 (int)in.size());
        }
        EXPECT_FALSE (single.svf.isGliding()) << mode;
        EXPECT_FALSE (a.svf.isGliding()) << mode;
        EXPECT_FALSE (b.svf.isGliding()) << mode;
    }
}

TEST (HalfBandPair, InterpolatorAndDecimatorFormAnAllPass)
{
    for (double freq : {100.0, 1000.0, 5000.0, 10000.0, 15000.0})
    {
        HalfBandInterpolator up;
        HalfBandDecimator down;
        const size_t n = 20000;
        const auto in = sine (n, freq, 44100.0, 0.5f);
        std::vector<float> out (n);
        for (size_t i = 0; i < n; ++i)
        {
            down.process (up.process (in[i]));
            out[i] = down.process (up.process (in[i]));
        }
        EXPECT_NEAR (peakOf (out, n / 2, n), 0.5f, 0.5f * 0.01f) << freq << " Hz";
    }
}

TEST (FilterMapping, QCurveIsTheSameForTypeAndResonanceChanges)
{
    // Restoring a sound sets the resonance first and the type afterwards (or the other way
    // round); both orders must end on the same Q.
    for (int type : {1, 2, 3, 4})
        for (float r : {0.0f, 0.3f, 0.75f, 1.0f})
        {
            CoreHarness a, b;
            a.setChoice (Id::filter1Type, type, 5);
            a.setFloat (Id::filter1Resonance, r);
            b.setFloat (Id::filter1Resonance, r);
            b.setChoice (Id::filter1Type, type, 5);
            const float expected =
                type == 4 ? 50.0f * std::pow (1.0f - r, 4.0f) : 97.0f * std::pow (r, 4.0f) + 0.488f;
            EXPECT_FLOAT_EQ (SkorvathCore::filterQFor (type, r), expected);

            // Both cores must produce identical audio.
            a.setFloat (Id::fx, 1.0f);
            b.setFloat (Id::fx, 1.0f);
            a.prepare();
            b.prepare();
            auto l1 = noise (2048, 0.5f, 9), r1 = l1, l2 = l1, r2 = l1;
            a.run (l1, r1, 512);
            b.run (l2, r2, 512);
            ASSERT_EQ (l1, l2) << "type " << type << " r " << r;
        }
}

TEST (FilterMapping, CutoffAndVolumeCurves)
{
    EXPECT_NEAR (SkorvathCore::cutoffForValue (0.0f), 20.0f, 0.01f);
    EXPECT_NEAR (SkorvathCore::cutoffForValue (0.5f), 2000.0f, 1.0f);
    EXPECT_NEAR (SkorvathCore::cutoffForValue (1.0f), 20000.0f, 5.0f);
    EXPECT_NEAR (SkorvathCore::filterVolumeForValue (0.0f), 0.0f, 1e-7f);
    EXPECT_NEAR (SkorvathCore::filterVolumeForValue (0.8f), 1.0f, 1e-3f);
    EXPECT_NEAR (SkorvathCore::filterVolumeForValue (1.0f), 4.0f, 0.01f);
}
} // namespace

namespace
{
// The filter as it runs in the core (base-rate half-band branches, two 2x samples per
// step with combined weights) against the plain form: the 2x-rate half-band stages of
// HalfBandStage.h around one 2x sample at a time. The two differ by float rounding only;
// the result is the peak difference in dB below the reference's peak.
struct FormCase
{
    int mode;
    float fromHz, toHz; // an exponential glide over the run, or a fixed cutoff
    float q;
    double rate;
    int changeTo; // a mode change half-way, 0 for none
};

double formDifferenceDb (const FormCase& c)
{
    SampleRateContext ctx;
    ctx.update (c.rate);
    StateVariableFilter reference (ctx);
    OversampledFilter fast (ctx);
    reference.prepare();
    fast.prepare();
    reference.setMode (c.mode);
    fast.setMode (c.mode);
    HalfBandInterpolatorOf<Vec4> up;
    HalfBandDecimatorOf<Vec4> down;
    const size_t n = 12000;
    const auto in = noise (n, 0.8f, 81);
    double peak = 0, worst = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (c.changeTo != 0 && i == n / 2)
        {
            reference.setMode (c.changeTo);
            fast.setMode (c.changeTo);
        }
        const double t = (double)i / (double)(n - 1);
        const float cutoff =
            c.fromHz <= 0.0f ? c.fromHz : (float)(c.fromHz * std::pow (c.toHz / c.fromHz, t));
        reference.updateCoefficients (cutoff, c.q);
        const Vec4 x{in[i], -0.5f * in[i], 0.0f, 0.0f};
        down.process (reference.step (up.process (x)));
        const Vec4 want = down.process (reference.step (up.process (x)));
        float l = x[0], r = x[1];
        fast.processStereo (l, r, cutoff, c.q);
        if (!std::isfinite (l) || !std::isfinite (r))
            return 0.0;
        peak = std::max ({peak, std::fabs ((double)want[0]), std::fabs ((double)want[1])});
        worst = std::max ({worst, std::fabs ((double)l - want[0]), std::fabs ((double)r - want[1])});
    }
    return worst > 0.0 ? 20.0 * std::log10 (worst / peak) : -400.0;
}

TEST (FilterForms, TwoSampleStepFollowsTheOneSampleForm)
{
    const float lowQ = 0.488f, highQ = 97.488f, noDamping = 50.0f;
    std::vector<FormCase> cases;
    for (int mode : {1, 2, 3, 4})
    {
        const float top = mode == StateVariableFilter::bandReject ? noDamping : highQ;
        for (float q : {0.0f, lowQ, 4.0f, top})
        {
            cases.push_back ({mode, 20.0f, 20.0f, q, 44100.0, 0});
            cases.push_back ({mode, 1000.0f, 1000.0f, q, 44100.0, 0});
            cases.push_back ({mode, 20000.0f, 20000.0f, q, 44100.0, 0});
            cases.push_back ({mode, 20.0f, 20000.0f, q, 48000.0, 0});
            cases.push_back ({mode, 20000.0f, 20.0f, q, 96000.0, 0});
        }
        cases.push_back ({mode, 0.0f, 0.0f, lowQ, 44100.0, 0});                 // no cutoff at all
        cases.push_back ({mode, 1.0e6f, 1.0e6f, highQ, 44100.0, 0});            // above the rate: limited
        cases.push_back ({mode, 20.0f, 20000.0f, highQ, 192000.0, 0});          // slow filters at a high rate
        cases.push_back ({mode, 300.0f, 3000.0f, 4.0f, 44100.0, mode % 4 + 1}); // with a glide
    }
    double worstDb = -400.0;
    for (const auto& c : cases)
    {
        const double db = formDifferenceDb (c);
        worstDb = std::max (worstDb, db);
        EXPECT_LT (db, -95.0) << "mode " << c.mode << ", " << c.fromHz << " to " << c.toHz << " Hz, Q " << c.q
                              << " at " << c.rate << " Hz, then mode " << c.changeTo;
    }
    std::printf ("two-sample form: peak difference %.1f dB below the signal\n", worstDb);
}
} // namespace

namespace
{
// Every build of the block forms this processor runs, from the base up; the tests of the
// block forms run each, and each must give the sample-by-sample form's numbers.
std::vector<VectorUnits> vectorUnitsToTest()
{
    OversampledFilter::limitVectorUnits (VectorUnits::avx512);
    std::vector<VectorUnits> units;
    for (int u = 0; u <= (int)OversampledFilter::vectorUnitsInUse(); ++u)
        units.push_back ((VectorUnits)u);
    return units;
}

const char* nameOf (VectorUnits u)
{
    return u == VectorUnits::base ? "base" : u == VectorUnits::avx2 ? "AVX2" : "AVX-512";
}

// Holds the block forms to a build for a scope; after it they take the best again.
struct HeldVectorUnits
{
    explicit HeldVectorUnits (VectorUnits most) { OversampledFilter::limitVectorUnits (most); }
    ~HeldVectorUnits() { OversampledFilter::limitVectorUnits (VectorUnits::avx512); }
};

// Both filters one sample at a time over the same input, each with its own cutoff and Q: the
// numbers the block forms must give (A's left and right, then B's).
void runSampleBySample (OversampledFilter& a, OversampledFilter& b, const std::vector<float>& inL,
                        const std::vector<float>& inR, const std::vector<float>& cutA,
                        const std::vector<float>& qA, const std::vector<float>& cutB,
                        const std::vector<float>& qB, std::vector<float> (&want)[4])
{
    for (size_t k = 0; k < want[0].size(); ++k)
    {
        float l = inL[k], r = inR[k];
        a.processStereo (l, r, cutA[k], qA[k]);
        want[0][k] = l;
        want[1][k] = r;
        l = inL[k];
        r = inR[k];
        b.processStereo (l, r, cutB[k], qB[k]);
        want[2][k] = l;
        want[3][k] = r;
    }
}

// The block forms keep their states in registers and leave out what a block does not need
// (the glide after a mode change once it has died away); they must give the numbers of the
// sample-by-sample form.
TEST (FilterBlocks, PairAndSingleBlocksMatchSampleBySample)
{
    struct Case
    {
        int modeA, modeB;
        int changeTo; // a mode change half-way through, 0 for none
    };
    const Case cases[] = {
        {StateVariableFilter::lowPass, StateVariableFilter::bandPass, 0},
        {StateVariableFilter::highPass, StateVariableFilter::bandReject, 0},
        {StateVariableFilter::lowPass, StateVariableFilter::highPass, StateVariableFilter::bandReject},
        {StateVariableFilter::bandPass, StateVariableFilter::lowPass, StateVariableFilter::highPass},
    };
    SampleRateContext ctx;
    const int n = 3000;
    const auto inL = noise (n, 0.8f, 21), inR = noise (n, 0.8f, 22);
    std::vector<float> cutA (n), qA (n), cutB (n), qB (n);
    for (int i = 0; i < n; ++i)
    {
        // gliding for a while, then settled
        const float t = std::min (1.0f, (float)i / 1500.0f);
        cutA[(size_t)i] = 300.0f + 2000.0f * t;
        qA[(size_t)i] = 0.5f + 8.0f * t;
        cutB[(size_t)i] = 5000.0f - 3000.0f * t;
        qB[(size_t)i] = 2.0f;
    }
    for (const VectorUnits units : vectorUnitsToTest())
        for (const auto& c : cases)
        {
            const HeldVectorUnits held (units);
            OversampledFilter refA (ctx), refB (ctx), pairA (ctx), pairB (ctx), single (ctx);
            for (auto* f : {&refA, &refB, &pairA, &pairB, &single})
                f->prepare();
            refA.setMode (c.modeA);
            pairA.setMode (c.modeA);
            single.setMode (c.modeA);
            refB.setMode (c.modeB);
            pairB.setMode (c.modeB);
            std::vector<float> wantAL (n), wantAR (n), wantBL (n), wantBR (n);
            std::vector<float> gotAL (n), gotAR (n), gotBL (n), gotBR (n), oneL (n), oneR (n);
            int differences = 0;
            // blocks of uneven lengths, the mode change at a block start
            for (int start = 0, length = 1; start < n; start += length, length = length * 3 % 700 + 1)
            {
                length = std::min (length, n - start);
                if (c.changeTo != 0 && start >= n / 2 && refA.svf.getMode() != c.changeTo)
                    for (auto* f : {&refA, &pairA, &single})
                        f->setMode (c.changeTo);
                for (int i = start; i < start + length; ++i)
                {
                    float l = inL[(size_t)i], r = inR[(size_t)i];
                    refA.processStereo (l, r, cutA[(size_t)i], qA[(size_t)i]);
                    wantAL[(size_t)i] = l;
                    wantAR[(size_t)i] = r;
                    l = inL[(size_t)i];
                    r = inR[(size_t)i];
                    refB.processStereo (l, r, cutB[(size_t)i], qB[(size_t)i]);
                    wantBL[(size_t)i] = l;
                    wantBR[(size_t)i] = r;
                }
                const size_t s = (size_t)start;
                OversampledFilter::processPairBlock (pairA, pairB, inL.data() + s, inR.data() + s,
                                                     cutA.data() + s, qA.data() + s, cutB.data() + s,
                                                     qB.data() + s, gotAL.data() + s, gotAR.data() + s,
                                                     gotBL.data() + s, gotBR.data() + s, length);
                OversampledFilter::processBlock (single, inL.data() + s, inR.data() + s, cutA.data() + s,
                                                 qA.data() + s, oneL.data() + s, oneR.data() + s, length);
            }
            for (int i = 0; i < n; ++i)
            {
                const size_t k = (size_t)i;
                differences += !sameBits (gotAL[k], wantAL[k]) + !sameBits (gotAR[k], wantAR[k]);
                differences += !sameBits (gotBL[k], wantBL[k]) + !sameBits (gotBR[k], wantBR[k]);
                differences += !sameBits (oneL[k], wantAL[k]) + !sameBits (oneR[k], wantAR[k]);
            }
            EXPECT_EQ (differences, 0)
                << "modes " << c.modeA << ", " << c.modeB << " then " << c.changeTo << ", " << nameOf (units);
        }
}
} // namespace

namespace
{
// A cutoff or Q that steps once and then holds, at every place of a block: the block forms
// look for the next move four samples at a time, and a step in the block's last few
// samples, after the last whole four, must be taken where it is too.
TEST (FilterBlocks, AStepAnywhereInABlockTakesEffectThere)
{
    SampleRateContext ctx;
    const auto inL = noise (80, 0.8f, 31), inR = noise (80, 0.8f, 32);
    struct Held
    {
        float cutoffA, qA, cutoffB, qB;
    };
    const Held before{900.0f, 0.7f, 2500.0f, 3.0f};
    // each of the four values stepping alone
    const Held after[] = {{1400.0f, 0.7f, 2500.0f, 3.0f},
                          {900.0f, 6.0f, 2500.0f, 3.0f},
                          {900.0f, 0.7f, 1800.0f, 3.0f},
                          {900.0f, 0.7f, 2500.0f, 0.9f}};
    for (const VectorUnits units : vectorUnitsToTest())
    {
        const HeldVectorUnits held (units);
        for (const int length : {2, 5, 7, 8, 13, 64, 67})
            for (int at = 1; at < length; ++at)
                for (const Held& step : after)
                {
                    std::vector<float> cutA ((size_t)length), qA ((size_t)length), cutB ((size_t)length),
                        qB ((size_t)length);
                    for (int i = 0; i < length; ++i)
                    {
                        const Held& h = i < at ? before : step;
                        cutA[(size_t)i] = h.cutoffA;
                        qA[(size_t)i] = h.qA;
                        cutB[(size_t)i] = h.cutoffB;
                        qB[(size_t)i] = h.qB;
                    }
                    OversampledFilter refA (ctx), refB (ctx), pairA (ctx), pairB (ctx), single (ctx);
                    for (auto* f : {&refA, &refB, &pairA, &pairB, &single})
                        f->prepare();
                    for (auto* f : {&refB, &pairB})
                        f->setMode (StateVariableFilter::bandPass);
                    std::vector<float> got[6], want[4];
                    for (auto& v : got)
                        v.resize ((size_t)length);
                    for (auto& v : want)
                        v.resize ((size_t)length);
                    runSampleBySample (refA, refB, inL, inR, cutA, qA, cutB, qB, want);
                    OversampledFilter::processPairBlock (pairA, pairB, inL.data(), inR.data(), cutA.data(),
                                                         qA.data(), cutB.data(), qB.data(), got[0].data(),
                                                         got[1].data(), got[2].data(), got[3].data(), length);
                    OversampledFilter::processBlock (single, inL.data(), inR.data(), cutA.data(), qA.data(),
                                                     got[4].data(), got[5].data(), length);
                    int differences = 0;
                    for (size_t k = 0; k < (size_t)length; ++k)
                        for (int c = 0; c < 6; ++c)
                            differences += !sameBits (got[c][k], want[c < 4 ? c : c - 4][k]);
                    EXPECT_EQ (differences, 0) << "blocks of " << length << ", a step at " << at << " to "
                                               << step.cutoffA << " Hz Q " << step.qA << " / " << step.cutoffB
                                               << " Hz Q " << step.qB << ", " << nameOf (units);
                }
    }
}
} // namespace

namespace
{
// The pair form keeps the weights it lays out in the lanes from block to block while neither
// filter is designed anew: a filter paired in turn with others (as a change of routing pairs
// them), with itself and in the other half, must still run with its partner's weights.
TEST (FilterBlocks, AFilterPairedInTurnWithOthersRunsWithTheirWeights)
{
    SampleRateContext ctx;
    const int length = 64;
    const auto inL = noise (length, 0.8f, 41), inR = noise (length, 0.8f, 42);
    const float cutoffs[3] = {700.0f, 2200.0f, 5000.0f}, qs[3] = {0.8f, 4.0f, 1.5f};
    const int modes[3] = {StateVariableFilter::lowPass, StateVariableFilter::bandPass,
                          StateVariableFilter::highPass};
    // Filter indices of each block's pair.
    const int pairs[][2] = {{0, 1}, {0, 2}, {0, 0}, {1, 0}, {2, 0}, {1, 2}, {0, 1}, {2, 1}};
    for (const VectorUnits units : vectorUnitsToTest())
    {
        const HeldVectorUnits held (units);
        std::vector<OversampledFilter> filters, refs;
        for (int f = 0; f < 3; ++f)
            for (auto* v : {&filters, &refs})
            {
                v->emplace_back (ctx);
                v->back().prepare();
                v->back().setMode (modes[f]);
            }
        std::vector<float> cut[3], q[3];
        for (int f = 0; f < 3; ++f)
        {
            cut[f].assign ((size_t)length, cutoffs[f]);
            q[f].assign ((size_t)length, qs[f]);
        }
        int block = 0;
        for (const auto& p : pairs)
        {
            const int a = p[0], b = p[1];
            std::vector<float> got[4], want[4];
            for (auto* v : {&got, &want})
                for (auto& c : *v)
                    c.resize ((size_t)length);
            if (a == b)
                for (size_t k = 0; k < (size_t)length; ++k)
                {
                    float l = inL[k], r = inR[k];
                    refs[(size_t)a].processStereo (l, r, cut[a][k], q[a][k]);
                    want[0][k] = l;
                    want[1][k] = r;
                }
            else
                runSampleBySample (refs[(size_t)a], refs[(size_t)b], inL, inR, cut[a], q[a], cut[b], q[b],
                                   want);
            if (a == b)
                OversampledFilter::processBlock (filters[(size_t)a], inL.data(), inR.data(), cut[a].data(),
                                                 q[a].data(), got[0].data(), got[1].data(), length);
            else
                OversampledFilter::processPairBlock (filters[(size_t)a], filters[(size_t)b], inL.data(),
                                                     inR.data(), cut[a].data(), q[a].data(), cut[b].data(),
                                                     q[b].data(), got[0].data(), got[1].data(), got[2].data(),
                                                     got[3].data(), length);
            int differences = 0;
            for (size_t k = 0; k < (size_t)length; ++k)
                for (int c = 0; c < (a == b ? 2 : 4); ++c)
                    differences += !sameBits (got[c][k], want[c][k]);
            EXPECT_EQ (differences, 0)
                << "block " << block << ", filters " << a << " and " << b << ", " << nameOf (units);
            ++block;
        }
    }
}
} // namespace

namespace
{
// Glides are designed a run of samples ahead, four samples at a time; every sample must
// still get the coefficients its own cutoff and Q give, and the filter must be left as
// stepping one sample at a time leaves it. The profiles cover one filter holding while the
// other glides, values that hold now and then inside a glide, short runs, cutoffs from 0 Hz
// to above the rate inside one group of four, the extreme resonances, and the two filters in
// different modes and in the same one.
TEST (FilterBlocks, GlidesDesignedAheadMatchSampleBySample)
{
    struct Profile
    {
        const char* name;
        float (*cutoffA) (int), (*qA) (int), (*cutoffB) (int), (*qB) (int);
        double rate;
    };
    const Profile profiles[] = {
        {"a from 0 Hz to above the rate, b held", [] (int i) { return (float)i * 20.0f; },
         [] (int i) { return 0.5f + 0.03f * (float)i; }, [] (int) { return 3000.0f; },
         [] (int) { return 2.0f; }, 44100.0},
        {"a held, b sweeping down with the resonance rising to the top", [] (int) { return 700.0f; },
         [] (int) { return 0.488f; }, [] (int i) { return 20000.0f * std::pow (0.999f, (float)i); },
         [] (int i) { return std::min (97.488f, 0.04f * (float)i); }, 96000.0},
        {"a in steps that hold every third sample, b moving every sample",
         [] (int i) { return 200.0f + 3.0f * (float)(i - i / 3); }, [] (int) { return 97.488f; },
         [] (int i) { return 9000.0f - 2.0f * (float)i; }, [] (int i) { return 0.5f + 0.001f * (float)i; },
         48000.0},
        {"short glides between held stretches",
         [] (int i) { return 100.0f + 10.0f * (float)(i / 9 * 9 + std::min (i % 9, 5)); },
         [] (int i) { return 1.0f + (float)(i / 40); },
         [] (int i) { return i % 50 < 3 ? 100.0f + (float)i : 5000.0f; }, [] (int) { return 0.0f; }, 44100.0},
    };
    const int n = 2500;
    const auto inL = noise (n, 0.8f, 41), inR = noise (n, 0.8f, 42);
    for (const VectorUnits units : vectorUnitsToTest())
        for (const auto& p : profiles)
            for (const int modeA : {1, 2, 3, 4})
                for (const int modeB : {5 - modeA, modeA})
                {
                    const HeldVectorUnits held (units);
                    SampleRateContext ctx;
                    ctx.update (p.rate);
                    std::vector<float> cutA (n), qA (n), cutB (n), qB (n);
                    for (int i = 0; i < n; ++i)
                    {
                        cutA[(size_t)i] = p.cutoffA (i);
                        qA[(size_t)i] = p.qA (i);
                        cutB[(size_t)i] = p.cutoffB (i);
                        qB[(size_t)i] = p.qB (i);
                    }
                    OversampledFilter refA (ctx), refB (ctx), pairA (ctx), pairB (ctx), single (ctx);
                    for (auto* f : {&refA, &refB, &pairA, &pairB, &single})
                        f->prepare();
                    for (auto* f : {&refA, &pairA, &single})
                        f->setMode (modeA);
                    refB.setMode (modeB);
                    pairB.setMode (modeB);
                    std::vector<float> want[4], got[6];
                    for (auto& w : want)
                        w.assign (n, 0.0f);
                    for (auto& g : got)
                        g.assign (n, 0.0f);
                    runSampleBySample (refA, refB, inL, inR, cutA, qA, cutB, qB, want);
                    for (int start = 0, length = 5; start < n; start += length, length = length * 7 % 300 + 1)
                    {
                        length = std::min (length, n - start);
                        const size_t s = (size_t)start;
                        OversampledFilter::processPairBlock (
                            pairA, pairB, inL.data() + s, inR.data() + s, cutA.data() + s, qA.data() + s,
                            cutB.data() + s, qB.data() + s, got[0].data() + s, got[1].data() + s,
                            got[2].data() + s, got[3].data() + s, length);
                        OversampledFilter::processBlock (single, inL.data() + s, inR.data() + s,
                                                         cutA.data() + s, qA.data() + s, got[4].data() + s,
                                                         got[5].data() + s, length);
                    }
                    int differences = 0;
                    for (size_t k = 0; k < (size_t)n; ++k)
                    {
                        for (int c = 0; c < 4; ++c)
                            differences += !sameBits (got[c][k], want[c][k]);
                        differences += !sameBits (got[4][k], want[0][k]) + !sameBits (got[5][k], want[1][k]);
                    }
                    EXPECT_EQ (differences, 0)
                        << p.name << ", modes " << modeA << ", " << modeB << ", " << nameOf (units);
                    // Left with the last sample's coefficients, as the sample-by-sample form is.
                    EXPECT_TRUE (sameBits (pairA.svf.getG(), refA.svf.getG()) &&
                                 sameBits (pairB.svf.getNormaliser(), refB.svf.getNormaliser()) &&
                                 sameBits (single.svf.getDamping(), refA.svf.getDamping()))
                        << p.name << ", modes " << modeA << ", " << modeB << ", " << nameOf (units);
                }
}
} // namespace

namespace
{
TEST (FilterBlocks, WideRegistersGiveTheSameNumbers)
{
    const auto units = vectorUnitsToTest();
    if (units.size() < 2)
        GTEST_SKIP() << "no AVX2 on this processor";
    SampleRateContext ctx;
    const int n = 2000;
    const auto inL = noise (n, 0.9f, 31), inR = noise (n, 0.9f, 32);
    std::vector<float> cut (n), q (n, 4.0f);
    for (int i = 0; i < n; ++i)
        cut[(size_t)i] = 200.0f + 5.0f * (float)std::min (i, 1000);
    for (int modeA : {1, 2, 3, 4})
    {
        // Each build's six outputs: the pair's four channels and the filter alone's two.
        const auto run = [&] (VectorUnits u)
        {
            const HeldVectorUnits held (u);
            std::vector<std::vector<float>> out (6, std::vector<float> ((size_t)n));
            OversampledFilter a (ctx), b (ctx), alone (ctx);
            a.prepare();
            b.prepare();
            alone.prepare();
            a.setMode (modeA);
            b.setMode (5 - modeA);
            alone.setMode (modeA);
            for (int start = 0; start < n; start += 250)
            {
                if (start == 1000)
                    a.setMode (modeA % 4 + 1); // a glide from here
                if (start == 1500)
                    alone.setMode (modeA % 4 + 1);
                OversampledFilter::processBlock (alone, inL.data() + start, inR.data() + start,
                                                 cut.data() + start, q.data() + start, out[4].data() + start,
                                                 out[5].data() + start, 250);
                OversampledFilter::processPairBlock (
                    a, b, inL.data() + start, inR.data() + start, cut.data() + start, q.data() + start,
                    cut.data() + start, q.data() + start, out[0].data() + start, out[1].data() + start,
                    out[2].data() + start, out[3].data() + start, 250);
            }
            return out;
        };
        const auto base = run (VectorUnits::base);
        for (size_t u = 1; u < units.size(); ++u)
        {
            const auto got = run (units[u]);
            int differences = 0;
            for (int c = 0; c < 6; ++c)
                for (int i = 0; i < n; ++i)
                    differences += !sameBits (got[(size_t)c][(size_t)i], base[(size_t)c][(size_t)i]);
            EXPECT_EQ (differences, 0) << nameOf (units[u]) << ", mode " << modeA;
        }
    }
}
} // namespace

namespace
{
// The plug-in processes with denormals flushed to zero and read as zero.
struct FlushDenormals
{
    const unsigned saved = _mm_getcsr();
    FlushDenormals() { _mm_setcsr (saved | 0x8040); }
    ~FlushDenormals() { _mm_setcsr (saved); }
};

// The block form under abuse: full-scale input, the cutoff jumping and sweeping end to end
// at the highest resonance and with no resonance, then silence, which must die away.
TEST (FilterForms, StaysBoundedUnderSweepsAndDiesAwayInSilence)
{
    const FlushDenormals flush;
    SampleRateContext ctx;
    ctx.update (44100.0);
    const int n = 44100 * 2, block = 256;
    const auto loud = noise ((size_t)n, 1.0f, 5);
    std::vector<float> cut ((size_t)n), qa ((size_t)n), qb ((size_t)n);
    for (int i = 0; i < n; ++i)
    {
        // a 5 Hz exponential sweep over the whole range, with jumps between its ends
        const double lfo = 0.5 + 0.5 * std::sin (2.0 * 3.14159265358979 * 5.0 * i / 44100.0);
        const bool jump = (i / 700) % 3 == 0;
        cut[(size_t)i] =
            jump ? ((i / 700) % 2 == 0 ? 20.0f : 20000.0f) : (float)(20.0 * std::pow (1000.0, lfo));
        qa[(size_t)i] = 97.488f;
        qb[(size_t)i] = 0.0f;
    }
    for (int mode : {1, 2, 3, 4})
    {
        OversampledFilter a (ctx), b (ctx);
        a.prepare();
        b.prepare();
        a.setMode (mode);
        b.setMode (mode);
        std::vector<float> out[4];
        for (auto& o : out)
            o.assign ((size_t)n, 0.0f);
        const float* in = loud.data();
        float peak = 0;
        for (int start = 0; start < n; start += block)
            OversampledFilter::processPairBlock (
                a, b, in + start, in + start, cut.data() + start, qa.data() + start, cut.data() + start,
                qb.data() + start, out[0].data() + start, out[1].data() + start, out[2].data() + start,
                out[3].data() + start, std::min (block, n - start));
        for (const auto& o : out)
            for (float y : o)
                peak = std::isfinite (y) ? std::max (peak, std::fabs (y)) : INFINITY;
        EXPECT_LT (peak, 200.0f) << "mode " << mode;

        // Four seconds of silence at a resonant 1 kHz.
        const std::vector<float> silence ((size_t)block, 0.0f), c1k ((size_t)block, 1000.0f);
        float tail = 0;
        for (int start = 0; start < 4 * 44100; start += block)
            OversampledFilter::processPairBlock (a, b, silence.data(), silence.data(), c1k.data(), qa.data(),
                                                 c1k.data(), qb.data(), out[0].data(), out[1].data(),
                                                 out[2].data(), out[3].data(), block);
        for (const auto& o : out)
            for (int i = 0; i < block; ++i)
                tail = std::max (tail, std::fabs (o[(size_t)i]));
        // Over 600 dB down: with denormals flushed, nothing is left that could slow the
        // arithmetic, and no tone is kept alive by rounding.
        EXPECT_LT (tail, 1.0e-30f) << "mode " << mode;
    }
}
} // namespace
