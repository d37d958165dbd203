// The browser's side of the tag menus: the "Add group" menus of the "Filter" and "Tags" titles,
// and what the browser makes of a tag taken out of its group or moved into another one.

#include "browser/BrowserFixture.h"

using namespace browsertest;

namespace
{
// The two panes whose edits the browser applies: the filter editor's and the item pane's.
enum class Pane
{
    filter,
    item
};

const char* nameOf (Pane pane)
{
    return pane == Pane::filter ? "filter pane" : "item pane";
}

// A browser over "User 0" (Dark, Kick) and "User 1" (Dark), with the user group "Mine".
struct TagFixture : BrowserFixture
{
    TagFixture()
        : BrowserFixture (2, 0)
    {
        user()->findItem ("User 0")->setTags ({"Dark", "Kick"});
        browser->refresh();
        runMessageLoop();
        browser->setFilterDesign (designOf ("Mine:Kick|Snare;:Dark"));
        runMessageLoop();
    }

    // The pane of the case, ready for tag edits: the item pane shows the whole design only while
    // tags are edited.
    FilterComp& paneOf (Pane pane)
    {
        select (0);
        runMessageLoop();

        if (pane == Pane::filter)
            return browser->getFiltersEditor().getFilterComp();

        editTags();
        return browser->getItemInfo().tagsEditor;
    }

    void editTags()
    {
        browser->getItemInfo().setEditMode (ItemInfo::tags);
        runMessageLoop();
    }

    ActivityHeader& filterHeader() { return browser->getContentPanel().filterHeader; }

    FilterDesign userDesign() { return browser->getFiltersEditor().getUserDesign(); }

    // The groups that the filter file holds, in the compact form.
    juce::String filterFileText()
    {
        return textOf (FilterDesign::fromFile (browser->getFiltersEditor().getFilterFile()));
    }
};

struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({item.itemID, item.text, item.isEnabled, item.isTicked});
    }
    return items;
}
} // namespace

//==============================================================================
TEST (BrowserAddGroupMenu, ItemsAndTheGroupTheyMake)
{
    for (auto pane : {Pane::filter, Pane::item})
    {
        SCOPED_TRACE (nameOf (pane));
        TagFixture f;
        auto& comp = f.paneOf (pane);
        auto& panel = f.browser->getContentPanel();
        auto& info = f.browser->getItemInfo();

        const auto menu = pane == Pane::filter ? panel.createAddGroupMenu() : info.createAddGroupMenu();
        const auto items = itemsOf (menu);
        ASSERT_EQ (items.size(), 1u);
        EXPECT_EQ (items[0].id, 1);
        EXPECT_EQ (items[0].text, "Add group");
        EXPECT_TRUE (items[0].enabled);
        EXPECT_FALSE (items[0].ticked);

        const auto choose = [&] (int result)
        {
            if (pane == Pane::filter)
                panel.addGroupMenuItemChosen (result);
            else
                info.addGroupMenuItemChosen (result);
        };

        // Dismissing the menu opens nothing.
        choose (0);
        EXPECT_EQ (comp.getNewGroupDialog(), nullptr);

        choose (1);
        auto* dialog = comp.getNewGroupDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getTextEditor().getText(), "My Group");
        dialog->getTextEditor().setText ("Drums", true);
        dialog->exitWithResult (Kelvra::AlertWindow::okId);

        // The new group goes before the unnamed group, everywhere, one turn later.
        runMessageLoopUntil ([&] { return f.userDesign().indexOfGroup ("Drums") >= 0; });
        EXPECT_EQ (textOf (f.userDesign()), "Mine:Kick|Snare;Drums:;:Dark");
        EXPECT_EQ (textOf (f.browser->getFiltersEditor().getFilterComp().getDesign()),
                   "Mine:Kick|Snare;Drums:;:Dark");
        EXPECT_EQ (f.filterFileText(), "Mine:Kick|Snare;Drums:") << "the file keeps the user's own groups";

        if (pane == Pane::filter)
            f.editTags();
        EXPECT_EQ (textOf (info.tagsEditor.getDesign()), "Mine:Kick|Snare;Drums:;:Dark");
    }
}

