#include "dsp/StateVariableFilter.h"

#include <cmath>

StateVariableFilter::StateVariableFilter (const SampleRateContext& ctx)
    : context (ctx)
{
    period = (float)((1.0 / context.sampleRate) * 0.5);
    warp = (float)(2.0 * context.sampleRate * 2.0);
    offsetDecay = (float)(1.0 - 0.00005 * context.rateFactor);
}

void StateVariableFilter::prepare()
{
    period = (float)(0.5 / context.sampleRate);
    warp = (float)(4.0 * context.sampleRate);
    offsetDecay = (float)(1.0 - 0.001 * context.rateFactor);
    g = kd = n = 0;
    twoGN = twoGDampN = twoGGN = 0;
    lastCutoff = lastQ = -1.0f;
    s1 = s2 = lastRaw = offset = Vec4{};
}

void StateVariableFilter::computeCoefficients (float cutoffHz, float q) noexcept
{
    lastCutoff = cutoffHz;
    lastQ = q;
    const double f = std::fmin ((double)cutoffHz, context.sampleRate - 1.0);
    const double omega = cutoffHz < 1e-05f ? 6.283185e-05 : 2.0 * 3.14159265358979323846 * f;
    const double T = period;
    const double omegaA = std::tan (omega * T * 0.5) * (double)warp;
    const double gd = T * omegaA * 0.5;
    const double kdd = 1.0 / ((double)q + 0.1);
    g = (float)gd;
    kd = (float)kdd;
    const double nd = 1.0 / (1.0 + kdd * gd + gd * gd);
    n = (float)nd;
    twoGN = (float)(2.0 * gd * nd);
    twoGDampN = (float)(2.0 * gd * (kdd + gd) * nd);
    twoGGN = (float)(2.0 * gd * gd * nd);
}
