#pragma once

#include "content/FilterDesign.h"

namespace designtext
{
// A design from a compact text: groups separated by ";", each "name:tag|tag" with an optional
// "!" before the name for mode All. "Genre:Rock|Pop;!Mood:Dark;:Bright" has an unnamed group.
inline FilterDesign designOf (const juce::String& text)
{
    FilterDesign design;

    for (const auto& part : juce::StringArray::fromTokens (text, ";", {}))
    {
        auto name = part.upToFirstOccurrenceOf (":", false, false);
        const auto all = name.startsWith ("!");
        if (all)
            name = name.substring (1);

        const auto tagText = part.fromFirstOccurrenceOf (":", false, false);
        const auto tags =
            tagText.isEmpty() ? juce::StringArray() : juce::StringArray::fromTokens (tagText, "|", {});
        design.groups.add (TagGroup (name, tags, all ? TagGroup::all : TagGroup::any));
    }

    return design;
}

// The same compact text of a design, for comparing designs in one readable line.
inline juce::String textOf (const FilterDesign& design)
{
    juce::StringArray parts;

    for (const auto& group : design.groups)
        parts.add ((group.mode == TagGroup::all ? "!" : "") + group.name + ":" +
                   group.tags.joinIntoString ("|"));

    return parts.joinIntoString (";");
}
} // namespace designtext
