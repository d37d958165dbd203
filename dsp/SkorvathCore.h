#pragma once

#include "dsp/LookAheadDynamics.h"
#include "dsp/MirroredLine.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/OutputLimiter.h"
#include "dsp/Shaper.h"
#include "dsp/StateVariableFilter.h"
#include "dsp/VelquorEffectCore.h"
#include "parameters/SkorvathParameterIds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

/** Four one-pole glides stepped together once per sample, with one coefficient. Arrays
    rather than four OnePoleSmoothers, so that the four steps run over adjacent values.
*/
struct ParameterSmoother
{
    std::array<float, 4> current{}, target{};
    float coefficient = 0.002f;

    /** One step of each value; false once it no longer moves any value, after which every
        further step with these targets would repeat the same values.
    */
    bool stepMoves() noexcept
    {
        bool moved = false;
        for (int i = 0; i < 4; ++i)
        {
            const float next = OnePoleSmoother::next (current[(size_t)i], target[(size_t)i], coefficient);
            moved |= next != current[(size_t)i];
            current[(size_t)i] = next;
        }
        return moved;
    }
    /** True when a step would give back every value to the bit, so it can be left out. */
    bool atRest() const noexcept
    {
        bool still = true;
        for (int i = 0; i < 4; ++i)
        {
            const float next = OnePoleSmoother::next (current[(size_t)i], target[(size_t)i], coefficient);
            still &= bitsEqual (next, current[(size_t)i]);
        }
        return still;
    }
    void snap() noexcept { current = target; }

private:
    static bool bitsEqual (float a, float b) noexcept
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x == y;
    }
};

/** Mutes the output around a change of the distortion function: fade out (100 ms), hold
    the silence while the shaper switches (10 ms), fade in. Part of the core's audio-thread
    state.
*/
struct FunctionSwitchFade
{
    enum State
    {
        fadingOut = 0,
        holding = 1,
        fadingIn = 2,
        idle = 3
    };

    bool active = false;
    int state = idle;
    float gain = 1.0f;
    float step = 0;
    int holdCount = 0;
    // Set when the fade-out has reached silence; the shaper takes the new function at the
    // next block start, and only then may the hold run out and the fade-in begin.
    bool awaitingSwitch = false;

    /** The fade's step and hold length for a sample rate. */
    void setRate (double sampleRate) noexcept
    {
        step = (float)(1.0 / (100.0 * sampleRate / 1000.0));
        holdCount = (int)(10.0f * (float)(sampleRate / 1000.0)) + 1;
    }

    /** Idle at full gain, nothing pending. */
    void stop() noexcept
    {
        active = false;
        state = idle;
        gain = 1.0f;
        awaitingSwitch = false;
    }

    /** One step of the fade: the core takes two per sample. */
    void advance() noexcept
    {
        if (!active)
            return;
        if (state == fadingOut)
        {
            gain -= step;
            if (gain <= 0.0f)
            {
                gain = 0.0f;
                state = holding;
                awaitingSwitch = true;
            }
        }
        else if (state == holding)
        {
            if (awaitingSwitch)
                return;
            if (holdCount-- <= 1)
                state = fadingIn;
        }
        else if (state == fadingIn)
        {
            gain += step;
            if (gain >= 1.0f)
            {
                gain = 1.0f;
                active = false;
                state = idle;
            }
        }
    }
};

/** The switch from the path that has been playing into another (leaving bypass, the
    limiter switched on or off, another quality). The new one starts from cleared lines, so
    nothing stale comes back; the old path plays on alone while the new one fills them, so
    nothing drops out, and then the two cross over in a few milliseconds. Part of the core's
    audio-thread state.
*/
struct PathCrossfade
{
    static constexpr double fadeSeconds = 0.005;

    int warmUpLeft = 0, fadeLeft = 0, fadeLength = 1;

    void setRate (double sampleRate) noexcept { fadeLength = std::max (1, (int)(fadeSeconds * sampleRate)); }
    bool isActive() const noexcept { return warmUpLeft > 0 || fadeLeft > 0; }
    bool isWarmingUp() const noexcept { return warmUpLeft > 0; }

    /** The old path alone for warmUp samples, then the fade. */
    void start (int warmUp) noexcept
    {
        warmUpLeft = std::max (0, warmUp);
        fadeLeft = fadeLength;
    }
    void stop() noexcept { warmUpLeft = fadeLeft = 0; }
    /** The two paths change places during the fade (both are warm by then): the one that
        was going comes back from where it stands.
    */
    void reverse() noexcept
    {
        warmUpLeft = 0;
        fadeLeft = fadeLength - fadeLeft;
    }

