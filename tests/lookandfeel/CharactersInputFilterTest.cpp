/*
 * Runs the filters that strip forbidden characters from text on its way into a juce::TextEditor.
 * The two ready-made sets are compared as strings, then a table feeds texts to filterNewText and
 * counts the rejection callbacks, and last a filter without a callback works inside a real editor.
 */
#include "lookandfeel/CharactersInputFilter.h"

#include <gtest/gtest.h>

TEST (InputFilters, ForbiddenSets)
{
    EXPECT_EQ (FileNameInputFilter().getForbiddenCharacters(), "\\/:*?\"<>|");
    EXPECT_EQ (TagAndGroupNamesInputFilter().getForbiddenCharacters(), "|;,/\\'\"<>");
}

TEST (InputFilters, Table)
{
    struct Case
    {
        const char* label;
        std::unique_ptr<CharactersInputFilter> filter;
        const char* input;
        const char* expected;
        int rejections;
    };

    // The callback reports once per filtered text, not once per character: "a*b?c|d" loses three
    // characters and still counts 1, while a text that passes whole counts 0.
    Case cases[] = {
        {"slash in a tag", std::make_unique<TagAndGroupNamesInputFilter>(), "Lo/Fi", "LoFi", 1},
        {"slash in a file name", std::make_unique<FileNameInputFilter>(), "Lo/Fi", "LoFi", 1},
        {"colon in a file name", std::make_unique<FileNameInputFilter>(), "A:B", "AB", 1},
        {"colon passes in a tag", std::make_unique<TagAndGroupNamesInputFilter>(), "A:B", "A:B", 0},
        {"paste with three", std::make_unique<FileNameInputFilter>(), "a*b?c|d", "abcd", 1},
        {"tag separators", std::make_unique<TagAndGroupNamesInputFilter>(), "a|b;c,d'e", "abcde", 1},
        {"clean text", std::make_unique<FileNameInputFilter>(), "Warm Bass (2)", "Warm Bass (2)", 0},
        {"only forbidden", std::make_unique<FileNameInputFilter>(), "<>", "", 1},
        {"general set", std::make_unique<CharactersInputFilter> ("xy"), "xaybx", "ab", 1},
    };

    juce::TextEditor editor;

    for (auto& c : cases)
    {
        int rejections = 0;
        c.filter->onCharacterRejected = [&] { ++rejections; };
        EXPECT_EQ (c.filter->filterNewText (editor, c.input), c.expected) << c.label;
        EXPECT_EQ (rejections, c.rejections) << c.label;
    }
}

TEST (InputFilters, EmptyCallbackIsNeverCalledAndTheEditorUsesTheFilter)
{
    juce::TextEditor editor;
    // The editor takes ownership of the filter through the second argument. No callback is set,
    // and invoking an empty std::function would throw.
    editor.setInputFilter (new FileNameInputFilter(), true);
    editor.insertTextAtCaret ("my/preset:1");
    EXPECT_EQ (editor.getText(), "mypreset1");
}
