#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <unordered_set>

// Hashed sets and maps of strings, for look-ups in lists that may be long (a library's names,
// a design's tags), where juce::StringArray::contains would walk the whole list each time.

struct StringHash
{
    size_t operator() (const juce::String& text) const noexcept { return (size_t)text.hashCode64(); }
};

using StringSet = std::unordered_set<juce::String, StringHash>;

template <typename Value> using StringMap = std::unordered_map<juce::String, Value, StringHash>;

/** The strings of the list, each once. */
inline StringSet makeStringSet (const juce::StringArray& strings)
{
    StringSet set;
    set.reserve ((size_t)strings.size());

    for (const auto& s : strings)
        set.insert (s);

    return set;
}

/** The key under which two names that are equal ignoring case meet, as
    juce::String::equalsIgnoreCase compares them (character by character in upper case). */
inline juce::String caselessKey (const juce::String& name)
{
    return name.toUpperCase();
}
