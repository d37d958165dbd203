#include "CoreHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Draft, plain path: dynamics at 0 dB, filters off, unity output, so the wet output is the
// shaped input delayed by the look-ahead.
struct PlainCore : CoreHarness
{
    PlainCore()
    {
        setChoice (Id::processingQuality, 0, 4);
        setFloat (Id::outputVolume, 0.5f);
    }
};

TEST (CoreFlow, SmoothersStartAtTheParameterValues)
{
    PlainCore h;
    h.setChoice (Id::signalRouting, 0, 9); // All PRE with type 0: three volume-scaled copies
    h.prepare();
    auto l = sine (1024, 200.0, 44100.0, 0.2f), r = l;
    const auto in = l;
    h.core.processStereo (l.data(), r.data(), l.data(), r.data(), 512, false);
    const float volume = SkorvathCore::filterVolumeForValue (0.8f);
    // from the first block on: no glide from zero in the volumes, threshold or output gain
    for (size_t i = 146; i < 512; ++i)
        ASSERT_NEAR (l[i], 3.0f * volume * in[i - 146], 1e-5f) << i;
}

struct RoutingCase
{
    int routing;
    float expectedGain; // of the plain signal, filters all of type 0 at volume 0.8
};

TEST (CoreFlow, RoutingsWithFiltersOffSumVolumeScaledCopies)
{
    const float v = SkorvathCore::filterVolumeForValue (0.8f);
    const RoutingCase cases[] = {
        {0, 3 * v},     // all PRE: the shaper gets three copies
        {3, 3 * v},     // all POST: three copies of the shaped signal
        {4, 2 * v + v}, // 1-SIDE / 2-PRE: two copies through the shaper, one beside
        {7, v + 2 * v}, // 2-SIDE / 1-PRE
        {9, 3 * v},     // out of range: keeps the previous routing (all POST)
    };
    for (const auto& c : cases)
    {
        PlainCore h;
        h.setChoice (Id::signalRouting, c.routing, 9);
        h.prepare();
        auto l = sine (2048, 300.0, 44100.0, 0.1f), r = l;
        const auto in = l;
        h.run (l, r, 512);
        for (size_t i = 300; i < l.size(); ++i)
            ASSERT_NEAR (l[i], c.expectedGain * in[i - 146], 1e-5f) << "routing " << c.routing << " at " << i;
    }
}

TEST (CoreFlow, SilenceAfterTheInputStopsIsExactlyZero)
{
    PlainCore h;
    h.setFloat (Id::fx, 0.0f); // even the dry path goes quiet
    h.prepare();
    const size_t loud = 4096, quiet = 40000;
    auto l = noise (loud + quiet, 0.5f, 21);
    for (size_t i = loud; i < l.size(); ++i)
        l[i] = (i % 2 ? 1.0f : -1.0f) * 1.5e-5f; // at the detector's level, not above
    auto r = l;
    h.run (l, r, 512);
    // about 27,720 samples after the last loud sample both channels are off
    size_t lastNonZero = 0;
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] != 0.0f || r[i] != 0.0f)
            lastNonZero = i;
    EXPECT_NEAR ((double)lastNonZero, (double)(loud + 27720), 300.0);
    EXPECT_FALSE (h.core.getDetector().active[0]);

    // the first louder sample starts processing again
    std::vector<float> a (512, 0.0f), b (512, 0.0f);
    a[0] = 0.25f;
    h.core.processStereo (a.data(), b.data(), a.data(), b.data(), 512, false);
    EXPECT_TRUE (h.core.getDetector().active[0]);
    EXPECT_EQ (a[146], 0.25f);
}

// The fade around a change of the distortion function.
struct FadeCore : PlainCore
{
    FadeCore (int blockSize)
    {
        prepare (44100.0, blockSize);
        block = blockSize;
    }
    // Runs a steady tone and returns the output's envelope relative to the tone.
    std::vector<float> runTone (size_t n)
    {
        std::vector<float> l (n, 0.25f), r (n, 0.25f);
        run (l, r, block);
        return l;
    }
    int block;
};

