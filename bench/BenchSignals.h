#pragma once

#include <random>
#include <vector>

/** Uniform stereo noise at -6 dBFS peak, a different signal per channel, the same for a seed. */
struct StereoNoise
{
    StereoNoise (int length, unsigned seed)
        : left ((size_t)length)
        , right ((size_t)length)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-0.5f, 0.5f);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = d (rng);
            right[i] = d (rng);
        }
    }

    std::vector<float> left, right;
};
