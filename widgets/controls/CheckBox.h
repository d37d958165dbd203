#pragma once

#include "lookandfeel/controls/ParameterController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A check box with a label: a square box at the left end, a tick drawn over it while on, and
    the button text right of the box. Clicking toggles it; it takes no keyboard focus.

    The skin's generic "CheckBox" element places it ("name", "x", "y", "w", "h", "text") and binds
    nothing. Bound in code, it mirrors a parameter of any kind as a bool: a value from the
    parameter sets the toggle state, and a toggle the user made writes the new state (hovering
    writes nothing). Message thread.
*/
class CheckBox : public juce::TextButton, public ParameterController
{
public:
    // Both kinds of listener: the component's own and the editor's.
    using juce::Button::addListener;
    using juce::Button::removeListener;
    using ParameterController::addListener;
    using ParameterController::removeListener;

    explicit CheckBox (const juce::String& name);
    ~CheckBox() override;

    bool isChecked() const noexcept { return getToggleState(); }
    /** The tick drawing, a child shown while the box is on (and at least 7 pixels high). */
    juce::Drawable& getTick() noexcept { return *tick; }

    /** The box: (2, 2, height - 4, height - 4). */
    juce::Rectangle<int> getBoxArea() const;
    /** The text: from x = height x 1.2 to the right edge, full height. */
    juce::Rectangle<int> getTextArea() const;

    void parameterChanged (Parameter* parameter) override;

    void enablementChanged() override;
    void resized() override;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

private:
    void updateTick();

    std::unique_ptr<juce::Drawable> tick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckBox)
};
