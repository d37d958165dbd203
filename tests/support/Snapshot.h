#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a test's picture goes: <build>/snapshots/<folder>/<fileName>. Run by hand, outside
    CTest, the test program sits in the build tree's tests folder, two levels below it. */
inline juce::File snapshotFileIn (const juce::String& folder, const juce::String& fileName)
{
    const auto base = juce::SystemStats::getEnvironmentVariable ("SKORVATH_BINARY_DIR", {});
    const auto build = base.isNotEmpty() ? juce::File (base)
                                         : juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                               .getParentDirectory()
                                               .getParentDirectory();
    auto file = build.getChildFile ("snapshots").getChildFile (folder).getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    return file;
}

/** Writes the picture as a PNG, replacing an older one; false when it could not be written. */
inline bool writeSnapshotPng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
