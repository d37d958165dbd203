#pragma once

// The polyphase IIR half-band pair that runs the filters at twice the rate. Each is two
// first-order all-pass branches; the two polyphase outputs alternate with a phase toggle.
// Their state is never cleared, so a filter switched back on continues smoothly.
struct HalfBandBranch
{
    float x0 = 0, x1 = 0, x2 = 0, y0 = 0, y1 = 0, y2 = 0;

    void shift() noexcept
    {
        x2 = x1;
        x1 = x0;
        y2 = y1;
        y1 = y0;
    }
    void feed (float x, float a) noexcept
    {
        x0 = x;
        y0 = a * (x - y2) + x2;
    }
};

inline constexpr float halfBandCoefficient0 = 0.138025f;
inline constexpr float halfBandCoefficient1 = 0.58468324f;

// Called twice with each input sample; returns the two 2x samples in turn.
class HalfBandInterpolator
{
public:
    float process (float x) noexcept
    {
        b0.shift();
        b1.shift();
        b0.feed (x, halfBandCoefficient0);
        b1.feed (x, halfBandCoefficient1);
        const float y = phase == 0 ? b0.y0 : b1.y0;
        phase ^= 1;
        return y;
    }

private:
    HalfBandBranch b0, b1;
    int phase = 0;
};

// Called with each 2x sample; the result of every second call is the base-rate output.
class HalfBandDecimator
{
public:
    float process (float h) noexcept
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
    HalfBandBranch b0, b1;
    int phase = 0;
};
