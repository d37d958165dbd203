#pragma once

#include "content/Preset.h"

class ContentSource;

/** One item of a content source, and the handle through which it is edited: every edit goes
    to the source by name, and the item's own field changes only when the source succeeds. */
class ContentItem
{
public:
    ContentItem() = default;
    ContentItem (ContentSource& owner, const juce::String& itemName, const ContentInfo& info);

    bool isReadOnly() const;
    bool hasUserTagging() const;
    bool hasUserAttributes() const;

    ContentInfo getInfo() const { return {tags, author, description}; }

    /** The description, or the source's default one when it is empty. */
    juce::String getDescription() const;

    /** Natural order of names ignoring case; on a tie read-only sources come first. */
    int compare (const ContentItem& other) const;

    bool operator== (const ContentItem& other) const;
    bool matches (const ContentSource* otherSource, const juce::String& otherName) const;
    /** Every field the same: a copy its item has not changed since. Cheap for copies, whose
        texts share their characters. */
    bool hasSameContents (const ContentItem& other) const;

    void setPinned (bool shouldBePinned);
    void togglePinned();
    void setFavourite (bool shouldBeFavourite);
    void toggleFavourite();

    void setTags (const juce::StringArray& newTags);
    void renameTag (const juce::String& oldTag, const juce::String& newTag);
    void setAuthor (const juce::String& newAuthor);
    void setDescription (const juce::String& newDescription);

    bool load();

    /** May destroy this very item when it lives in its source's list. */
    void remove();

    bool rename (const juce::String& newName);
    juce::File exportTo (const juce::File& targetRoot);

    ContentSource* source = nullptr;
    juce::String name;
    juce::StringArray tags;
    juce::String author;
    juce::String description;
    bool pinned = false;
    bool favourite = false;
};
