// The item pane: tag confirm over one and several items, locked tags, author and description
// edits, limits, visibility for read-only selections, "+ N more" and focus moves.

#include "browser/BrowserFixture.h"
#include "browser/ItemInfo.h"
#include "support/MessageLoop.h"
#include "browser/filters/FilterTagButtons.h"

using namespace browsertest;

namespace
{
// A browser with user and factory items whose item pane knows two groups, plus a mouse that clicks
// through the window. Tests change items at their source, select them by name and then work the
// pane's own buttons.
struct PaneFixture : BrowserFixture
{
    explicit PaneFixture (int users = 4, int factory = 0, bool withExtra = false)
        : BrowserFixture (users, factory, 900, 600, withExtra)
        , mouse (editor)
    {
        // The design goes straight to the pane. A test that also needs it in the browser and its
        // filter file has to set it there itself.
        pane().setFilterDesign (designOf ("Genre:A|B|C;Mood:Dark|Light"));
    }

    ItemInfo& pane() { return browser->getItemInfo(); }

    // Looks in the user source first and then in the factory one, and gives null when neither has
    // the name. The pointer leads to the source's item, so a test reads from it what a confirm has
    // really written.
    ContentItem* live (const juce::String& name)
    {
        auto* item = user()->findItem (name);
        return item != nullptr ? item : factory()->findItem (name);
    }

    // The name must exist, since live is not checked for null. The refresh lets the browser pick
    // up a change made behind its back at the source.
    void tag (const juce::String& name, const juce::StringArray& tags)
    {
        live (name)->setTags (tags);
        browser->refresh();
    }

    // Selects shown items by name, in this order.
    void selectNamed (const juce::StringArray& names)
    {
        // Starts from nothing, so the selection ends up as just the names given. Their order
        // counts, because the last one selected becomes the focus item. A name that is not shown
        // is skipped silently.
        list().deselectAll();
        for (const auto& name : names)
            for (const auto& item : list().getShownItems())
                if (item.name == name)
                    list().selectItem (&item, false, false);

        // the browser lays out again after a selection change, which this one did not announce
        browser->resized();
    }

    void click (juce::Component& component)
    {
        // A click on a hidden button would not reach it. The failed ASSERT ends this helper only,
        // and the test goes on.
        ASSERT_TRUE (component.isShowing()) << component.getName();
        mouse.click (component);
    }

    dialogtest::Input mouse;
};
} // namespace

TEST (ItemInfoTags, ConfirmWritesOnMixedAndOffChips)
{
    using State = FilterTagComp::State;
    struct Case
    {
        const char* label;
        std::vector<juce::StringArray> tags; // of User 0, User 1, ...
        // Chips switched between the edit click and the OK click; a chip not listed keeps its
        // state, which may be mixed.
        std::vector<std::pair<juce::String, int>> changes;
        std::vector<juce::StringArray> expected;
        // Taken before the edit: common tags are on every selected item, partial ones on some but
        // not all. A single item therefore has no partial tags.
        juce::StringArray common, partial;
    };
    // A confirm rewrites each item's list, with the tags behind untouched mixed chips first and
    // those of the on chips after them. So B, C becomes C, B even without a change. With A
    // switched on, the second item keeps its own C and gains A, giving C, A, B, while the first
    // gets no C because that chip stayed mixed.
    const Case cases[] = {
        {"one item: C on, B off",
         {{"A", "B"}},
         {{"C", State::on}, {"B", State::off}},
         {{"A", "C"}},
         {"A", "B"},
         {}},
        {"two items unchanged", {{"A", "B"}, {"B", "C"}}, {}, {{"A", "B"}, {"C", "B"}}, {"B"}, {"A", "C"}},
        {"two items, A on",
         {{"A", "B"}, {"B", "C"}},
         {{"A", State::on}},
         {{"A", "B"}, {"C", "A", "B"}},
         {"B"},
         {"A", "C"}},
        {"two items, B off",
         {{"A", "B"}, {"B", "C"}},
         {{"B", State::off}},
         {{"A"}, {"C"}},
         {"B"},
         {"A", "C"}},
        {"two items, C off",
         {{"A", "B"}, {"B", "C"}},
         {{"C", State::off}},
         {{"A", "B"}, {"B"}},
         {"B"},
         {"A", "C"}},
        {"no common tag", {{"A"}, {"C"}}, {}, {{"A"}, {"C"}}, {}, {"A", "C"}},
    };

    for (const auto& c : cases)
    {
        // Each row writes to the items, so each gets a browser of its own.
        PaneFixture f;
        juce::StringArray names;
        for (size_t i = 0; i < c.tags.size(); ++i)
        {
            names.add ("User " + juce::String ((int)i));
            f.tag (names[(int)i], c.tags[i]);
        }
        f.selectNamed (names);

        EXPECT_EQ (f.pane().getCommonTags(), c.common) << c.label;
        EXPECT_EQ (f.pane().getPartialTags(), c.partial) << c.label;
        EXPECT_FALSE (f.pane().tagsEditor.areTagsEnabled()) << c.label;
        EXPECT_EQ (f.pane().tagsEditor.getDesign().groups.size(), 1)
            << c.label << ": only Genre holds their tags";

        f.click (f.pane().tagsHeader.editButton);
        EXPECT_EQ (f.pane().getEditMode(), ItemInfo::tags) << c.label;
        EXPECT_TRUE (f.pane().tagsEditor.areTagsEnabled()) << c.label;
        EXPECT_EQ (f.pane().tagsEditor.getDesign().groups.size(), 2)
            << c.label << ": every group while editing";

        // The pane must already be editing here, since the chips are enabled only then, and
        // nothing reaches the items before OK.
        for (const auto& [tagName, state] : c.changes)
            f.pane().tagsEditor.tagStateChanged (tagName, state);

        f.click (f.pane().tagsHeader.okButton);
        EXPECT_EQ (f.pane().getEditMode(), ItemInfo::none) << c.label;

        // StringArray compares in order, so the place of each tag in the list is checked too.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (f.live (names[(int)i])->tags, c.expected[i]) << c.label << " item " << (int)i;
    }
}

