#include "dsp/MirroredLine.h"

#include <gtest/gtest.h>

namespace
{
// Writes values 1, 2, 3, ... and checks every read against what was written that many
// steps before (0 before the first value), across several wraps.
void checkLaps (MirroredLine& line, int laps)
{
    const int length = line.getLength();
    int position = 0;
    for (int step = 0; step < laps * length + 3; ++step)
    {
        const float newest = (float)(step + 1);
        line.write (position, newest);
        const auto view = line.view();
        for (int delay = 0; delay < length; ++delay)
        {
            const float want = step >= delay ? newest - (float)delay : 0.0f;
            ASSERT_EQ (line.read (position, delay), want) << "length " << length << " step " << step;
            ASSERT_EQ (view.read (position, delay), want);
        }
        // The window from the slot just written: the newest, then the rest oldest first.
        const float* window = view.from (position);
        ASSERT_EQ (window[0], newest);
        for (int k = 1; k < length; ++k)
        {
            const int age = length - k;
            ASSERT_EQ (window[k], step >= age ? newest - (float)age : 0.0f)
                << "length " << length << " k " << k;
        }
        position = MirroredLine::advance (position, length);
    }
}
} // namespace

TEST (MirroredLine, EveryDelayReadsBackAcrossTheWrap)
{
    for (int length : {1, 2, 5, 64})
    {
        MirroredLine line;
        line.setLength (length);
        checkLaps (line, 3);
    }
}

TEST (MirroredLine, ClearForgetsBothCopiesAndALengthChangeStartsSilent)
{
    MirroredLine line;
    line.setLength (7);
    for (int i = 0; i < 7 * 2 + 3; ++i)
        line.write (i % 7, 9.0f);
    line.clear();
    checkLaps (line, 2);

    line.setLength (4);
    EXPECT_EQ (line.getLength(), 4);
    checkLaps (line, 2);
}
