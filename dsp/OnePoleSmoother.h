#pragma once

/** A value gliding toward its target by a fixed fraction of the remaining distance per
    sample. Loops that keep a glide in a local step it through next(), so that every glide
    of the DSP rounds alike. Plain data, owned by the class that runs it on the audio thread.
*/
struct OnePoleSmoother
{
    float current = 0.0f, target = 0.0f;

    /** One step of value toward target. */
    static float next (float value, float target, float coefficient) noexcept
    {
        return value - (value - target) * coefficient;
    }

    void step (float coefficient) noexcept { current = next (current, target, coefficient); }

    /** True when a step would leave the value where it is: with the target held it will
        never move again, so the caller may skip the steps.
    */
    bool isSettled (float coefficient) const noexcept
    {
        return next (current, target, coefficient) == current;
    }

    void snap() noexcept { current = target; }
};
