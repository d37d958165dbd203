/*
 * Text with none of the forbidden characters comes back unchanged; otherwise the callback fires
 * once, if one is set, and all of them are stripped, so a:b*c becomes abc under the file name set.
 */
#include "lookandfeel/CharactersInputFilter.h"

CharactersInputFilter::CharactersInputFilter (const juce::String& forbiddenCharacters)
    : forbidden (forbiddenCharacters)
{
}

juce::String CharactersInputFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    if (!newInput.containsAnyOf (forbidden))
        return newInput;

    if (onCharacterRejected)
        onCharacterRejected();

    return newInput.removeCharacters (forbidden);
}

FileNameInputFilter::FileNameInputFilter()
    : CharactersInputFilter ("\\/:*?\"<>|")
{
}

TagAndGroupNamesInputFilter::TagAndGroupNamesInputFilter()
    : CharactersInputFilter ("|;,/\\'\"<>")
{
}
