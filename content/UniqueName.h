#pragma once

#include <juce_core/juce_core.h>

/** base when no existing name equals it (letter case counts), else the first free
    "base (n)" for n = 1, 2, ... */
juce::String makeUniqueName (const juce::StringArray& existingNames, const juce::String& base);

/** The UUID written in its dashed text form, 8-4-4-4-12 hexadecimal digits (either letter case):
    the 32 digits read as 16 bytes in order. Any other text, also one of another length, with
    separators elsewhere or other characters, gives the null UUID. */
juce::Uuid removeUuidDashes (const juce::String& text);
