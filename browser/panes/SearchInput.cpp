/*
 * Turns a JUCE text editor into a search field by passing its text, Return, Escape and focus
 * events on to the owner's callbacks. Typing reaches textWasChanged(), which updates the clear
 * button before telling the owner. Escape and the clear button share one path, which empties the
 * text and then reports a change and a return, in that order.
 */
#include "browser/panes/SearchInput.h"

#include "browser/BrowserIcons.h"
#include "lookandfeel/DefaultLookAndFeel.h"

SearchInput::SearchInput (const juce::String& hintText)
    : juce::TextEditor ({}, 0)
    , clearButton ({}, juce::DrawableButton::ImageFitted)
    , hint (hintText)
{
    setTextToShowWhenEmpty (hint, theme->colours[GlobalGuiTheme::hintTextColour]);
    setSelectAllWhenFocused (true);

    onTextChange = [this] { textWasChanged(); };
    onReturnKey = [this]
    {
        if (onSearchReturn)
            onSearchReturn();
    };
    onEscapeKey = [this] { escapeWasPressed(); };
    onFocusLost = [this]
    {
        setHighlightedRegion ({0, 0});

        if (onSearchFocusLost)
            onSearchFocusLost();
    };

    // setImages() copies the drawable, so icon need not outlive this statement.
    if (auto icon = BrowserIcons::create (BrowserIcons::xMark))
        clearButton.setImages (icon.get());

    // A click must not take the keyboard focus from the field, or onSearchFocusLost would be
    // called.
    clearButton.setWantsKeyboardFocus (false);
    clearButton.setClickingTogglesState (false);

    const auto none = juce::Colour (0x00000000);
    clearButton.setColour (juce::DrawableButton::backgroundColourId, none);
    clearButton.setColour (juce::DrawableButton::backgroundOnColourId, none);
    clearButton.setColour (DefaultLookAndFeel::buttonOutlineColourId, none);
    clearButton.setColour (DefaultLookAndFeel::buttonOutlineOnColourId, none);

    // The clear button is Escape: the editor delivers it as it delivers the key.
    clearButton.onClick = [this] { escapePressed(); };

    addChildComponent (clearButton);
    clearButton.setVisible (getText().isNotEmpty());

    lookAndFeelChanged();
}

SearchInput::~SearchInput() = default;

void SearchInput::textWasChanged()
{
    clearButton.setVisible (getText().isNotEmpty());

    if (onSearchChange)
        onSearchChange();
}

void SearchInput::escapeWasPressed()
{
    // Clears the undo history as well, so the search cannot come back through undo.
    clear();
    // clear() does not trigger onTextChange, so the change is reported by hand.
    textWasChanged();

    if (onSearchReturn)
        onSearchReturn();
}

void SearchInput::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();

    const auto& colours = theme->colours;
    setTextToShowWhenEmpty (hint, colours[GlobalGuiTheme::hintTextColour]);
    // Characters keep the colour they were inserted with, so existing text is recoloured; true
    // makes it the colour of later typing too.
    applyColourToAllText (colours[GlobalGuiTheme::textColour], true);

    BrowserIcons::recolour (clearButton.getNormalImage(), clearIconColour,
                            colours[GlobalGuiTheme::buttonTextColour]);
}

void SearchInput::resized()
{
    juce::TextEditor::resized();

    const auto height = getHeight();
    // In a field of 200 by 24, side is 16 (16.8 cut down) and gap is 4: the button starts at x
    // 180, where the right border of 20 also ends the text.
    const auto side = (int)((float)height * 0.7f);
    const auto gap = (height - side) / 2;

    clearButton.setBounds (getWidth() - gap - side, gap, side, side);

    const auto border = getBorder();
    const juce::BorderSize<int> wanted (border.getTop(), gap, border.getBottom(), gap + side);

    // setBorder lays the editor out again, so only a changed border is set.
    if (wanted != border)
        setBorder (wanted);
}