TEST (ItemInfoTags, ReadOnlySelectionsLockTheDefaultTags)
{
    PaneFixture f (2, 2);
    // The tags of this design are the ones that get locked; the pane's own design with Genre and
    // Mood does not lock any.
    f.pane().setDefaultDesign (designOf ("Character:Bright|Warm"));
    f.tag ("User 0", {"A"});
    // One factory item is enough to make the whole selection read-only, even though the focus
    // item, selected last, belongs to the user.
    f.selectNamed ({"Factory 0", "User 0"});

    EXPECT_TRUE (f.pane().isReadOnlySelection());
    EXPECT_EQ (f.pane().getLockedTags(), juce::StringArray ({"Bright", "Warm"}));
    EXPECT_FALSE (f.pane().authorHeader.editButton.isVisible());
    EXPECT_FALSE (f.pane().descHeader.editButton.isVisible());
    EXPECT_FALSE (f.pane().deleteButton.isVisible());
    EXPECT_TRUE (f.pane().tagsHeader.editButton.isVisible()) << "both sources allow user tags";

    f.click (f.pane().tagsHeader.editButton);
    // Only A is switched on, and User 0 had it already, so its list must come out exactly as it
    // was.
    f.pane().tagsEditor.tagStateChanged ("A", FilterTagComp::on);
    f.click (f.pane().tagsHeader.okButton);
    EXPECT_EQ (f.live ("User 0")->tags, juce::StringArray ({"A"})) << "a locked tag is not spread";
}

TEST (ItemInfoTags, NewTagSwitchesOnEachParsedTag)
{
    PaneFixture f;
    f.selectNamed ({"User 0"});
    f.click (f.pane().tagsHeader.editButton);
    // The hook is a function object that the pane must have filled in; calling it empty would
    // throw.
    ASSERT_TRUE (f.pane().tagsEditor.onTagsAdded);
    // Calls the hook as the tag editor would, with two names in one string. They must be split at
    // the bar: two chips go on, and no tag is named after the whole string.
    f.pane().tagsEditor.onTagsAdded (f.pane().tagsEditor, "Grit|Air");

    const auto& on = f.pane().tagsEditor.getOnTags();
    EXPECT_TRUE (on.contains ("Grit"));
    EXPECT_TRUE (on.contains ("Air"));
    EXPECT_FALSE (on.contains ("Grit|Air"));
}

