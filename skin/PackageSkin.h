#pragma once

#include "content/Package.h"
#include "skin/Skin.h"

#include <map>
#include <memory>

class BasePlugin;

/** A skin read from a signed skin package: GUI documents, PNG (or JPEG) images
    and TrueType fonts. The package is opened on first use and kept for the
    skin's life, valid or not; an unsigned or damaged package behaves as one
    without entries. Decoded images and parsed documents are cached by entry
    name.
*/
class PackageSkin : public Skin
{
public:
    static const char* const packageExtension;     // ".kelvraskin"
    static const char* const guiDocumentExtension; // ".kelvragui"

    /** A package signed with the built-in key, for the plug-in's parameters. */
    PackageSkin (const juce::File& packageFile, BasePlugin& plugin);

    /** A package signed with the given public key ("exponent,modulus"), for
        tools and tests that sign with a key of their own. */
    PackageSkin (const juce::File& packageFile, ParameterManager* manager, const juce::String& publicKey);

    ~PackageSkin() override;

    juce::Image getImage (const juce::String& entryName) override;
    bool hasFile (const juce::String& entryName) override;
    juce::String readText (const juce::String& entryName) override;
    juce::ValueTree getGuiTree (const juce::String& documentName) override;
    void readData (const juce::String& entryName, juce::MemoryBlock& out) override;

    /** The GUI documents of the package, in archive order. */
    juce::StringArray getGuiDocumentNames();

    /** Whether the package opened and its signature verified. */
    bool isPackageValid();

    /** Why the package did not open (none when it did), and in the package reader's words. */
    Package::Problem getPackageProblem();
    juce::String getPackageError();

    /** Most pixels of all the images one skin decodes (256 MB as ARGB): an image
        past it stays invalid. */
    static constexpr juce::int64 maxDecodedPixels = juce::int64 (1) << 26;

private:
    Package& openPackage();

    juce::File packageFile;
    juce::String publicKey;
    bool builtInKey;
    std::unique_ptr<Package> package;
    std::map<juce::String, juce::Image> images;
    juce::int64 decodedPixels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackageSkin)
};
