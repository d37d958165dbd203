#pragma once

#include <juce_core/juce_core.h>

// Tag lists. A stored tag list is its tags joined with "|"; tags compare exactly.

/** The tags of a stored tag text. A text holding ":" is the older grouped form
    ("Group:A|B;Other:C"), whose group names are dropped. */
juce::StringArray parseTags (const juce::String& storedText);

/** True when some wanted tag is held; false for an empty wanted list. */
bool containsAnyTag (const juce::StringArray& held, const juce::StringArray& wanted);

/** True when every wanted tag is held; true for an empty wanted list. */
bool containsAllTags (const juce::StringArray& held, const juce::StringArray& wanted);

/** Replaces the first oldTag by newTag when the list holds oldTag and not yet newTag. */
bool replaceTag (juce::StringArray& tags, const juce::String& oldTag, const juce::String& newTag);

/** The tags not among the known ones, in order, each once. */
juce::StringArray subtractTags (const juce::StringArray& tags, const juce::StringArray& known);

/** Whether a tag survives being stored and read back: not empty, and free of the list
    separator "|" and of ":", which would make the stored text read as the grouped form. */
bool isStorableTag (const juce::String& tag);
