#pragma once

#include "dsp/HalfBandStage.h"
#include "dsp/SampleRateContext.h"

// Trapezoidal state-variable filter run at 2x, one or two lanes, with a pre-warped cutoff
// recomputed for every input sample so that sweeps stay smooth. A change of mode starts
// from the previous output and glides to the new response.
class StateVariableFilter
{
public:
    enum Mode
    {
        lowPass = 1,
        bandPass = 2,
        highPass = 3,
        bandReject = 4
    };

    explicit StateVariableFilter (const SampleRateContext& context);

    void setMode (int newMode) noexcept { mode = newMode; }
    int getMode() const noexcept { return mode; }

    // New rate: rate constants, and every state and coefficient cleared.
    void prepare();

    void updateCoefficients (float cutoffHz, float q) noexcept;

    // One 2x sample of one lane, with the mode-change compensation.
    float step (int lane, float x) noexcept
    {
        Lane& s = lanes[lane];
        const float hp = (x - (kd + g) * s.s1 - s.s2) * n;
        const float gh = g * hp;
        const float bp = s.s1 + gh;
        s.s1 = bp + gh;
        const float gb = g * bp;
        const float lp = s.s2 + gb;
        s.s2 = lp + gb;
        float y;
        switch (mode)
        {
            case bandPass: y = bp; break;
            case highPass: y = hp; break;
            case bandReject: y = x - kd * bp; break;
            default: y = lp; break;
        }
        if (mode != s.previousMode)
        {
            s.previousMode = mode;
            s.offset = y - s.lastRaw;
        }
        s.lastRaw = y;
        const float result = y - s.offset;
        s.offset *= offsetDecay;
        return result;
    }

    float getG() const noexcept { return g; }
    float getDamping() const noexcept { return kd; }
    float getNormaliser() const noexcept { return n; }

private:
    struct Lane
    {
        float s1 = 0, s2 = 0, lastRaw = 0, offset = 0;
        int previousMode = lowPass;
    };

    const SampleRateContext& context;
    int mode = lowPass;
    float period = 0, warp = 0;
    float g = 0, kd = 0, n = 0;
    float offsetDecay = 0;
    Lane lanes[2];
};

// One filter of the core: the state-variable filter with its 2x stages per channel.
class OversampledFilter
{
public:
    explicit OversampledFilter (const SampleRateContext& context) : svf (context) {}

    void prepare() { svf.prepare(); }
    void setMode (int m) noexcept { svf.setMode (m); }

    float processMono (float x, float cutoffHz, float q) noexcept
    {
        svf.updateCoefficients (cutoffHz, q);
        return run (0, x);
    }

    void processStereo (float& l, float& r, float cutoffHz, float q) noexcept
    {
        svf.updateCoefficients (cutoffHz, q);
        l = run (0, l);
        r = run (1, r);
    }

    StateVariableFilter svf;

private:
    float run (int lane, float x) noexcept
    {
        decimators[lane].process (svf.step (lane, interpolators[lane].process (x)));
        return decimators[lane].process (svf.step (lane, interpolators[lane].process (x)));
    }

    HalfBandInterpolator interpolators[2];
    HalfBandDecimator decimators[2];
};
