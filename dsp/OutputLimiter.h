#pragma once

#include "dsp/MirroredLine.h"
#include "dsp/MovingAverage.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SampleRateContext.h"
#include "dsp/SlidingMaximum.h"

#include <cmath>
#include <vector>

/** Look-ahead peak limiter: holds everything above -12 dB near -12 dB with a 2 dB soft
    knee, lifts it by the +12 dB make-up and applies the output gain. The audio is delayed
    by the look-ahead; the gain follows the loudest level of the look-ahead line, so that
    a peak has lowered the gain fully before it leaves the line, however short it is.

    A member of the core: constructed and prepared with it, run on the audio thread. Only
    prepare allocates.
*/
class OutputLimiter
{
public:
    static constexpr double lookAheadSeconds = 0.003319;

    /** The context outlives the limiter; makeUp switches the make-up gain on. */
    OutputLimiter (const SampleRateContext& context, bool makeUp);

    /** Targets the output gain and the make-up (dB) glide to, sample by sample. */
    void setOutputGainTarget (float g) noexcept { outputGain.target = g; }
    void setMakeUpTarget (float db) noexcept { makeUpDb.target = db; }
    /** The smoothed values (output gain, threshold, make-up) jump to their targets. */
    void snapToTargets() noexcept
    {
        outputGain.snap();
        thresholdDb.snap();
        makeUpDb.snap();
    }

    /** New rate or block size; also snaps every smoothed value to its target. */
    void prepare (int maximumBlockSize);
    /** Forgets the audio it holds (lines, rings, envelope). */
    void clear() noexcept;
    /** Where its envelope went non-finite (an infinite level reached it), forgets what it
        holds, as clear() does; between blocks.
    */
    void recoverIfNonFinite() noexcept
    {
        if (!std::isfinite (envelope))
            clear();
    }

    /** The delay in samples, and the length of the line that holds it (always longer). */
    int getLookAhead() const noexcept { return lookAhead; }
    int getRingLength() const noexcept { return line.getLength(); }

    /** One stereo sample; the louder side sets the gain of both. */
    void processStereo (float inL, float inR, float& outL, float& outR) noexcept
    {
        line.write (0, position, inL);
        line.write (1, position, inR);
        // The louder side is measured, so a one-sided signal is held like a centred one.
        const float gain = gainFor (std::max (std::fabs (inL), std::fabs (inR)));
        outL = line.read (0, position, lookAhead) * gain;
        outR = line.read (1, position, lookAhead) * gain;
        position = line.next (position);
    }

    /** The same as processStereo over a run of samples, in place. The steps that do not
        depend on the envelope run over a few samples at a time, so the processor can overlap
        them with the envelope's chain.
    */
    void processStereoBlock (float* left, float* right, int numSamples) noexcept;

    /** One mono sample, through the left line. */
    float processMono (float x) noexcept
    {
        line.write (0, position, x);
        const float gain = gainFor (std::fabs (x));
        const float y = line.read (0, position, lookAhead) * gain;
        position = line.next (position);
        return y;
    }

private:
    float gainFor (float level) noexcept;
    // The parts of gainFor: the loudest level of the look-ahead, its level above the
    // threshold through the knee, the smoothed envelope's average, and the gain from it.
    float heldKneeLevel (float level) noexcept;
    float kneeLevel (float level) const noexcept;
    float averagedEnvelope (float x) noexcept;
    float gainFrom (float average, float outputGainNow, float makeUpDbNow) noexcept;

    const SampleRateContext& context;
    const bool makeUpEnabled;
    const float kneeWidth = 2.0f, kneeCurvature = 0.5f, slope = 0.0f;
    static constexpr double attackMs = 0.08;
    // Time constants after which the envelope counts as settled on a step (a residue of
    // e^-5, under 1 %).
    static constexpr double attackSettlingTimeConstants = 5.0;
    float attackCoefficient = 0, releaseCoefficient = 0;
    float envelope = 0;
    int lookAhead = 0, position = 0;
    MirroredLine<2> line;
    SlidingMaximum loudest; // over the look-ahead line and the sample leaving it
    CascadedAverage average;
    // The held level changes seldom, so its knee is only worked out when it does.
    float kneeOfLevel = -1.0f, kneeOfThreshold = 0.0f, knee = 0.0f;
    OnePoleSmoother outputGain, thresholdDb, makeUpDb;
    float cachedMakeUpDb = 0.0f, cachedMakeUpGain = 1.0f;
};