    /** The old path's weight for each of the next n samples: 1 while the new path warms up,
        then falling in even steps to 0, where it stays.
    */
    void nextWeights (float* weights, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            if (warmUpLeft > 0)
            {
                --warmUpLeft;
                weights[i] = 1.0f;
            }
            else
            {
                fadeLeft = fadeLeft > 0 ? fadeLeft - 1 : 0;
                weights[i] = (float)fadeLeft / (float)fadeLength;
            }
        }
    }

    /** A sample of the mix: the old path alone at weight 1, the new one alone at 0. */
    static float mix (float fresh, float old, float oldWeight) noexcept
    {
        if (oldWeight >= 1.0f)
            return old;
        return oldWeight > 0.0f ? fresh + (old - fresh) * oldWeight : fresh;
    }
};

/** Per-channel silence detection: a channel stops being processed about 0.63 s after its
    last sample above -96 dB, so that silence costs nothing and comes out exactly zero.
*/
struct SignalDetector
{
    static constexpr float triggerLevel = 1.52587e-05f;
    static constexpr double releaseLevel = 1.5258699932019226e-05;

    bool active[2]{false, false};
    double envelope[2]{0.0, 0.0};
    double decay = 1.0 - 0.0004;

    /** A sample above the trigger level switches the channel on and restarts its release. */
    void trigger (int channel, float x) noexcept
    {
        if (std::fabs (x) > triggerLevel)
        {
            active[channel] = true;
            envelope[channel] = 1.0;
        }
    }
    /** One sample of the release; the channel switches off when it has run down. */
    void update (int channel) noexcept
    {
        envelope[channel] *= decay;
        if (envelope[channel] < releaseLevel)
            active[channel] = false;
    }
};

/** The product's DSP core: look-ahead dynamics, three 2x multi-mode filters before, after
    or beside an oversampled shaper, dry/wet, limiter or output gain, meters and clip levels.
    The signal flow is drawn at the head of SkorvathCore.cpp.

    Owned by the plug-in object, which calls it as BasePluginCore describes; the latency,
    meter and clip-level getters may be called from any thread.
*/
class SkorvathCore : public VelquorEffectCore
{
public:
    enum ParameterId
    {
        dynamicsId = SkorvathParameterIds::dynamics,
        preampId = SkorvathParameterIds::preamp,
        thresholdId = SkorvathParameterIds::threshold,
        shapeId = SkorvathParameterIds::shape,
        filter1TypeId = SkorvathParameterIds::filter1Type, // the other filters' ids follow it
        distortionFunctionId = SkorvathParameterIds::distortionFunction,
        signalRoutingId = SkorvathParameterIds::signalRouting,
        limiterId = SkorvathParameterIds::limiter,
        fxId = SkorvathParameterIds::fx,
        outputVolumeId = SkorvathParameterIds::outputVolume,
        processingQualityId = SkorvathParameterIds::processingQuality,
        numParameters = SkorvathParameterIds::count
    };

    enum FilterPlace
    {
        Pre = 0,
        Post = 1,
        Side = 2
    };

    static constexpr int numFilters = 3;

    /** The context and the manager belong to the plug-in object and outlive the core. */
    SkorvathCore (ParameterManager* manager, const SampleRateContext& context);

    /** Hands the parameter's value to setParameter. */
    void parameterChanged (Parameter* parameter) override;
    /** The mapping itself, from the normalised value, the integer value and the boolean
        value of parameter `id`; ids and choices out of range change nothing. Sets targets
        that the next block glides to, or starts from while nothing sounds; a new function
        fades the output out and in around the switch, the limiter and the quality cross
        over from the way they sounded (both at once while silent). Real-time safe.
    */
    void setParameter (int id, float normalised, int integer, bool boolean);

    /** Sizes the lines for the maximum block size and every latency, clears all audio and
        starts every glide at its target. Allocates; never on the audio thread.
    */
    void prepare (bool sampleRateChanged, bool blockSizeChanged) override;
    /** Any block length: blocks longer than prepared for run in pieces. Non-finite input
        samples count as silence.
    */
    void processStereo (const float* inL, const float* inR, float* outL, float* outR, int numSamples,
                        bool bypassed) override;
    void processMono (float* samples, int numSamples, bool bypassed) override;

