#pragma once

#include <juce_core/juce_core.h>

/** base when no existing name equals it (letter case counts), else the first free
    "base (n)" for n = 1, 2, ... */
juce::String makeUniqueName (const juce::StringArray& existingNames, const juce::String& base);
