#pragma once

#include "lookandfeel/ScaledGUI.h"
#include "widgets/displays/TextDisplay.h"

#include <memory>

/** The preset bar's name field: a TextDisplay of the preset-name StringParameter that turns
    clicks into preset actions for its listeners (the editor performs them):

    - a plain click asks to browse (action 4, while flag 4 is set, as it is by default);
    - with "showPrevNext", two arrow buttons at the right end, shown while the mouse is over the
      display, ask for the previous (1) and the next preset (2); the text then ends before them;
    - a Shift-click or right-click opens a menu of the actions the owner offers with flags 8
      "Save", 16 "Init" and 32 "Reload"; a chosen item sends its action, a dismissed menu nothing.
      Without any of those flags such a click does nothing.

    The menu is JUCE's, shown asynchronously inside the editor (the nearest ScaledGUI ancestor)
    at its scale; its target component over the display lives until the result has arrived.

    Skin element "PresetNameDisplay": every attribute of "TextDisplay", plus "showPrevNext".
    Message thread.
*/
class PresetNameDisplay : public TextDisplay, public juce::Button::Listener
{
public:
    /** Action codes and flags. */
    enum Action
    {
        previousAction = 1,
        nextAction = 2,
        browseAction = 4,
        saveAction = 8,
        initAction = 16,
        reloadAction = 32
    };

    /** Told of each action the user asks for. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetActionRequested (PresetNameDisplay* display, int action) = 0;
    };

    /** An arrow button: its icon in the display's text colour on a square of a background
        colour that lightens toward the icon colour under the mouse. */
    class ArrowButton : public juce::DrawableButton
    {
    public:
        ArrowButton (std::unique_ptr<juce::Drawable> icon, juce::Colour arrowColour,
                     juce::Colour backgroundColour);

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
        /** The bounds inset by a tenth of the height on every side. */
        juce::Rectangle<float> getImageBounds() const override;

    private:
        juce::Colour arrow, background;
    };

    // Both kinds of listener: the editor's ParameterController one and the actions'.
    using ParameterController::addListener;
    using ParameterController::removeListener;

    PresetNameDisplay (const juce::ValueTree& element, Skin& skin);
    ~PresetNameDisplay() override;

    /** Registers a listener once; null is ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    int getActionFlags() const noexcept { return actionFlags; }
    void setActionFlags (int newFlags);
    /** Adds flags (the editor adds initAction and reloadAction). */
    void addActionFlags (int moreFlags) { setActionFlags (actionFlags | moreFlags); }

    /** Tells every listener, last registered first; a listener may remove itself or others. */
    void sendPresetAction (int action);

    ArrowButton* getPreviousArrow() const noexcept { return previousArrow.get(); }
    ArrowButton* getNextArrow() const noexcept { return nextArrow.get(); }
    /** True from the Shift-click or right-click that opened the menu until its result arrived. */
    bool isMenuOpen() const noexcept { return menuTarget != nullptr; }

    /** Ends before the previous arrow while the arrows show. */
    juce::Rectangle<float> getTextArea() const override;

    /** The browser's search text, which decides the presets the arrows step through: shown
        after the name, dimmed, while it is not empty (a list that a search empties leaves the
        arrows nothing to step to). Repaints when it changes. */
    void setSearchNote (const juce::String& search);
    const juce::String& getSearchNote() const noexcept { return searchNote; }
    /** The note as drawn: "Search: " and the text; empty without a search. */
    juce::String getSearchNoteText() const;

    void paint (juce::Graphics& g) override;

    /** StringParameter only. */
    bool acceptsParameter (Parameter* parameter) override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The menu a Shift-click or right-click shows: the offered items of "Save" (8), "Init" (16)
        and "Reload" (32), in that order; empty without them. */
    juce::PopupMenu createMenu() const;

private:
    bool hasArrows() const noexcept;
    void setArrowsVisible (bool shouldBeVisible);
    void showMenu();

    juce::Array<Listener*> listeners;
    std::unique_ptr<ArrowButton> previousArrow, nextArrow;
    int actionFlags = browseAction;
    juce::String searchNote;
    std::unique_ptr<ScaledGUI::PopupMenuTargetComponent> menuTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameDisplay)
};
