#pragma once

#include "lookandfeel/controls/ParameterController.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A small icon button showing one of the look-and-feel's standard icons at its own size; it
    draws a background only while it toggles, is under the mouse or is down, and takes no
    keyboard focus. The icon's black follows the button's DrawableButton::textColourId when the
    look-and-feel changes.

    Bound in code, it mirrors a parameter of any kind as a bool, as CheckBox does. Message thread.
*/
class ToolbarDrawableButton : public juce::DrawableButton, public ParameterController
{
public:
    // Both kinds of listener: the component's own and the editor's.
    using juce::Button::addListener;
    using juce::Button::removeListener;
    using ParameterController::addListener;
    using ParameterController::removeListener;

    ToolbarDrawableButton (const juce::String& name, int iconIndex);
    ~ToolbarDrawableButton() override;

    /** The colour the icon's black parts were last given. */
    juce::Colour getIconColour() const noexcept { return iconColour; }

    void parameterChanged (Parameter* parameter) override;

    void lookAndFeelChanged() override;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

private:
    juce::Colour iconColour{0xff000000};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolbarDrawableButton)
};
