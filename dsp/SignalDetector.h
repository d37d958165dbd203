#pragma once

#include <cmath>

/** Per-channel silence detection: a channel stops being processed about 0.63 s after its
    last sample above -96 dB, so that silence costs nothing and comes out exactly zero. Part
    of the core's audio-thread state.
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

    bool anyActive (bool stereo) const noexcept { return active[0] || (stereo && active[1]); }

    /** Where a run of one channel lies against the trigger level, as whoever wrote the run
        found it on the way: any sample above it, every sample above it.
    */
    struct RunLevels
    {
        bool anyAbove = false, everyAbove = true;
    };
    /** The triggers of a run of one channel at once: within a pass that only switches on,
        a trigger restarts the release whichever sample it comes from.
    */
    void triggerFromRun (int channel, RunLevels levels) noexcept
    {
        if (levels.anyAbove)
        {
            active[channel] = true;
            envelope[channel] = 1.0;
        }
    }

    /** The first sample of the run (either channel) that would switch a channel on, or n;
        0 while a channel is on.
    */
    int firstSounding (const float* left, const float* right, int n) const noexcept;

    /** Marks which of n samples the detector lets through (at least one channel active
        before the sample's own trigger and release), stepping it over them; returns how
        many it lets through. With Stereo false only the left channel counts.
    */
    template <bool Stereo>
    int markActive (const float* left, const float* right, unsigned char* active, int n) noexcept;
    /** markActive where it is known whether every sample of the run (both channels in
        stereo) is above the trigger level.
    */
    template <bool Stereo>
    int markActive (const float* left, const float* right, unsigned char* active, int n,
                    bool everyAboveTrigger) noexcept;
};
