/*
 * Feeds huge, infinite and NaN samples to the whole core, to the filter and to the limiter, and
 * checks that their effects pass. The core test renders the same noise with a silent frame and
 * with the bad value in its place, then compares the tails. In that test colour sets the
 * parameters, prepare follows, and render runs the audio in blocks over its own buffers. The two
 * stage tests call recoverIfNonFinite after each block themselves and judge the output only from a
 * later block on.
 */
#include "CoreHarness.h"
#include "dsp/OutputLimiter.h"
#include "dsp/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();

struct Loud
{
    const char* name;
    float value;
};

// The first three are finite but so near the top of the float range, about 3.4e38, that doubling
// or squaring them overflows to infinity. They reach the non-finite case through the arithmetic,
// while the last three start there.
const Loud louds[] = {
    {"3e38", 3e38f},    {"-3e38", -3e38f},   {"the largest float", std::numeric_limits<float>::max()},
    {"+inf", infinity}, {"-inf", -infinity}, {"NaN", std::numeric_limits<float>::quiet_NaN()}};

// Which input carries the bad value. The first three run the stereo path; mono runs the left
// buffer alone, so the right one keeps its input.
enum class Where
{
    left,
    right,
    both,
    mono
};

const char* nameOf (Where w)
{
    return w == Where::left ? "left" : w == Where::right ? "right" : w == Where::both ? "both" : "mono";
}

// A core that lets everything through loudly: every filter resonant, the routing using all
// three places, the preamp up, the dynamics working.
void colour (CoreHarness& h, int quality, bool limiter, int function)
{
    h.setFloat (Id::dynamics, 0.6f);
    h.setFloat (Id::preamp, 0.6f);
    h.setFloat (Id::threshold, 0.5f);
    h.setFloat (Id::shape, 0.7f);
    for (int f = 0; f < Id::numFilters; ++f)
    {
        // Each filter gets a type and cutoff of its own: the first has type 1 and cutoff 0.45, the
        // second type 2 and cutoff 0.55.
        h.setChoice (Id::filterType (f), f + 1, 5);
        h.setFloat (Id::filterCutoff (f), 0.45f + 0.1f * (float)f);
        h.setFloat (Id::filterResonance (f), 1.0f);
        h.setFloat (Id::filterVolume (f), 1.0f);
    }
    h.setChoice (Id::signalRouting, 6, 9); // SIDE / PRE / POST
    h.setChoice (Id::distortionFunction, function, 6);
    h.setChoice (Id::processingQuality, quality, 4);
    h.setBool (Id::limiter, limiter);
    h.setFloat (Id::fx, 0.8f);
    h.setFloat (Id::outputVolume, 0.5f);
}

void render (CoreHarness& h, Where where, std::vector<float>& l, std::vector<float>& r)
{
    // The same 256 that the callers give to prepare, so change them together. The last block may
    // be shorter: 67200 samples make 262 full blocks and one of 128.
    const int block = 256;
    for (size_t i = 0; i < l.size(); i += block)
    {
        const int n = (int)std::min<size_t> (block, l.size() - i);
        if (where == Where::mono)
            h.core.processMono (l.data() + i, n, false);
        else
            h.core.processStereo (l.data() + i, r.data() + i, l.data() + i, r.data() + i, n, false);
    }
}

// One frame of a value no signal carries, in noise: every output stays finite, and once
// its effects have died away the output is that of the same noise without it, so no state
// was left behind.
TEST (LoudInput, NoSampleLeavesAnyStateNonFinite)
{
    const double rate = 48000.0;
    // At 48 kHz the bad frame is sample 9600 and the comparison runs from 57600 to 67200, which
    // leaves one second for tails and gain changes to die away.
    const size_t length = (size_t)(1.4 * rate), at = (size_t)(0.2 * rate), settled = (size_t)(1.2 * rate);
    for (int quality = 0; quality < 4; ++quality)
        for (const bool limiter : {false, true})
            for (const Where where : {Where::left, Where::right, Where::both, Where::mono})
            {
                // Spreads the distortion functions over the cases without another loop: 0 to 3
                // with the limiter off, 2 to 5 with it on, so all six are used.
                const int function = (quality + (limiter ? 2 : 0)) % 6;
                const auto inL = noise (length, 0.3f, 71), inR = noise (length, 0.3f, 72);
                CoreHarness reference;
                colour (reference, quality, limiter, function);
                reference.prepare (rate, 256);
                auto refL = inL, refR = inR;
                // The frame is silent here, and the tested input below is silenced the same way
                // before the value goes in. With the value on one side only, the other side then
                // matches the reference exactly.
                refL[at] = refR[at] = 0.0f;
                render (reference, where, refL, refR);
                const float peak = peakOf (refL, settled, length);

                for (const auto& loud : louds)
                {
                    SCOPED_TRACE (testing::Message() << loud.name << " in " << nameOf (where)
                                                     << " at quality " << quality << ", limiter " << limiter);
                    // A new core for each value, so that nothing left by the one before can hide
                    // or cause a failure. The reference depends on no value and serves all six.
                    CoreHarness h;
                    colour (h, quality, limiter, function);
                    h.prepare (rate, 256);
                    auto l = inL, r = inR;
                    l[at] = r[at] = 0.0f;
                    if (where != Where::right)
                        l[at] = loud.value;
                    if (where == Where::right || where == Where::both)
                        r[at] = loud.value;
                    render (h, where, l, r);

                    // Counted over the whole render, the bad frame included. The difference below
                    // can't stand in for this: std::max keeps its first argument when the second
                    // is NaN, so a NaN sample would pass unnoticed there.
                    size_t nonFinite = 0;
                    for (size_t i = 0; i < length; ++i)
                        nonFinite += (std::isfinite (l[i]) ? 0 : 1) + (std::isfinite (r[i]) ? 0 : 1);
                    EXPECT_EQ (nonFinite, 0u);
                    float largestDifference = 0.0f;
                    for (size_t i = settled; i < length; ++i)
                    {
                        largestDifference = std::max (largestDifference, std::fabs (l[i] - refL[i]));
                        if (where != Where::mono)
                            largestDifference = std::max (largestDifference, std::fabs (r[i] - refR[i]));
                    }
                    // Shows that the reference still sounds in the tail. Were it silent, the
                    // tolerance of a thousandth of its peak would be zero and the comparison would
                    // say nothing about the effects.
                    EXPECT_GT (peak, 0.05f);
                    EXPECT_LE (largestDifference, 1e-3f * peak) << "the output came back";
                    // The levels are read apart from the audio, since a level could stay
                    // non-finite after the output has recovered.
                    EXPECT_TRUE (std::isfinite (h.core.getPositiveClipLevel()));
                    EXPECT_TRUE (std::isfinite (h.core.getNegativeClipLevel()));
                    EXPECT_TRUE (std::isfinite (h.core.getMeterLevelLeft()));
                }
            }
}

