#include "dsp/MirroredLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Writes 1, 2, 3, ... to channel 0 and their negatives to channel 1, then checks every read
// against what that channel was given that many steps before (0 before the first value),
// across several wraps.
void checkLaps (MirroredLine<2>& line, int laps)
{
    const int length = line.getLength();
    int position = 0;
    for (int step = 0; step < laps * length + 3; ++step)
    {
        const float newest = (float)(step + 1);
        line.write (0, position, newest);
        line.write (1, position, -newest);
        const auto view = line.view();
        for (int delay = 0; delay < length; ++delay)
        {
            const float want = step >= delay ? newest - (float)delay : 0.0f;
            ASSERT_EQ (line.read (0, position, delay), want) << "length " << length << " step " << step;
            ASSERT_EQ (view.read (0, position, delay), want);
            ASSERT_EQ (line.read (1, position, delay), -want);
            ASSERT_EQ (view.read (1, position, delay), -want);
        }
        // The window from the slot just written: the newest, then the rest oldest first.
        const float* window = view.from (0, position);
        ASSERT_EQ (window[0], newest);
        for (int k = 1; k < length; ++k)
        {
            const int age = length - k;
            ASSERT_EQ (window[k], step >= age ? newest - (float)age : 0.0f)
                << "length " << length << " k " << k;
        }
        ASSERT_EQ (view.next (position), line.next (position));
        position = line.next (position);
        ASSERT_GE (position, 0);
        ASSERT_LT (position, length);
    }
}
} // namespace

TEST (MirroredLine, EveryDelayReadsBackAcrossTheWrap)
{
    for (int length : {1, 2, 5, 64})
    {
        MirroredLine<2> line;
        line.setLength (length);
        checkLaps (line, 3);
    }
}

TEST (MirroredLine, ClearForgetsBothCopiesAndALengthChangeStartsSilent)
{
    MirroredLine<2> line;
    line.setLength (7);
    for (int i = 0; i < 7 * 2 + 3; ++i)
    {
        line.write (0, i % 7, 9.0f);
        line.write (1, i % 7, 9.0f);
    }
    line.clear();
    checkLaps (line, 2);

    line.setLength (4);
    EXPECT_EQ (line.getLength(), 4);
    checkLaps (line, 2);
}

// A run written at once leaves both copies as writing its values one at a time does,
// whether or not it wraps and whatever is left after the steps of four.
TEST (MirroredLine, RunsMatchSingleWritesAcrossTheWrap)
{
    struct Case
    {
        int length, start, count;
    };
    const Case cases[] = {
        {10, 0, 1}, {10, 0, 4}, {10, 2, 7}, {10, 7, 3}, {10, 8, 9}, {10, 9, 10}, {13, 5, 13}, {64, 60, 64},
    };
    for (const auto& c : cases)
    {
        MirroredLine<2> runs, singles;
        runs.setLength (c.length);
        singles.setLength (c.length);
        std::vector<float> values ((size_t)c.count);
        for (int k = 0; k < c.count; ++k)
            values[(size_t)k] = 0.5f + (float)k;

        runs.view().writeRun (1, c.start, values.data(), c.count);
        int position = c.start;
        for (int k = 0; k < c.count; ++k)
        {
            singles.write (1, position, values[(size_t)k]);
            position = singles.next (position);
        }

        const auto a = runs.view(), b = singles.view();
        for (int p = 0; p < c.length; ++p)
            for (int delay = 0; delay < c.length; ++delay)
            {
                ASSERT_EQ (a.read (1, p, delay), b.read (1, p, delay))
                    << "length " << c.length << " start " << c.start << " count " << c.count;
                ASSERT_EQ (a.read (0, p, delay), 0.0f) << "the other channel is left alone";
            }
        // The second copy too: a window from any slot reads both.
        for (int p = 0; p < c.length; ++p)
            for (int k = 0; k < c.length; ++k)
                ASSERT_EQ (a.from (1, p)[k], b.from (1, p)[k]);
    }
}
