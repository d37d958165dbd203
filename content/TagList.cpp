/*
 * Splits stored tag text into lists and tests, edits and subtracts such lists; no state is kept
 * between calls, and only replaceTag changes its argument.
 */
#include "content/TagList.h"

#include "content/StringSet.h"

juce::StringArray parseTags (const juce::String& storedText)
{
    juce::StringArray result;

    if (storedText.containsChar (':'))
    {
        juce::StringArray groups;
        groups.addTokens (storedText, ";", "");

        for (const auto& group : groups)
        {
            juce::StringArray parts;
            parts.addTokens (group, ":", "");
            // Only the part between the first and second colon counts: "G:A|B" adds A and B, while
            // a group without a colon adds nothing.
            result.addTokens (parts.size() > 1 ? parts[1] : juce::String(), "|", "");
        }
    }
    else
    {
        result.addTokens (storedText, "|", "");
    }

    return result;
}

bool containsAnyTag (const juce::StringArray& held, const juce::StringArray& wanted)
{
    for (const auto& tag : wanted)
        if (held.contains (tag))
            return true;

    return false;
}

bool containsAllTags (const juce::StringArray& held, const juce::StringArray& wanted)
{
    for (const auto& tag : wanted)
        if (!held.contains (tag))
            return false;

    return true;
}

bool replaceTag (juce::StringArray& tags, const juce::String& oldTag, const juce::String& newTag)
{
    const auto index = tags.indexOf (oldTag);

    // A newTag already held is refused, so no duplicate arises; newTag equal to oldTag fails
    // likewise.
    if (index < 0 || tags.contains (newTag))
        return false;

    tags.set (index, newTag);
    return true;
}

juce::StringArray subtractTags (const juce::StringArray& tags, const juce::StringArray& known)
{
    const auto knownSet = makeStringSet (known);
    StringSet taken;
    juce::StringArray result;

    // The insert succeeds only at a tag's first meeting, so A, B, A, C less B gives A, C.
    for (const auto& tag : tags)
        if (knownSet.count (tag) == 0 && taken.insert (tag).second)
            result.add (tag);

    return result;
}

bool isStorableTag (const juce::String& tag)
{
    return tag.isNotEmpty() && !tag.containsAnyOf ("|:");
}
