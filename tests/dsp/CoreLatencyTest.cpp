/*
 * Checks the latency the core reports and that its dry and bypassed outputs are the input shifted
 * by just that many samples. The reported figure is first compared with fixed numbers per rate,
 * quality and limiter state. The later tests then read it back from the core and use it as the
 * offset between output and a saved copy of the input, so a wrong report fails there as well.
 * Comparisons are by bits, which leaves no room for rounding on the dry path.
 */
#include "CoreHarness.h"

#include <gtest/gtest.h>

namespace
{
struct LatencyCase
{
    // The look-ahead is 0.003319 s cut to whole samples, so 44100 Hz gives 146.37, hence 146. The
    // figures per quality already hold it once, for the dynamics; quality adds 0, 17, 17 or 33
    // samples at each rate listed below.
    double rate;
    int lookAhead;    // dynamics and limiter look-ahead
    int byQuality[4]; // limiter off
};

class CoreLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// Prepares once, then changes quality and limiter: the reported latency must follow the parameters
// without another prepare. At 44100 Hz and quality 1 it goes from 163 to 163 + 146 = 309 when the
// limiter comes on.
TEST_P (CoreLatency, SumOfQualityDynamicsAndLimiter)
{
    const auto c = GetParam();
    CoreHarness h;
    h.prepare (c.rate);
    for (int q = 0; q < 4; ++q)
    {
        h.setChoice (Id::processingQuality, q, 4);
        h.setBool (Id::limiter, false);
        EXPECT_EQ (h.core.getLatencySamples(), c.byQuality[q]) << "quality " << q;
        h.setBool (Id::limiter, true);
        EXPECT_EQ (h.core.getLatencySamples(), c.byQuality[q] + c.lookAhead) << "quality " << q;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, CoreLatency,
                          ::testing::Values (LatencyCase{44100.0, 146, {146, 163, 163, 179}},
                                             LatencyCase{48000.0, 159, {159, 176, 176, 192}},
                                             LatencyCase{96000.0, 318, {318, 335, 335, 351}}));

// Quality stays at the harness's choice of 1, which gives the 163 and 176; the second term is the
// limiter's look-ahead. The second prepare reuses the same core, so figures kept from the old rate
// would show.
TEST (CoreLatency, FollowsTheRateOnPrepare)
{
    CoreHarness h;
    h.setBool (Id::limiter, true);
    h.prepare (44100.0);
    EXPECT_EQ (h.core.getLatencySamples(), 163 + 146);
    h.prepare (48000.0);
    EXPECT_EQ (h.core.getLatencySamples(), 176 + 159);
}

// With everything wet-side switched on, "FX" at 0 and unity output the core must be a
// pure delay of exactly the reported latency, bit for bit.
struct NullCase
{
    int quality;
    int routing;
};

class CoreNull : public ::testing::TestWithParam<NullCase>
{
};

// Parameters are set before prepare so that no glide is running when the first sample is compared.
// The output volume of 0.5 has to be exact unity, since any other gain would change the bits.
TEST_P (CoreNull, DryOutputIsTheInputDelayedByTheLatency)
{
    const auto c = GetParam();
    CoreHarness h;
    h.setChoice (Id::processingQuality, c.quality, 4);
    h.setChoice (Id::signalRouting, c.routing, 9);
    h.setChoice (Id::filter1Type, 1, 5);
    h.setChoice (Id::filter2Type, 2, 5);
    h.setChoice (Id::filter3Type, 4, 5);
    h.setFloat (Id::preamp, 0.7f); // a lot of preamp, so the wet path differs from the dry one
    h.setFloat (Id::dynamics, 0.3f);
    h.setFloat (Id::fx, 0.0f);
    h.setFloat (Id::outputVolume, 0.5f);
    h.prepare (44100.0, 256);

    const size_t n = 6000;
    auto inL = noise (n, 0.7f, 1), inR = noise (n, 0.4f, 2);
    auto l = inL, r = inR;
    // blocks of irregular length, as the effect layer makes them at MIDI events
    size_t i = 0;
    // One round is 888 samples, and no length exceeds the 256 given to prepare. After six rounds
    // 672 samples remain, so the final block is cut from 256 to 43.
    const int lengths[] = {1, 255, 256, 17, 100, 256, 3};
    for (int k = 0; i < n; ++k)
    {
        const int len = (int)std::min ((size_t)lengths[k % 7], n - i);
        h.core.processStereo (l.data() + i, r.data() + i, l.data() + i, r.data() + i, len, false);
        i += (size_t)len;
    }

    const size_t latency = (size_t)h.core.getLatencySamples();
    size_t mismatches = 0;
    for (size_t s = 0; s < n; ++s)
    {
        // Until the delay has filled, the output must be positive zero; even -0.0f counts as a
        // mismatch.
        const float wantL = s >= latency ? inL[s - latency] : 0.0f;
        const float wantR = s >= latency ? inR[s - latency] : 0.0f;
        if (!sameBits (l[s], wantL) || !sameBits (r[s], wantR))
            ++mismatches;
    }
    EXPECT_EQ (mismatches, 0u) << "latency " << latency;
}

// Crosses each of the 4 qualities with each of the 9 routings, 36 cases, because the dry delay
// must match the latency whichever wet path runs beside it.
std::vector<NullCase> allQualitiesAndRoutings()
{
    std::vector<NullCase> v;
    for (int q = 0; q < 4; ++q)
        for (int r = 0; r < 9; ++r)
            v.push_back ({q, r});
    return v;
}

INSTANTIATE_TEST_SUITE_P (QualityAndRouting, CoreNull, ::testing::ValuesIn (allQualitiesAndRoutings()));

TEST (CoreNull, MonoDryOutputIsTheInputDelayed)
{
    CoreHarness h;
    h.setChoice (Id::processingQuality, 3, 4);
    h.setChoice (Id::filter1Type, 1, 5);
    h.setFloat (Id::fx, 0.0f);
    h.setFloat (Id::outputVolume, 0.5f);
    h.prepare (44100.0, 128);
    const auto in = noise (3000, 0.5f, 3);
    auto x = in;
    // 3000 is no multiple of 128, so the last call gets 56 samples.
    for (size_t i = 0; i < x.size(); i += 128)
        h.core.processMono (x.data() + i, (int)std::min<size_t> (128, x.size() - i), false);
    const size_t latency = (size_t)h.core.getLatencySamples();
    for (size_t s = latency; s < x.size(); ++s)
        ASSERT_TRUE (sameBits (x[s], in[s - latency])) << s;
}

class CoreBypass : public ::testing::TestWithParam<bool>
{
};

// The parameter is the limiter switch. Bypass is on from the very first block, so there is no
// crossover and the comparison can start at sample 0. The preamp would alter any sample that took
// the processed path.
TEST_P (CoreBypass, BypassedBlockIsTheInputDelayedByTheLatency)
{
    CoreHarness h;
    h.setBool (Id::limiter, GetParam());
    h.setChoice (Id::processingQuality, 2, 4);
    h.setFloat (Id::preamp, 0.5f);
    h.prepare (48000.0, 512);
    const size_t n = 4096;
    auto inL = noise (n, 0.9f, 4), inR = noise (n, 0.9f, 5);
    auto l = inL, r = inR;
    h.run (l, r, 512, true);
    const size_t latency = (size_t)h.core.getLatencySamples();
    // Bypass must not shorten the reported latency: the limiter's 159 samples still count on top
    // of 176.
    EXPECT_EQ (latency, GetParam() ? 176u + 159u : 176u);
    for (size_t s = 0; s < n; ++s)
    {
        ASSERT_TRUE (sameBits (l[s], s >= latency ? inL[s - latency] : 0.0f)) << s;
        ASSERT_TRUE (sameBits (r[s], s >= latency ? inR[s - latency] : 0.0f)) << s;
    }
}

INSTANTIATE_TEST_SUITE_P (LimiterOffAndOn, CoreBypass, ::testing::Bool());

// Into bypass the processed output crosses over into the bypassed one as it does out of
// bypass; from the end of that crossover the output is the input delayed by the latency.
TEST (CoreBypass, EnteringBypassCrossesOverThenNulls)
{
    for (const bool limiter : {false, true})
        for (const bool stereo : {true, false})
            for (const int blockSize : {512, 37})
            {
                SCOPED_TRACE (testing::Message() << "limiter " << limiter << (stereo ? ", stereo" : ", mono")
                                                 << ", blocks of " << blockSize);
                CoreHarness h;
                h.setBool (Id::limiter, limiter);
                h.setFloat (Id::preamp, 0.5f);
                h.prepare (48000.0, blockSize);
                const size_t n = 8192, bypassFrom = 3000;
                // 5 ms at 48000 Hz, which is 240 samples.
                const auto crossover = (size_t)(0.005 * 48000.0);
                auto inL = noise (n, 0.9f, 8), inR = noise (n, 0.9f, 9);
                auto l = inL, r = inR;
                for (size_t i = 0; i < n; i += (size_t)blockSize)
                {
                    // The blocks break at the switch, as a host's do.
                    const size_t end = std::min ({n, i + (size_t)blockSize, i < bypassFrom ? bypassFrom : n});
                    const int count = (int)(end - i);
                    // One flag serves the whole block, since no block spans sample 3000. In blocks
                    // of 37 the one starting at 2997 is cut to 3 samples.
                    const bool bypassed = i >= bypassFrom;
                    if (stereo)
                        h.core.processStereo (l.data() + i, r.data() + i, l.data() + i, r.data() + i, count,
                                              bypassed);
                    else
                        h.core.processMono (l.data() + i, count, bypassed);
                    // Undoes the loop's own step, so that the next block starts at end even after
                    // a shortened one: from 3000 this sets 2963, and adding 37 gives 3000 again.
                    i = end - (size_t)blockSize;
                }
                const size_t latency = (size_t)h.core.getLatencySamples();
                size_t differing = 0;
                // The index can't go below zero, as the switch at 3000 lies well past the largest
                // latency here, 176 + 159 = 335. More than half of the 240 samples must differ; an
                // immediate jump to the bypassed signal would give none.
                for (size_t s = bypassFrom; s < bypassFrom + crossover; ++s)
                    differing += sameBits (l[s], inL[s - latency]) ? 0 : 1;
                EXPECT_GT (differing, crossover / 2) << "the processed output plays into the crossover";
                for (size_t s = bypassFrom + crossover; s < n; ++s)
                {
                    ASSERT_TRUE (sameBits (l[s], inL[s - latency])) << s;
                    // Mono calls never touch r, so it is compared in stereo only.
                    ASSERT_TRUE (!stereo || sameBits (r[s], inR[s - latency])) << s;
                }
            }
}

TEST (CoreBypass, SwitchingBypassKeepsTheDryTiming)
{
    // Dry output, bypass in the middle: the join is seamless because both paths delay by
    // the same amount.
    CoreHarness h;
    h.setFloat (Id::fx, 0.0f);
    h.setFloat (Id::outputVolume, 0.5f);
    h.prepare (44100.0, 256);
    const size_t n = 4096;
    auto inL = noise (n, 0.5f, 6), inR = noise (n, 0.5f, 7);
    auto l = inL, r = inR;
    // Of the 16 blocks, numbers 1, 4, 7, 10 and 13 are bypassed, so bypass is both entered and
    // left several times. Even the crossovers must return the exact dry bits.
    for (size_t i = 0; i < n; i += 256)
        h.core.processStereo (l.data() + i, r.data() + i, l.data() + i, r.data() + i, 256,
                              (i / 256) % 3 == 1);
    const size_t latency = (size_t)h.core.getLatencySamples();
    for (size_t s = latency; s < n; ++s)
        ASSERT_TRUE (sameBits (l[s], inL[s - latency])) << s;
}
} // namespace
