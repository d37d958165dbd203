/*
 * Supplies default frame stepping and the mapping from a normalised value to a frame, both built
 * on the virtual getFrame, getNumFrames and setFrame, so a subclass that overrides those has them
 * work on its own frames. The base setFrame refuses every request.
 */
#include "widgets/base/AnimatedComponent.h"

#include <cmath>

void AnimatedComponent::timerCallback()
{
    if (animationMode == blink)
    {
        blinkPhase = !blinkPhase;
        blinkToggled();
    }
}

bool AnimatedComponent::setFrame (int)
{
    return false;
}

bool AnimatedComponent::setFrameFromValue (float value)
{
    const auto scaled = std::floor ((float)getNumFrames() * value + 0.5f);
    // A value far outside 0..1 (or not a number) must not overflow the frame.
    const auto limited = std::isfinite (scaled) ? juce::jlimit (-1.0e9f, 1.0e9f, scaled) : 0.0f;
    // With 4 frames, 0.6 gives floor (2.9) = 2, while 1.0 gives 4, one past the last frame, so
    // clamping is left to setFrame.
    return setFrame ((int)limited);
}

int AnimatedComponent::previousFrame() const
{
    const auto f = getFrame();
    // A frame beyond the end steps back to the last one: with 4 frames, frame 9 gives min (4, 9) -
    // 1 = 3.
    return f <= 0 ? 0 : juce::jmin (getNumFrames(), f) - 1;
}

int AnimatedComponent::nextFrame() const
{
    const auto f = getFrame();
    const auto n = getNumFrames();

    if (f < -1)
        return 0;
    return f + 1 < n ? f + 1 : n - 1;
}
