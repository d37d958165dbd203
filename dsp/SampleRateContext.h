#pragma once

/** The plug-in's sample rate and the constants the DSP derives from it. Most values are
    kept both as double and as float (the float being the double rounded), so that every
    stage reads the same numbers. k is the rate factor 2 * (1 - 2^(-44100 / fs)), exactly 1
    at 44.1 kHz.

    Owned by the plug-in object, which updates it before preparing the core; the DSP
    classes keep a reference and read it.
*/
class SampleRateContext
{
public:
    /** Starts at 44.1 kHz. */
    SampleRateContext();

    /** Recomputes everything for a new rate; false when the rate is the stored one or is
        not a positive finite number (then nothing changes).
    */
    bool update (double newSampleRate);

    double sampleRate = -1.0;
    float sampleRateF = 0.0f;
    double samplePeriod = 0.0;
    float samplePeriodF = 0.0f;
    double halfPeriod = 0.0;
    double rateRatio = 0.0; // fs / 44100
    float rateRatioF = 0.0f;
    double rateFactor = 0.0; // k
    double rateFactorOverG = 0.0;
    float rateFactorF = 0.0f;
    float rateFactorOverGF = 0.0f;
    double inverseRatio = 0.0;  // 44100 / fs
    double growth = 0.0;        // 2^(44100 / fs) - 1
    double growthRounded = 0.0; // growth rounded to float and back
    double g = 0.0;
    float gF = 0.0f;
    double inverseG = 0.0;
    float inverseGF = 0.0f;
    double rateFactorCubed = 0.0;
    float rateFactorCubedF = 0.0f;
    double nyquist = 0.0;
    float nyquistF = 0.0f;
    double smoothingCoefficient = 0.0; // 0.002 k
    float smoothingCoefficientF = 0.0f;
    float fastCoefficientF = 0.0f; // 0.005 k
    double slowDecay = 0.0;        // 1 - 0.0001 k
    float slowDecayF = 0.0f;
    double slowerDecay = 0.0; // 1 - 0.00003 k
    float slowerDecayF = 0.0f;
    float verySlowCoefficientF = 0.0f; // 0.0005 k
    float samplesPerMillisecondF = 0.0f;
    double samplesPerMillisecond = 0.0;
    double millisecondSmoothingCoefficient = 0.0;
    float millisecondSmoothingCoefficientF = 0.0f;
};
