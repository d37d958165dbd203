#pragma once

#include "dsp/CoreBuffers.h"

#include <algorithm>
#include <vector>

class OutputLimiter;
class Shaper;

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

/** The core's three switches between paths: out of bypass, the limiter on or off, from
    one quality to another. Each crosses over (PathCrossfade) while the processed output is
    sounding and takes effect at once while it is not; the weights of each running
    crossfade are worked out at the start of a chunk for the stages that mix. Part of the
    core's audio-thread state; allocate() belongs in prepare.
*/
class PathSwitches
{
public:
    enum Path
    {
        bypassPath = 0,
        limiterPath = 1,
        qualityPath = 2
    };

    void allocate (int length);
    /** The crossfades' length for a rate; none of them runs afterwards. */
    void setRate (double sampleRate) noexcept;

    /** The limiter switched (on differs from the way it was). */
    void switchLimiter (bool on, bool sounding, OutputLimiter& limiter) noexcept;
    /** Another quality asked for: at once while nothing sounds, else through a crossfade;
        one asked for during a crossfade follows it.
    */
    void switchQuality (int newQuality, bool sounding, Shaper& shaper) noexcept;
    /** Ends the crossfades of the limiter and the quality at once (nothing sounds). */
    void settle (Shaper& shaper) noexcept;
    /** At the start of a chunk: a quality crossfade that is over lets the quality it came
        from rest, and the quality asked for meanwhile crosses in now.
    */
    void finishQualityFade (bool sounding, Shaper& shaper) noexcept;

    /** Out of bypass: the bypassed output (the input delayed by `delay`) plays alone for
        warmUp samples, then fades into the processed one.
    */
    void startLeavingBypass (int delay, int warmUp) noexcept
    {
        towardBypass = false;
        bypassedDelay = delay;
        bypass.start (warmUp);
    }
    /** Into bypass from processed output: the processed output plays on and fades into the
        bypassed one (the input delayed by `delay`). Back into bypass while leaving it, the
        crossfade turns round where it stands, or stops where the processed output was not
        heard yet.
    */
    void enterBypass (int delay) noexcept;
    /** Processing again while crossing into bypass: the crossfade turns round. */
    void keepProcessing() noexcept;
    /** Whether the processed output is still crossing into the bypassed one, and for how
        many more samples.
    */
    bool isEnteringBypass() const noexcept { return towardBypass && bypass.isActive(); }
    int bypassEntryLeft() const noexcept { return bypass.warmUpLeft + bypass.fadeLeft; }
    /** Bypassed: no crossfade of bypass runs. */
    void stopBypassFade() noexcept
    {
        bypass.stop();
        towardBypass = false;
    }

    /** The weights of every crossfade running at the chunk's start over its n samples (one
        running at the start runs through the chunk, even where it ends inside it).
    */
    void nextWeights (int n) noexcept;
    bool isCrossing (Path p) const noexcept { return crossing[p]; }
    const float* weightsOf (Path p) const noexcept { return weights[p].data(); }

    /** Mixes the bypassed output into the processed one in outL (and outR), by the bypass
        crossfade's weights and in its direction, from the dry lines read at p0 on.
    */
    template <bool Stereo>
    void mixInBypassPath (const MirroredLine<4>::View& lines, float* outL, float* outR, int n,
                          int p0) const noexcept;

    // The quality the shaper runs at; while it crossfades, the one it comes from, and one
    // asked for meanwhile, which follows when the crossfade is over (-1: none).
    int quality = 1, fadeFromQuality = -1, queuedQuality = -1;

private:
    PathCrossfade bypass, limiter, qualityFade;
    int bypassedDelay = 0;     // of the bypassed output the processed one crosses with
    bool towardBypass = false; // the bypass crossfade's direction: into bypass, or out of it
    std::vector<float> weights[3];
    bool crossing[3]{}; // whether each crossfade runs in the current chunk
};
