#pragma once

#include "dsp/HalfBandStage.h"
#include "dsp/SampleRateContext.h"

// Trapezoidal state-variable filter run at 2x, with a pre-warped cutoff recomputed for
// every input sample so that sweeps stay smooth. The channels run in the lanes of a Vec4
// (left in lane 0, right in lane 1). A change of mode starts from the previous output and
// glides to the new response.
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

    void updateCoefficients (float cutoffHz, float q) noexcept
    {
        // Settled smoothers repeat their values; the coefficients would come out the same.
        if (cutoffHz != lastCutoff || q != lastQ)
            computeCoefficients (cutoffHz, q);
    }

    // One 2x sample of every lane, with the mode-change compensation.
    Vec4 step (Vec4 x) noexcept
    {
        const Vec4 hp = (x - (kd + g) * s1 - s2) * n;
        const Vec4 gh = g * hp;
        const Vec4 bp = s1 + gh;
        s1 = bp + gh;
        const Vec4 gb = g * bp;
        const Vec4 lp = s2 + gb;
        s2 = lp + gb;
        Vec4 y;
        switch (mode)
        {
        case bandPass:
            y = bp;
            break;
        case highPass:
            y = hp;
            break;
        case bandReject:
            y = x - kd * bp;
            break;
        default:
            y = lp;
            break;
        }
        if (mode != previousMode)
        {
            previousMode = mode;
            offset = y - lastRaw;
        }
        lastRaw = y;
        const Vec4 result = y - offset;
        offset *= offsetDecay;
        return result;
    }

    float getG() const noexcept { return g; }
    float getDamping() const noexcept { return kd; }
    float getNormaliser() const noexcept { return n; }

private:
    void computeCoefficients (float cutoffHz, float q) noexcept;

    const SampleRateContext& context;
    int mode = lowPass, previousMode = lowPass;
    float period = 0, warp = 0;
    float g = 0, kd = 0, n = 0;
    float lastCutoff = -1.0f, lastQ = -1.0f;
    float offsetDecay = 0;
    Vec4 s1{}, s2{}, lastRaw{}, offset{};
};

// First-order all-pass (a + z^-1) / (1 + a z^-1) at the base rate.
struct BaseRateAllPass
{
    Vec4 x1{}, y1{};
    Vec4 process (Vec4 x, float a) noexcept
    {
        const Vec4 y = a * (x - y1) + x1;
        x1 = x;
        y1 = y;
        return y;
    }
};

// One filter of the core: the state-variable filter between its 2x stages.
//
// The half-band interpolator is fed the same sample twice and each of its branches only
// looks two calls back, so its two calls amount to the two branch all-passes run once at
// the base rate; the decimator likewise runs each branch once per input sample, on the
// first (a1 branch) and second (a0 branch) 2x sample. Written that way the stages do half
// the work and give the same numbers as the 2x-rate form of HalfBandStage.h.
class OversampledFilter
{
public:
    explicit OversampledFilter (const SampleRateContext& context)
        : svf (context)
    {
    }

    void prepare() { svf.prepare(); }
    void setMode (int m) noexcept { svf.setMode (m); }

    float processMono (float x, float cutoffHz, float q) noexcept
    {
        svf.updateCoefficients (cutoffHz, q);
        return run (Vec4{x, 0.0f, 0.0f, 0.0f})[0];
    }

    void processStereo (float& l, float& r, float cutoffHz, float q) noexcept
    {
        svf.updateCoefficients (cutoffHz, q);
        const Vec4 y = run (Vec4{l, r, 0.0f, 0.0f});
        l = y[0];
        r = y[1];
    }

    StateVariableFilter svf;

private:
    Vec4 run (Vec4 x) noexcept
    {
        const Vec4 first = svf.step (up0.process (x, halfBandCoefficient0));
        const Vec4 second = svf.step (up1.process (x, halfBandCoefficient1));
        return 0.5f *
               (down0.process (second, halfBandCoefficient0) + down1.process (first, halfBandCoefficient1));
    }

    BaseRateAllPass up0, up1, down0, down1;
};
