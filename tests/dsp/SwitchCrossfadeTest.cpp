/*
 * Runs a sine through the core, changes a setting or the bypass between two blocks, and measures
 * the output around that moment. Each table entry holds its changes as functions, which around()
 * applies at their sample positions before reducing the left channel to a few figures. The test
 * then compares the largest step across the switch with the steps of the steady sound before and
 * after it, at two sample rates, two block sizes and two phases of the sine.
 */
#include "CoreHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Action = std::function<void (CoreHarness&)>;

// A steady sine through a core that distorts it, and a switch: the largest step from one
// output sample to the next around the switch must stay near the steady output's own, and
// the output must not drop out.
struct Switch
{
    const char* name;
    // before runs ahead of prepare(), so its settings are in force from the first sample; flip
    // runs between two blocks.
    Action before, flip;
    bool bypassedBefore = false;
    // A second switch this long after the first, while the first still crosses over.
    Action then = nullptr;
    // Counted from the first switch and cut to whole samples: 0.002 s at 44100 Hz is 88 samples.
    double thenAfterSeconds = 0.0;
    // Whether the blocks after the switch are bypassed, and after the second one (-1: as
    // after the first).
    bool bypassedAfter = false;
    // An int because it has three states: -1 leaves the bypass alone, 0 turns it off, and other
    // values from 0 up turn it on.
    int bypassedThen = -1;
};

struct Around
{
    float steadyBefore, across, steadyAfter;
    int longestQuiet; // samples in a row near zero
};

float largestStep (const std::vector<float>& v, size_t from, size_t to)
{
    float step = 0.0f;
    // Starts at from + 1, so the step into the range from the sample before it is not counted. The
    // step onto the switch sample therefore belongs to the measurement across the switch and not
    // to the steady one before it.
    for (size_t i = from + 1; i < to; ++i)
        step = std::max (step, std::fabs (v[i] - v[i - 1]));
    return step;
}

int longestQuietRun (const std::vector<float>& v, size_t from, size_t to)
{
    int longest = 0, run = 0;
    for (size_t i = from; i < to; ++i)
    {
        // One sample at or above the threshold ends the run, so a sine crossing zero does not add
        // up to a dropout.
        run = std::fabs (v[i]) < 1e-3f ? run + 1 : 0;
        longest = std::max (longest, run);
    }
    return longest;
}

Around around (const Switch& s, double rate, int blockSize, double switchAt)
{
    CoreHarness h;
    h.setFloat (Id::preamp, 0.25f); // +12 dB into the shaper
    h.setFloat (Id::filter2Volume, 0.0f);
    h.setFloat (Id::filter3Volume, 0.0f);
    h.setFloat (Id::outputVolume, 0.5f);
    s.before (h);
    h.prepare (rate, blockSize);

    // At 44100 Hz and a switch at 0.5 s, at is 22050 and length 44100: half a second follows the
    // switch, enough for the last fifth of a second to be measured as steady.
    const auto at = (size_t)(switchAt * rate), length = at + (size_t)(0.5 * rate);
    auto l = sine (length, 220.0, rate, 0.5f);
    auto r = l;
    // Works in place and shortens the last block to end exactly at to. With blocks of 256, 22050
    // samples are 86 full blocks and one of 34, so a switch falls on its own sample and not on the
    // next block boundary.
    const auto run = [&] (size_t from, size_t to, bool bypassed)
    {
        for (size_t i = from; i < to; i += (size_t)blockSize)
        {
            const int n = (int)std::min<size_t> ((size_t)blockSize, to - i);
            h.core.processStereo (l.data() + i, r.data() + i, l.data() + i, r.data() + i, n, bypassed);
        }
    };
    run (0, at, s.bypassedBefore);
    s.flip (h);
    const auto second = at + (size_t)(s.thenAfterSeconds * rate);
    bool bypassed = s.bypassedAfter;
    // The span between the switches is its own run, so the second one also lands on its exact
    // sample: 88 samples in blocks of 37 go as 37, 37 and 14.
    if (s.then)
    {
        run (at, second, bypassed);
        s.then (h);
        if (s.bypassedThen >= 0)
            bypassed = s.bypassedThen != 0;
    }
    run (s.then ? second : at, length, bypassed);

    const auto tenth = (size_t)(0.1 * rate);
    // The steady figures come from the 0.2 s before the switch and the last 0.2 s of the output.
    // The range across it begins 8 samples early, so the step onto the switch sample is included.
    return {largestStep (l, at - 2 * tenth, at), largestStep (l, at - 8, at + tenth),
            largestStep (l, length - 2 * tenth, length), longestQuietRun (l, at - tenth, at + tenth)};
}

