#pragma once

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/controls/ParameterController.h"

/** A text button with an icon left of its text. The icon is drawn in black and shown as one of
    six copies (off, on, off under the mouse, on under the mouse, off and on disabled) recoloured
    from the button's text colours, so it follows them when the look-and-feel changes. It takes no
    keyboard focus.

    It can mirror a parameter of any kind as a bool: a value from the parameter sets the toggle
    state without notification, and a toggle-state change made by the user writes the new state
    to the main parameter (hovering writes nothing). Message thread.
*/
class TextButtonWithIcon : public juce::TextButton, public ParameterController
{
public:
    // Both kinds of listener: the component's own and the editor's.
    using juce::Button::addListener;
    using juce::Button::removeListener;
    using ParameterController::addListener;
    using ParameterController::removeListener;

    explicit TextButtonWithIcon (const juce::String& buttonText);
    TextButtonWithIcon (const juce::String& buttonText, std::unique_ptr<juce::Drawable> icon);
    ~TextButtonWithIcon() override;

    /** Makes the six state copies of the icon (a null icon removes it) and colours them. */
    void setIcon (std::unique_ptr<juce::Drawable> icon);

    /** Recolours the copies from the colours they carry to the button's text colours (on copies
        textColourOnId, off copies textColourOffId, disabled ones at half alpha). Call it after
        changing the button's text colours; it also runs when the look-and-feel changes. */
    void updateIconColours();

    /** Fits the width to the text, the icon and the gaps at the given height (-1: the current
        one), and sets that height. */
    void changeWidthToFitText (int height = -1);

    /** Icon size as a part of the height (0.75 by default); the text moves with it. Lays out
        again on a change. setIconSpacing is the same setting. */
    void setIconSizeRatio (float ratio);
    void setIconSpacing (float ratio) { setIconSizeRatio (ratio); }
    float getIconSizeRatio() const noexcept { return iconSizeRatio; }

    /** Where the shown copy is fitted, in the button's coordinates. */
    juce::Rectangle<int> getIconArea() const noexcept { return iconArea; }

    /** Left edge of the text area. */
    int getTextLeft() const;

    /** The copy shown now, or null without an icon. */
    const juce::Drawable* getShownIcon() const noexcept { return shownIcon; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** Shows the parameter's bool value as the toggle state. */
    void parameterChanged (Parameter* parameter) override;

protected:
    void buttonStateChanged() override;
    void enablementChanged() override;

private:
    enum Copy
    {
        off,
        on,
        offOver,
        onOver,
        offDisabled,
        onDisabled,
        numCopies
    };

    void chooseShownIcon();
    void fitShownIcon();

    std::array<std::unique_ptr<juce::Drawable>, numCopies> icons;
    std::array<juce::Colour, numCopies> appliedColours;
    float iconSizeRatio = 0.75f;
    float gapRatio = 0.65f;
    juce::Drawable* shownIcon = nullptr;
    juce::Rectangle<int> iconArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextButtonWithIcon)
};
