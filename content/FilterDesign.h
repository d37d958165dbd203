#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "content/TagList.h"

/** One group of a tag filter: mode 1 asks for all of its tags, any other mode for one. */
struct TagGroup
{
    enum
    {
        any = 0,
        all = 1
    };

    TagGroup() = default;
    TagGroup (const juce::String& groupName, const juce::StringArray& groupTags, int groupMode)
        : mode (groupMode)
        , name (groupName)
        , tags (groupTags)
    {
    }

    int mode = any;
    juce::String name;
    juce::StringArray tags;
};

/** A named list of tag groups; an item passes when it passes every group. */
struct FilterDesign
{
    juce::String name;
    juce::Array<TagGroup> groups;

    juce::StringArray getAllTags() const;
    juce::StringArray getGroupNames() const;

    /** Adds the group unless a group of that name (ignoring case) exists or it shares a
        tag with the design; an unnamed last group stays last. */
    void addGroup (const TagGroup& group);
    void addGroup (const juce::String& groupName, const juce::StringArray& tags, int mode);
    /** addGroup of each group in order, in time linear in the sizes of both. */
    void addGroups (const juce::Array<TagGroup>& newGroups);

    bool addTagsToGroup (const juce::StringArray& tags, const juce::String& groupName);
    bool addNewTags (const juce::StringArray& tags, const juce::String& groupName);
    bool removeGroup (const juce::String& groupName);
    void removeGroupsNamed (const juce::StringArray& groupNames);
    void removeEmptyGroups();
    bool renameGroup (const juce::String& oldName, const juce::String& newName);
    bool renameTag (const juce::String& oldTag, const juce::String& newTag);

    /** Takes the tag out of its group and, when a target is given, appends it there. */
    bool moveTag (const juce::String& tag, TagGroup* target);

    int indexOfGroup (const juce::String& groupName) const;
    bool moveGroup (const juce::String& groupName, int step);
    void restrictToTags (const juce::StringArray& tags, bool dropEmptyGroups);
    void takeModesFrom (const FilterDesign& other);
    FilterDesign withAllModes (int mode) const;

    /** Same groups in the same order with equal modes and tags; names are not compared. */
    bool operator== (const FilterDesign& other) const;
    bool operator!= (const FilterDesign& other) const { return !operator== (other); }

    static FilterDesign fromValueTree (const juce::ValueTree& tree);
    juce::ValueTree toValueTree() const;
    juce::String toXmlText() const;

    /** Reads a "Filter" document through the safe reader. A document cut short, or one that
        breaks off in damaged text, gives the groups that were read whole before the fault;
        whole (when given) says whether the whole document was read. */
    static FilterDesign fromXmlText (const juce::String& xmlText, bool* whole = nullptr);
    static FilterDesign fromStream (juce::InputStream& stream, bool* whole = nullptr);
    static FilterDesign fromFile (const juce::File& file, bool* whole = nullptr);
};
