#include "dsp/OutputLimiter.h"
#include "dsp/Vec4.h"

#include <algorithm>

OutputLimiter::OutputLimiter (const SampleRateContext& ctx, bool makeUp)
    : context (ctx)
    , makeUpEnabled (makeUp)
{
    outputGain.target = 1.0f;
    thresholdDb.target = -12.0f;
    makeUpDb.target = 12.0f;
    prepare (2000);
}

void OutputLimiter::prepare (int maximumBlockSize)
{
    lookAhead = (int)(lookAheadSeconds * context.sampleRate);
    // Longer than the look-ahead at every rate, so the delayed read stays in the line.
    const int wanted = std::max (1000, lookAhead + 1);
    // The line only ever holds look-ahead samples, so the block size does not matter here.
    if (wanted != line.getLength())
        line.setLength (wanted);
    snapToTargets();
    attackCoefficient = (float)(1.0 - std::exp (-1000.0 / (attackMs * context.sampleRate)));
    releaseCoefficient = (float)(1.0 - std::exp (-1000.0 / (50.0 * context.sampleRate)));
    // A peak is held from the moment it enters the line until its sample leaves it. For
    // the gain to be fully down by then, the averages may reach back no further than the
    // look-ahead less the envelope's settling time: at the usual rates they already do, at
    // lower rates they move nearer the newest value, and below about 24 kHz, where the
    // averages are wider than that even there, they narrow as well.
    loudest.setLength (lookAhead + 1);
    average.setRate (context.sampleRate);
    const int settling =
        (int)std::ceil (attackSettlingTimeConstants * attackMs * context.sampleRate / 1000.0);
    average.fitWithin (lookAhead - settling);
    clear();
}

void OutputLimiter::clear() noexcept
{
    line.clear();
    loudest.clear();
    average.clear();
    position = 0;
    envelope = 0;
}

float OutputLimiter::kneeLevel (float level) const noexcept
{
    // 20 log10 through the natural logarithm, which the maths library does faster.
    constexpr float twentyOverLn10 = 8.685889638065035f;
    float x = level > 1e-16f ? twentyOverLn10 * std::log (level) : -320.0f;
    if (!(x > -320.0f)) // NaN
        x = -320.0f;
    x -= thresholdDb.current;
    if (x < kneeWidth)
        x = (1.0f - 2.0f / (std::exp (2.0f * kneeCurvature * (x - kneeWidth)) + 1.0f)) * kneeWidth +
            kneeWidth;
    return x;
}

float OutputLimiter::heldKneeLevel (float level) noexcept
{
    const float held = loudest.push (level);
    if (held != kneeOfLevel || thresholdDb.current != kneeOfThreshold)
    {
        kneeOfLevel = held;
        kneeOfThreshold = thresholdDb.current;
        knee = kneeLevel (held);
    }
    return knee;
}

float OutputLimiter::averagedEnvelope (float x) noexcept
{
    envelope = OnePoleSmoother::next (envelope, x,
                                      selectIfAbove (x, envelope, attackCoefficient, releaseCoefficient));
    return average.push (envelope);
}

float OutputLimiter::gainFrom (float m2, float outputGainNow, float makeUpDbNow) noexcept
{
    // 10^(y / 20) as a single-precision exponential, cheaper than pow for the same value.
    constexpr float ln10Over20 = 0.11512925464970229f;
    const float reduction = std::exp ((slope - 1.0f) * (m2 * average.scale) * ln10Over20);
    float gain = outputGainNow * reduction;
    if (makeUpEnabled)
    {
        // The make-up rests at its target, so its power is only taken when it moved.
        if (makeUpDbNow != cachedMakeUpDb)
        {
            cachedMakeUpDb = makeUpDbNow;
            cachedMakeUpGain = (float)std::pow (10.0, (double)cachedMakeUpDb / 20.0);
        }
        gain *= cachedMakeUpGain;
    }
    return gain;
}

float OutputLimiter::gainFor (float level) noexcept
{
    const float c = context.smoothingCoefficientF;
    outputGain.step (c);
    thresholdDb.step (c);
    makeUpDb.step (c);
    return gainFrom (averagedEnvelope (heldKneeLevel (level)), outputGain.current, makeUpDb.current);
}

void OutputLimiter::processStereoBlock (float* left, float* right, int numSamples) noexcept
{
    constexpr int run = 32;
    float knees[run], averaged[run], gains[run], makeUps[run];
    const float c = context.smoothingCoefficientF;
    for (int start = 0; start < numSamples; start += run)
    {
        const int count = std::min (run, numSamples - start);
        float* l = left + start;
        float* r = right + start;
        for (int k = 0; k < count; ++k)
        {
            outputGain.step (c);
            thresholdDb.step (c);
            makeUpDb.step (c);
            knees[k] = heldKneeLevel (std::max (std::fabs (l[k]), std::fabs (r[k])));
            gains[k] = outputGain.current;
            makeUps[k] = makeUpDb.current;
        }
        for (int k = 0; k < count;)
        {
            if (k + 4 <= count && average.canPushFour())
            {
                float envelopes[4];
                for (int j = 0; j < 4; ++j)
                {
                    const float x = knees[k + j];
                    envelope = OnePoleSmoother::next (
                        envelope, x, selectIfAbove (x, envelope, attackCoefficient, releaseCoefficient));
                    envelopes[j] = envelope;
                }
                average.pushFour (envelopes, averaged + k);
                k += 4;
            }
            else
            {
                averaged[k] = averagedEnvelope (knees[k]);
                ++k;
            }
        }
        for (int k = 0; k < count; ++k)
        {
            const float gain = gainFrom (averaged[k], gains[k], makeUps[k]);
            line.write (0, position, l[k]);
            line.write (1, position, r[k]);
            l[k] = line.read (0, position, lookAhead) * gain;
            r[k] = line.read (1, position, lookAhead) * gain;
            position = line.next (position);
        }
    }
}
