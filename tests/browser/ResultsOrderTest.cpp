// The result list's order kept from one list of found items to the next: whatever copies it
// keeps, it gives what copying every found item and sorting them stably gives.

#include "browser/BrowserFixture.h"
#include "browser/ResultsOrder.h"

#include <functional>

using browsertest::BrowserFixture;

namespace
{
// Checks a sorted list of copies, updated step by step, against one built from nothing. A Library
// owns the live items and found() picks some of them by position; that pick goes both to a
// ResultsOrder, which updates the copies in place, and to copiedAndSorted, whose result is the
// expected one. The ResultsOrder and its vector have to live through all steps of a case, since
// one step's result is the next step's input. The last test treats a ResultsList's selection the
// same way, rebuilding the expected one from the pane's held items and the list's shown ones.
struct Library
{
    Library()
    {
        // The tables name items by their position in this sequence, so a new item belongs at the
        // end.
        add (factory, "Lead");   // 0
        add (factory, "pad");    // 1
        add (factory, "Bass 2"); // 2
        add (factory, "Bass 10");
        add (user, "lead"); // 4
        add (user, "Zed");
        add (user, "a 1"); // 6
        add (user, "A 1");
        add (user, "bass 3"); // 8
        add (user, "Pad");
        add (other, "Lead"); // 10
        add (other, "b");
    }

    void add (ContentSource& source, const char* name)
    {
        // Each item has its own allocation, so the pointers given by found() stay good when the
        // vector grows.
        live.push_back (std::make_unique<ContentItem> (source, name, ContentInfo{{"Bass"}, {}, {}}));
    }

    // A negative position stands for a null entry, and a repeated position gives the same pointer
    // twice. Other positions are not range-checked.
    juce::Array<ContentItem*> found (const std::vector<int>& positions) const
    {
        juce::Array<ContentItem*> items;

        for (const int position : positions)
            items.add (position < 0 ? nullptr : live[(size_t)position].get());

        return items;
    }

    // The order of the members matters: the plugin is built from the folders, the sources from the
    // plugin. The items come last, so they are destroyed before the sources they were made with.
    ContentFolders folders;
    FakeContentPlugin plugin{folders.settings};
    FixedContent factory{plugin, "Factory", {}}, other{plugin, "Other", {}};
    UserContent user{plugin, "User", 0, folders.presets, ".skprs2"};
    std::vector<std::unique_ptr<ContentItem>> live;
};

// Copies go in as found, so items that compare equal keep the found order, which std::sort would
// not promise.
std::vector<ContentItem> copiedAndSorted (const juce::Array<ContentItem*>& found)
{
    std::vector<ContentItem> copies;

    for (auto* item : found)
        if (item != nullptr)
            copies.push_back (*item);

    std::stable_sort (copies.begin(), copies.end(),
                      [] (const ContentItem& a, const ContentItem& b) { return a.compare (b) < 0; });
    return copies;
}

// Compares contents instead of using compare(), under which two different items can tie. With both
// ends given, std::equal answers false for lists of different lengths.
bool sameCopies (const std::vector<ContentItem>& a, const std::vector<ContentItem>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const ContentItem& x, const ContentItem& y) { return x.hasSameContents (y); });
}

juce::String describe (const std::vector<ContentItem>& items)
{
    juce::StringArray names;

    for (const auto& item : items)
        names.add (item.source->name + "/" + item.name + (item.pinned ? "*" : ""));

    return names.joinIntoString (", ");
}
} // namespace

