#pragma once

#include <unordered_map>
#include <unordered_set>

#include "content/ContentItem.h"

/** Item copies found again in constant time, as the browser's lists hold them: by identity (the
    same source and exactly the same name) or as ContentItem::operator== compares (the same
    source, names equal ignoring case). Each key leads to the first position added under it.
    Message thread. */
class ItemIndex
{
public:
    void clear();
    void reserve (size_t size);

    /** Notes the item at the position unless an earlier one took its keys. */
    void add (const ContentItem& item, int position);

    /** The position of the item of the same identity; -1 when none. */
    int findExact (const ContentItem& item) const;
    /** The position of the first item equal ignoring case; -1 when none. */
    int findEqual (const ContentItem& item) const;
    /** findExact, else findEqual. */
    int find (const ContentItem& item) const;

private:
    struct Key
    {
        const ContentSource* source;
        juce::String name;
        bool operator== (const Key& other) const { return source == other.source && name == other.name; }
    };

    struct KeyHash
    {
        size_t operator() (const Key& key) const noexcept;
    };

    std::unordered_map<Key, int, KeyHash> exact, equal;
};

/** Item copies by identity (source and exact name), for asking whether one is among them. */
class ItemIdentitySet
{
public:
    void clear() { keys.clear(); }
    /** False when it was there already. */
    bool insert (const ContentItem& item);
    void erase (const ContentItem& item);
    bool contains (const ContentItem& item) const;
    size_t size() const noexcept { return keys.size(); }

private:
    struct KeyHash
    {
        size_t operator() (const std::pair<const ContentSource*, juce::String>& key) const noexcept;
    };

    std::unordered_set<std::pair<const ContentSource*, juce::String>, KeyHash> keys;
};
