#pragma once

#include "widgets/base/ImageStripComponent.h"
#include "widgets/base/MousePressGate.h"
#include "lookandfeel/controls/ParameterController.h"
#include "widgets/base/WidgetIcon.h"
#include "widgets/containers/ContainedComponent.h"

class Skin;

/** The skin's push button, drawn from a film strip and bound to one BoolParameter, either
    momentary (the parameter is true while the button is held) or a toggle (each click flips it).

    Frames: disabled 0; toggle with three or more frames: 0 off, 1 off pressed, 2 on, 3 on
    pressed; toggle with fewer: the toggle state; momentary: 1 while down, else 0.

    A press with Shift or the right button is the editor's. Every other press is one change
    gesture from mouse down to mouse up; a momentary button writes true when it goes down and
    false when it comes up or the mouse leaves it, and always false by the release. A value from
    the parameter is shown (toggle state, or the down state of a momentary button) and never
    written back.

    Skin element "ImgButton": "name", "toggle", "clickOnPress", "x", "y", "img" (its size is one
    frame; a 60 x 60 placeholder without it), "param", child "Container".
*/
class ImgButton : public juce::Button,
                  public ImageStripComponent,
                  public ParameterController,
                  public ContainedComponent,
                  public WidgetIcon
{
public:
    // Both kinds of listener: the component's own and the editor's.
    using juce::Button::addListener;
    using juce::Button::removeListener;
    using ParameterController::addListener;
    using ParameterController::removeListener;

    ImgButton (const juce::ValueTree& element, Skin& skin);
    /** A press still held is released: a momentary parameter goes back to false. */
    ~ImgButton() override;

    bool isMomentary() const noexcept { return !getClickingTogglesState(); }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void enablementChanged() override;

    /** BoolParameter and its kinds only. */
    bool acceptsParameter (Parameter* parameter) override;
    void parameterChanged (Parameter* parameter) override;

    void imageChanged() override;
    void blinkToggled() override;
    void frameChanged() override;

protected:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

private:
    void updateFrame();

    bool lastDown = false;
    MousePressGate gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgButton)
};
