/*
 * Derives the rate-dependent constants from one sample rate in a single pass, with the constructor
 * going through the same update and a refused rate returning before the first assignment.
 */
#include "dsp/SampleRateContext.h"

#include <cmath>

SampleRateContext::SampleRateContext()
{
    // The initial sampleRate of -1 differs from 44100, so this call gets past the repeat check and
    // fills the fields.
    update (44100.0);
}

bool SampleRateContext::update (double fs)
{
    if (!std::isfinite (fs) || fs <= 0.0 || fs == sampleRate)
        return false;

    // At 88200 Hz this is 2 * (1 - 2^-0.5), about 0.586.
    const double k = 2.0 * (1.0 - std::exp2 (-44100.0 / fs));
    // The divisor is a one-pole step whose time constant, in samples, grows with fs; at 44.1 kHz
    // gain comes to about 1.
    const double gain =
        0.00010257588085804681 * k / (1.0 - std::exp (-1.0 / ((fs / 44100.0) * 9748.380445950273)));

    sampleRate = fs;
    sampleRateF = (float)fs;
    samplePeriod = 1.0 / fs;
    samplePeriodF = (float)samplePeriod;
    halfPeriod = 1.0 / (2.0 * fs);
    rateRatio = fs / 44100.0;
    rateRatioF = (float)rateRatio;
    rateFactor = k;
    rateFactorOverG = k / gain;
    rateFactorF = (float)k;
    rateFactorOverGF = (float)rateFactorOverG;
    inverseRatio = 44100.0 / fs;
    growth = std::exp2 (44100.0 / fs) - 1.0;
    growthRounded = (double)(float)growth;
    g = gain;
    gF = (float)gain;
    inverseG = 1.0 / gain;
    inverseGF = (float)inverseG;
    rateFactorCubed = k * k * k;
    rateFactorCubedF = (float)rateFactorCubed;
    nyquist = fs / 2.0;
    nyquistF = (float)nyquist;
    smoothingCoefficient = 0.002 * k;
    smoothingCoefficientF = (float)smoothingCoefficient;
    fastCoefficientF = (float)(0.005 * k);
    slowDecay = 1.0 - 0.0001 * k;
    slowDecayF = (float)slowDecay;
    slowerDecay = 1.0 - 0.00003 * k;
    slowerDecayF = (float)slowerDecay;
    verySlowCoefficientF = (float)(0.0005 * k);
    // Multiplied in float, so it can differ in the last bit from samplesPerMillisecond rounded.
    samplesPerMillisecondF = (float)fs * 0.001f;
    samplesPerMillisecond = fs * 0.001;
    millisecondSmoothingCoefficient = 0.002 * k;
    millisecondSmoothingCoefficientF = (float)millisecondSmoothingCoefficient;
    return true;
}
