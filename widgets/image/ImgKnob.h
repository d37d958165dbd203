#pragma once

#include "widgets/base/ImageStripComponent.h"
#include "widgets/base/MousePressGate.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/base/WidgetIcon.h"
#include "widgets/containers/ContainedComponent.h"

class Skin;

/** The skin's rotary control: a slider in rotary vertical-drag style (range 0 to 1, continuous)
    drawn as one frame of a film strip, bound to the normalised value of one FloatParameter.

    Frame 0 is the minimum and frame N - 1 the maximum. A press with Shift or the right button is
    the editor's; every other press-drag-release and every wheel step reaches the host as one
    change gesture. Values from the parameter move the frame without a gesture and without
    telling the listeners.

    Skin element "ImgKnob": "name", "x", "y", "img" (the strip; its size is one frame, or a 60 x
    60 placeholder without it), "param", child "Container". Message thread, or the skin-loading
    thread under the message-manager lock while it is built.
*/
class ImgKnob : public juce::Slider,
                public ImageStripComponent,
                public ParameterController,
                public ContainedComponent,
                public WidgetIcon
{
public:
    // Both kinds of listener: the component's own and the editor's.
    using juce::Slider::addListener;
    using juce::Slider::removeListener;
    using ParameterController::addListener;
    using ParameterController::removeListener;

    ImgKnob (const juce::ValueTree& element, Skin& skin);
    /** The bare knob for subclasses that set up their strip and parameter themselves. */
    explicit ImgKnob (const juce::String& name);
    ~ImgKnob() override;

    /** Moves the value to the frame's value, which writes the parameter. Always true. */
    bool setFrame (int frame) override;
    /** The current frame minus / plus a tenth of the frame count, within the strip. */
    int previousStepFrame() const override;
    int nextStepFrame() const override;
    void imageChanged() override;
    void frameChanged() override;

    /** FloatParameter and its kinds only. */
    bool acceptsParameter (Parameter* parameter) override;
    void parameterChanged (Parameter* parameter) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

protected:
    /** Shows the frame of the value's proportion of the slider's range. */
    void updateFrameFromValue();

private:
    void configure();
    int stepFrame (int direction) const;

    MousePressGate gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgKnob)
};
