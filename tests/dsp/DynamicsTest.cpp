#include "CoreHarness.h"
#include "dsp/LookAheadDynamics.h"
#include "dsp/OutputLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include <xmmintrin.h>

namespace
{
float db (float x)
{
    return 20.0f * std::log10 (x);
}

TEST (Dynamics, AtZeroDbThresholdQuietSignalsPassDelayed)
{
    SampleRateContext ctx;
    LookAheadDynamics dyn (ctx);
    dyn.setThreshold (0.0f);
    dyn.setMakeUpEnabled (true);
    dyn.prepare();
    const int D = dyn.getLookAhead();
    EXPECT_EQ (D, 146);
    const auto in = noise (2000, 0.9f, 11);
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float y = dyn.processMono (in[i]);
        ASSERT_EQ (y, i >= (size_t)D ? in[i - (size_t)D] : 0.0f) << i;
    }
}

TEST (Dynamics, FullScaleAtMinus40DbWithAndWithoutMakeUp)
{
    for (bool makeUp : {false, true})
    {
        SampleRateContext ctx;
        LookAheadDynamics dyn (ctx);
        dyn.setTimes (0.1f, 100.0f);
        dyn.setThreshold (-40.0f);
        dyn.setMakeUpEnabled (makeUp);
        dyn.prepare();
        float y = 0;
        for (int i = 0; i < 44100; ++i)
            y = dyn.processMono (1.0f);
        // 4 dB above the threshold after 10:1, then about +20 dB of make-up
        EXPECT_NEAR (db (y), makeUp ? -16.0f : -36.0f, 0.3f) << makeUp;
    }
    EXPECT_NEAR (db (LookAheadDynamics::makeUpGainFor (-40.0f)), 20.0f, 0.1f);
    EXPECT_NEAR (db (LookAheadDynamics::makeUpGainFor (-20.0f)), 4.9f, 0.1f);
    EXPECT_EQ (LookAheadDynamics::makeUpGainFor (0.0f), 1.0f);
}

TEST (Dynamics, LevelsBeyondFullScaleMeasureAsFullScaleAndSilenceAsMinus320)
{
    SampleRateContext ctx;
    LookAheadDynamics a (ctx), b (ctx);
    a.setThreshold (-20.0f);
    b.setThreshold (-20.0f);
    a.prepare();
    b.prepare();
    float ya = 0, yb = 0;
    for (int i = 0; i < 20000; ++i)
    {
        ya = a.processMono (i % 2 ? 1.0f : -1.0f);
        yb = b.processMono (i % 2 ? 3.0f : -3.0f);
    }
    EXPECT_FLOAT_EQ (std::fabs (yb), 3.0f * std::fabs (ya));
    EXPECT_EQ (a.getLevelTable()[0], -320.0f);
    EXPECT_NEAR (a.getLevelTable()[32767], 0.0f, 1e-4f);
    EXPECT_EQ (a.getGainTable()[0], 1.0f);
    EXPECT_NEAR (db (a.getGainTable()[32767]), -40.0f, 1e-3f);
}

TEST (Dynamics, BlockFormMatchesSampleBySample)
{
    // Runs of every length around the block form's inner run, through a threshold glide
    // and levels above and below it; then, once the glides have settled (where the block
    // form takes its table look-ups many samples at a time), the same again, with silence
    // and levels beyond full scale among them. With make-up and without, at rates where the
    // look-ahead is shorter than the inner run (8 kHz), where the ring is no longer than it
    // must be (384 kHz) and between; with the block form held to each vector unit this
    // processor has.
    for (const VectorUnits units : {VectorUnits::base, VectorUnits::avx2, VectorUnits::avx512})
    {
        if (vectorUnitsAtMost (units) != units)
            continue;
        LookAheadDynamics::limitVectorUnits (units);
        for (const double rate : {8000.0, 44100.0, 48000.0, 384000.0})
            for (const bool makeUp : {true, false})
            {
                SampleRateContext ctx;
                ctx.update (rate);
                LookAheadDynamics a (ctx), b (ctx);
                for (auto* d : {&a, &b})
                {
                    d->setThreshold (-12.0f);
                    d->setMakeUpEnabled (makeUp);
                    d->prepare();
                    d->setThreshold (-30.0f);
                }
                int differences = 0, index = 0;
                for (int length :
                     {1, 31, 32, 33, 100, 7, 64, 500, 40000, 1, 31, 32, 33, 100, 7, 64, 500, 48, 17, 1999, 3})
                {
                    std::vector<float> l ((size_t)length), r ((size_t)length), al ((size_t)length),
                        ar ((size_t)length), bl ((size_t)length), br ((size_t)length);
                    for (int i = 0; i < length; ++i, ++index)
                    {
                        const float level = index % 300 < 150 ? 1.5f : (index % 1000 < 900 ? 0.02f : 0.0f);
                        l[(size_t)i] = level * std::sin (0.05f * (float)index);
                        r[(size_t)i] = 0.5f * level * std::cos (0.03f * (float)index);
                        a.processStereo (l[(size_t)i], r[(size_t)i], al[(size_t)i], ar[(size_t)i]);
                    }
                    b.processStereoBlock (l.data(), r.data(), bl.data(), br.data(), length);
                    for (int i = 0; i < length; ++i)
                        differences += !sameBits (al[(size_t)i], bl[(size_t)i]) +
                                       !sameBits (ar[(size_t)i], br[(size_t)i]);
                }
                EXPECT_EQ (differences, 0) << rate << (makeUp ? " Hz with make-up" : " Hz without make-up")
                                           << ", vector units " << (int)units;
            }
    }
    LookAheadDynamics::limitVectorUnits (VectorUnits::avx512);
}

