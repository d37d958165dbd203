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
        length = windowLength > 1 ? windowLength : 1;
        levels.assign ((std::size_t)length, 0.0f);
        times.assign ((std::size_t)length, 0u);
        clear();
    }
    int getLength() const noexcept { return length; }

    /** As if only zeros had been pushed. */
    void clear() noexcept
    {
        first = 0;
        count = 0;
        now = 0;
    }

    /** Adds a level (NaN counts as 0) and returns the largest in the window. */
    float push (float level) noexcept
    {
        if (!(level >= 0.0f))
            level = 0.0f;
        // The oldest falls out of the window first (one at most, the others being younger),
        // so the new one always finds a slot. Unsigned arithmetic keeps the age right when
        // the clock wraps.
        if (count > 0 && now - times[(std::size_t)first] >= (unsigned)length)
        {
            first = first + 1 == length ? 0 : first + 1;
            --count;
        }
        while (count > 0 && levels[(std::size_t)slot (count - 1)] <= level)
            --count;
        const int newest = slot (count);
        levels[(std::size_t)newest] = level;
        times[(std::size_t)newest] = now;
        ++count;
        ++now;
        return levels[(std::size_t)first];
    }

private:
    int slot (int k) const noexcept
    {
        const int s = first + k;
        return s >= length ? s - length : s;
    }

    std::vector<float> levels;
    std::vector<unsigned> times;
    int length = 0, first = 0, count = 0;
    unsigned now = 0;
};
