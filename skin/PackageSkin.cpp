/*
 * Serves a skin's images, texts, raw data and GUI trees out of one package file. The constructors
 * only store the path and the choice of key; the first call that needs the package opens it
 * through openPackage, and later calls reuse that object. Decoded images count against one pixel
 * budget for the whole skin.
 */
#include "skin/PackageSkin.h"

#include "content/Package.h"
#include "skin/SkinImageReader.h"
#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"

const char* const PackageSkin::packageExtension = ".kelvraskin";
const char* const PackageSkin::guiDocumentExtension = ".kelvragui";

PackageSkin::PackageSkin (const juce::File& file, BasePlugin& plugin)
    : Skin (plugin.parameterManager.get())
    , packageFile (file)
    , builtInKey (true)
{
}

PackageSkin::PackageSkin (const juce::File& file, ParameterManager* manager, const juce::String& key)
    : Skin (manager)
    , packageFile (file)
    , publicKey (key)
    , builtInKey (false)
{
}

PackageSkin::~PackageSkin() = default;

// A package that failed to open is kept as well, so a file replaced later is not picked up by the
// same skin.
Package& PackageSkin::openPackage()
{
    if (package == nullptr)
        package = builtInKey ? std::make_unique<Package> (packageFile)
                             : std::make_unique<Package> (packageFile, publicKey);
    return *package;
}

bool PackageSkin::isPackageValid()
{
    return openPackage().isValid();
}

Package::Problem PackageSkin::getPackageProblem()
{
    return openPackage().getProblem();
}

juce::String PackageSkin::getPackageError()
{
    return openPackage().getOpenError();
}

bool PackageSkin::hasFile (const juce::String& entryName)
{
    return openPackage().hasEntry (entryName);
}

juce::Image PackageSkin::getImage (const juce::String& entryName)
{
    auto& p = openPackage();

    auto found = images.find (entryName);
    if (found == images.end())
    {
        // A missing entry is looked for again next time; one that exists but
        // does not decode, or would pass the skin's pixel budget, is remembered
        // as an invalid image.
        juce::MemoryBlock data;
        if (!p.readEntry (entryName, data))
            return {};

        // The reader gets what is left of the budget: a 4096 by 4096 image takes 16,777,216 of the
        // 67,108,864 pixels, a quarter. The 64-bit cast below comes before the multiplication, so
        // the product cannot overflow an int.
        auto image = SkinImageReader::read (data.getData(), data.getSize(), maxDecodedPixels - decodedPixels);
        if (image.isValid())
            decodedPixels += (juce::int64)image.getWidth() * image.getHeight();

        found = images.emplace (entryName, std::move (image)).first;
    }

    // Copies of a juce::Image share their pixels, so drawing into the result would change the
    // cached image.
    return found->second;
}

juce::String PackageSkin::readText (const juce::String& entryName)
{
    juce::MemoryBlock data;
    if (!openPackage().readEntry (entryName, data))
        return {};

    return juce::String::createStringFromData (data.getData(), (int)data.getSize());
}

// Appends, so what out already holds stays, and a missing entry leaves it unchanged.
void PackageSkin::readData (const juce::String& entryName, juce::MemoryBlock& out)
{
    juce::MemoryBlock data;
    if (openPackage().readEntry (entryName, data))
        out.append (data.getData(), data.getSize());
}

juce::StringArray PackageSkin::getGuiDocumentNames()
{
    return openPackage().findEntries (juce::String ("*") + guiDocumentExtension, true, 0);
}

juce::ValueTree PackageSkin::getGuiTree (const juce::String& documentName)
{
    const auto names = getGuiDocumentNames();
    if (names.isEmpty())
        return {};

    // An empty name picks the first document; other names must match exactly, case included.
    auto name = documentName;
    if (name.isEmpty())
        name = names[0];
    else if (!names.contains (name, false))
        return {};

    // Set before the document is read, so the name stays recorded even when the root is then
    // refused.
    setLoadedDocumentName (name);

    const auto document = readDocument (name);
    if (!document.isValid() || !document.getType().toString().equalsIgnoreCase ("PluginEditor"))
        return {};

    return document;
}
