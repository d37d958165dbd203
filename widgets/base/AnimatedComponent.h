#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The frame interface of widgets that show one of several frames: the
    current frame, the frame count, single and larger steps, and the mapping
    of a normalised value to a frame. The animation timer is never started in
    this product, so frames change only through setFrame and
    setFrameFromValue. Message thread only.
*/
class AnimatedComponent : public juce::Timer
{
public:
    enum AnimationMode
    {
        noAnimation = 0,
        stopAtFrame = 1,
        blink = 2,
        countUp = 3,
        countDown = 4
    };

    AnimatedComponent() = default;
    ~AnimatedComponent() override = default;

    /** One animation tick: toggles the blink phase in blink mode. */
    void timerCallback() override;

    virtual int getFrame() const { return 0; }
    /** True when the frame changed. */
    virtual bool setFrame (int frame);
    /** setFrame (floor (getNumFrames() * v + 0.5)); subclasses map over n - 1. */
    virtual bool setFrameFromValue (float value);
    virtual int getNumFrames() const { return 0; }
    /** The frame before the current one, not below 0; nothing moves. */
    virtual int previousFrame() const;
    /** The frame after the current one, not past the last; nothing moves. */
    virtual int nextFrame() const;
    virtual int previousStepFrame() const { return previousFrame(); }
    virtual int nextStepFrame() const { return nextFrame(); }
    virtual void blinkToggled() {}

    int getAnimationMode() const noexcept { return animationMode; }
    bool isBlinkPhaseOn() const noexcept { return blinkPhase; }
    int getBlinkFrame() const noexcept { return blinkFrame; }

private:
    int animationMode = noAnimation;
    bool blinkPhase = false;
    int blinkFrame = 0;
};
