/*
 * Checks that an effect core follows its sample rate, scales its meters and routes its channels. A
 * SampleRateContext turns a rate into a factor, and the core is tested both directly and through
 * CoreHarness, where the timing of a volume step shows the effect of that factor. Meter tests
 * compare positions and stored levels with expected values, including non-finite input. Routing
 * tests replace the two process operations with recorders, so they compare buffer pointers and
 * counts rather than audio.
 */
#include "CoreHarness.h"
#include "dsp/SampleRateContext.h"
#include "dsp/VelquorEffectCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct ContextCase
{
    double rate;
    double k;
};

class RateContextTable : public ::testing::TestWithParam<ContextCase>
{
};

TEST_P (RateContextTable, RateFactorAndSmoothingFollowTheRate)
{
    const auto c = GetParam();
    SampleRateContext ctx;
    ctx.update (c.rate);
    EXPECT_EQ (ctx.sampleRate, c.rate);
    EXPECT_NEAR (ctx.rateFactor, c.k, 1e-12);
    EXPECT_EQ (ctx.rateFactorF, (float)c.k);

    // What the smoothers make of it: a step is half way after about 7 ms at every rate.
    CoreHarness h;
    h.setFloat (19, 0.0f); // dry: the output volume alone shapes what comes out
    h.setFloat (20, 0.5f); // 0 dB
    h.prepare (c.rate, 512);
    std::vector<float> l (4096, 0.5f), r (4096, 0.5f);
    h.run (l, r, 512);
    // The timing below assumes a start at exactly 0.5, so the test stops here if the gain has not
    // settled at 1.
    ASSERT_FLOAT_EQ (l.back(), 0.5f);

    h.setFloat (20, 0.25f); // a quarter of the gain
    // A tenth of a second of input, 4410 samples at 44.1 kHz, which leaves the step time to arrive
    // as well as to pass half way.
    std::vector<float> tl ((size_t)c.rate / 10, 0.5f), tr = tl;
    h.run (tl, tr, 512);

    size_t halfWay = 0;
    // The output falls from 0.5 to 0.125, so half way is 0.3125. If it never gets there the count
    // stops at the buffer's end, 100 ms, and the upper limit below fails.
    while (halfWay < tl.size() && tl[halfWay] > 0.5f * (1.0f + 0.25f) / 2.0f)
        ++halfWay;
    const double milliseconds = 1000.0 * (double)halfWay / c.rate;
    EXPECT_GT (milliseconds, 6.0);
    EXPECT_LT (milliseconds, 8.5);
    EXPECT_NEAR (tl.back(), 0.125f, 1e-4f) << "and it arrives";
}

// k = 2 (1 - 2^(-44100 / fs))
INSTANTIATE_TEST_SUITE_P (Rates, RateContextTable,
                          ::testing::Values (ContextCase{44100.0, 1.0},
                                             ContextCase{48000.0, 0.942065726224875},
                                             ContextCase{96000.0, 0.5453974606270446}));

