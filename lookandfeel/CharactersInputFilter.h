#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Drops every character of a fixed set from typed or pasted text. */
class CharactersInputFilter : public juce::TextEditor::InputFilter
{
public:
    explicit CharactersInputFilter (const juce::String& forbiddenCharacters);
    ~CharactersInputFilter() override = default;

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;

    const juce::String& getForbiddenCharacters() const { return forbidden; }

    /** Called once per input that held a forbidden character. */
    std::function<void()> onCharacterRejected;

private:
    const juce::String forbidden;
};

/** Keeps out the characters that cannot be part of a file name on any system. */
class FileNameInputFilter : public CharactersInputFilter
{
public:
    FileNameInputFilter();
};

/** Keeps out the separators of stored tag lists and characters that confuse tag texts. */
class TagAndGroupNamesInputFilter : public CharactersInputFilter
{
public:
    TagAndGroupNamesInputFilter();
};
