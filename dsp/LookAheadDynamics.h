#pragma once

#include "dsp/MirroredLine.h"
#include "dsp/MovingAverage.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SampleRateContext.h"
#include "dsp/VectorUnits.h"

#include <algorithm>
#include <cmath>
#include <vector>

struct GlideLanes;

/** Look-ahead compressor, 10:1 above a threshold of 0 to -40 dB, with automatic make-up.
    The audio is delayed by the look-ahead while the gain is taken from the undelayed input.

    A member of the core: constructed and prepared with it, run on the audio thread. Only the
    constructor and prepare allocate.
*/
class LookAheadDynamics
{
public:
    static constexpr double lookAheadSeconds = 0.003319;
    static constexpr int tableSize = 32768;

    /** The context outlives the dynamics. */
    explicit LookAheadDynamics (const SampleRateContext& context);

    /** The threshold (dB) the smoothed threshold glides to; the make-up follows it. */
    void setThreshold (float thresholdDb) noexcept;
    /** Attack and release; they take effect at updateCoefficients. */
    void setTimes (float attackMs, float releaseMs) noexcept;
    void setMakeUpEnabled (bool on) noexcept { makeUpEnabled = on; }
    void updateCoefficients() noexcept;

    /** New rate or block size: look-ahead, averaging and coefficients from the rate, and
        every line, ring and envelope cleared.
    */
    void prepare();
    /** Forgets the audio it holds (lines, rings, envelope) without touching the settings. */
    void clear() noexcept;
    /** Where its envelope went non-finite, forgets what it holds; between blocks. */
    void recoverIfNonFinite() noexcept
    {
        if (!std::isfinite (envelope))
            clear();
    }
    /** The smoothed threshold and make-up jump to their targets. */
    void snapToTargets() noexcept
    {
        threshold.snap();
        makeUp.snap();
    }

    /** The delay in samples. */
    int getLookAhead() const noexcept { return lookAhead; }
    /** The make-up gain for the current threshold, and the curve it comes from. */
    float getMakeUpTarget() const noexcept { return makeUp.target; }
    static float makeUpGainFor (float thresholdDb) noexcept;

    /** One stereo sample; the louder side sets the gain of both. */
    void processStereo (float xL, float xR, float& yL, float& yR) noexcept
    {
        const float level = std::min (std::max (std::fabs (xL), std::fabs (xR)), 1.0f);
        const float gain = gainFor (level);
        line.write (0, position, xL);
        line.write (1, position, xR);
        yL = line.read (0, position, lookAhead) * gain;
        yR = line.read (1, position, lookAhead) * gain;
        position = line.next (position);
    }

    /** processStereo over a run of samples (the outputs must not overlap the inputs). The
        steps that do not depend on the envelope run over a few samples at a time, so the
        processor can overlap them with the envelope's chain.
    */
    void processStereoBlock (const float* inL, const float* inR, float* outL, float* outR,
                             int numSamples) noexcept;
    /** The same, taking the steps of the glides beside it with the envelope's, one for one
        while they move: two chains that each wait on their own last step run side by side.
    */
    void processStereoBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples,
                             GlideLanes& beside) noexcept;

    /** Holds processStereoBlock of every instance to the given vector units at most (all
        of them give the same numbers), for the tests; without a call it uses the best the
        processor has.
    */
    static void limitVectorUnits (VectorUnits most) noexcept;

    /** One mono sample, through the left line. */
    float processMono (float x) noexcept
    {
        const float gain = gainFor (std::min (std::fabs (x), 1.0f));
        line.write (0, position, x);
        const float y = line.read (0, position, lookAhead) * gain;
        position = line.next (position);
        return y;
    }

    /** One step of the envelope toward a level over the threshold: over + (e - over) c,
        where c is the release coefficient where over <= e and the attack one elsewhere.
        The two products share the sign of e - over, and the one the step takes is the
        larger of them where the release coefficient is the larger (the smaller
        otherwise), so the step chooses by size instead of waiting on a comparison of e:
        the same value, sooner.
    */
    static float envelopeStep (float e, float over, float release, float attack, bool releaseLarger) noexcept
    {
        const float d = e - over;
        const float r = d * release, a = d * attack;
        return over + (releaseLarger ? std::max (r, a) : std::min (r, a));
    }

    /** The level (dB) and gain tables, and the length of the look-ahead line (always
        longer than the look-ahead), for the tests.
    */
    const std::vector<float>& getLevelTable() const noexcept { return levelTable; }
    const std::vector<float>& getGainTable() const noexcept { return gainTable; }
    int getRingLength() const noexcept { return line.getLength(); }

private:
    // processStereoBlock's body, built once for each of the vector units.
    struct Block;

    float gainFor (float level) noexcept;
    // The parts of gainFor: the level over the smoothed threshold, the averaged envelope
    // and the gain from it.
    float overThreshold (float level) noexcept;
    float averagedEnvelope (float over) noexcept;
    float gainFrom (float average) noexcept;

    const SampleRateContext& context;
    const float slope = 0.1f;
    OnePoleSmoother threshold{-40.0f, -40.0f}; // dB
    float thresholdCoefficient = 0;
    float envelope = 0;
    float attackMs = 1.0f, releaseMs = 50.0f;
    float attackCoefficient = 0, releaseCoefficient = 0;
    OnePoleSmoother makeUp{1.0f, 1.0f};
    float makeUpCoefficient = 0;
    bool makeUpEnabled = false;
    int lookAhead = 0, position = 0;
    MirroredLine<2> line;
    CascadedAverage average;
    std::vector<float> levelTable, gainTable;
};
