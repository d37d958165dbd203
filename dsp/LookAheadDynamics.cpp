#include "dsp/LookAheadDynamics.h"
#include "dsp/Vec4.h"

#include <algorithm>
#include <cmath>

LookAheadDynamics::LookAheadDynamics (const SampleRateContext& ctx)
    : context (ctx)
{
    levelTable.resize (tableSize);
    gainTable.resize (tableSize);
    for (int i = 0; i < tableSize; ++i)
    {
        levelTable[(size_t)i] = (float)(20.0 * (double)std::log10 ((float)i / 32767.0f));
        gainTable[(size_t)i] = (float)std::pow (10.0, -((double)i / 32767.0) * 40.0 / 20.0);
    }
    levelTable[0] = -320.0f;
    makeUp.target = makeUp.current = makeUpGainFor (threshold.target);
    prepare();
}

float LookAheadDynamics::makeUpGainFor (float t) noexcept
{
    const double T = t;
    return (float)std::pow (10.0, (87.38462 * std::exp (67.96981 / (T - 7.620356e-08)) - 0.1 * T) / 20.0);
}

void LookAheadDynamics::setThreshold (float thresholdDb) noexcept
{
    threshold.target = thresholdDb;
    makeUp.target = makeUpGainFor (thresholdDb);
}

void LookAheadDynamics::setTimes (float attack, float release) noexcept
{
    attackMs = attack;
    releaseMs = release;
}

void LookAheadDynamics::updateCoefficients() noexcept
{
    attackCoefficient = (float)std::exp (-1000.0 / ((double)attackMs * context.sampleRate));
    releaseCoefficient = (float)std::exp (-1000.0 / ((double)releaseMs * context.sampleRate));
}

void LookAheadDynamics::prepare()
{
    lookAhead = (int)(lookAheadSeconds * context.sampleRate);
    // The ring must always be longer than the look-ahead, or the delayed read leaves it.
    const int wanted = std::max (1000, lookAhead + 1);
    if (wanted != line.getLength())
        line.setLength (wanted);
    average.setRate (context.sampleRate);
    threshold.snap();
    thresholdCoefficient = (float)(0.001 * context.rateFactor);
    updateCoefficients();
    makeUp.snap();
    makeUpCoefficient = (float)(0.002 * context.rateFactor);
    clear();
}

void LookAheadDynamics::clear() noexcept
{
    line.clear();
    average.clear();
    position = 0;
    envelope = 0;
}

float LookAheadDynamics::overThreshold (float level) noexcept
{
    threshold.step (thresholdCoefficient);

    const float scaled = level * 32767.0f;
    const int levelIndex = scaled > 0.0f ? (scaled < 32767.0f ? (int)scaled : 32767) : 0;
    float over = levelTable[(size_t)levelIndex] - threshold.current;
    if (over < 0.0f)
        over = 0.0f;
    return over;
}

float LookAheadDynamics::averagedEnvelope (float over) noexcept
{
    // Not a OnePoleSmoother step: this form keeps the coefficient of the old value, which
    // rounds differently, and the gains are pinned to it.
    envelope =
        over + (envelope - over) * selectIfNotAbove (over, envelope, releaseCoefficient, attackCoefficient);
    return average.push (envelope);
}

float LookAheadDynamics::gainFrom (float m2) noexcept
{
    const float amount = (slope - 1.0f) * (m2 * average.scale) * -819.2f;
    int index = 0;
    if (amount > 0.0f) // NaN stays at 0
        index = amount >= 32767.0f ? 32767 : (int)amount;
    float gain = gainTable[(size_t)index];

    if (makeUpEnabled)
    {
        makeUp.step (makeUpCoefficient);
        gain *= makeUp.current;
    }
    return gain;
}

float LookAheadDynamics::gainFor (float level) noexcept
{
    return gainFrom (averagedEnvelope (overThreshold (level)));
}

void LookAheadDynamics::processStereoBlock (const float* inL, const float* inR, float* outL, float* outR,
                                            int numSamples) noexcept
{
    // The arithmetic of overThreshold, averagedEnvelope and gainFrom, with the members in
    // locals (the output may alias them, so the compiler would reload them every sample)
    // and the table indices clamped without branches.
    const float* levels = levelTable.data();
    const float* gains = gainTable.data();
    const float thresholdGoal = threshold.target, thresholdStep = thresholdCoefficient;
    const float slopeLess1 = slope - 1.0f, averageScale = average.scale;
    const float makeUpGoal = makeUp.target, makeUpStep = makeUpCoefficient;
    const bool withMakeUp = makeUpEnabled;
    const int delay = lookAhead;
    const MirroredLine<2>::View delayed = line.view();
    float thresholdNow = threshold.current, makeUpNow = makeUp.current;
    int pos = position;

    constexpr int run = 32;
    float values[run];
    for (int start = 0; start < numSamples; start += run)
    {
        const int count = std::min (run, numSamples - start);
        const float* xL = inL + start;
        const float* xR = inR + start;
        // A glide that a step leaves unchanged has settled for good (its target holds for
        // the block): the run then does without the chain of steps.
        const bool thresholdSettled =
            OnePoleSmoother::next (thresholdNow, thresholdGoal, thresholdStep) == thresholdNow;
        for (int k = 0; k < count; ++k)
        {
            // min (level, 1) * 32767 limited to the table is level * 32767 limited to it.
            const float level = std::max (std::fabs (xL[k]), std::fabs (xR[k]));
            if (!thresholdSettled)
                thresholdNow = OnePoleSmoother::next (thresholdNow, thresholdGoal, thresholdStep);
            const float over = levels[clampedIndex (level * 32767.0f, 32767.0f)] - thresholdNow;
            values[k] = atLeastZero (over);
        }
        for (int k = 0; k < count;)
        {
            if (k + 4 <= count && average.canPushFour())
            {
                float envelopes[4];
                float e = envelope;
                for (int j = 0; j < 4; ++j)
                {
                    const float over = values[k + j];
                    e = over + (e - over) * selectIfNotAbove (over, e, releaseCoefficient, attackCoefficient);
                    envelopes[j] = e;
                }
                envelope = e;
                average.pushFour (envelopes, values + k);
                k += 4;
            }
            else
            {
                values[k] = averagedEnvelope (values[k]);
                ++k;
            }
        }
        const bool makeUpSettled = OnePoleSmoother::next (makeUpNow, makeUpGoal, makeUpStep) == makeUpNow;
        for (int k = 0; k < count; ++k)
        {
            const float amount = slopeLess1 * (values[k] * averageScale) * -819.2f;
            float gain = gains[clampedIndex (amount, 32767.0f)]; // NaN stays at 0
            if (withMakeUp)
            {
                if (!makeUpSettled)
                    makeUpNow = OnePoleSmoother::next (makeUpNow, makeUpGoal, makeUpStep);
                gain *= makeUpNow;
            }
            delayed.write (0, pos, xL[k]);
            delayed.write (1, pos, xR[k]);
            outL[start + k] = delayed.read (0, pos, delay) * gain;
            outR[start + k] = delayed.read (1, pos, delay) * gain;
            pos = delayed.next (pos);
        }
    }
    threshold.current = thresholdNow;
    makeUp.current = makeUpNow;
    position = pos;
}