TEST (ItemInfoTags, SeveralNewTagsTypedAtOnceGoOnTheShownItems)
{
    PaneFixture f;
    // The design as the browser gives it to both panes, and so writes it.
    runMessageLoop();
    f.browser->setFilterDesign (designOf ("Genre:A|B|C;Mood:Dark|Light"));
    runMessageLoop();
    f.selectNamed ({"User 0", "User 1"});
    f.click (f.pane().tagsHeader.editButton);

    // "Add tag" of the group, and the names typed as a user types them.
    auto& tags = f.pane().tagsEditor;
    tags.showNewTagDialog ("Mood");
    auto* dialog = tags.getNewTagDialog();
    // The dialog is used through this pointer right away, so the test has to stop here if none was
    // opened.
    ASSERT_NE (dialog, nullptr);
    runMessageLoop();
    dialog->getTextEditor().grabKeyboardFocus();
    // Selecting the text first makes the typing replace whatever the field starts with.
    dialog->getTextEditor().selectAll();
    f.mouse.type ("Grit|Air");
    runMessageLoop();
    // Makes sure the bar came through the keyboard path before the dialog closes on the text.
    ASSERT_EQ (dialog->getText(), "Grit|Air");
    // Ends the dialog with its OK result without a click; the loop after it lets the result reach
    // the tag editor.
    dialog->exitWithResult (Kelvra::AlertWindow::okId);
    runMessageLoop();

    for (const auto* tag : {"Grit", "Air"})
    {
        SCOPED_TRACE (tag);
        ASSERT_NE (tags.findChip (tag), nullptr);
        EXPECT_EQ (tags.findChip (tag)->getState(), FilterTagComp::on);
        // The pane and the Mood box find the same chip, so the new tag sits in the group whose
        // dialog was opened.
        EXPECT_EQ (tags.findGroupBox ("Mood")->findChip (tag), tags.findChip (tag));
    }

    f.click (f.pane().tagsHeader.okButton);
    runMessageLoop();
    // Dark was not typed, so the new tags join what the items hold instead of replacing it.
    for (const auto* name : {"User 0", "User 1"})
        EXPECT_EQ (f.live (name)->tags.joinIntoString ("|"), "Dark|Grit|Air") << name;
    EXPECT_EQ (textOf (FilterDesign::fromFile (f.browser->getFiltersEditor().getFilterFile())),
               "Genre:A|B|C;Mood:Dark|Light|Grit|Air")
        << "the user's filter file holds the new tags in their group";
}

TEST (ItemInfoText, AuthorConfirmTrimsAndWritesOnlyChanges)
{
    struct Case
    {
        const char* label;
        juce::String focusAuthor, otherAuthor;
        const char* typed; // null: left as it was
        juce::String focusAfter, otherAfter;
    };
    // The typed or untouched text is trimmed and compared with the focus item's stored author. "
    // Bob " becomes "Bob", which differs, so it is written to both items and Ann is lost. "Bob"
    // stays equal, nothing is written, and the other item keeps Ann. Carl differs and goes to
    // both.
    const Case cases[] = {
        {"spaces around, unchanged", " Bob ", "Ann", nullptr, "Bob", "Bob"},
        {"unchanged", "Bob", "Ann", nullptr, "Bob", "Ann"},
        {"changed", "Bob", "Ann", "  Carl ", "Carl", "Carl"},
    };

    for (const auto& c : cases)
    {
        PaneFixture f;
        // User 1 gets the focus author because it is selected last below.
        f.live ("User 0")->setAuthor (c.otherAuthor);
        f.live ("User 1")->setAuthor (c.focusAuthor);
        f.browser->refresh();
        f.selectNamed ({"User 0", "User 1"});
        EXPECT_EQ (f.pane().authorEditor.getText(), c.focusAuthor) << c.label << ": the focus item's author";

        f.click (f.pane().authorHeader.editButton);
        EXPECT_EQ (f.pane().getEditMode(), ItemInfo::author);
        EXPECT_EQ (f.pane().getActiveEditor(), &f.pane().authorEditor);
        if (c.typed != nullptr)
            f.pane().authorEditor.setText (c.typed, false);
        f.click (f.pane().authorHeader.okButton);

        EXPECT_EQ (f.live ("User 1")->author, c.focusAfter) << c.label;
        EXPECT_EQ (f.live ("User 0")->author, c.otherAfter) << c.label;
    }
}

