#include "CoreHarness.h"
#include "dsp/OutputLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// "Output Volume" at 0.5: the limiter's output gain is the ceiling, -1 dBFS.
constexpr float ceilingGain = 0.8912509f;
constexpr float allowedOvershootDb = 0.5f;

float dbOver (float peak, float ceiling)
{
    return 20.0f * std::log10 (peak / ceiling);
}

// A signal of `seconds` at a rate: silence with something loud in it.
struct Transient
{
    const char* name;
    std::function<std::vector<float> (double rate)> make;
};

std::vector<float> silence (double rate, double seconds)
{
    return std::vector<float> ((size_t)(rate * seconds), 0.0f);
}

std::vector<float> clicks (double rate, int width, float level)
{
    // One pulse in silence, another after the limiter has let go of the first, and a third
    // straight after the second, while it still holds.
    auto s = silence (rate, 0.5);
    for (const double at : {0.05, 0.3, 0.3 + 0.0005})
        for (int k = 0; k < width; ++k)
            s[(size_t)(at * rate) + (size_t)k] = level;
    return s;
}

std::vector<float> noiseBurst (double rate, double length, unsigned seed)
{
    auto s = silence (rate, 0.4);
    const auto burst = noise ((size_t)(length * rate), 1.0f, seed);
    std::copy (burst.begin(), burst.end(), s.begin() + (ptrdiff_t)(0.1 * rate));
    return s;
}

std::vector<float> sineFromSilence (double rate, double frequency, double phase)
{
    auto s = silence (rate, 0.3);
    const size_t start = (size_t)(0.1 * rate);
    for (size_t i = start; i < s.size(); ++i)
        s[i] =
            (float)std::sin (2.0 * 3.14159265358979323846 * frequency * (double)(i - start) / rate + phase);
    return s;
}

const Transient transients[] = {
    {"one-sample click", [] (double rate) { return clicks (rate, 1, 1.0f); }},
    {"negative one-sample click", [] (double rate) { return clicks (rate, 1, -1.0f); }},
    {"five-sample pulse", [] (double rate) { return clicks (rate, 5, 1.0f); }},
    {"+12 dBFS five-sample pulse", [] (double rate) { return clicks (rate, 5, 4.0f); }},
    {"+24 dBFS one-sample click", [] (double rate) { return clicks (rate, 1, 16.0f); }},
    {"millisecond pulse", [] (double rate) { return clicks (rate, (int)(0.001 * rate), 1.0f); }},
    {"2 ms noise burst", [] (double rate) { return noiseBurst (rate, 0.002, 1); }},
    {"50 ms noise burst", [] (double rate) { return noiseBurst (rate, 0.05, 2); }},
    {"1 kHz sine from silence", [] (double rate) { return sineFromSilence (rate, 1000.0, 1.5); }},
    {"60 Hz sine from silence", [] (double rate) { return sineFromSilence (rate, 60.0, 0.0); }},
    {"8 kHz sine from silence", [] (double rate) { return sineFromSilence (rate, 8000.0, 0.3); }},
    {"full-scale noise", [] (double rate) { return noise ((size_t)(0.5 * rate), 1.0f, 3); }},
};

// From the lowest rate a host offers to the highest, with those in between where the
// look-ahead is shortest against the averaging.
const double rates[] = {8000.0,  11025.0, 12000.0,  16000.0,  22050.0,  24000.0,  32000.0,  44100.0, 48000.0,
                        88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0};

// The largest output of a signal through each form of the limiter: the stereo step with
// the signal on one side, the block form (in blocks of an odd length) with it on both, and
// the mono step. All three see the same level, so their outputs must also agree sample for
// sample.
struct Peaks
{
    float stereoStep = 0, block = 0, mono = 0;
    int disagreements = 0;
};