TEST (Dynamics, EnvelopeStepTakesTheCoefficientTheComparisonGives)
{
    // The step chooses between its two products by size; it must give what choosing the
    // coefficient by comparing the level with the envelope gives, to the bit: on both sides,
    // on the envelope itself, a float away from it, where the difference underflows (with
    // denormals flushed to zero as the plug-in runs, and without), and with either
    // coefficient the larger.
    std::vector<float> values = {0.0f, -0.0f, 1e-38f, 1.2e-38f, 1e-30f, 0.5f,
                                 1.0f, 3.0f,  40.0f,  320.0f,   1e30f,  -2.0f};
    for (size_t i = 0, n = values.size(); i < n; ++i)
    {
        values.push_back (std::nextafter (values[i], 0.0f));
        values.push_back (std::nextafter (values[i], INFINITY));
    }
    const std::pair<float, float> coefficients[] = {
        {0.9997917f, 0.8124f}, {0.2f, 0.95f}, {0.5f, 0.5f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    const unsigned saved = _mm_getcsr();
    int differences = 0, cases = 0;
    for (const unsigned flush : {0u, 0x8040u})
    {
        _mm_setcsr ((saved & ~0x8040u) | flush);
        for (const auto& [release, attack] : coefficients)
            for (const float e : values)
                for (const float over : values)
                {
                    const float expected = over + (e - over) * (over <= e ? release : attack);
                    const float step =
                        LookAheadDynamics::envelopeStep (e, over, release, attack, release >= attack);
                    differences += !sameBits (step, expected);
                    ++cases;
                }
    }
    _mm_setcsr (saved);
    EXPECT_EQ (differences, 0) << "of " << cases;
}

template <typename Lanes> void expectPushesAtOnceMatchOneAtATime()
{
    // At every half-width, with the windows centred and moved to the newest values, the
    // averages of one push of all the lanes must be those of single pushes, and so must
    // every push after them.
    constexpr int n = (int)(sizeof (Lanes) / sizeof (float));
    std::mt19937 rng (9);
    std::uniform_real_distribution<float> d (0.0f, 40.0f);
    int differences = 0, wide = 0;
    for (int a = 1; a <= 64; ++a)
        for (const int age : {1000, 140, 60})
        {
            CascadedAverage one, many;
            for (auto* average : {&one, &many})
            {
                average->setRate (441000.0 / ((double)a + 0.5));
                average->reachBackAtMost (age);
            }
            ASSERT_EQ (one.halfWidth, a);
            for (int i = 0; i < 700;)
            {
                float values[n], single[n], together[n];
                for (auto& v : values)
                    v = d (rng);
                const bool atOnce = many.canPush (n);
                if (atOnce)
                    many.pushLanes<Lanes> (values, together), ++wide;
                for (int k = 0; k < (atOnce ? n : 1); ++k)
                {
                    single[k] = one.push (values[k]);
                    if (!atOnce)
                        together[k] = many.push (values[k]);
                    differences += !sameBits (single[k], together[k]);
                }
                i += atOnce ? n : 1;
            }
        }
    EXPECT_EQ (differences, 0) << n << " lanes";
    EXPECT_GT (wide, 16000 / n) << n << " lanes"; // the form of many lanes ran
}

TEST (Averages, PushesOfEightAndSixteenAtOnceMatchOneAtATime)
{
    // The AVX2 dynamics push eight values at once, the AVX-512 ones sixteen.
    typedef float Floats8 __attribute__ ((vector_size (32)));
    typedef float Floats16 __attribute__ ((vector_size (64)));
    expectPushesAtOnceMatchOneAtATime<Floats8>();
    expectPushesAtOnceMatchOneAtATime<Floats16>();
}

TEST (Dynamics, RingIsLongerThanTheLookAheadAtEveryRate)
{
    for (double rate : {22050.0, 44100.0, 96000.0, 192000.0, 352800.0, 384000.0})
    {
        SampleRateContext ctx;
        ctx.update (rate);
        LookAheadDynamics dyn (ctx);
        dyn.prepare();
        EXPECT_EQ (dyn.getLookAhead(), (int)(0.003319 * rate));
        EXPECT_GT (dyn.getRingLength(), dyn.getLookAhead()) << rate;
        OutputLimiter lim (ctx, true);
        lim.prepare (4096);
        EXPECT_GT (lim.getRingLength(), lim.getLookAhead()) << rate;
    }
}

TEST (Limiter, SteadyLevels)
{
    struct Case
    {
        float level, outputVolume;
        float expected; // output amplitude
        float tolerance;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.891f, 0.03f},                           // far above -12 dB: held at -1 dB
        {4.0f, 0.25f, 0.891f * 0.25f, 0.01f},                  // and scaled by the output gain
        {0.001f, 0.5f, 0.001f * 0.8912509f * 3.981f, 0.0001f}, // far below: +11 dB in all
    };
    for (const auto& c : cases)
    {
        SampleRateContext ctx;
        OutputLimiter lim (ctx, true);
        lim.setOutputGainTarget (4.0f * c.outputVolume * c.outputVolume * 0.8912509f);
        lim.prepare (512);
        float peak = 0;
        for (int i = 0; i < 44100; ++i)
        {
            const float x = (i % 2 ? 1.0f : -1.0f) * c.level;
            float l, r;
            lim.processStereo (x, x, l, r);
            if (i > 40000)
                peak = std::max (peak, std::fabs (l));
        }
        EXPECT_NEAR (peak, c.expected, c.tolerance) << c.level;
    }
}

TEST (Limiter, OneSidedSignalIsHeldLikeACentredOne)
{
    SampleRateContext ctx;
    OutputLimiter centred (ctx, true), oneSided (ctx, true);
    for (auto* l : {&centred, &oneSided})
        l->prepare (512);
    float peakCentred = 0, peakOneSided = 0;
    for (int i = 0; i < 44100; ++i)
    {
        const float x = i % 2 ? 1.0f : -1.0f;
        float a, b;
        centred.processStereo (x, x, a, b);
        if (i > 40000)
            peakCentred = std::max (peakCentred, std::fabs (a));
        oneSided.processStereo (x, 0.0f, a, b);
        if (i > 40000)
            peakOneSided = std::max (peakOneSided, std::fabs (a));
        EXPECT_EQ (b, 0.0f);
    }
    EXPECT_FLOAT_EQ (peakOneSided, peakCentred);
}

TEST (Limiter, BlockFormMatchesSampleBySample)
{
    // Runs of every length around the block form's inner run, through a gain change, a
    // make-up glide and levels on both sides of the knee; at rates where the line is much
    // longer than the look-ahead and where it is one sample longer (384 kHz).
    for (const double rate : {44100.0, 96000.0, 384000.0})
    {
        SampleRateContext ctx;
        ctx.update (rate);
        OutputLimiter a (ctx, true), b (ctx, true);
        a.prepare (512);
        b.prepare (512);
        a.setOutputGainTarget (0.3f);
        b.setOutputGainTarget (0.3f);
        a.setMakeUpTarget (6.0f);
        b.setMakeUpTarget (6.0f);
        int differences = 0, index = 0;
        for (int length : {1, 31, 32, 33, 100, 7, 64, 500, 1999, 3})
        {
            std::vector<float> l ((size_t)length), r ((size_t)length);
            for (int i = 0; i < length; ++i, ++index)
            {
                const float level = index % 300 < 150 ? 2.0f : 0.05f;
                l[(size_t)i] = level * std::sin (0.05f * (float)index);
                r[(size_t)i] = 0.5f * level * std::cos (0.03f * (float)index);
            }
            std::vector<float> bl = l, br = r;
            for (int i = 0; i < length; ++i)
                a.processStereo (l[(size_t)i], r[(size_t)i], l[(size_t)i], r[(size_t)i]);
            b.processStereoBlock (bl.data(), br.data(), length);
            for (int i = 0; i < length; ++i)
                differences += (l[(size_t)i] != bl[(size_t)i]) + (r[(size_t)i] != br[(size_t)i]);
        }
        EXPECT_EQ (differences, 0) << rate << " Hz";
    }
}

TEST (Limiter, LowLevelsPassDelayedByTheLookAhead)
{
    SampleRateContext ctx;
    OutputLimiter lim (ctx, true);
    lim.prepare (512);
    const int Lm = lim.getLookAhead();
    EXPECT_EQ (Lm, 146);
    std::vector<float> out (600);
    for (int i = 0; i < 600; ++i)
        out[(size_t)i] = lim.processMono (i == 100 ? 1e-4f : 0.0f);
    int at = -1;
    for (int i = 0; i < 600; ++i)
        if (out[(size_t)i] != 0.0f)
            at = at < 0 ? i : at;
    EXPECT_EQ (at, 100 + Lm);
}
} // namespace