TEST (ItemInfoText, LengthLimits)
{
    struct Case
    {
        // The kept length is the typed one, capped at 64 for the author and 1024 for the
        // description.
        int block, typed, kept;
    };
    // Each field has one row six characters over its limit and one that fits.
    const Case cases[] = {{ItemInfo::author, 70, 64},
                          {ItemInfo::author, 64, 64},
                          {ItemInfo::description, 1030, 1024},
                          {ItemInfo::description, 1000, 1000}};

    for (const auto& c : cases)
    {
        PaneFixture f;
        f.selectNamed ({"User 0"});
        auto& header = c.block == ItemInfo::author ? f.pane().authorHeader : f.pane().descHeader;
        auto& editor = c.block == ItemInfo::author ? f.pane().authorEditor : f.pane().descEditor;
        f.click (header.editButton);
        // Emptied first, so that the count covers the inserted characters alone.
        editor.setText ({}, false);
        // Inserting at the caret takes the path of typed text, where an input filter applies.
        editor.insertTextAtCaret (juce::String::repeatedString ("x", c.typed));
        // Shortening may come with a later message, so this waits for it. Where the text fits, the
        // condition holds at once, and the exact comparison then catches a text cut too far.
        runMessageLoopUntil ([&] { return editor.getText().length() <= c.kept; });
        EXPECT_EQ (editor.getText().length(), c.kept) << c.block << " " << c.typed;
    }
}

TEST (ItemInfoText, CollapsedBlockOpensForAnEditAndCannotCloseDuringIt)
{
    PaneFixture f;
    f.selectNamed ({"User 0"});
    auto& header = f.pane().authorHeader;
    // The synchronous notification runs the button's handler before this call returns, so the next
    // line can check the layout without a message loop.
    header.expandButton.setToggleState (false, juce::sendNotificationSync);
    ASSERT_FALSE (f.pane().authorEditor.isVisible());

    f.click (header.editButton);
    EXPECT_TRUE (header.isExpanded());
    EXPECT_TRUE (f.pane().authorEditor.isVisible());
    EXPECT_FALSE (header.expandButton.isEnabled());
    EXPECT_FALSE (f.pane().descHeader.isEnabled()) << "the other blocks wait";
    EXPECT_FALSE (f.pane().deleteButton.isVisible());

    // Cancelling must undo every lock the edit put on: the expand button, the other blocks and the
    // delete button.
    f.click (header.cancelButton);
    EXPECT_TRUE (header.expandButton.isEnabled());
    EXPECT_TRUE (f.pane().descHeader.isEnabled());
    EXPECT_TRUE (f.pane().deleteButton.isVisible());
}

TEST (ItemInfoText, LosingFocusCancelsTheDescriptionEdit)
{
    PaneFixture f;
    f.live ("User 0")->setDescription ("Warm pad");
    f.browser->refresh();
    f.selectNamed ({"User 0"});

    f.click (f.pane().descHeader.editButton);
    f.pane().descEditor.grabKeyboardFocus();
    f.pane().descEditor.setText ("Something else", false);
    // Without real focus in the field, giving it away would raise no focus loss, and the test
    // would prove nothing.
    ASSERT_TRUE (f.pane().descEditor.hasKeyboardFocus (false));
    f.pane().descEditor.giveAwayKeyboardFocus();
    // Ends as soon as the edit is over. The mode is checked again below, since the wait may also
    // end without that.
    runMessageLoopUntil ([&] { return f.pane().getEditMode() == ItemInfo::none; });

    EXPECT_EQ (f.pane().getEditMode(), ItemInfo::none);
    // The field must show the stored text again, and the item must not have received the other
    // one.
    EXPECT_EQ (f.pane().descEditor.getText(), "Warm pad");
    EXPECT_EQ (f.live ("User 0")->description, "Warm pad");
}

TEST (ItemInfoLayout, MoreLineAndSeparator)
{
    struct Case
    {
        int selected;
        bool more;
        const char* text;
    };
    // The focus item has its own name line, so the count is one less than the selection: three
    // selected give "+ 2 more".
    const Case cases[] = {{1, false, ""}, {2, true, "+ 1 more"}, {3, true, "+ 2 more"}};

    for (const auto& c : cases)
    {
        PaneFixture f;
        juce::StringArray names;
        for (int i = 0; i < c.selected; ++i)
            names.add ("User " + juce::String (i));
        f.selectNamed (names);

        auto& pane = f.pane();
        EXPECT_EQ (pane.moreLabel.isVisible(), c.more) << c.selected;
        if (c.more)
        {
            EXPECT_EQ (pane.moreLabel.getText(), c.text);
        }
        // A hidden line takes no room: with one item the separator moves up to 5 pixels below the
        // name.
        const int above = c.more ? pane.moreLabel.getBottom() : pane.nameText.getBottom();
        EXPECT_EQ (pane.separator.getY(), above + 5) << c.selected;
        EXPECT_EQ (pane.getViewport().getY(), pane.separator.getBottom() + 5) << c.selected;
        // The names were selected in list order, so the last of them is the one the pane
        // describes.
        EXPECT_EQ (pane.nameText.getText(), names[names.size() - 1]) << "the last selected is in focus";
    }
}

