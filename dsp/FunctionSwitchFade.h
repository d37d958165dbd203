#pragma once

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

    /** Starts fading out, from where a running fade stands. */
    void start (double sampleRate) noexcept
    {
        setRate (sampleRate);
        if (!active)
            gain = 1.0f;
        active = true;
        state = fadingOut;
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

    /** One output sample through the fade: its two steps, then the gain. */
    void apply (float& left, float& right) noexcept
    {
        advance();
        advance();
        left *= gain;
        right *= gain;
    }
};
