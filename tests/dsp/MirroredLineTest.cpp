#include "dsp/MirroredLine.h"

#include <gtest/gtest.h>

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