TEST (BrowserAddGroupMenu, TitlesAreClickableOnlyWhileTheirPaneEdits)
{
    TagFixture f;
    Mouse mouse (f.editor);
    auto& header = f.filterHeader();
    auto& info = f.browser->getItemInfo();

    // The "Filter" title follows the filter's on/off switch, clicked with the mouse.
    ASSERT_TRUE (header.isActive());
    EXPECT_TRUE (header.titleLabel.clickable) << "the filter is on";
    mouse.click (header.activityButton);
    ASSERT_FALSE (header.isActive());
    EXPECT_FALSE (header.titleLabel.clickable) << "the filter is off";
    mouse.click (header.activityButton);
    EXPECT_TRUE (header.titleLabel.clickable) << "on again";

    // The "Tags" title only while tags are edited, through the headers' own buttons.
    struct Case
    {
        const char* label;
        juce::Button& button;
        bool clickable;
    };
    const Case cases[] = {
        {"tags edited", info.tagsHeader.editButton, true},
        {"tags edit cancelled", info.tagsHeader.cancelButton, false},
        {"author edited", info.authorHeader.editButton, false},
        {"author edit cancelled", info.authorHeader.cancelButton, false},
        {"tags edited again", info.tagsHeader.editButton, true},
        {"tags confirmed", info.tagsHeader.okButton, false},
    };

    f.list().selectItem (&f.shown (0), true, true);
    runMessageLoop();
    EXPECT_FALSE (info.tagsHeader.titleLabel.clickable);

    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.button.isShowing()) << c.label;
        mouse.click (c.button);
        runMessageLoop();
        EXPECT_EQ (info.tagsHeader.titleLabel.clickable, c.clickable) << c.label;
    }
}

//==============================================================================
TEST (BrowserTagMoves, TheDesignFollowsTheSourcesTags)
{
    struct Case
    {
        const char* label;
        const char* tag;
        const char* target; // empty: taken out of every group
        const char* design;
        const char* file;
    };

    const Case cases[] = {
        // "Kick" is held by "User 0", so it returns to the unnamed group.
        {"held by a source", "Kick", "", "Mine:Snare;:Dark|Kick", "Mine:Snare"},
        // No source has "Snare": it leaves the design.
        {"held by no source", "Snare", "", "Mine:Kick;:Dark", "Mine:Kick"},
        // The unnamed group loses its last tag and goes.
        {"last unassigned tag", "Dark", "Mine", "Mine:Kick|Snare|Dark", "Mine:Kick|Snare|Dark"},
    };

    for (auto pane : {Pane::filter, Pane::item})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (nameOf (pane)) + ", " + c.label);
            TagFixture f;
            auto& comp = f.paneOf (pane);
            const juce::String target (c.target);
            const auto id = target.isEmpty()
                                ? FilterComp::removeTagId
                                : FilterComp::moveTagBaseId + comp.getDesign().indexOfGroup (target);
            comp.tagMenuItemChosen (c.tag, id);
            EXPECT_NE (textOf (f.userDesign()), c.design) << "the design arrives one turn later";

            runMessageLoop();
            EXPECT_EQ (textOf (f.userDesign()), c.design);
            EXPECT_EQ (textOf (f.browser->getFiltersEditor().getFilterComp().getDesign()), c.design);
            EXPECT_EQ (f.filterFileText(), c.file);

            if (pane == Pane::filter)
                f.editTags();
            EXPECT_EQ (textOf (f.browser->getItemInfo().tagsEditor.getDesign()), c.design)
                << "the item pane has the new design as well";
        }
}

TEST (BrowserTagMoves, ATagTakenOutReturnsAtTheNextRefreshWhenASourceGetsIt)
{
    TagFixture f;
    auto& comp = f.paneOf (Pane::filter);
    comp.tagMenuItemChosen ("Snare", FilterComp::removeTagId);
    runMessageLoop();
    ASSERT_EQ (textOf (f.userDesign()), "Mine:Kick;:Dark");

    // A source that takes the tag later brings it back into the unnamed group.
    f.user()->findItem ("User 1")->setTags ({"Dark", "Snare"});
    runMessageLoopUntil ([&] { return f.userDesign().getAllTags().contains ("Snare"); });
    EXPECT_EQ (textOf (f.userDesign()), "Mine:Kick;:Dark|Snare");
}