// The stages that keep state of their own clear it within a block where it went
// non-finite, whatever reached them.
TEST (LoudInput, AFilterRecoversWithinABlockFromNonFiniteInput)
{
    SampleRateContext ctx;
    ctx.update (48000.0);
    for (const float bad : {infinity, -infinity, std::numeric_limits<float>::quiet_NaN()})
        for (const bool pair : {false, true})
        {
            SCOPED_TRACE (testing::Message() << bad << (pair ? " through a pair" : " through one filter"));
            OversampledFilter a (ctx), b (ctx);
            for (auto* f : {&a, &b})
            {
                f->setMode (StateVariableFilter::bandPass);
                f->prepare();
            }
            const int n = 256;
            std::vector<float> cutoff ((size_t)n, 2000.0f), q ((size_t)n, 50.0f);
            std::vector<float> outs[4];
            for (auto& o : outs)
                o.assign ((size_t)n, 0.0f);
            for (int block = 0; block < 3; ++block)
            {
                // The right channel is copied before the bad sample goes in, so it stays plain
                // noise.
                auto l = noise ((size_t)n, 0.5f, 80 + (unsigned)block), r = l;
                if (block == 0)
                    l[100] = bad;
                if (pair)
                    OversampledFilter::processPairBlock (a, b, l.data(), r.data(), cutoff.data(), q.data(),
                                                         cutoff.data(), q.data(), outs[0].data(),
                                                         outs[1].data(), outs[2].data(), outs[3].data(), n);
                else
                    OversampledFilter::processBlock (a, l.data(), r.data(), cutoff.data(), q.data(),
                                                     outs[0].data(), outs[1].data(), n);
                a.recoverIfNonFinite();
                b.recoverIfNonFinite();
                // The block that took the bad sample may hold anything; the two after it must be
                // finite.
                if (block == 0)
                    continue;
                for (int c = 0; c < (pair ? 4 : 2); ++c)
                {
                    for (float y : outs[c])
                        ASSERT_TRUE (std::isfinite (y)) << "block " << block << ", output " << c;
                    // Finite output isn't enough, as a filter stuck at zero would give that too.
                    EXPECT_GT (peakOf (outs[c], 0, (size_t)n), 0.01f) << "it filters again";
                }
            }
        }
}

TEST (LoudInput, TheLimiterRecoversWithinABlockFromAnInfiniteSample)
{
    SampleRateContext ctx;
    ctx.update (44100.0);
    for (const float bad : {infinity, -infinity, std::numeric_limits<float>::quiet_NaN()})
        for (const bool stereo : {true, false})
        {
            SCOPED_TRACE (testing::Message() << bad << (stereo ? " in stereo" : " in mono"));
            OutputLimiter limiter (ctx, true);
            limiter.setOutputGainTarget (0.8912509f);
            limiter.prepare (512);
            auto l = sine (44100, 1000.0, 44100.0, 0.9f), r = l;
            // Sample 1000 is in the second block, 512 to 1023, only 24 samples before its end. A
            // delayed copy can come out in the third block, so the check starts with the fourth,
            // at 1536.
            l[1000] = bad;
            for (size_t i = 0; i < l.size(); i += 512)
            {
                const int n = (int)std::min<size_t> (512, l.size() - i);
                if (stereo)
                    limiter.processStereoBlock (l.data() + i, r.data() + i, n);
                else
                    for (int k = 0; k < n; ++k)
                        l[i + (size_t)k] = limiter.processMono (l[i + (size_t)k]);
                limiter.recoverIfNonFinite();
            }
            // From the block after the one the bad sample left the line in, all is finite, and
            // the sine comes back to the ceiling.
            for (size_t i = 1536; i < l.size(); ++i)
                ASSERT_TRUE (std::isfinite (l[i])) << i;
            // The last 4410 samples, a tenth of a second, must peak within 0.02 of the ceiling on
            // either side, so a limiter left silent or with its gain held down fails as well.
            EXPECT_NEAR (peakOf (l, l.size() - 4410, l.size()), 0.8912509f, 0.02f);
        }
}
} // namespace
