/*
 * Checks a sliding-window maximum against a recount: several level sequences run through windows
 * of 1 to 1275 samples, and each pushed result must equal the largest value in a plainly kept
 * history. Object and history are emptied together at sample 2000, so anything that outlives the
 * clear shows as a mismatch.
 */
#include "dsp/SlidingMaximum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
struct Sequence
{
    const char* name;
    std::function<float (int i)> level;
};

// Against the largest of the last `length` levels, counted out, NaN as 0; also after a
// clear, which must forget everything before it.
TEST (SlidingMaximum, IsTheLargestOfTheLastLevels)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> d (0.0f, 1.0f);
    std::vector<float> random (3000);
    for (auto& x : random)
        x = d (rng);
    const Sequence sequences[] = {
        {"random", [&] (int i) { return random[(size_t)i]; }},
        {"rising", [] (int i) { return (float)i; }},
        {"falling", [] (int i) { return 3000.0f - (float)i; }},
        {"steady", [] (int) { return 0.5f; }},
        {"sawtooth", [] (int i) { return (float)(i % 37); }},
        {"with NaN",
         [&] (int i) { return i % 50 == 7 ? std::numeric_limits<float>::quiet_NaN() : random[(size_t)i]; }},
    };
    for (const int length : {1, 2, 5, 147, 1275})
        for (const auto& s : sequences)
        {
            SCOPED_TRACE (testing::Message() << s.name << ", window " << length);
            SlidingMaximum m;
            m.setLength (length);
            std::vector<float> pushed;
            int mismatches = 0;
            for (int i = 0; i < 3000; ++i)
            {
                // Even the window of 1275 is full by now, so the clear has old levels to forget in
                // each case.
                if (i == 2000)
                {
                    m.clear();
                    pushed.clear();
                }
                const float x = s.level (i);
                pushed.push_back (std::isnan (x) ? 0.0f : x);
                float want = 0.0f;
                // With 200 levels pushed and a window of 147 the count starts at index 53; before
                // the window has filled it starts at 0.
                for (size_t k = pushed.size() > (size_t)length ? pushed.size() - (size_t)length : 0;
                     k < pushed.size(); ++k)
                    want = std::max (want, pushed[k]);
                // Compared exactly, since a maximum is one of its inputs. Counting gives one
                // failure per sequence instead of thousands.
                mismatches += m.push (x) != want;
            }
            EXPECT_EQ (mismatches, 0);
        }
}
} // namespace
