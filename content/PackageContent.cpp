#include "content/PackageContent.h"

#include "content/FileReplacement.h"

#include "content/DirectoryContent.h"
#include "content/Utf8Text.h"

#include <unordered_set>

namespace
{
// Only a name that can become a file again is listed, so every listed item can be
// exported: a safe name that fits the bytes file systems allow for a name. Which folder it
// would go to does not matter for the name.
bool isExportableName (const juce::String& itemName, const juce::String& extension)
{
    const int longestName = getLongestReplaceableFileName();
    const auto anyFolder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    return (int)(itemName + extension).getNumBytesAsUTF8() <= longestName &&
           DirectoryContent::getSafeItemFile (anyFolder, itemName, extension) != juce::File();
}
} // namespace

PackageContent::PackageContent (ContentPlugin& owner, const juce::String& sourceName,
                                const juce::File& packageFile, int index, const juce::String& itemExtension,
                                bool withUserTagging, bool withUserAttributes)
    : PackageContent (owner, sourceName, std::make_unique<Package> (packageFile), index, itemExtension,
                      withUserTagging, withUserAttributes)
{
}

PackageContent::PackageContent (ContentPlugin& owner, const juce::String& sourceName,
                                std::unique_ptr<Package> packageToRead, int index,
                                const juce::String& itemExtension, bool withUserTagging,
                                bool withUserAttributes)
    : ContentSource (owner, sourceName, index, true, withUserTagging, withUserAttributes)
    , extension (itemExtension)
    , package (std::move (packageToRead))
{
    jassert (package != nullptr);
}

std::unique_ptr<juce::InputStream> PackageContent::createEntryStream (const juce::String& itemName) const
{
    juce::MemoryBlock data;

    if (!package->readEntry (itemName + extension, data))
        return nullptr;

    return std::make_unique<juce::MemoryInputStream> (std::move (data));
}

void PackageContent::scanItems (bool force)
{
    if (force)
        scanned = false;
    else if (scanned)
        return;

    builtInTags.clear();
    items.clear();

    // Each entry is read where the iterator stands and each name looked up in a set, so a
    // package of many entries lists in time in proportion to their number.
    std::unordered_set<juce::String> listed, tags;
    Package::Iterator it (*package);

    for (;;)
    {
        const juce::String* entryName = nullptr;
        auto stream = it.nextStream (&entryName);

        if (entryName == nullptr)
            break;

        // Only root entries can be addressed by an item name again.
        if (entryName->containsChar ('/'))
            continue;

        auto dot = entryName->lastIndexOfChar ('.');
        auto baseName = dot >= 0 ? entryName->substring (0, dot) : *entryName;
        auto entryExtension = dot >= 0 ? entryName->substring (dot) : juce::String();

        // The name finds the first entry of that name, so only the first is listed, and
        // only when it can be read.
        if (entryExtension != extension || !isExportableName (baseName, extension) ||
            !listed.insert (baseName).second || stream == nullptr)
            continue;

        auto* item = items.add (new ContentItem (createItem (*stream, baseName)));

        for (auto& tag : item->tags)
            if (tags.insert (tag).second)
                builtInTags.add (tag);
    }

    scanned = true;
}

bool PackageContent::loadItemInternal (const ContentItem& item)
{
    auto stream = createEntryStream (item.name);
    return stream != nullptr && loadFromStream (*stream, item.name);
}

juce::File PackageContent::exportItem (const juce::String& itemName, const juce::File& targetRoot)
{
    if (targetRoot == juce::File() || !package->hasEntry (itemName + extension))
        return {};

    auto dir = targetRoot.getChildFile (name);

    if (!dir.isDirectory() && !dir.createDirectory())
        return {};

    // The item name comes from the package: it must not lead out of the folder.
    auto target = DirectoryContent::getSafeItemFile (dir, itemName, extension);

    if (target == juce::File() || !package->exportEntry (itemName + extension, target))
        return {};

    return target;
}

juce::String PackageContent::readItemText (const juce::String& itemName)
{
    juce::MemoryBlock data;

    if (!package->readEntry (itemName + extension, data))
        return {};

    return stringFromUtf8 (data.getData(), data.getSize()).value_or (juce::String());
}
