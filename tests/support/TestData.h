#pragma once

#include <juce_core/juce_core.h>

// The tests' own data files, in tests/data of the source tree.
inline juce::File testDataFile (const juce::String& relativePath)
{
    return juce::File (SKORVATH_TEST_DATA_DIR).getChildFile (relativePath);
}

// A hostile input that broke an earlier reader: tests/data/hostile/NAME.
inline juce::File hostileInput (const juce::String& name)
{
    return testDataFile ("hostile").getChildFile (name);
}

inline juce::MemoryBlock hostileBytes (const juce::String& name)
{
    juce::MemoryBlock data;
    hostileInput (name).loadFileAsData (data);
    return data;
}
