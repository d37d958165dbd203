#pragma once

#include <algorithm>
#include <vector>

/** The largest of the last `length` levels pushed, in constant time per level and without a
    branch that depends on the levels: time is cut into spans of `length` levels, and the
    window is the start of the current span (its running maximum) and the end of the one
    before (the maxima from each of its slots to its end, worked out once it is complete).
    A maximum rounds nothing, so this gives what comparing the levels one by one gives.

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
        levels.assign ((size_t)length, 0.0f);
        // One slot more than the span: the end of the span before, where the window
        // holds none of it.
        tails.assign ((size_t)length + 1, 0.0f);
        clear();
    }
    int getLength() const noexcept { return length; }

    /** As if only zeros had been pushed. */
    void clear() noexcept
    {
        std::fill (tails.begin(), tails.end(), 0.0f);
        at = 0;
        head = 0.0f;
    }

    /** Adds a level (NaN counts as 0) and returns the largest in the window. */
    float push (float level) noexcept
    {
        if (!(level >= 0.0f))
            level = 0.0f;
        head = at == 0 ? level : std::max (head, level);
        levels[(size_t)at] = level;
        const float largest = std::max (head, tails[(size_t)at + 1]);
        if (++at == length)
        {
            // The span is complete: the window of each level of the next one reaches into
            // its end.
            float tail = 0.0f;
            for (int k = length - 1; k >= 0; --k)
                tails[(size_t)k] = tail = std::max (tail, levels[(size_t)k]);
            at = 0;
        }
        return largest;
    }

private:
    std::vector<float> levels, tails;
    int length = 1, at = 0;
    float head = 0.0f; // the largest of the current span so far
};