Peaks limitedPeaks (const std::vector<float>& x, double rate)
{
    SampleRateContext ctx;
    ctx.update (rate);
    OutputLimiter stereo (ctx, true), block (ctx, true), mono (ctx, true);
    Peaks p;
    for (auto* lim : {&stereo, &block, &mono})
    {
        lim->setOutputGainTarget (ceilingGain);
        lim->prepare (512);
    }
    auto l = x, r = x;
    for (size_t start = 0; start < l.size(); start += 333)
    {
        const int n = (int)std::min<size_t> (333, l.size() - start);
        block.processStereoBlock (l.data() + start, r.data() + start, n);
    }
    for (size_t i = 0; i < x.size(); ++i)
    {
        float a, b;
        stereo.processStereo (0.0f, x[i], a, b);
        const float m = mono.processMono (x[i]);
        p.stereoStep = std::max ({p.stereoStep, std::fabs (a), std::fabs (b)});
        p.mono = std::max (p.mono, std::fabs (m));
        p.block = std::max ({p.block, std::fabs (l[i]), std::fabs (r[i])});
        p.disagreements += (b != r[i]) + (m != l[i]) + (a != 0.0f);
    }
    return p;
}

TEST (LimiterTransients, NoSignalLeavesAboveTheCeiling)
{
    for (const double rate : rates)
        for (const auto& t : transients)
        {
            SCOPED_TRACE (testing::Message() << t.name << " at " << rate << " Hz");
            const auto p = limitedPeaks (t.make (rate), rate);
            EXPECT_LE (dbOver (p.stereoStep, ceilingGain), allowedOvershootDb);
            EXPECT_LE (dbOver (p.block, ceilingGain), allowedOvershootDb);
            EXPECT_LE (dbOver (p.mono, ceilingGain), allowedOvershootDb);
            EXPECT_EQ (p.disagreements, 0);
        }
}
} // namespace

namespace
{
// The same through the core, as the plug-in's output carries it: the limiter on, one
// filter's worth of the signal, nothing else changing it.
TEST (LimiterTransients, ClicksThroughTheCoreStayAtTheCeiling)
{
    for (const double rate : {8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 96000.0})
        for (const bool stereo : {true, false})
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << (stereo ? "stereo" : "mono"));
            CoreHarness h;
            h.setChoice (Id::processingQuality, 0, 4);
            h.setBool (Id::limiter, true);
            h.setFloat (Id::outputVolume, 0.5f);
            h.setFloat (Id::filter2Volume, 0.0f);
            h.setFloat (Id::filter3Volume, 0.0f);
            h.prepare (rate, 512);
            auto l = clicks (rate, 1, 1.0f);
            const auto burst = noiseBurst (rate, 0.002, 4);
            l.insert (l.end(), burst.begin(), burst.end());
            auto r = l;
            if (stereo)
                h.run (l, r, 512);
            else
                for (size_t i = 0; i < l.size(); i += 512)
                    h.core.processMono (l.data() + i, (int)std::min<size_t> (512, l.size() - i), false);
            EXPECT_LE (dbOver (peakOf (l, 0, l.size()), ceilingGain), allowedOvershootDb);
            EXPECT_GT (peakOf (l, 0, l.size()), 0.5f) << "the clicks came through";
        }
}
} // namespace

namespace
{
// A sine of 0.99 that starts from silence, fully dry, with the output at -6 dB: the limiter
// holds it at its ceiling of -7 dBFS at every rate.
TEST (LimiterTransients, DrySineThroughTheCoreStaysAtTheCeilingAtEveryRate)
{
    const float volume = std::sqrt (std::pow (10.0f, -6.0f / 20.0f) / 4.0f); // 4 v^2 = -6 dB
    const float ceiling = 4.0f * volume * volume * ceilingGain;
    for (const double rate : {8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 192000.0, 768000.0})
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        CoreHarness h;
        h.setChoice (Id::processingQuality, 1, 4);
        h.setBool (Id::limiter, true);
        h.setFloat (Id::fx, 0.0f);
        h.setFloat (Id::outputVolume, volume);
        h.prepare (rate, 512);
        auto l = sineFromSilence (rate, 1000.0, 0.0);
        for (auto& x : l)
            x *= 0.99f;
        auto r = l;
        h.run (l, r, 512);
        EXPECT_LE (dbOver (peakOf (l, 0, l.size()), ceiling), allowedOvershootDb);
        EXPECT_GT (dbOver (peakOf (l, 0, l.size()), ceiling), -1.0f) << "the sine is held near the ceiling";
    }
}
} // namespace
