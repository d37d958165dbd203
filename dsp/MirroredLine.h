#pragma once

#include "dsp/Vec4.h"

#include <algorithm>
#include <cstddef>
#include <vector>

/** The position after `position` in a ring of `length` slots: the step of every mirrored
    line and history of the DSP.
*/
inline int nextRingPosition (int position, int length) noexcept
{
    return position + 1 == length ? 0 : position + 1;
}

/** Delay lines of one length, one per channel, each stored twice over one length apart, so
    that a read of any of a channel's last `length` values is a single index with no wrap.

    The write position belongs to the caller, so lines written in step share one; it runs
    over 0 .. length - 1 through next(). setLength allocates and belongs in prepare,
    never on the audio thread; everything else is real-time safe.
*/
template <int Channels> class MirroredLine
{
public:
    /** Reallocates for a new length, every value zero. */
    void setLength (int newLength)
    {
        length = newLength;
        for (auto& s : samples)
            s.assign ((std::size_t) (2 * newLength), 0.0f);
    }
    int getLength() const noexcept { return length; }

    /** Zeros both copies of every channel; the caller's position stays valid. */
    void clear() noexcept
    {
        for (int c = 0; c < Channels; ++c)
            clear (c);
    }
    /** Zeros both copies of one channel. */
    void clear (int channel) noexcept { std::fill (samples[channel].begin(), samples[channel].end(), 0.0f); }

    /** The lines as bare pointers and one length, for loops that keep what they use in
        locals: the channels' indices are then worked out once.
    */
    struct View
    {
        float* channels[Channels];
        int length;

        /** Stores the newest value of a channel at position, in both copies. */
        void write (int channel, int position, float x) const noexcept
        {
            float* s = channels[channel];
            s[position] = s[position + length] = x;
        }
        /** The value written `delay` steps before the one at position (0 <= delay < length). */
        float read (int channel, int position, int delay) const noexcept
        {
            return channels[channel][position + length - delay];
        }
        /** The length values from position on: for the slot just written, the newest value
            followed by the older ones, oldest first.
        */
        const float* from (int channel, int position) const noexcept { return channels[channel] + position; }
        /** The position after `position`. */
        int next (int position) const noexcept { return nextRingPosition (position, length); }
        /** The position n steps after `position`. */
        int advance (int position, int n) const noexcept
        {
            position += n % length;
            return position >= length ? position - length : position;
        }

        /** The steps of a run of n from `position` as pieces over which the position does
            not wrap: calls piece (first step, count, position of the first step).
        */
        template <typename Piece> void forEachPiece (int position, int n, Piece&& piece) const
        {
            for (int done = 0; done < n;)
            {
                const int count = std::min (n - done, length - position);
                piece (done, count, position);
                done += count;
                position = 0;
            }
        }
        /** What write gives for n values in turn from `position` on, in both copies. */
        void writeRun (int channel, int position, const float* values, int n) const noexcept
        {
            float* s = channels[channel];
            forEachPiece (position, n,
                          [&] (int first, int count, int at)
                          {
                              // Both copies in one pass, inline: the runs are a block
                              // long, and a library copy's call costs more than a short
                              // run's copying.
                              const float* from = values + first;
                              float *a = s + at, *b = s + at + length;
                              int k = 0;
                              for (; k + 4 <= count; k += 4)
                              {
                                  const Vec4 v = loadVec4 (from + k);
                                  storeVec4 (a + k, v);
                                  storeVec4 (b + k, v);
                              }
                              for (; k < count; ++k)
                                  a[k] = b[k] = from[k];
                          });
        }
        /** Where read (channel, position + k, delay) is found for the k of a piece (see
            forEachPiece) that starts at `position`.
        */
        const float* readPiece (int channel, int position, int delay) const noexcept
        {
            return channels[channel] + position + length - delay;
        }
    };

    View view() noexcept
    {
        View v;
        for (int c = 0; c < Channels; ++c)
            v.channels[c] = samples[c].data();
        v.length = length;
        return v;
    }

    void write (int channel, int position, float x) noexcept
    {
        float* s = samples[channel].data();
        s[position] = s[position + length] = x;
    }
    float read (int channel, int position, int delay) const noexcept
    {
        return samples[channel][(std::size_t) (position + length - delay)];
    }
    int next (int position) const noexcept { return nextRingPosition (position, length); }

private:
    std::vector<float> samples[Channels];
    int length = 0;
};