TEST (FunctionFade, OutHoldInTiming)
{
    FadeCore h (64);
    const float level = h.runTone (4096).back();
    ASSERT_GT (level, 0.0f);
    h.setChoice (Id::distortionFunction, 2, 6); // Hard clip
    EXPECT_EQ (h.core.getCurrentFunction(), 0);
    const auto out = h.runTone (8192);
    // down in about 2205 samples (two steps of 1/4410 per sample)
    EXPECT_NEAR (out[1000] / level, 1.0f - 2000.0f / 4410.0f, 0.01f);
    size_t firstZero = 0, lastZero = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == 0.0f)
        {
            firstZero = firstZero ? firstZero : i;
            lastZero = i;
        }
    EXPECT_NEAR ((double)firstZero, 2205.0, 2.0);
    // the silence lasts about 5 ms; the switch waits for the next block start
    EXPECT_NEAR ((double)(lastZero - firstZero), 221.0, 64.0 + 2.0);
    EXPECT_EQ (h.core.getCurrentFunction(), 2);
    EXPECT_NEAR (out[lastZero + 2205] / level, 1.0f, 0.01f);
    EXPECT_FALSE (h.core.getFade().active);
}

TEST (FunctionFade, NewFunctionIsNeverHeardInsideTheFadeInWhateverTheBlockSize)
{
    // One block longer than the whole fade: the old function must not fade back in.
    FadeCore h (16384);
    h.runTone (16384);
    h.setChoice (Id::distortionFunction, 2, 6);
    auto out = h.runTone (16384);
    for (size_t i = 2210; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f) << i;
    EXPECT_EQ (h.core.getCurrentFunction(), 0); // the next block takes it
    EXPECT_TRUE (h.core.getFade().awaitingSwitch);
    out = h.runTone (16384);
    EXPECT_EQ (h.core.getCurrentFunction(), 2);
    for (size_t i = 0; i < 200; ++i)
        ASSERT_EQ (out[i], 0.0f) << i;
    EXPECT_GT (std::fabs (out[8000]), 0.0f);
}

TEST (FunctionFade, ChangeDuringAFadeContinuesFromTheCurrentGain)
{
    FadeCore h (64);
    const float level = h.runTone (4096).back();
    h.setChoice (Id::distortionFunction, 1, 6);
    h.runTone (1024);
    const float gainBefore = h.core.getFade().gain;
    EXPECT_LT (gainBefore, 0.6f);
    h.setChoice (Id::distortionFunction, 4, 6);
    EXPECT_EQ (h.core.getFade().gain, gainBefore);
    const auto out = h.runTone (64);
    EXPECT_LT (out[0], level * gainBefore + 1e-6f);

    // and from within the fade-in
    h.runTone (2400); // past the silence, fading in
    const float rising = h.core.getFade().gain;
    ASSERT_GT (rising, 0.0f);
    ASSERT_LT (rising, 1.0f);
    h.setChoice (Id::distortionFunction, 5, 6);
    EXPECT_EQ (h.core.getFade().gain, rising);
    EXPECT_EQ (h.core.getFade().state, FunctionSwitchFade::fadingOut);
}

TEST (FunctionFade, ChangeWhileSilentTakesEffectAtOnce)
{
    FadeCore h (256);
    h.setChoice (Id::distortionFunction, 4, 6);
    EXPECT_EQ (h.core.getCurrentFunction(), 4);
    EXPECT_FALSE (h.core.getFade().active);
}

// Material held by a stage that stood still must not come back.
TEST (StaleAudio, LeavingBypassDoesNotReplayOldMaterial)
{
    PlainCore h;
    h.setBool (Id::limiter, true);
    h.setChoice (Id::processingQuality, 3, 4);
    h.prepare();
    auto l = noise (4096, 0.8f, 31), r = l;
    h.run (l, r, 512);
    std::vector<float> s (4096, 0.0f), t (4096, 0.0f);
    h.run (s, t, 512, true);
    // the dry line holds only silence now; everything else was frozen with noise in it
    std::fill (s.begin(), s.end(), 0.0f);
    std::fill (t.begin(), t.end(), 0.0f);
    h.run (s, t, 512);
    EXPECT_EQ (peakOf (s, 0, s.size()), 0.0f);
    EXPECT_EQ (peakOf (t, 0, t.size()), 0.0f);
}

TEST (StaleAudio, SwitchingTheLimiterOnDoesNotReplayOldMaterial)
{
    PlainCore h;
    h.setBool (Id::limiter, true);
    h.prepare();
    auto l = noise (4096, 0.8f, 32), r = l;
    h.run (l, r, 512);
    h.setBool (Id::limiter, false);
    std::vector<float> s (4096, 0.0f), t (4096, 0.0f);
    h.run (s, t, 512); // flushes the dynamics; the limiter stands still
    h.setBool (Id::limiter, true);
    std::fill (s.begin(), s.end(), 0.0f);
    std::fill (t.begin(), t.end(), 0.0f);
    h.run (s, t, 512);
    EXPECT_EQ (peakOf (s, 0, s.size()), 0.0f);
}

