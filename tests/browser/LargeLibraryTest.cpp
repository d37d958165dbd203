// The browser over libraries far larger than usual: every step keeps the results right, and
// none takes the minutes that work growing with the square or the cube of the library took
// (each is guarded against a hang; the speed itself is in the benchmarks).

#include "browser/BrowserFixture.h"
#include "support/MessageLoop.h"
#include "support/TimeLimit.h"

using namespace browsertest;

TEST (LargeLibraries, ASelectionAsLargeAsTheListFollowsEveryNewList)
{
    // Each new list was matched against the selection item by item, ignoring case.
    constexpr int count = 60000;
    BrowserFixture f (0, count);
    auto& list = f.list();
    ASSERT_EQ (list.getShownItems().size(), (size_t)count);

    ScopedTimeLimit limit ("searches and marks with 60,000 presets selected");
    list.selectAll();
    ASSERT_EQ (list.getSelection().size(), (size_t)count);

    for (const auto* search : {"Factory 1", "Factory 12", ""})
    {
        SCOPED_TRACE (search);
        f.browser->getSearchInput().setText (search, true);
        runMessageLoop();

        // The pane still holds all of them; the list selects those it shows.
        EXPECT_EQ (f.browser->getItemInfo().getSelectedItems().size(), count);
        EXPECT_EQ (list.getSelection().size(), list.getShownItems().size());
        EXPECT_TRUE (
            std::equal (list.getSelection().begin(), list.getSelection().end(), list.getShownItems().begin(),
                        [] (const ContentItem& a, const ContentItem& b) { return a.name == b.name; }));
    }

    // "Pin" on all of them, and the refresh of every list that follows.
    list.handleMenuResult (1, list.getSelection().front());
    runMessageLoop();
    int pinned = 0;
    for (auto* item : f.factory()->getItems())
        pinned += item->pinned ? 1 : 0;
    EXPECT_EQ (pinned, count);
    EXPECT_EQ (list.getSelection().size(), (size_t)count);
}

TEST (LargeLibraries, ThreeThousandTagGroupsOpenInTheBrowser)
{
    // Each group box was configured with lists of every tag, and each group merged by a look at
    // all tags made anew: 3,000 groups took minutes to open.
    constexpr int groups = 3000;
    BrowserFixture f (0, 0);
    FilterDesign design;
    for (int g = 0; g < groups; ++g)
        design.groups.add (TagGroup ("Group " + juce::String (g),
                                     {"a" + juce::String (g), "b" + juce::String (g), "c" + juce::String (g)},
                                     TagGroup::any));
    const auto file = f.plugin->getContentSettingsFolder (0).getChildFile ("User.filter");
    ASSERT_TRUE (file.replaceWithText (design.toXmlText()));

    ScopedTimeLimit limit ("opening a browser of 3,000 tag groups");
    ContentBrowser browser (*f.plugin, 0, {"main", "preset", "presets"});
    browser.setSize (900, 500);
    runMessageLoop();

    auto& pane = browser.getFiltersEditor().getFilterComp();
    ASSERT_EQ (pane.getNumGroupBoxes(), groups);
    EXPECT_EQ (pane.getGroupBox (groups - 1)->getGroup().name, "Group 2999");
    EXPECT_EQ (pane.getGroupBox (groups - 1)->getNumChips(), 3);

    // A chip switched on filters, and the working filter holds that tag only.
    pane.tagStateChanged ("b2999", FilterTagComp::on);
    EXPECT_EQ (browser.getFiltersEditor().getWorkingDesign().getAllTags(), juce::StringArray ("b2999"));
}