TEST (ResultsOrder, KeptCopiesGiveTheOrderOfAFullSort)
{
    // each step: what changes in the library, then the found items in the order found
    struct Step
    {
        std::function<void (Library&)> change;
        // Positions in Library::live; -1 puts a null in the list.
        std::vector<int> found;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        // When set, update() has to answer false at the last step. When not set, an answer of true
        // is accepted even if the copies came out the same.
        bool lastUntouched = false;
    };
    const auto none = [] (Library&) {};
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The steps of a row share one library and one order. In "ties across sources" the second list
    // finds 10 and 11 before 0 and 1, so the two items named "Lead", 10 and 0, have to swap if
    // they tie: keeping the earlier order would be wrong. "One item found twice" finds position 3
    // twice and expects two copies of it, so a pointer is no unique key within a list.
    const Case cases[] = {
        {"the same list again", {{none, all}, {none, all}}, true},
        {"the same list after a change", {{none, all}, {none, {1, 2}}, {none, all}, {none, all}}, true},
        {"fewer, then all again", {{none, all}, {none, {1, 4, 5, 9, 11}}, {none, all}}},
        {"one new among many", {{none, {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}}, {none, all}}},
        {"one new tied with a kept one", {{none, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}}, {none, all}}},
        {"many new among few", {{none, {5}}, {none, all}, {none, {5, 11}}}},
        {"empty and back", {{none, all}, {none, {}}, {none, all}}},
        {"one item found twice", {{none, {3, 5}}, {none, {3, 3, 5}}}},
        {"nulls left out", {{none, {-1, 3, -1, 8}}, {none, {3, -1, 2, 8}}}},
        {"ties across sources, their order found reversed",
         {{none, {0, 1, 10, 11}}, {none, {10, 11, 0, 1}}, {none, {0, 10}}}},
        {"ties in one source, their order found reversed", {{none, {6, 7, 5}}, {none, {7, 6, 5}}}},
        {"a kept item renamed past its neighbours",
         {{none, all}, {[] (Library& l) { l.live[5]->name = "aa"; }, all}}},
        {"a rename that makes a tie", {{none, all}, {[] (Library& l) { l.live[11]->name = "lead"; }, all}}},
        {"tags and a pin changed",
         {{none, all},
          {[] (Library& l)
           {
               // These two edits leave names and addresses as they were, so a kept copy matched by
               // those alone would be out of date.
               l.live[2]->tags = {"Lead"};
               l.live[8]->pinned = true;
           },
           all}}},
        {"an item made again at another address",
         {{none, all},
          {[] (Library& l) { l.live[4] = std::make_unique<ContentItem> (l.user, "lead", ContentInfo{}); },
           all}}},
        {"the sources found in another order", {{none, all}, {none, {4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 10, 11}}}},
    };

    for (const auto& c : cases)
    {
        Library library;
        ResultsOrder order;
        std::vector<ContentItem> shown;

        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            // Taken before update() overwrites the copies, to check an answer of "unchanged"
            // against.
            const auto before = shown;
            // Has to run before found(): a change may replace an object in live, and a pointer
            // taken earlier would dangle.
            c.steps[s].change (library);
            const auto found = library.found (c.steps[s].found);
            const auto expected = copiedAndSorted (found);
            const bool changed = order.update (shown, found);
            const auto label = juce::String (c.what) + ", step " + juce::String ((int)s);

            EXPECT_TRUE (sameCopies (shown, expected))
                << label << ": " << describe (shown) << " instead of " << describe (expected);
            // told unchanged only when it is; a list sorted again may come out the same
            if (!changed)
            {
                EXPECT_TRUE (sameCopies (before, expected)) << label;
            }
            else if (c.lastUntouched && s + 1 == c.steps.size())
            {
                ADD_FAILURE() << label << ": the same copies are told changed";
            }
        }
    }
}

TEST (ResultsOrder, CopiesEditedElsewhereAreSortedAgainOnceForgotten)
{
    Library library;
    ResultsOrder order;
    std::vector<ContentItem> shown;
    const auto found = library.found ({0, 1, 2, 3, 4, 5});
    order.update (shown, found);

    // an edit of the copies alone, as a rename in the list makes before the sources list again
    std::reverse (shown.begin(), shown.end());
    // The found items are the same as at the first update, so without this the order could take
    // the reversed copies for current ones.
    order.forget();

    EXPECT_TRUE (order.update (shown, found));
    EXPECT_TRUE (sameCopies (shown, copiedAndSorted (found))) << describe (shown);
}

