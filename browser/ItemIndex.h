#pragma once

#include <cstdint>
#include <vector>

#include "content/ContentItem.h"

/** Item copies found again in constant time, as the browser's lists hold them: by identity (the
    same source and exactly the same name) or as ContentItem::operator== compares (the same
    source, names equal ignoring case). Each key leads to the first position added under it.

    The index refers to the items added, which must stay where they are while it is used; it
    allocates nothing per item, and makes its caseless table only when first asked, since most
    lists are only ever asked by identity. Message thread. */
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

    /** The hash of a name as juce::String::equalsIgnoreCase compares names. */
    static size_t caselessHash (const juce::String& name) noexcept;

private:
    struct Entry
    {
        const ContentItem* item;
        int position;
        size_t hash;
    };

    // Open addressing with linear probing; a slot holds an entry's number + 1, 0 when free.
    static size_t slotCountFor (size_t count);
    void growExact();
    void buildEqual() const;

    std::vector<Entry> entries;
    std::vector<uint32_t> exactSlots;
    mutable std::vector<uint32_t> equalSlots;
    mutable std::vector<size_t> equalHashes;
    mutable bool equalBuilt = false;
};

/** Item copies by identity (source and exact name), for asking whether one is among them; it
    holds the names themselves, so the copies may go. No allocation per item. */
class ItemIdentitySet
{
public:
    void clear();
    void reserve (size_t size);
    /** False when it was there already. */
    bool insert (const ContentItem& item);
    void erase (const ContentItem& item);
    bool contains (const ContentItem& item) const;
    size_t size() const noexcept { return count; }

private:
    struct Slot
    {
        const ContentSource* source = nullptr;
        juce::String name;
        size_t hash = 0;
        bool used = false;
    };

    size_t findSlot (const ContentSource* source, const juce::String& name, size_t hash) const;
    void grow();

    std::vector<Slot> slots;
    size_t count = 0;
};
