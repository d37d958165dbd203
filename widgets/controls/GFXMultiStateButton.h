#pragma once

#include "widgets/base/BaseGFXController.h"

/** The skin element "MultiStateButton": a button that shows which of N states its parameter is
    in (the normalised value over N - 1 steps) and, when clicked, sends an action id to its
    listeners; it never writes its parameter. The editor finds its MIDI-learn button under the
    name "MidiLearnButton".

    "2D" style: one strip frame per state; "3D": two per state, released and pressed. Without a
    strip it draws a 16 x 16 box with a dot that grows with the state. A click sends the click
    action (with Command (Ctrl on Linux) held, the command-click action when one is set); Shift
    and right-button clicks send nothing. Actions are bound with setAction; none is bound by
    default, so a click sends nothing.

    Element: "style" ("2D" / "3D"), "states" (taken when above 1), child "gfx" ("resource"; its
    "framesNum" is ignored), "clickEvent" ("onRelease" (default) / "onPress"), "radioGroupId",
    "x", "y", "w", "h" without an image; "links" binds the parameter. Message thread only.
*/
class GFXMultiStateButton : public BaseGFXController, public juce::Button
{
public:
    using GUIController::addListener;
    using juce::Button::addListener;
    using juce::Button::removeListener;

    enum Style
    {
        flat = 0,
        pressed = 1
    };

    /** More states than this are read as this many. */
    static constexpr int maxStates = 1024;

    explicit GFXMultiStateButton (const juce::String& name);

    /** "onClick", "onClickWithCtrl" (sent); "onClickWithShift", "onRightClick" (stored only). */
    void setAction (const juce::String& eventName, int actionId) override;
    void parameterChanged (Parameter* parameter) override;
    void loadFromXml (const juce::XmlElement& element, Skin& skin) override;
    void imageChanged() override;
    void sizeChanged() override;
    void positionChanged() override;
    void blinkStateChanged() override;

    int getFrame() const override { return frame; }
    /** Stores the frame (repainting); true when it changed. */
    bool setFrame (int newFrame) override;

    int getStyle() const noexcept { return style; }
    int getNumStates() const noexcept { return states; }
    int getShownState() const noexcept { return state; }

    /** The state a normalised value shows on a button of n states. */
    static int stateForValue (float normalised, int numStates) noexcept;

    /** The dot's diameter for a state of n without an image. */
    static float dotDiameter (int state, int numStates) noexcept;

protected:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

private:
    void updateFrame();

    int style = flat;
    int state = 0;
    int states = 2;
    int clickAction = -1, commandClickAction = -1, shiftClickAction = -1, rightClickAction = -1;
    int frame = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GFXMultiStateButton)
};
