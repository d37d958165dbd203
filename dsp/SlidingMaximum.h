#pragma once

#include <cstddef>
#include <vector>

/** The largest of the last `length` levels pushed, in constant time per level on average:
    the levels that can still become the largest are kept in falling order, and a new
    level drops those it outlasts and outweighs.

    setLength allocates and belongs in prepare; everything else is real-time safe. Plain
    data, run on the audio thread.
*/
class SlidingMaximum
{
public:
    /** Reallocates for a window of `windowLength` levels (at least 1), all zero. */
    void setLength (int windowLength)
    {
        length = windowLength > 1 ? (unsigned)windowLength : 1u;
        unsigned capacity = 1;
        while (capacity < length)
            capacity *= 2;
        mask = capacity - 1;
        levels.assign (capacity, 0.0f);
        times.assign (capacity, 0u);
        clear();
    }
    int getLength() const noexcept { return (int)length; }

    /** As if only zeros had been pushed. */
    void clear() noexcept { first = end = now = 0; }

    /** Adds a level (NaN counts as 0) and returns the largest in the window. */
    float push (float level) noexcept
    {
        if (!(level >= 0.0f))
            level = 0.0f;
        float* const l = levels.data();
        unsigned* const t = times.data();
        // The oldest falls out of the window first (one at most, the others being younger),
        // so the new one always finds a slot. The counters are unsigned and only their
        // differences count, so they may wrap.
        if (first != end && now - t[first & mask] >= length)
            ++first;
        while (first != end && l[(end - 1) & mask] <= level)
            --end;
        l[end & mask] = level;
        t[end & mask] = now;
        ++end;
        ++now;
        return l[first & mask];
    }

private:
    std::vector<float> levels;
    std::vector<unsigned> times;
    unsigned length = 1, mask = 0, first = 0, end = 0, now = 0;
};
