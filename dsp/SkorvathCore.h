#pragma once

#include "dsp/CoreBuffers.h"
#include "dsp/CoreGlides.h"
#include "dsp/FilterRouting.h"
#include "dsp/FunctionSwitchFade.h"
#include "dsp/LookAheadDynamics.h"
#include "dsp/OutputStage.h"
#include "dsp/ParameterMapping.h"
#include "dsp/PathSwitches.h"
#include "dsp/Shaper.h"
#include "dsp/SignalDetector.h"
#include "dsp/VelquorEffectCore.h"

#include <atomic>
#include <limits>
#include <vector>

/** The product's DSP core: look-ahead dynamics, three 2x multi-mode filters before, after
    or beside an oversampled shaper, dry/wet, limiter or output gain, meters and clip levels.
    The signal flow is drawn at the head of SkorvathCore.cpp, which runs the blocks through
    the stages: ParameterMapping turns parameters into targets, CoreGlides smooths them,
    FilterRouting places the filters, OutputStage mixes, limits and meters, PathSwitches
    crosses over when bypass, the limiter or the quality switch.

    Owned by the plug-in object, which calls it as BasePluginCore describes; the latency,
    meter and clip-level getters may be called from any thread.
*/
class SkorvathCore : public VelquorEffectCore
{
public:
    static constexpr int numFilters = ParameterMapping::numFilters;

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
        samples count as silence, and larger ones than +120 dBFS are taken at that size.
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
    float getPositiveClipLevel() const noexcept { return output.getPositiveClipLevel(); }
    float getNegativeClipLevel() const noexcept { return output.getNegativeClipLevel(); }

    /** The mapping curves (ParameterMapping), shared with the tests. */
    static float cutoffForValue (float v) noexcept { return ParameterMapping::cutoffForValue (v); }
    static float filterQFor (int type, float resonance) noexcept
    {
        return ParameterMapping::filterQFor (type, resonance);
    }
    static float filterVolumeForValue (float v) noexcept
    {
        return ParameterMapping::filterVolumeForValue (v);
    }
    static float dynamicsThresholdForValue (float v) noexcept
    {
        return ParameterMapping::dynamicsThresholdForValue (v);
    }
    static int qualityLatencyFor (int quality) noexcept
    {
        return ParameterMapping::qualityLatencyFor (quality);
    }

    /** Audio-thread state, for tests: read it only between blocks. */
    int getCurrentFunction() const noexcept { return currentFunction; }
    int getPendingFunction() const noexcept { return pendingFunction; }
    const FunctionSwitchFade& getFade() const noexcept { return fade; }
    const SignalDetector& getDetector() const noexcept { return detector; }
    int getLineLength() const noexcept { return buffers.lineLength; }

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
    int runStereoDynamics (const float* inL, const float* inR, int n,
                           SignalDetector::RunLevels levels[2]) noexcept;
    void writeDryLinesAndPreamp (int n, const SignalDetector::RunLevels levels[2]) noexcept;
    int runMonoFirstPass (const float* in, int n, bool anyPre) noexcept;
    void runShaper (int numChannels, int n) noexcept;
    void runShaperAt (int channel, int shaperQuality, float* samples, int n) noexcept;
    template <bool Stereo>
    void mixToOutput (float* outL, float* outR, int n, int p0, bool anyPost, bool limiting, bool meter,
                      bool allActive) noexcept;
    void publishLevels (bool stereo) noexcept;
    void leaveBypass() noexcept;
    // Whether the processed output is sounding: a switch then crossfades.
    bool isSounding() const noexcept;
    void switchLimiter (bool on) noexcept;
    void updateTotalLatency() noexcept;
    void startFunctionFade() noexcept;
    void snapToTargets() noexcept;
    void allocateLines (int length);
    int chunkLimit() const noexcept;

    // Input beyond this (+120 dBFS) is taken at this size: far above any signal, and low
    // enough that no stage's arithmetic can leave the float range.
    static constexpr float inputLimit = 1048576.0f;
    /** An input sample as the core takes it: non-finite counts as silence, the rest is
        limited to inputLimit in size.
    */
    static float sanitise (float x) noexcept
    {
        const float limited = x < -inputLimit ? -inputLimit : (x > inputLimit ? inputLimit : x);
        return std::fabs (x) <= std::numeric_limits<float>::max() ? limited : 0.0f;
    }
    /** sanitise over a run of samples, four at a time, and where the run it writes lies
        against the signal detector's trigger level.
    */
    static SignalDetector::RunLevels sanitiseRun (const float* in, float* out, int n) noexcept;
    // The end of a chunk: every stage that keeps state recovers where it went non-finite,
    // and no non-finite sample leaves the core.
    template <bool Stereo> void recoverIfNonFinite (float* outL, float* outR, int n) noexcept;

    ParameterMapping mapping;
    std::atomic<bool> limiterOn{false};
    int currentFunction = 0, pendingFunction = 0;

    std::atomic<int> qualityLatency{0}, dynamicsLatency{0}, limiterLatency{0}, totalLatency{0};

    CoreGlides glides;
    CoreBuffers buffers;
    SignalDetector detector;
    FunctionSwitchFade fade;
    PathSwitches switches;
    // The shaper's output at the quality it comes from, per channel, while two cross over.
    std::vector<float> shapedBefore[2];
    LookAheadDynamics dynamics;
    FilterRouting routing;
    Shaper shaper;
    OutputStage output;

    bool lastBlockBypassed = false;
    bool processedSincePrepare = false;
    // Values that arrive between prepare and the first block (a host restoring a song
    // after activating the plug-in) take effect at once instead of gliding.
    bool startFromTargets = false;
};
