#pragma once

#include "widgets/base/ImageStripComponent.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/base/WidgetIcon.h"
#include "widgets/containers/ContainedComponent.h"

class Skin;

/** A frame display with no input of its own: shows the frame of a film strip that the
    normalised value of one parameter of any kind selects (frame floor (n x (N - 1) + 0.5)). Used
    for meters, indicators and, under the name "Settings", the editor's settings button (the
    editor handles presses on it). It never writes its parameter and never tells its listeners.

    Skin element "ImgAnim": "name", "x", "y", "img" (one frame large; a 60 x 60 placeholder
    without it), "param", child "Container". The name-only constructor reads nothing: the image
    mixer and the digit displays give it a strip themselves. Message thread, or the skin-loading
    thread under the message-manager lock while it is built.
*/
class ImgAnim : public juce::Component,
                public ImageStripComponent,
                public ParameterController,
                public ContainedComponent,
                public WidgetIcon
{
public:
    ImgAnim (const juce::ValueTree& element, Skin& skin);
    explicit ImgAnim (const juce::String& name);
    ~ImgAnim() override;

    void paint (juce::Graphics& g) override;
    /** The frame of the main parameter's normalised value. */
    void parameterChanged (Parameter* parameter) override;
    void imageChanged() override;
    void frameChanged() override;
    void blinkToggled() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgAnim)
};
