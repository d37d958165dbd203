/*
 * Builds signed skin packages for tests from content made in memory. Small helpers turn text and
 * pictures into package entries, and Packages packs those entries into a file in its own temporary
 * folder and opens the file as a PackageSkin with the test public key. A test that needs bound
 * widgets passes in the manager of a Parameters object.
 */
#pragma once

#include "skin/PackageSkin.h"
#include "skin/SkinElements.h"
#include "parameters/ParameterManager.h"
#include "plugin/SkorvathParameterManager.h"
#include "resources/SkorvathResources.h"
#include "support/TempFolder.h"
#include "tools/PackageWriter.h"

#include "content/PackageTestKeys.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace SkinTest
{
using Entries = std::vector<PackageWriter::Entry>;

inline PackageWriter::Entry text (const juce::String& name, const juce::String& content)
{
    // The size counts the UTF-8 bytes without the terminating null, so the entry holds the text
    // and nothing after it.
    return {name, juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8())};
}

inline juce::MemoryBlock png (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline PackageWriter::Entry image (const juce::String& name, const juce::Image& picture)
{
    return {name, png (picture)};
}

inline juce::Image filled (int w, int h, juce::Colour colour)
{
    juce::Image i (juce::Image::ARGB, w, h, true);
    i.clear (i.getBounds(), colour);
    return i;
}

/** A GUI document with the code's version around the given body. */
inline juce::String document (const juce::String& body, const juce::String& version = "10021")
{
    return "<?xml version=\"1.0\"?>\n<PluginEditor gui_ver=\"" + version +
           "\" application=\"Skorvath 2\" id=\"01234567-89ab-cdef-0123-456789abcdef\">" + body +
           "</PluginEditor>";
}

/** The product's parameters, for widgets to bind to. */
struct Parameters
{
    Parameters() { manager.loadDefinitions(); }

    SkorvathParameterManager manager{SkorvathResources::parameterDefinitions,
                                     SkorvathResources::parameterDefinitionsSize};
};

/** Signed packages made in a temporary folder with the test key. */
struct Packages
{
    // Passing another private key gives a package whose signature does not match the public key
    // that open() uses.
    juce::File make (const juce::String& name, const Entries& entries,
                     const char* privateKey = testPrivateKey)
    {
        auto file = temp.folder.getChildFile (name + PackageSkin::packageExtension);
        // An ASSERT returns without a value, which a function returning a file cannot do, so a
        // failed pack is only recorded and the file is returned regardless.
        EXPECT_TRUE (PackageWriter::pack (file, entries, juce::RSAKey (privateKey)).wasOk());
        return file;
    }

    std::unique_ptr<PackageSkin> open (const juce::File& file, ParameterManager* manager = nullptr)
    {
        return std::make_unique<PackageSkin> (file, manager, testPublicKey);
    }

    std::unique_ptr<PackageSkin> skin (const juce::String& name, const Entries& entries,
                                       ParameterManager* manager = nullptr)
    {
        return open (make (name, entries), manager);
    }

    TempFolder temp;
};

inline void writeSnapshot (const juce::Image& image, const juce::String& name)
{
    // A failure here leaves this helper only; the calling test goes on.
    ASSERT_TRUE (writeSnapshotPng (image, snapshotFileIn ("skin", name)));
}
} // namespace SkinTest