// A callable that does nothing, unlike nullptr: as then it still makes a second switch, at which
// bypassedThen takes effect. It must stand above the table, which copies it during initialisation.
const Action nothing = [] (CoreHarness&) {};
// The index runs from 0 to 3, which the table calls Draft, Normal, High and Ultra.
Action quality (int q)
{
    return [q] (CoreHarness& h) { h.setChoice (Id::processingQuality, q, 4); };
}
Action limiter (bool on)
{
    return [on] (CoreHarness& h) { h.setBool (Id::limiter, on); };
}

const Switch switches[] = {
    {"leaving bypass", nothing, nothing, true},
    {"leaving bypass, limiter on", limiter (true), nothing, true},
    {"leaving bypass at Ultra", quality (3), nothing, true},
    {"limiter on", nothing, limiter (true)},
    {"limiter on at Draft", quality (0), limiter (true)},
    {"limiter off", limiter (true), limiter (false)},
    {"limiter on and off again before it sounds", nothing, limiter (true), false, limiter (false), 0.002},
    {"limiter on and off again while crossing", nothing, limiter (true), false, limiter (false), 0.005},
    {"limiter off and on again while crossing", limiter (true), limiter (false), false, limiter (true),
     0.002},
    {"Normal to Ultra", nothing, quality (3)},
    {"Ultra to Draft", quality (3), quality (0)},
    {"Draft to High", quality (0), quality (2)},
    {"High to Normal, limiter on",
     [] (CoreHarness& h)
     {
         h.setChoice (Id::processingQuality, 2, 4);
         h.setBool (Id::limiter, true);
     },
     quality (1)},
    {"Normal to Ultra and back while crossing", nothing, quality (3), false, quality (1), 0.003},
    {"Normal to Ultra, then Draft while crossing", nothing, quality (3), false, quality (0), 0.003},
    {"Normal to Ultra, then Draft before it sounds", nothing, quality (3), false, quality (0), 0.0005},
    {"leaving bypass, then the limiter on", nothing, nothing, true, limiter (true), 0.004},
    {"entering bypass", nothing, nothing, false, nullptr, 0.0, true},
    {"entering bypass, limiter on", limiter (true), nothing, false, nullptr, 0.0, true},
    {"entering bypass at Ultra", quality (3), nothing, false, nullptr, 0.0, true},
    {"entering bypass and leaving it while crossing", nothing, nothing, false, nothing, 0.002, true, 0},
    {"leaving bypass and entering it before it sounds", nothing, nothing, true, nothing, 0.002, false, 1},
    {"leaving bypass and entering it while crossing", nothing, nothing, true, nothing, 0.006, false, 1},
};

TEST (SwitchCrossfade, SwitchesNeitherClickNorDropOut)
{
    // Half a second is 110 whole periods of 220 Hz and 1/880 s is a quarter period more, so one
    // switch comes where the input began its cycle and the other a quarter cycle later.
    for (const double rate : {44100.0, 96000.0})
        for (const int blockSize : {256, 37})
            for (const auto& s : switches)
            {
                // At two phases of the sine, so that no switch lands luckily at a crossing.
                for (const double switchAt : {0.5, 0.5 + 1.0 / 880.0})
                {
                    SCOPED_TRACE (testing::Message() << s.name << " at " << rate << " Hz in blocks of "
                                                     << blockSize << ", at " << switchAt << " s");
                    const auto a = around (s, rate, blockSize, switchAt);
                    // A silent output would have no steps at all and would pass the click check
                    // below for the wrong reason.
                    ASSERT_GT (a.steadyBefore, 0.0f);
                    ASSERT_GT (a.steadyAfter, 0.0f);
                    float own = std::max (a.steadyBefore, a.steadyAfter);
                    if (s.then)
                    {
                        // The output passes through the sound of the first switch alone.
                        Switch first = s;
                        // Going from Normal over Ultra to Draft, Ultra appears in neither steady
                        // range of the full run. A run without the second switch measures it, so
                        // that its own steps are not taken for a click.
                        first.then = nullptr;
                        own = std::max (own, around (first, rate, blockSize, switchAt).steadyAfter);
                    }
                    EXPECT_LE (a.across, 1.25f * own)
                        << "steady " << a.steadyBefore << " before, " << a.steadyAfter << " after";
                    // At 96 kHz the input sine moves about 0.007 per sample where it crosses zero,
                    // more than the 0.002 between the two thresholds, so a longer quiet run is a
                    // gap and not a crossing.
                    EXPECT_LE (a.longestQuiet, 2);
                }
            }
}
} // namespace