TEST (StaleAudio, ChangingTheQualityDoesNotReplayOldMaterial)
{
    PlainCore h;
    h.setChoice (Id::processingQuality, 3, 4);
    h.prepare();
    auto l = noise (4096, 0.8f, 33), r = l;
    h.run (l, r, 512);
    h.setChoice (Id::processingQuality, 1, 4);
    std::vector<float> s (4096, 0.0f), t (4096, 0.0f);
    h.run (s, t, 512);
    h.setChoice (Id::processingQuality, 3, 4);
    std::fill (s.begin(), s.end(), 0.0f);
    std::fill (t.begin(), t.end(), 0.0f);
    h.run (s, t, 512);
    EXPECT_EQ (peakOf (s, 0, s.size()), 0.0f);
}

TEST (Robustness, NonFiniteInputIsTreatedAsSilence)
{
    CoreHarness a, b;
    for (auto* h : {&a, &b})
    {
        h->setChoice (Id::filter1Type, 1, 5);
        h->setChoice (Id::filter2Type, 3, 5);
        h->setChoice (Id::signalRouting, 6, 9);
        h->setBool (Id::limiter, true);
        h->setFloat (Id::preamp, 0.5f);
        h->prepare();
    }
    auto l = noise (8192, 0.5f, 41), r = noise (8192, 0.5f, 42);
    auto l2 = l, r2 = r;
    for (size_t i = 1000; i < 1100; ++i)
    {
        l[i] = std::numeric_limits<float>::quiet_NaN();
        r[i] = i % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        l2[i] = r2[i] = 0.0f;
    }
    a.run (l, r, 256);
    b.run (l2, r2, 256);
    EXPECT_EQ (l, l2);
    EXPECT_EQ (r, r2);
    for (float x : l)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (Robustness, OversizedBlockRunsInPiecesOfThePreparedSize)
{
    CoreHarness a, b;
    for (auto* h : {&a, &b})
    {
        h->setChoice (Id::filter1Type, 2, 5);
        h->setChoice (Id::signalRouting, 5, 9);
        h->setChoice (Id::processingQuality, 2, 4);
        h->prepare (44100.0, 256);
    }
    auto l = noise (5000, 0.5f, 51), r = noise (5000, 0.5f, 52);
    auto l2 = l, r2 = r;
    a.core.processStereo (l.data(), r.data(), l.data(), r.data(), (int)l.size(), false);
    b.run (l2, r2, 256);
    EXPECT_EQ (l, l2);
    EXPECT_EQ (r, r2);
}

class EveryRate : public ::testing::TestWithParam<double>
{
};

TEST_P (EveryRate, NoiseBurstsAndLongBlocksStayFinite)
{
    CoreHarness h;
    h.setChoice (Id::filter1Type, 1, 5);
    h.setChoice (Id::filter2Type, 2, 5);
    h.setChoice (Id::filter3Type, 4, 5);
    h.setChoice (Id::signalRouting, 6, 9);
    h.setChoice (Id::processingQuality, 3, 4);
    h.setBool (Id::limiter, true);
    h.setFloat (Id::preamp, 1.0f);
    h.setFloat (Id::shape, 1.0f);
    h.setFloat (Id::dynamics, 0.0f);
    h.setFloat (Id::filter1Resonance, 1.0f);
    h.prepare (GetParam(), 512);
    EXPECT_GT (h.core.getLineLength(), 512 + h.core.getDynamicsLatency() + h.core.getLimiterLatency() + 33);
    auto l = noise (20000, 2.0f, 61), r = noise (20000, 2.0f, 62);
    for (size_t i = 5000; i < 5050; ++i)
        l[i] = std::numeric_limits<float>::quiet_NaN();
    h.core.processStereo (l.data(), r.data(), l.data(), r.data(), 3000, false); // oversized
    h.run (l, r, 512);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (l[i])) << i;
        ASSERT_TRUE (std::isfinite (r[i])) << i;
    }
    std::vector<float> m = noise (4000, 1.0f, 63);
    h.core.processMono (m.data(), (int)m.size(), false);
    for (float x : m)
        ASSERT_TRUE (std::isfinite (x));
}