TEST (ItemInfoLayout, ExtraBlockOnlyWhenTheBrowserGivesOne)
{
    for (bool withExtra : {false, true})
    {
        PaneFixture f (3, 0, withExtra);
        f.selectNamed ({"User 1"});
        auto& pane = f.pane();
        EXPECT_EQ (pane.extraHeader.isVisible(), withExtra);
        EXPECT_EQ (pane.getExtraInfo() != nullptr, withExtra);

        if (withExtra)
        {
            EXPECT_EQ (pane.extraHeader.titleLabel.getText(), "Sound");
            EXPECT_TRUE (pane.getExtraInfo()->isVisible());
            // The tag header sits 5 pixels below whatever is above it: the open extra block here,
            // and only that block's header once it is collapsed.
            EXPECT_EQ (pane.tagsHeader.getY(), pane.getExtraInfo()->getBottom() + 5);
            pane.extraHeader.expandButton.setToggleState (false, juce::sendNotificationSync);
            EXPECT_FALSE (pane.getExtraInfo()->isVisible());
            EXPECT_EQ (pane.tagsHeader.getY(), pane.extraHeader.getBottom() + 5);
        }
        else
        {
            // Without the extra block no gap is left for it, and the tags start at the top.
            EXPECT_EQ (pane.tagsHeader.getY(), 0);
        }
    }
}

TEST (ItemInfoSelection, FocusMovesWhenItsItemGoes)
{
    struct Case
    {
        const char* label;
        juce::StringArray removed;
        juce::String focus;
        // How many of the three items are still selected after the removal.
        int held;
    };
    // User 2 has the focus, being selected last. When it goes, the focus falls to User 0, the
    // first one left, and not to its neighbour User 1. Removing User 0 leaves the focus alone.
    // With nothing left the pane hides its contents.
    const Case cases[] = {
        {"focus item gone", {"User 2"}, "User 0", 2},
        {"another item gone", {"User 0"}, "User 2", 2},
        {"all gone", {"User 0", "User 1", "User 2"}, "", 0},
    };

    for (const auto& c : cases)
    {
        PaneFixture f;
        f.selectNamed ({"User 0", "User 1", "User 2"});
        for (const auto& name : c.removed)
            ASSERT_TRUE (f.user()->removeItem (name));
        // The items are removed at the source, and the refresh brings that to the selection held
        // by the pane.
        f.browser->refresh();

        auto& pane = f.pane();
        EXPECT_EQ (pane.getSelectedItems().size(), c.held) << c.label;
        // The focus item can be asked for even when nothing is selected; its name is then empty.
        EXPECT_EQ (pane.getFocusItem().name, c.focus) << c.label;
        EXPECT_EQ (pane.nameText.isVisible(), c.held > 0) << c.label;
        EXPECT_EQ (pane.getViewport().isVisible(), c.held > 0) << c.label;
    }
}

TEST (ItemInfoSnapshot, EditingTagsOfTwoItems)
{
    PaneFixture f;
    // B is on both items while A and C are each on one, so the picture has chips in the mixed
    // state as well as an on chip.
    f.tag ("User 0", {"A", "B"});
    f.tag ("User 1", {"B", "C"});
    // Only User 1 gets texts, because it is selected last and its author and description are the
    // ones shown.
    f.live ("User 1")->setAuthor ("Kelvra Sound Design");
    f.live ("User 1")->setDescription ("A bright, biting lead for the upper octaves.");
    f.browser->refresh();
    f.selectNamed ({"User 0", "User 1"});
    saveSnapshot (f.pane().createComponentSnapshot (f.pane().getLocalBounds()), "item-pane");

    f.click (f.pane().tagsHeader.editButton);
    const auto image = f.pane().createComponentSnapshot (f.pane().getLocalBounds());
    saveSnapshot (image, "item-pane-editing-tags");
    // Besides the two pictures, the test checks only that the OK button has taken the place of the
    // edit button.
    EXPECT_TRUE (f.pane().tagsHeader.okButton.isVisible());
    EXPECT_FALSE (f.pane().tagsHeader.editButton.isVisible());
}
