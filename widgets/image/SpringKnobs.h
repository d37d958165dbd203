#pragma once

#include "widgets/image/ImgKnob.h"

/** Knobs that spring back when released: the pitch bender and the modulation wheel. Both are
    built from a name only (elements "PitchBender" and "ModWheel" give nothing else); their owner
    gives them a strip and a FloatParameter. The rest (frames, the Shift and right-button presses
    left to the editor, the gesture of a drag) is ImgKnob's.

    The return to rest is written after the drag's gesture has ended, asynchronously, as its own
    write. Message thread.
*/

/** Bipolar: the slider runs from -1 to 1 over the parameter's normalised 0 to 1 and returns to 0
    (normalised 0.5) on release. */
class PitchBender : public ImgKnob
{
public:
    explicit PitchBender (const juce::String& name);

    void stoppedDragging() override;
    /** Writes (v + 1) / 2 to the parameter and tells the listeners. */
    void valueChanged() override;
    /** Shows normalised n as the value n x 2 - 1. */
    void parameterChanged (Parameter* parameter) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchBender)
};

/** From 0 to 1, returning to 0 on release. */
class ModWheel : public ImgKnob
{
public:
    explicit ModWheel (const juce::String& name);

    void stoppedDragging() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModWheel)
};