INSTANTIATE_TEST_SUITE_P (Rates, EveryRate,
                          ::testing::Values (22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0,
                                             352800.0, 384000.0));

TEST (Levels, ClipLevelsAreNeverNegativeAndMetersFallWhileBypassed)
{
    // Crossover between t and 2t gives a negative positive excursion.
    PlainCore h;
    h.setChoice (Id::distortionFunction, 3, 6);
    h.setFloat (Id::threshold, 0.9f); // threshold gain about 0.57
    h.prepare();
    const float t = (float)std::pow (10.0, -48.0 * 0.1 / 20.0);
    std::vector<float> l (8192, 1.2f * t), r (8192, -1.2f * t);
    h.run (l, r, 512);
    EXPECT_GE (h.core.getPositiveClipLevel(), 0.0f);
    EXPECT_GE (h.core.getNegativeClipLevel(), 0.0f);
    EXPECT_EQ (h.core.getPositiveClipLevel(), 0.0f); // its smoothed value is below zero

    std::vector<float> loud (4096, 0.9f), loudR (4096, 0.9f);
    h.setChoice (Id::distortionFunction, 0, 6);
    h.run (loud, loudR, 512);
    EXPECT_GT (h.core.getPositiveClipLevel(), 0.0f);
    const float meter = h.core.getMeterLevelLeft();
    EXPECT_GT (meter, 0.5f);
    std::vector<float> s (44100, 0.0f), u (44100, 0.0f);
    h.run (s, u, 441, true);
    EXPECT_NEAR (h.core.getMeterLevelLeft() / meter, std::pow (0.9999, 44100.0), 0.002);
}
} // namespace

namespace
{
// The core works on whole blocks in stages (dynamics, filters before and after the shaper,
// resamplers two samples at a time); how the host cuts the signal must not show in the
// output.
TEST (CoreFlow, BlockSizeDoesNotChangeTheOutput)
{
    struct Case
    {
        int routing, quality;
    };
    const Case cases[] = {
        {3, 1}, // All POST: a pair and a single filter after the shaper
        {6, 1}, // SIDE / PRE / POST
        {0, 2}, // All PRE
        {8, 3}, // 2-SIDE / 1-POST
        {1, 0}, // 2-PRE / 1-POST at the base rate
    };
    for (const auto& c : cases)
    {
        const auto render = [&] (int blockSize)
        {
            CoreHarness h;
            h.setFloat (Id::dynamics, 0.4f);
            h.setFloat (Id::preamp, 0.5f);
            h.setFloat (Id::threshold, 0.4f);
            h.setFloat (Id::shape, 0.3f);
            for (int f = 0; f < 3; ++f)
            {
                h.setChoice (Id::filterType (f), 1 + (f + c.routing) % 4, 5);
                h.setFloat (Id::filterCutoff (f), 0.3f + 0.2f * (float)f);
                h.setFloat (Id::filterResonance (f), 0.6f);
            }
            h.setChoice (Id::signalRouting, c.routing, 9);
            h.setChoice (Id::processingQuality, c.quality, 4);
            h.prepare (44100.0, 512);
            // A cutoff that glides through the silence at the start on into the sound.
            h.setFloat (Id::filterCutoff (1), 0.1f);
            // The input starts and stops inside blocks. (A pause long enough for the
            // detector to let go would not do: the stages before the shaper run to the end
            // of the block it lets go in.)
            auto l = noise (20000, 0.8f, 5), r = noise (20000, 0.3f, 6);
            for (size_t i = 0; i < l.size(); ++i)
                if (i < 1000 || i > 5000)
                    l[i] = r[i] = 0.0f;
            h.run (l, r, blockSize);
            // A new cutoff, so the coefficients glide inside blocks.
            h.setFloat (Id::filter1Cutoff, 0.9f);
            auto l2 = noise (4000, 0.5f, 7), r2 = noise (4000, 0.5f, 8);
            h.run (l2, r2, blockSize);
            l.insert (l.end(), l2.begin(), l2.end());
            r.insert (r.end(), r2.begin(), r2.end());
            // Long enough for every glide to come to rest, then one more change: the glides
            // stand still and start again inside blocks.
            auto l3 = noise (30000, 0.5f, 9), r3 = noise (30000, 0.5f, 10);
            h.run (l3, r3, blockSize);
            h.setFloat (Id::filterResonance (1), 0.2f);
            h.setFloat (Id::threshold, 0.7f);
            auto l4 = noise (3000, 0.5f, 11), r4 = noise (3000, 0.5f, 12);
            h.run (l4, r4, blockSize);
            for (const auto* part : {&l3, &l4})
                l.insert (l.end(), part->begin(), part->end());
            for (const auto* part : {&r3, &r4})
                r.insert (r.end(), part->begin(), part->end());
            return std::make_pair (l, r);
        };
        const auto whole = render (512);
        for (int blockSize : {1, 7, 333})
        {
            const auto pieces = render (blockSize);
            ASSERT_EQ (whole.first, pieces.first) << "routing " << c.routing << " block " << blockSize;
            ASSERT_EQ (whole.second, pieces.second) << "routing " << c.routing << " block " << blockSize;
        }
    }
}
} // namespace

