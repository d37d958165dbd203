#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

/** A delay line stored twice over, one length apart, so that a read of any of the last
    `length` values is a single index with no wrap.

    The write position belongs to the caller, so lines written in step share one; it runs
    over 0 .. length - 1 through advance(). setLength allocates and belongs in prepare,
    never on the audio thread; everything else is real-time safe.
*/
class MirroredLine
{
public:
    /** The position after `position` in a ring of `length` slots. */
    static int advance (int position, int length) noexcept
    {
        return position + 1 == length ? 0 : position + 1;
    }

    /** Reallocates for a new length, every value zero. */
    void setLength (int newLength)
    {
        length = newLength;
        samples.assign ((std::size_t) (2 * newLength), 0.0f);
    }
    int getLength() const noexcept { return length; }

    /** Zeros both copies; the caller's position stays valid. */
    void clear() noexcept { std::fill (samples.begin(), samples.end(), 0.0f); }

    /** The line as a bare pointer and length, for loops that keep what they use in locals. */
    struct View
    {
        float* samples;
        int length;

        /** Stores the newest value at position, in both copies. */
        void write (int position, float x) const noexcept
        {
            samples[position] = samples[position + length] = x;
        }
        /** The value written `delay` steps before the one at position (0 <= delay < length). */
        float read (int position, int delay) const noexcept { return samples[position + length - delay]; }
        /** The length values from position on: for the slot just written, the newest value
            followed by the older ones, oldest first.
        */
        const float* from (int position) const noexcept { return samples + position; }
    };

    View view() noexcept { return {samples.data(), length}; }

    void write (int position, float x) noexcept { view().write (position, x); }
    float read (int position, int delay) const noexcept
    {
        return samples[(std::size_t) (position + length - delay)];
    }

private:
    std::vector<float> samples;
    int length = 0;
};
