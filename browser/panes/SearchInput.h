#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "lookandfeel/GlobalGuiTheme.h"

/** The browser's search field: a one-line text editor with a hint while empty and a clear button
    at its right end that is shown while the field holds text. The clear button acts as Escape:
    the text and its undo history go, onSearchChange and then onSearchReturn are called.

    The callbacks arrive on the message thread after the editor's own asynchronous delivery:
    onSearchChange after every text change, onSearchReturn on Return (and after Escape),
    onSearchFocusLost when the field lost the keyboard focus. Message thread.
*/
class SearchInput : public juce::TextEditor
{
public:
    /** hint is shown, in the theme's hintTextColour, while the field is empty. */
    explicit SearchInput (const juce::String& hint);
    ~SearchInput() override;

    std::function<void()> onSearchChange, onSearchReturn, onSearchFocusLost;

    juce::DrawableButton clearButton;

    void lookAndFeelChanged() override;
    void resized() override;

private:
    void textWasChanged();
    void escapeWasPressed();

    juce::String hint;
    juce::Colour clearIconColour{0xff000000};
    juce::SharedResourcePointer<GlobalGuiTheme> theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchInput)
};