    /** The total latency: the quality's, the dynamics' look-ahead and, while it is on,
        the limiter's. Any thread.
    */
    int getLatencySamples() const noexcept;
    int getQualityLatency() const noexcept { return qualityLatency.load(); }
    int getDynamicsLatency() const noexcept { return dynamicsLatency.load(); }
    int getLimiterLatency() const noexcept { return limiterLatency.load(); }
    bool isLimiterOn() const noexcept { return limiterOn.load(); }

    /** How far the shaper's input went beyond its threshold on each side (times the shape
        gain), smoothed; published once per block, never negative. For the editor, on any
        thread.
    */
    float getPositiveClipLevel() const noexcept { return positiveClipLevel.load (std::memory_order_relaxed); }
    float getNegativeClipLevel() const noexcept { return negativeClipLevel.load (std::memory_order_relaxed); }

    /** Mapping curves, shared with the tests: cutoff in Hz, filter Q for a type (4, the
        band reject, has its own curve), volume as a gain, dynamics threshold in dB.
    */
    static float cutoffForValue (float v) noexcept;
    static float filterQFor (int type, float resonance) noexcept;
    static float filterVolumeForValue (float v) noexcept;
    static float dynamicsThresholdForValue (float v) noexcept;

    /** The shaper's latency in samples at a quality (0 Draft .. 3 Ultra). */
    static int qualityLatencyFor (int quality) noexcept;

