#pragma once

#include "dsp/Vec4.h"

/** The polyphase IIR half-band pair that runs the filters at twice the rate. Each is two
    first-order all-pass branches; the two polyphase outputs alternate with a phase toggle.
    Their state is never cleared, so a filter switched back on continues smoothly. T is a
    float, or a Vec4 carrying the channels in lanes.
*/
template <typename T> struct HalfBandBranch
{
    T x0{}, x1{}, x2{}, y0{}, y1{}, y2{};

    void shift() noexcept
    {
        x2 = x1;
        x1 = x0;
        y2 = y1;
        y1 = y0;
    }
    void feed (T x, float a) noexcept
    {
        x0 = x;
        y0 = a * (x - y2) + x2;
    }
};

inline constexpr float halfBandCoefficient0 = 0.138025f;
inline constexpr float halfBandCoefficient1 = 0.58468324f;

/** Called twice with each input sample; returns the two 2x samples in turn. */
template <typename T> class HalfBandInterpolatorOf
{
public:
    T process (T x) noexcept
    {
        b0.shift();
        b1.shift();
        b0.feed (x, halfBandCoefficient0);
        b1.feed (x, halfBandCoefficient1);
        const T y = phase == 0 ? b0.y0 : b1.y0;
        phase ^= 1;
        return y;
    }

private:
    HalfBandBranch<T> b0, b1;
    int phase = 0;
};

/** Called with each 2x sample; the result of every second call is the base-rate output. */
template <typename T> class HalfBandDecimatorOf
{
public:
    T process (T h) noexcept
    {
        b0.shift();
        b1.shift();
        if (phase == 1)
            b0.feed (h, halfBandCoefficient0);
        else
            b1.feed (h, halfBandCoefficient1);
        phase ^= 1;
        return 0.5f * (b0.y0 + b1.y0);
    }

private:
    HalfBandBranch<T> b0, b1;
    int phase = 0;
};

using HalfBandInterpolator = HalfBandInterpolatorOf<float>;
using HalfBandDecimator = HalfBandDecimatorOf<float>;