// The signal detector as the stereo block takes it: runs that switch a channel on from
// silence, and runs where some samples of a channel are not above the trigger level (at it,
// zero, non-finite) and the rest are. Its state after every block, and the output, must be
// those of sample-by-sample processing.
TEST (CoreFlow, DetectorFollowsEachSampleOfTheBlock)
{
    struct Case
    {
        const char* what;
        int blockSize;
        std::vector<float> (*input) (size_t n, int blockSize, bool left);
    };
    const Case cases[] = {
        {"a single sample switches the left on, mid-block", 512,
         [] (size_t n, int, bool left)
         {
             std::vector<float> v (n, 0.0f);
             if (left)
                 v[700] = 0.3f;
             return v;
         }},
        {"a single sample just above the level in a block's last few", 37,
         [] (size_t n, int, bool left)
         {
             std::vector<float> v (n, 0.0f);
             v[left ? 36 : 36 + 37 * 3] = 2.0e-5f;
             return v;
         }},
        {"the right's last three of each block at the level", 37,
         [] (size_t n, int block, bool left)
         {
             auto v = noise (n, 0.5f, left ? 31 : 32);
             if (!left)
                 for (size_t i = 0; i < n; ++i)
                     if ((int)(i % (size_t)block) >= block - 3)
                         v[i] = (i % 2 ? 1.0f : -1.0f) * SignalDetector::triggerLevel;
             return v;
         }},
        {"a NaN in the middle of each of the right's blocks", 512,
         [] (size_t n, int block, bool left)
         {
             auto v = noise (n, 0.5f, left ? 33 : 34);
             if (!left)
                 for (size_t i = (size_t)block / 2; i < n; i += (size_t)block)
                     v[i] = std::numeric_limits<float>::quiet_NaN();
             return v;
         }},
        {"the left's first sample of each block zero, the last infinite", 8,
         [] (size_t n, int block, bool left)
         {
             auto v = noise (n, 0.5f, left ? 35 : 36);
             if (left)
                 for (size_t i = 0; i < n; i += (size_t)block)
                 {
                     v[i] = 0.0f;
                     v[i + (size_t)block - 1] = std::numeric_limits<float>::infinity();
                 }
             return v;
         }},
    };
    for (const auto& c : cases)
    {
        const size_t n = 4 * 512;
        CoreHarness whole, single;
        for (auto* h : {&whole, &single})
        {
            h->setFloat (Id::shape, 0.4f);
            h->setFloat (Id::preamp, 0.3f);
            h->prepare (44100.0, 512);
        }
        auto l = c.input (n, c.blockSize, true), r = c.input (n, c.blockSize, false);
        auto l1 = l, r1 = r;
        for (size_t i = 0; i < n; i += (size_t)c.blockSize)
        {
            const int count = (int)std::min ((size_t)c.blockSize, n - i);
            whole.core.processStereo (l.data() + i, r.data() + i, l.data() + i, r.data() + i, count, false);
            for (int k = 0; k < count; ++k)
                single.core.processStereo (l1.data() + i + k, r1.data() + i + k, l1.data() + i + k,
                                           r1.data() + i + k, 1, false);
            const auto& a = whole.core.getDetector();
            const auto& b = single.core.getDetector();
            for (int ch = 0; ch < 2; ++ch)
            {
                ASSERT_EQ (a.active[ch], b.active[ch]) << c.what << ", channel " << ch << ", block at " << i;
                ASSERT_EQ (a.envelope[ch], b.envelope[ch])
                    << c.what << ", channel " << ch << ", block at " << i;
            }
        }
        EXPECT_EQ (l, l1) << c.what;
        EXPECT_EQ (r, r1) << c.what;
    }
}
