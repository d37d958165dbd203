#include "dsp/Vec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Values the compiler cannot see: its constant folding of the min and max instructions does
// not give what the processor gives for NaN, and the processor's result is what runs.
float atRunTime (float x)
{
    volatile float v = x;
    return v;
}

// The branch-free selections against the plain comparisons they stand for, NaN, infinities,
// signed zeros and neighbouring values included: the envelopes of the dynamics and the
// limiter take their attack or release coefficient from them.
TEST (BranchFreeSelect, MatchesThePlainComparisons)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, std::nextafter (1.0f, 2.0f), 1e-30f, 3.5f,
                            -inf, inf,   nan,  1e30f};
    for (const float a : values)
        for (const float b : values)
        {
            const float t = 0.25f, f = 0.75f;
            const float x = atRunTime (a), y = atRunTime (b);
            EXPECT_EQ (selectIfNotAbove (x, y, t, f), a <= b ? t : f) << a << " <= " << b;
            EXPECT_EQ (selectIfAbove (x, y, t, f), a > b ? t : f) << a << " > " << b;
            // The chosen value comes back to the bit, sign of zero included.
            EXPECT_TRUE (std::signbit (selectIfAbove (x, y, -0.0f, 0.0f)) == (a > b));
        }
}

TEST (BranchFreeSelect, IndexAndFloorOfZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float x, top;
        int index;
    };
    for (const Case c :
         {Case{-3.0f, 10.0f, 0}, Case{0.0f, 10.0f, 0}, Case{2.9f, 10.0f, 2}, Case{10.0f, 10.0f, 10},
          Case{1e9f, 10.0f, 10}, Case{nan, 10.0f, 0}, Case{32766.99f, 32767.0f, 32766}})
        EXPECT_EQ (clampedIndex (atRunTime (c.x), c.top), c.index) << c.x;
    EXPECT_EQ (atLeastZero (atRunTime (-2.0f)), 0.0f);
    EXPECT_EQ (atLeastZero (atRunTime (2.5f)), 2.5f);
    EXPECT_EQ (atLeastZero (atRunTime (nan)), 0.0f);
}
} // namespace