TEST (RateContext, StartsAt44100AndIgnoresRepeatsAndBadRates)
{
    SampleRateContext ctx;
    EXPECT_EQ (ctx.sampleRate, 44100.0);
    EXPECT_EQ (ctx.rateFactor, 1.0); // exact at 44.1 kHz
    EXPECT_FALSE (ctx.update (44100.0));
    EXPECT_TRUE (ctx.update (48000.0));
    EXPECT_FALSE (ctx.update (48000.0));
    // The context holds 48000 by now, so a bad rate that reset it to the default 44100 would show
    // up as well as one that was stored.
    for (double bad :
         {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        EXPECT_FALSE (ctx.update (bad));
        EXPECT_EQ (ctx.sampleRate, 48000.0);
    }
}

struct MeterCase
{
    double level;
    double expected;
};

TEST (EffectCoreMeters, PositionTable)
{
    SampleRateContext ctx;
    VelquorEffectCore core (nullptr, ctx);
    // About 0.9992, the highest position expected for a positive level. Negative levels from -2
    // down are expected at exactly 1.
    const double entry399 = 20.0 * std::log10 (1.99) / 30.0 + 0.8;
    const MeterCase cases[] = {
        {0.0, 0.0},
        {1.0, 0.8},
        {-1.0, 0.8},
        {0.05, 0.0},
        {-0.05, 0.0},
        {1.99, entry399},
        {5.0, entry399},
        {1e30, entry399},
        {-2.0, 1.0},
        {-7.5, 1.0},
        {-1e30, 1.0},
        {0.5, 20.0 * std::log10 (0.5) / 30.0 + 0.8},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::infinity(), entry399},
        {-std::numeric_limits<double>::infinity(), 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (core.getMeterPosition (c.level), c.expected, 1e-12) << "level " << c.level;
}

TEST (EffectCoreMeters, LevelsAreClampedToUnitRange)
{
    SampleRateContext ctx;
    VelquorEffectCore core (nullptr, ctx);
    core.setMeterLevels (-0.5f, 1.5f);
    EXPECT_EQ (core.getMeterLevelLeft(), 0.0f);
    EXPECT_EQ (core.getMeterLevelRight(), 1.0f);
    // The right level was 1 before this call, so reading 0 afterwards shows that NaN replaces the
    // old value instead of being skipped.
    core.setMeterLevels (0.25f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (core.getMeterLevelLeft(), 0.25f);
    EXPECT_EQ (core.getMeterLevelRight(), 0.0f);
}

// Records what processBlock hands to the two process operations.
struct RecordingCore : VelquorEffectCore
{
    using VelquorEffectCore::VelquorEffectCore;
    void processStereo (const float* l, const float* r, float* ol, float* orr, int n, bool b) override
    {
        inL = l, inR = r, outL = ol, outR = orr, samples = n, bypassed = b, stereoCalls++;
    }
    // Leaves the input pointers and outR null, since mono works in place on one buffer.
    void processMono (float* s, int n, bool b) override { outL = s, samples = n, bypassed = b, monoCalls++; }
    const float *inL = nullptr, *inR = nullptr;
    float *outL = nullptr, *outR = nullptr;
    int samples = 0, stereoCalls = 0, monoCalls = 0;
    bool bypassed = false;
};

TEST (EffectCoreBlocks, ChannelRoutingByLayout)
{
    SampleRateContext ctx;
    std::vector<float> a (16), b (16);
    float* channels[] = {a.data(), b.data()};

    RecordingCore monoToStereo (nullptr, ctx);
    // Mono in, stereo out, bypassed: the left buffer feeds both inputs and is also the left
    // output. A stereo process must therefore read both inputs of a sample before writing its left
    // output.
    monoToStereo.processBlock (channels, 16, false, true, true);
    EXPECT_EQ (monoToStereo.stereoCalls, 1);
    EXPECT_EQ (monoToStereo.inL, a.data());
    EXPECT_EQ (monoToStereo.inR, a.data());
    EXPECT_EQ (monoToStereo.outL, a.data());
    EXPECT_EQ (monoToStereo.outR, b.data());
    EXPECT_TRUE (monoToStereo.bypassed);

    RecordingCore stereo (nullptr, ctx);
    // Seven of the sixteen samples, to show that the count is passed on as given.
    stereo.processBlock (channels, 7, true, true, false);
    EXPECT_EQ (stereo.inR, b.data());
    EXPECT_EQ (stereo.samples, 7);

    RecordingCore mono (nullptr, ctx);
    mono.processBlock (channels, 5, false, false, false);
    EXPECT_EQ (mono.monoCalls, 1);
    EXPECT_EQ (mono.stereoCalls, 0);
    EXPECT_EQ (mono.outL, a.data());
    EXPECT_EQ (mono.samples, 5);
}
} // namespace