    /** Audio-thread state, for tests: read it only between blocks. */
    int getCurrentFunction() const noexcept { return currentFunction; }
    int getPendingFunction() const noexcept { return pendingFunction; }
    const FunctionSwitchFade& getFade() const noexcept { return fade; }
    const SignalDetector& getDetector() const noexcept { return detector; }
    int getLineLength() const noexcept { return lineLength; }

private:
    template <bool Stereo>
    void processChunk (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    template <bool Stereo>
    void processBypassedChunk (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    template <bool Stereo>
    void process (const float* inL, const float* inR, float* outL, float* outR, int n,
                  bool bypassed) noexcept;

    // The steps of a chunk, in the order processChunk takes them.
    void beginChunk (bool stereo) noexcept;
    void nextCrossfadeWeights (int n) noexcept;
    bool anyFilterAt (int filterPlace) const noexcept;
    int runStereoDynamics (const float* inL, const float* inR, int n) noexcept;
    int stepSmoothersUntilSettled (int n) noexcept;
    void writeDryLinesAndPreamp (int n) noexcept;
    int runMonoFirstPass (const float* in, int n, bool anyPre) noexcept;
    void holdSettledValues (int settledFrom, int n) noexcept;
    void runParallelFilters (int firstActive, int n, int p0) noexcept;
    void runShaper (int numChannels, int n) noexcept;
    void runShaperAt (int channel, int shaperQuality, float* samples, int n) noexcept;
    template <bool Stereo> int markActiveSamples (int n) noexcept;
    void runPostFilters (bool stereo, bool allActive, int n) noexcept;
    template <bool Stereo, bool CrossQuality>
    void mixToOutput (float* outL, float* outR, int n, int p0, bool anyPost, bool limiting, bool meter,
                      bool allActive) noexcept;
    // mixToOutput where every sample sounds and nothing fades or crosses, over the block.
    template <bool Stereo>
    void mixActiveBlock (float* outL, float* outR, int n, int p0, bool anyPost, bool deferLimiter,
                         bool meter) noexcept;
    // The sum of the filters after the shaper for one channel's block.
    void sumPostFiltersInto (int channel, float* sum, int n) const noexcept;
    // Over a block of output, the clip levels' glides (Clip) and the meters (Meter); with
    // stereo false only the left meter moves.
    template <bool Clip, bool Meter>
    void followLevels (const float* outL, const float* outR, int n, bool stereo) noexcept;
    void limitAndFade (float* outL, float* outR, int n, bool allActive, bool meter) noexcept;
    template <bool Stereo> void mixInBypassPath (float* outL, float* outR, int n, int p0) noexcept;
    template <bool Stereo> void meterOutput (const float* outL, const float* outR, int n) noexcept;
    void sumPostFilters (int i, const float* const* volumes, float& left, float& right) const noexcept;
    void applyFade (float& left, float& right) noexcept;
    // The running filters (indices) over count samples from start of the per-sample arrays.
    void runFilterBlocks (const int* running, int numRunning, const float* inL, const float* inR, int start,
                          int count) noexcept;
    void publishLevels (bool stereo) noexcept;
    void leaveBypass() noexcept;
    // Whether the processed output is sounding: a switch then crossfades.
    bool isSounding() const noexcept;
    void switchLimiter (bool on) noexcept;
    void switchQuality (int newQuality) noexcept;
    // Ends the crossfades of the limiter and the quality at once (nothing sounds).
    void settleSwitches() noexcept;
    void updateTotalLatency() noexcept;
    void startFunctionFade() noexcept;
    void loadSmootherTargets() noexcept;
    // One step of the three smoothers, their values stored at i of the per-sample arrays;
    // whether any of them moved.
    bool stepSmoothersInto (float* const* arrays, int i) noexcept;
    void snapToTargets() noexcept;
    void allocateLines (int length);
    void clearLinesAndBuffers() noexcept;
    int chunkLimit() const noexcept;

    static float sanitise (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

    // Parameter targets.
    std::array<float, numParameters> normalisedValues{};
    float dynamicsThreshold = 0, preampTarget = 0, thresholdGainTarget = 0, shapeGainTarget = 0,
          shapeTarget = 0;
    std::array<int, numFilters> filterType{};
    std::array<float, numFilters> cutoffTarget{}, resonance{}, qTarget{}, volumeTarget{};
    std::array<int, numFilters> place{Post, Post, Post};
    float dryWetTarget = 0, outputGainTarget = 0;
    std::atomic<bool> limiterOn{false};
    // The quality the shaper runs at; while it crossfades, the one it comes from, and one
    // asked for meanwhile, which follows when the crossfade is over (-1: none).
    int quality = 1, fadeFromQuality = -1, queuedQuality = -1;
    int currentFunction = 0, pendingFunction = 0;

    std::atomic<int> qualityLatency{0}, dynamicsLatency{0}, limiterLatency{0}, totalLatency{0};

    // A: volumes 1-3 and threshold gain; B: cutoffs 1-3 and shape gain; C: Q 1-3 and shape.
    ParameterSmoother smootherA, smootherB, smootherC;
    // Glides through OnePoleSmoother::next with scalarCoefficient. Plain floats side by side
    // (as are their targets), so that the mix loop can step two of them in one register.
    float preampGain = 0, dryWet = 0, outputGain = 0, scalarCoefficient = 0;

    int lineLength = 500, position = 0;
    // The input and the side path, delayed to line up with the shaper's output; all four
    // are written at `position`.
    enum DelayLine
    {
        dryLeft = 0,
        dryRight = 1,
        sideLeft = 2,
        sideRight = 3
    };
    MirroredLine<4> delayLines;
    std::vector<float> inputCopy[2], shaperBuffer[2];
    std::vector<float> perSample[12];
    std::vector<float> filterOutput[2 * numFilters], preampPerSample;
    std::vector<float> silence;               // the right input of the mono path's filters
    std::vector<unsigned char> activeSamples; // whether the detector let each sample through
    // Per-sample working space of the block passes: dry/wet, output gain, sums.
    std::vector<float> blockScratch[4];
    // The run of each per-sample array known to hold one value (by its bits), so that a
    // settled smoother's value is not written again chunk after chunk.
    struct HeldValue
    {
        unsigned bits = 0;
        int from = 0, to = 0;
    };
    HeldValue heldValues[12];

    SignalDetector detector;
    FunctionSwitchFade fade;
    PathCrossfade bypassCrossfade, limiterCrossfade, qualityCrossfade;
    int bypassedDelay = 0; // of the bypassed output the processed one crosses into
    enum CrossfadeWeights
    {
        bypassWeights = 0,
        limiterWeights = 1,
        qualityWeights = 2
    };
    std::vector<float> crossfadeWeights[3];
    bool crossing[3]{}; // whether each crossfade runs in the current chunk
    // The shaper's output at the quality it comes from, and the output without the limiter,
    // per channel, while they cross over.
    std::vector<float> shapedBefore[2], unlimited[2];
    LookAheadDynamics dynamics;
    OutputLimiter limiter;
    OversampledFilter filters[numFilters];
    Shaper shaper;

    float peak[2]{0.0f, 0.0f};
    float meterDecay = 0;
    float smoothedPositive = 0, smoothedNegative = 0;
    std::atomic<float> positiveClipLevel{0.0f}, negativeClipLevel{0.0f};
    bool lastBlockBypassed = false;
    bool processedSincePrepare = false;
    // Values that arrive between prepare and the first block (a host restoring a song
    // after activating the plug-in) take effect at once instead of gliding.
    bool startFromTargets = false;
};
