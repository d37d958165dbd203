#pragma once

#include <juce_core/juce_core.h>

namespace host
{

/** The name among names that the given one most likely misspells (ignoring letter case,
    spaces and dashes), or empty when none is close: for "did you mean" hints. */
juce::String findNearestName (const juce::String& given, const juce::StringArray& names);

} // namespace host
