#include "content/DirectoryContent.h"

#include "content/FileReplacement.h"
#include "content/OutsideFile.h"
#include "content/Utf8Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>

namespace
{
bool isSafeItemName (const juce::String& name)
{
    // Blanks and dots alone name nothing a user can see or type again; a leading dot makes
    // a hidden file, which the scan never lists, and "~" a backup.
    if (name.containsOnly (" .") || name.startsWithChar ('.') || name.startsWithChar ('~'))
        return false;

    if (name.containsAnyOf ("\\/:*?\"<>|"))
        return false;

    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    return true;
}

// Why a file of the extension is not listed, for the names a user may give a file without
// meaning to hide it; empty for a hidden file or a backup, which are not listed on purpose.
juce::String whyNotAnItem (const juce::String& itemName)
{
    if (itemName.startsWithChar ('.') || itemName.startsWithChar ('~'))
        return {};

    if (itemName.containsChar ('\n') || itemName.containsChar ('\r'))
        return "its name holds a line break";
    if (itemName.containsChar ('\t'))
        return "its name holds a tab";

    for (auto p = itemName.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return "its name holds a control character";

    if (itemName.isEmpty())
        return "it has no name before the extension";
    if (itemName.containsOnly (" "))
        return "its name is only blanks";
    if (itemName.containsOnly (" ."))
        return "its name is only blanks and dots";

    return "its name holds one of \\ / : * ? \" < > |";
}

// A file name as it can be read on one line: line breaks, tabs and other control
// characters written as escapes.
juce::String printable (const juce::String& fileName)
{
    juce::String text;

    for (auto p = fileName.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '\n')
            text << "\\n";
        else if (c == '\r')
            text << "\\r";
        else if (c == '\t')
            text << "\\t";
        else if (c < 0x20 || c == 0x7f)
            text << "\\x" << juce::String::toHexString ((int)c).paddedLeft ('0', 2);
        else
            text << juce::String::charToString (c);
    }

    return text;
}
} // namespace

DirectoryContent::DirectoryContent (ContentPlugin& pluginToUse, const juce::String& sourceName, int index,
                                    const juce::File& itemFolder, const juce::String& itemExtension)
    : ContentSource (pluginToUse, sourceName, index, false, true, true)
    , folder (itemFolder)
    , extension (itemExtension)
{
}

juce::File DirectoryContent::getSafeItemFile (const juce::File& folder, const juce::String& name,
                                              const juce::String& extension)
{
    if (folder == juce::File() || !isSafeItemName (name))
        return {};

    const auto file = folder.getChildFile (name + extension);
    return file.getParentDirectory() == folder ? file : juce::File();
}

juce::String DirectoryContent::checkNewItemName (const juce::String& itemName) const
{
    const auto excess = (int)(itemName + extension).getNumBytesAsUTF8() - getLongestReplaceableFileName();

    if (excess <= 0)
        return {};

    // How many characters from the end must go for it to fit.
    int characters = 0;

    for (int bytes = 0; bytes < excess && characters < itemName.length(); ++characters)
        bytes += (int)juce::String::charToString (itemName[itemName.length() - 1 - characters])
                     .getNumBytesAsUTF8();

    return "The name is " + juce::String (characters) + (characters == 1 ? " character" : " characters") +
           " too long.";
}

