#pragma once

#include <juce_core/juce_core.h>

/** A fresh folder of its own in the system's temporary folder, removed with everything in
    it when the object goes: the one way tests get a place to write files. */
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("skorvath-test-" + juce::Uuid().toString());
};
