#pragma once

#include "dsp/Vec4.h"

#include <algorithm>

/** Two cascaded centred moving averages over mirrored rings of 257 values, shared by the
    dynamics and the limiter. The half-width a is int(10 * 44100 / fs) clamped to 1..64 so
    the windows stay inside the rings at every rate. Plain data, run on the audio thread.
*/
class CascadedAverage
{
public:
    static constexpr int ringSize = 257;
    static constexpr int mirror = 128;
    /** Where the windows sit in the rings unless told otherwise: each centred about 65
        values back, so the second average reflects the input about 130 values late.
    */
    static constexpr int centredOffset = 64;

    /** The windows' half-width for a sample rate; the windows go back to their centred
        place.
    */
    void setRate (double sampleRate) noexcept
    {
        setHalfWidth (std::clamp ((int)(10.0 * 44100.0 / sampleRate), 1, 64));
        offset = centredOffset;
    }

    /** reachBackAtMost, with windows narrowed first where even at the newest values they
        would reach back further than `age` by more than a quarter of a half-width (a tail
        that weighs under 1 % of the average): at low rates the half-width grows while the
        age a look-ahead allows shrinks.
    */
    void fitWithin (int age) noexcept
    {
        // At the newest values the second average reaches back 4a; 4a - age <= a / 4.
        const int widest = std::max (1, 4 * age / 15);
        if (halfWidth > widest)
            setHalfWidth (widest);
        reachBackAtMost (age);
    }

    /** Moves both windows towards the newest values, as far as it takes for the second
        average to reach back no more than `age` values (0 being the newest), but never past
        the newest and never further back than their centred place.
    */
    void reachBackAtMost (int age) noexcept
    {
        // The second average's oldest value is at most 258 - 2 offset + 2a values back.
        const int wanted = (258 + 2 * halfWidth - age + 1) / 2;
        offset = std::clamp (wanted, centredOffset, mirror + 1 - halfWidth);
    }

    /** How far back the second average reaches: the age of the oldest value it holds. */
    int getReach() const noexcept { return 258 - 2 * offset + 2 * halfWidth; }

    void clear() noexcept
    {
        std::fill (ring1, ring1 + ringSize, 0.0f);
        std::fill (ring2, ring2 + ringSize, 0.0f);
        index = 0;
    }

    /** Returns the second average before its final scaling. */
    float push (float value) noexcept
    {
        ring1[index] = value;
        ring1[index + mirror] = value;
        const float m1 = sum (ring1 + index + offset - halfWidth) * scale;

        ring2[index] = m1;
        ring2[index + mirror] = m1;
        const float s2 = sum (ring2 + index + offset - halfWidth);

        index = index == mirror ? 0 : index + 1;
        return s2;
    }

    /** Four pushes in one go give the same values as four push calls, as long as the ring
        does not wrap between them and no window reaches the slots the later ones write.
    */
    bool canPushFour() const noexcept
    {
        return index + 3 <= mirror && offset - halfWidth >= 4 && offset + halfWidth <= mirror + 1;
    }

    void pushFour (const float* values, float* out) noexcept
    {
        for (int k = 0; k < 4; ++k)
            ring1[index + k] = ring1[index + k + mirror] = values[k];
        const Vec4 m1 = sumFour (ring1 + index + offset - halfWidth) * scale;
        for (int k = 0; k < 4; ++k)
            ring2[index + k] = ring2[index + k + mirror] = m1[k];
        storeVec4 (out, sumFour (ring2 + index + offset - halfWidth));
        index = index + 4 > mirror ? 0 : index + 4;
    }

    int halfWidth = 1;
    float scale = 0.5f;

private:
    void setHalfWidth (int a) noexcept
    {
        halfWidth = a;
        scale = 1.0f / (float)(2 * a);
        vectorPart = (2 * a) & ~3;
        tailPart = (2 * a) & 3;
    }

    int vectorPart = 0, tailPart = 2;
    int offset = centredOffset; // of the windows' first slots from the newest value's

    // Four interleaved partial sums in one vector: the window is short and a single
    // running accumulator would wait on every addition. The split of the window is fixed
    // by the rate, so the loop bounds are known before the samples arrive.
    float sum (const float* v) const noexcept
    {
        Vec4 acc{};
        const float* const vectorEnd = v + vectorPart;
        for (const float* p = v; p != vectorEnd; p += 4)
            acc += loadVec4 (p);
        float tail = 0.0f;
        switch (tailPart)
        {
        case 3:
            tail = ((tail + vectorEnd[0]) + vectorEnd[1]) + vectorEnd[2];
            break;
        case 2:
            tail = (tail + vectorEnd[0]) + vectorEnd[1];
            break;
        case 1:
            tail = tail + vectorEnd[0];
            break;
        default:
            break;
        }
        return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + tail;
    }

    // sum for the windows starting at v, v + 1, v + 2 and v + 3, one per lane, each added
    // up in the order sum uses.
    Vec4 sumFour (const float* v) const noexcept
    {
        Vec4 a0{}, a1{}, a2{}, a3{};
        const float* const vectorEnd = v + vectorPart;
        for (const float* p = v; p != vectorEnd; p += 4)
        {
            a0 += loadVec4 (p);
            a1 += loadVec4 (p + 1);
            a2 += loadVec4 (p + 2);
            a3 += loadVec4 (p + 3);
        }
        Vec4 tail{};
        switch (tailPart)
        {
        case 3:
            tail = ((tail + loadVec4 (vectorEnd)) + loadVec4 (vectorEnd + 1)) + loadVec4 (vectorEnd + 2);
            break;
        case 2:
            tail = (tail + loadVec4 (vectorEnd)) + loadVec4 (vectorEnd + 1);
            break;
        case 1:
            tail = tail + loadVec4 (vectorEnd);
            break;
        default:
            break;
        }
        return ((a0 + a1) + (a2 + a3)) + tail;
    }

    // Not MirroredLines: the copies sit `mirror` slots apart while the index runs over
    // mirror + 1, and the averages' values depend on that layout.
    float ring1[ringSize]{}, ring2[ringSize]{};
    int index = 0;
};
