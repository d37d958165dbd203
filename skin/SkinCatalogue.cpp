/*
 * Reads a skins folder and its direct sub-folders into one sorted list of keys, then answers
 * lookups from that list without going back to the disk. Each scan replaces the list, and before
 * the first one every lookup comes back empty. A key from outside goes through indexOf, which
 * ignores letter case, to match, which swaps in the stored spelling, and getPackageFile builds its
 * path from that. Theme and name lists are read off the same keys and inherit their order.
 */
#include "skin/SkinCatalogue.h"

#include <algorithm>

const char* const SkinCatalogue::packageExtension = ".kelvraskin";

namespace
{
const juce::String rootTheme (".");

// The packages directly inside a folder, by name without extension.
juce::StringArray packageNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (
             folder, false, juce::String ("*") + SkinCatalogue::packageExtension, juce::File::findFiles))
        names.add (entry.getFile().getFileNameWithoutExtension());

    return names;
}

void sortWords (juce::StringArray& words)
{
    std::stable_sort (words.begin(), words.end(),
                      [] (const juce::String& a, const juce::String& b)
                      { return SkinCatalogue::compareWords (a, b) < 0; });
}
} // namespace

//==============================================================================
SkinKey::SkinKey (const juce::String& themeName, const juce::String& skinName)
    : theme (themeName.isEmpty() ? rootTheme : themeName)
    , name (skinName)
{
}

bool SkinKey::operator== (const SkinKey& other) const noexcept
{
    return theme.equalsIgnoreCase (other.theme) && name.equalsIgnoreCase (other.name);
}

//==============================================================================
int SkinCatalogue::compareWords (const juce::String& a, const juce::String& b)
{
    const bool aRoot = a == rootTheme;
    const bool bRoot = b == rootTheme;

    if (aRoot || bRoot)
        return aRoot == bRoot ? 0 : (aRoot ? -1 : 1);

    // Runs of digits compare by value, so "800" sorts before "1024", where plain text order would
    // put "1024" first.
    const int natural = a.compareNatural (b, false);
    // Words that differ only in letter case keep a fixed order too.
    return natural != 0 ? natural : a.compare (b);
}

void SkinCatalogue::scan (const juce::File& skinsFolder)
{
    folder = skinsFolder;
    // Cleared before the folder is checked, so that scanning a missing folder leaves no keys of
    // the previous one behind.
    keys.clear();

    if (!skinsFolder.isDirectory())
        return;

    juce::StringArray themes;

    for (const auto& entry :
         juce::RangedDirectoryIterator (skinsFolder, false, "*", juce::File::findDirectories))
        themes.add (entry.getFile().getFileName());

    sortWords (themes);
    themes.insert (0, rootTheme);

    for (const auto& theme : themes)
    {
        auto names = packageNamesIn (theme == rootTheme ? skinsFolder : skinsFolder.getChildFile (theme));
        sortWords (names);

        // A sub-folder without packages adds no key, so getThemes does not report it.
        for (const auto& name : names)
            keys.emplace_back (theme, name);
    }
}

int SkinCatalogue::indexOf (const SkinKey& key) const
{
    // The first match wins: where two keys differ only in letter case, the earlier one in sorted
    // order answers for both.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return (int)i;

    return -1;
}

std::optional<SkinKey> SkinCatalogue::match (const SkinKey& key) const
{
    const int index = indexOf (key);

    if (index < 0)
        return std::nullopt;

    return keys[(size_t)index];
}

juce::File SkinCatalogue::getPackageFile (const SkinKey& key) const
{
    const auto installed = match (key);

    if (!installed.has_value())
        return {};

    const auto themeFolder = installed->theme == rootTheme ? folder : folder.getChildFile (installed->theme);
    return themeFolder.getChildFile (installed->name + packageExtension);
}

juce::StringArray SkinCatalogue::getThemes() const
{
    juce::StringArray themes;

    for (const auto& key : keys)
        if (!themes.contains (key.theme))
            themes.add (key.theme);

    return themes;
}

juce::StringArray SkinCatalogue::getSkinNames (const juce::String& theme) const
{
    juce::StringArray names;

    // An exact comparison, unlike that of SkinKey: with "Dark" in the list, "dark" finds nothing,
    // so pass a theme as getThemes or match spells it.
    for (const auto& key : keys)
        if (key.theme == theme)
            names.add (key.name);

    return names;
}
