#pragma once

#include <algorithm>

// Two cascaded centred moving averages over mirrored rings of 257 values, shared by the
// dynamics and the limiter. The half-width a is int(10 * 44100 / fs) clamped to 1..64 so
// the windows stay inside the rings at every rate.
class CascadedAverage
{
public:
    static constexpr int ringSize = 257;
    static constexpr int mirror = 128;

    void setRate (double sampleRate) noexcept
    {
        int a = (int) (10.0 * 44100.0 / sampleRate);
        a = std::clamp (a, 1, 64);
        halfWidth = a;
        scale = 1.0f / (float) (2 * a);
    }

    void clear() noexcept
    {
        std::fill (ring1, ring1 + ringSize, 0.0f);
        std::fill (ring2, ring2 + ringSize, 0.0f);
        index = 0;
    }

    // Returns the second average before its final scaling.
    float push (float value) noexcept
    {
        const int w = 2 * halfWidth;
        ring1[index] = value;
        ring1[index + mirror] = value;
        const float* r1 = ring1 + index + 64 - halfWidth;
        float s1 = 0.0f;
        for (int i = 0; i < w; ++i)
            s1 += r1[i];
        const float m1 = s1 * scale;

        ring2[index] = m1;
        ring2[index + mirror] = m1;
        const float* r2 = ring2 + index + 64 - halfWidth;
        float s2 = 0.0f;
        for (int i = 0; i < w; ++i)
            s2 += r2[i];

        index = index == mirror ? 0 : index + 1;
        return s2;
    }

    int halfWidth = 1;
    float scale = 0.5f;

private:
    float ring1[ringSize] {}, ring2[ringSize] {};
    int index = 0;
};