juce::File DirectoryContent::getItemFile (const juce::String& itemName) const
{
    const auto file = getSafeItemFile (folder, itemName, extension);

    if (file == juce::File() || file.exists())
        return file;

    // a listed file may carry the extension in another letter case: the scan noted it
    const auto listed = listedFiles.find (itemName);

    if (listed != listedFiles.end() && listed->second.existsAsFile())
        return listed->second;

    for (const auto& candidate : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (candidate.getFileNameWithoutExtension() == itemName &&
            candidate.getFileExtension().equalsIgnoreCase (extension))
            return candidate;

    return file;
}

juce::File DirectoryContent::getExistingItemFile (const juce::String& itemName) const
{
    if (auto* item = findItemPreferringExact (itemName))
        return getItemFile (item->name);

    return getItemFile (itemName);
}

//==============================================================================
void DirectoryContent::scanItems (bool force)
{
    if (force)
        scanned = false;
    else if (scanned)
        return;

    items.clear();
    listedFiles.clear();
    unlisted.clear();
    itemsChanged();

    // JUCE lists an unreadable folder as an empty one: the system's reason is asked here.
    if (auto* dir = ::opendir (folder.getFullPathName().toRawUTF8()))
        ::closedir (dir);
    else if (folder.exists())
        unlisted.add ("The folder " + folder.getFullPathName() + " cannot be read (" +
                      juce::String (std::strerror (errno)) + ").");

    // what a save cut off (the program killed) left is of no use to anyone
    removeStaleTemporaryFiles (folder, juce::StringArray (extension));

    // the extension matches in any letter case, whatever the file system's case rules;
    // hidden files are left out: among them the temporary file of a write that was cut off
    struct Listed
    {
        juce::File file;
        juce::String fileName, itemName;
        bool exactExtension;
    };

    std::vector<Listed> listed;

    for (const auto& file :
         folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*"))
    {
        auto fileName = file.getFileName();

        if (fileName.startsWithChar ('.') || !fileName.endsWithIgnoreCase (extension))
            continue;

        auto itemName = fileName.dropLastCharacters (extension.length());
        const bool exact = fileName.endsWith (extension);
        listed.push_back ({file, std::move (fileName), std::move (itemName), exact});
    }

    // Where no file of the exact extension exists, a name's file is the first one of another
    // letter case in the folder's order (as getItemFile finds it), noted in one pass.
    StringMap<juce::File> firstOfName;

    for (const auto& entry : listed)
        firstOfName.emplace (entry.itemName, entry.file);

    // directory order differs between systems; the list does not
    std::sort (listed.begin(), listed.end(),
               [] (const Listed& a, const Listed& b)
               {
                   const auto byNature = a.fileName.compareNatural (b.fileName, false);
                   return byNature != 0 ? byNature < 0 : a.fileName.compare (b.fileName) < 0;
               });

    for (const auto& entry : listed)
    {
        // only files whose names the source can address again are listed
        const auto safe = getSafeItemFile (folder, entry.itemName, extension);

        if (safe == juce::File())
        {
            if (const auto why = whyNotAnItem (entry.itemName); why.isNotEmpty())
                unlisted.add ("\"" + printable (entry.fileName) + "\" is not listed: " + why +
                              ". Rename the file to list it.");
            continue;
        }

        // a listed file of the exact extension is the safe file itself
        bool addressed = entry.exactExtension;

        if (!addressed)
        {
            const auto found = firstOfName.find (entry.itemName);
            addressed = !safe.exists() && found != firstOfName.end() && found->second == entry.file;
        }

        if (addressed)
        {
            items.add (new ContentItem (createItem (entry.file)));
            listedFiles[entry.itemName] = entry.file;
        }
    }

    scanned = true;
}

bool DirectoryContent::loadItemInternal (const ContentItem& item)
{
    const auto file = getItemFile (item.name);
    return file.existsAsFile() && loadFromFile (file);
}

bool DirectoryContent::loadStateText (const juce::String& text)
{
    return loadFromText (text);
}

bool DirectoryContent::setItemTagsInternal (const juce::String& itemName, const juce::StringArray& tags)
{
    const auto file = getExistingItemFile (itemName);
    return file.existsAsFile() && setTagsInFile (file, tags);
}

bool DirectoryContent::setItemAuthorInternal (const juce::String& itemName, const juce::String& author)
{
    const auto file = getExistingItemFile (itemName);
    return file.existsAsFile() && setAuthorInFile (file, author);
}

bool DirectoryContent::setItemDescriptionInternal (const juce::String& itemName, const juce::String& text)
{
    const auto file = getExistingItemFile (itemName);
    return file.existsAsFile() && setDescriptionInFile (file, text);
}

bool DirectoryContent::renameItemInternal (const juce::String& oldName, const juce::String& newName)
{
    if (oldName == newName)
        return false;

    const auto oldFile = getItemFile (oldName);
    const auto newFile = getItemFile (newName);

    if (!oldFile.existsAsFile() || newFile == juce::File())
        return false;

    // where names differing in case are different files, the other one is another item
    if (newFile.exists() && newFile != oldFile)
        return false;

    // One rename, never JUCE's move: that deletes the target first, and where names differing
    // in case are one file, that is the item itself.
    if (std::rename (oldFile.getFullPathName().toRawUTF8(), newFile.getFullPathName().toRawUTF8()) != 0)
        return false;

    listedFiles.erase (oldName);
    listedFiles[newName] = newFile;
    return true;
}

bool DirectoryContent::removeItemInternal (const ContentItem& item)
{
    const auto file = getItemFile (item.name);

    if (file == juce::File())
        return false;

    file.deleteFile();

    if (file.exists())
        return false;

    listedFiles.erase (item.name);
    return true;
}

bool DirectoryContent::saveNewItem (const juce::String& itemName)
{
    const auto file = getItemFile (itemName);

    if (file == juce::File() || file.exists() || !saveCurrentToFile (file))
        return false;

    items.add (new ContentItem (createItem (file)));
    listedFiles[itemName] = file;
    itemsChanged();
    return true;
}

bool DirectoryContent::overwriteItem (const juce::String& itemName)
{
    auto* existing = findItemPreferringExact (itemName);
    const auto oldFile = getExistingItemFile (itemName);
    const auto newFile = getItemFile (itemName);

    if (!oldFile.existsAsFile() || newFile == juce::File())
        return false;

    // a change of letter case must not replace another item's file
    if (newFile != oldFile && newFile.exists())
        return false;

    if (!saveCurrentToFile (newFile))
        return false;

    if (newFile != oldFile)
        oldFile.deleteFile();

    if (existing != nullptr)
    {
        listedFiles.erase (existing->name);
        *existing = createItem (newFile);
    }

    listedFiles[itemName] = newFile;
    itemsChanged();
    return true;
}

bool DirectoryContent::importFileInternal (const juce::File& file, const juce::String& itemName)
{
    const auto target = getItemFile (itemName);
    importFailure = {};

    if (!file.existsAsFile())
        importFailure = "it cannot be read";
    else if (target == juce::File())
        importFailure = "its name cannot be a preset's name";
    else if (target.exists() || findItem (itemName) != nullptr)
        importFailure = "a preset of that name is there already";

    if (importFailure.isNotEmpty())
        return false;

    importFailure = "it could not be imported";
    auto item = importFileTo (file, target);

    if (item == nullptr)
        return false;

    items.add (new ContentItem (*item));
    listedFiles[itemName] = target;
    itemsChanged();
    return true;
}

juce::String DirectoryContent::explainLoadFailure (const ContentItem& item) const
{
    const auto file = getItemFile (item.name);

    if (!file.existsAsFile())
        return "its file is missing: " + file.getFullPathName();

    return "its file is not a preset, or it is damaged: " + file.getFullPathName();
}

juce::File DirectoryContent::exportItem (const juce::String& itemName, const juce::File& targetRoot)
{
    const auto source = getExistingItemFile (itemName);

    if (!source.existsAsFile() || targetRoot == juce::File())
        return {};

    const auto dir = targetRoot.getChildFile (name);

    if (!dir.isDirectory() && !dir.createDirectory())
        return {};

    const auto target = getSafeItemFile (dir, source.getFileNameWithoutExtension(), extension);

    // Read as any preset is, so that a pipe or a device in the folder is never copied.
    const auto contents = OutsideFile::read (source, OutsideFile::preset);

    if (target == juce::File() || !contents ||
        !replaceFileWithData (target, contents.data.getData(), contents.data.getSize()))
        return {};

    return target;
}

juce::String DirectoryContent::readItemText (const juce::String& itemName)
{
    // A file dropped into the folder is any bytes: only UTF-8 text becomes a string.
    const auto contents = OutsideFile::read (getExistingItemFile (itemName), OutsideFile::preset);

    if (!contents)
        return {};

    return stringFromUtf8 (contents.data.getData(), contents.data.getSize()).value_or (juce::String());
}
