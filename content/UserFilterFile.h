#pragma once

#include <optional>

#include <juce_core/juce_core.h>

#include "content/FilterDesign.h"
#include "content/Package.h"

/** The user's tag-group file ("User.filter") behind the factory's groups (the default design):
    what it holds of a user design, reading it, keeping an unreadable one aside
    ("User.filter.bak") before it is replaced, and writing it so that several instances sharing
    it keep each other's changes.

    A user design is the default groups followed by the user's own; the file stores only the
    user's part. Every write starts from the file as it is then and does to it only what this
    instance changed since it last read or wrote it. A missing, damaged or foreign file reads as
    no user groups; one that is there but cannot be read at all (not a regular file, too large)
    is never replaced. One thread at a time (the browser's: the message thread). */
class UserFilterFile
{
public:
    /** The file's name in the content settings folder, and the factory package's entry. */
    static constexpr const char* fileName = "User.filter";
    static constexpr const char* packageEntryName = ".filter";

    explicit UserFilterFile (const juce::File& file, const FilterDesign& defaultDesign = {});

    const juce::File& getFile() const noexcept { return file; }
    const FilterDesign& getDefaultDesign() const noexcept { return defaultDesign; }
    /** The user's part as last read, or as last written with the others' changes. */
    const FilterDesign& getSavedDesign() const noexcept { return savedDesign; }

    /** The defaults the file is read behind; load() again after a change. */
    void setDefaultDesign (const FilterDesign& design) { defaultDesign = design; }

    /** Reads the file; returns the user design: the defaults followed by the user's groups. */
    FilterDesign load();

    /** Writes the user's part of the user design, merged with what others wrote since. Returns
        the user design with their changes taken in (the one given when none came). A failed
        write leaves the old file, and the next save writes again. */
    FilterDesign save (const FilterDesign& user);

    /** When another instance changed the file since it was last read or written: the user
        design with their groups and tags taken in (its unnamed group keeps the tags no group
        holds), and the file written again when this instance had changes of its own the file
        lacks. Nothing when the file is as last seen, or cannot be read whole. */
    std::optional<FilterDesign> takeChanges (const FilterDesign& user);

    /** Whether the file's size or time differs from when it was last read or written: cheap
        enough to ask often. */
    bool mayHaveChanged() const;

    //==============================================================================
    // How the designs are reconciled, as functions of their inputs.

    /** The user's own part of a design read from the file: without the groups named as default
        groups (exactly), without default tags and without tags that cannot be stored (empty
        ones). */
    static FilterDesign userPartOfSaved (const FilterDesign& saved, const FilterDesign& defaults);

    /** The default design followed by the user's groups, each added by FilterDesign::addGroup (a
        name already there, ignoring case, or a shared tag leaves a group out). */
    static FilterDesign mergeWithDefaults (const FilterDesign& defaults, const FilterDesign& userPart);

    /** What the file stores of a user design: its groups without default tags, without the
        default groups (exact names) and without the unnamed group. A group whose tags were all
        default tags stays, empty. */
    static FilterDesign userPartForFile (const FilterDesign& user, const FilterDesign& defaults);

    /** What a write of the user's part leaves in the file that another instance may have
        written since this one last read or wrote it: their groups and tags, with what this
        instance changed since (ours against base) done to them. Groups are known by their names
        ignoring case: one this instance added, removed, renamed (a new name for the same tags),
        moved or gave tags is so in the result, everything else is as they left it; a tag placed
        here leaves every other group, so no tag is in two groups. */
    static FilterDesign mergeChanges (const FilterDesign& base, const FilterDesign& ours,
                                      const FilterDesign& theirs);

    /** Reads a filter file; a missing or unreadable file gives an empty design, one cut short
        the groups read whole. hasUnreadContent (optional) tells whether the file holds text that
        was not read whole or gave no group. */
    static FilterDesign readFile (const juce::File& file, bool* hasUnreadContent = nullptr);
    /** The same for the bytes of a filter file. */
    static FilterDesign readBytes (const juce::MemoryBlock& bytes, bool* hasUnreadContent = nullptr);
    /** The file's bytes as they are now; none for a missing file, or for one that is there but
        cannot be read (not a regular file, or too large), which unreadable (optional) tells. */
    static juce::MemoryBlock loadBytes (const juce::File& file, bool* unreadable = nullptr);

    /** The design of the package's ".filter" entry; empty without one. */
    static FilterDesign readPackageDesign (const Package& package);

    /** Where the bytes of an unreadable filter file are kept before it is replaced. */
    static juce::File getBackupFile (const juce::File& filterFile);

private:
    void noteSynced (const juce::MemoryBlock& bytes, const FilterDesign& userPart);
    /** The user design with the file's user part in place of its own groups. */
    FilterDesign userDesignWith (const FilterDesign& user, const FilterDesign& userPart) const;

    const juce::File file;
    FilterDesign defaultDesign, savedDesign;
    bool keepCopyBeforeSaving = false;

    // The file as last read or written: its bytes, their user part (the base of the next
    // merge), and its size and time.
    juce::MemoryBlock syncedBytes;
    FilterDesign syncedDesign;
    juce::int64 syncedSize = -1;
    juce::Time syncedTime;
};