TEST (ResultsOrder, ASelectionKeptAcrossListsIsTheOneMadeAnew)
{
    // the pane holds what was selected; each new list selects the shown items it holds, in its
    // order, as a selection made anew from the pane would
    struct Step
    {
        std::function<void (BrowserFixture&)> change;
        std::vector<const char*> found;
    };
    struct Case
    {
        const char* what;
        std::vector<const char*> selected;
        std::vector<Step> steps;
    };
    const auto none = [] (BrowserFixture&) {};
    // The names that a fixture made with five user and two factory items is expected to hold.
    const std::vector<const char*> all{"Factory 0", "Factory 1", "User 0", "User 1",
                                       "User 2",    "User 3",    "User 4"};
    // In "chosen backwards", the second list holds "User 4" and "Factory 1", which the first one
    // lacked. They have to be selected again from what the pane holds, not from the selection the
    // first list left.
    const Case cases[] = {
        {"all, fewer, all again, the same",
         all,
         {{none, {"User 1", "User 3", "Factory 1"}}, {none, all}, {none, all}}},
        {"chosen backwards, fewer, others, all",
         {"User 4", "User 2", "Factory 1", "User 0"},
         {{none, {"User 0", "User 2"}}, {none, {"User 1", "User 4", "Factory 1"}}, {none, all}}},
        {"none, then lists", {}, {{none, {"User 1"}}, {none, all}}},
        {"a selected item pinned in the same list",
         all,
         {{[] (BrowserFixture& f) { f.user()->findItem ("User 2")->setPinned (true); }, all}}},
        {"pinned while out of the list",
         {"User 1", "User 2", "User 3"},
         {{none, {"User 1", "User 3"}},
          {[] (BrowserFixture& f) { f.user()->findItem ("User 2")->setPinned (true); }, all}}},
        {"an empty list and back", all, {{none, {}}, {none, all}}},
    };

    for (const auto& c : cases)
    {
        BrowserFixture f (5, 2);
        f.sizeList (900, 200);
        auto live = [&f] (const char* name)
        {
            auto* item = f.user()->findItem (name);
            return item != nullptr ? item : f.factory()->findItem (name);
        };
        auto liveItems = [&] (const std::vector<const char*>& names)
        {
            juce::Array<ContentItem*> items;

            for (auto* name : names)
                items.add (live (name));

            return items;
        };

        f.list().setItems (liveItems (all));
        f.list().selectItems (liveItems (c.selected), true);

        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            c.steps[s].change (f);
            f.list().setItems (liveItems (c.steps[s].found));
            const auto label = juce::String (c.what) + ", step " + juce::String ((int)s);

            std::vector<ContentItem> expected;

            // The outer loop runs over the held items, so the expected order is the pane's and not
            // the list's. The copy pushed is the shown one, so a pin set since the selection was
            // made counts.
            for (const auto& held : f.browser->getItemInfo().getSelectedItems())
                for (const auto& shown : f.list().getShownItems())
                    if (ResultsList::isSameItem (shown, held))
                        expected.push_back (shown);

            EXPECT_TRUE (sameCopies (f.list().getSelection(), expected))
                << label << ": " << describe (f.list().getSelection()) << " instead of "
                << describe (expected);

            for (int i = 0; i < f.list().getNumRows(); ++i)
            {
                const auto& shown = f.list().getShownItems()[(size_t)i];
                const bool held =
                    std::any_of (expected.begin(), expected.end(),
                                 [&] (const ContentItem& e) { return ResultsList::isSameItem (e, shown); });

                // A row without a component gives null and is skipped; for the others, the row's
                // own state has to agree with the selection.
                if (auto* row = f.list().getRow (i))
                {
                    EXPECT_EQ (row->isSelected(), held) << label << ": " << shown.name;
                }
            }
        }
    }
}
