#pragma once

#include <vector>

#include "content/ContentItem.h"

/** The result list's copies of the found items in the order it shows them: ContentItem::compare,
    ties in the order found, as a stable sort of the found items gives.

    A new list of found items keeps the copies of the items that have not changed since the last
    one, in the order they had, without comparing their names again: a few items new to the list
    (or changed) are sorted and placed among them by halving; when many are new, the whole list
    is sorted again. A keystroke that keeps most of a big library in the list, or takes some
    away, compares a few names instead of every neighbour. Message thread. */
class ResultsOrder
{
public:
    /** Makes the shown copies those of the found items (null ones left out), sorted; false when
        they are exactly the copies they were, untouched. The copies must be as the last call
        left them, or forget() called since. */
    bool update (std::vector<ContentItem>& shown, const juce::Array<ContentItem*>& found);

    /** The copies were changed or reordered elsewhere: the next update sorts them all anew. */
    void forget() { origins.clear(); }

    /** Sorted by ContentItem::compare, stable: the sorted runs a list of sources gives are merged
        in linear time. */
    static void sortItems (std::vector<ContentItem>& items);

private:
    // what each shown copy was made from, at the same position
    struct Origin
    {
        const ContentItem* live;
        int rank; // its place in the found items
    };

    std::vector<Origin> origins;
};
