#pragma once

#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

/** A skin's two words: the theme (the sub-folder of the skins folder that holds the package,
    "." for the skins folder itself) and the name (the package file's name without extension, by
    convention the GUI width in pixels). Two keys are equal when both words are equal ignoring
    letter case; an empty theme is stored as ".". */
struct SkinKey
{
    SkinKey() = default;
    SkinKey (const juce::String& themeName, const juce::String& skinName);

    bool operator== (const SkinKey& other) const noexcept;
    bool operator!= (const SkinKey& other) const noexcept { return !operator== (other); }

    /** "theme/name", for messages. */
    juce::String toString() const { return theme + "/" + name; }

    juce::String theme, name;
};

/** The skins installed in one skins folder: every package ("*.kelvraskin") directly inside the
    folder (theme ".") or directly inside one of its sub-folders (theme = the sub-folder's name).
    The list is sorted, themes and then names, in natural order ignoring letter case ("." first),
    so that menus read the same on every file system.

    Keys that come from outside (a state chunk, a settings file) are matched against the list and
    replaced by the list's own spelling before a path is built: a package path is only ever made
    from a key found on disk. Message thread. */
class SkinCatalogue
{
public:
    static const char* const packageExtension; // ".kelvraskin"

    SkinCatalogue() = default;

    /** Lists the packages of the folder; an empty list for a folder that does not exist. */
    void scan (const juce::File& skinsFolder);

    const std::vector<SkinKey>& getKeys() const noexcept { return keys; }
    int size() const noexcept { return (int)keys.size(); }
    bool isEmpty() const noexcept { return keys.empty(); }
    const juce::File& getFolder() const noexcept { return folder; }

    /** The index of the first key equal to key (ignoring case), or -1. */
    int indexOf (const SkinKey& key) const;
    bool contains (const SkinKey& key) const { return indexOf (key) >= 0; }

    /** The catalogue's own key for key (its spelling), or nothing when it is not installed. */
    std::optional<SkinKey> match (const SkinKey& key) const;

    /** The package of an installed key; the empty file for a key not in the catalogue. */
    juce::File getPackageFile (const SkinKey& key) const;

    /** The themes in catalogue order, each once. */
    juce::StringArray getThemes() const;

    /** The names of the keys whose theme is exactly theme, in catalogue order. */
    juce::StringArray getSkinNames (const juce::String& theme) const;

    /** Natural order ignoring case: numbers by value, "." before every other word. */
    static int compareWords (const juce::String& a, const juce::String& b);

private:
    juce::File folder;
    std::vector<SkinKey> keys;
};
