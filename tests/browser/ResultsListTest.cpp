// The result list: layout, the selection model by keyboard and mouse, identities that survive
// a rescan, delete and rename, the item menu, drag images, the skipped scroll and the rows
// that exist only near the view.

#include "browser/BrowserFixture.h"
#include "support/MessageLoop.h"
#include "browser/ItemInfo.h"

#include <set>

using namespace browsertest;

namespace
{
// Holds the parts of a menu entry that the tests compare. They are copied out because the callers
// pass a temporary menu that is gone by the time the states are checked.
struct MenuState
{
    juce::String text;
    bool enabled;
};

// Flattens the top level of a menu into a map by item ID, so a test can look up an entry without
// knowing its place. Entries with ID 0 are left out, since JUCE gives that ID to separators and
// headers, which can't be chosen. The iterator doesn't enter submenus unless told to.
std::map<int, MenuState> menuStates (const juce::PopupMenu& menu)
{
    std::map<int, MenuState> states;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
            states[it.getItem().itemID] = {it.getItem().text, it.getItem().isEnabled};

    return states;
}

// Builds a key press with text character 0. JUCE lets 0 match whatever text character the other
// key press carries, so comparisons rest on the key code and the modifiers alone.
juce::KeyPress key (int code, juce::ModifierKeys mods = {})
{
    return juce::KeyPress (code, mods, 0);
}
} // namespace

// Rows are 20 px high and columns 200 px wide, filled downwards first. Item i sits at x = i / rows
// * 200 and y = i % rows * 20, where rows is the container height / 20 rounded down.
TEST (ResultsListLayout, RowsFillColumnsTopToBottom)
{
    struct Case
    {
        // Expected geometry: a part of a row at the bottom doesn't count, so 399 px hold 19 rows
        // and 400 px hold 20. The container is as wide as the columns in use, a partly filled one
        // included: 45 items at 19 rows take three columns, 600 px.
        int items, containerHeight, rowsPerColumn, containerWidth;
        // One item per case whose bounds are checked. Item 44 at 19 rows is in column 44 / 19 = 2,
        // row 44 % 19 = 6, so at 400, 120. Item 37 of 38 is the last row of a full second column,
        // at 200, 360.
        int probe, probeX, probeY;
    };
    const Case cases[] = {
        {45, 380, 19, 600, 44, 400, 120}, // 19, 19 and 7 rows
        {45, 380, 19, 600, 19, 200, 0},   {38, 380, 19, 400, 37, 200, 360}, {5, 399, 19, 200, 4, 0, 80},
        {5, 400, 20, 200, 4, 0, 80},      {1, 20, 1, 200, 0, 0, 0},         {3, 39, 1, 600, 2, 400, 0},
    };

    for (const auto& c : cases)
    {
        BrowserFixture f (c.items, 0);
        f.sizeList (700, c.containerHeight);
        const auto label = juce::String (c.items) + " items, " + juce::String (c.containerHeight) + " px";

        EXPECT_EQ (f.list().getContainer().getHeight(), c.containerHeight) << label;
        EXPECT_EQ (f.list().getRowsPerColumn(), c.rowsPerColumn) << label;
        EXPECT_EQ (f.list().getContainer().getWidth(), c.containerWidth) << label;
        // An assertion, not an expectation, because the next check dereferences the row of the
        // probe item.
        ASSERT_EQ (f.list().getNumRows(), c.items) << label;
        EXPECT_EQ (f.row (c.probe)->getBounds(), juce::Rectangle<int> (c.probeX, c.probeY, 200, 20)) << label;
        // The viewport leaves 4 px free at the left, right and top, so a 700 px wide list shows
        // 692 px of rows.
        EXPECT_EQ (f.list().getViewport().getBounds(),
                   juce::Rectangle<int> (4, 4, 692, f.list().getHeight() - 4))
            << label;
    }
}

// The reference is std::stable_sort with the items' own comparison. The cases vary how many
// already sorted runs the input holds, from none to three, because that is what a merging sort
// depends on.
TEST (ResultsListOrder, SortedRunsMergeAsAStableSortOrdersThem)
{
    ContentFolders folders;
    FakeContentPlugin plugin (folders.settings);
    FixedContent factory (plugin, "Factory", {}), other (plugin, "Other", {});
    UserContent user (plugin, "User", 0, folders.presets, ".skprs2");
    auto item = [] (ContentSource& source, const char* name) { return ContentItem (source, name, {}); };

    // Numbers inside names count as numbers, so "b 2" before "b 10" is already in order and makes
    // one run. The last case breaks after "b" and again after "c", which gives the runs b, then a
    // and c, then a 1.
    const std::vector<std::vector<ContentItem>> cases{
        {},
        {item (user, "a"), item (user, "b 2"), item (user, "b 10")}, // one run
        {item (factory, "Lead"), item (factory, "pad"), item (user, "lead"),
         item (user, "Zed")},                                                           // two, a tie
        {item (user, "c"), item (user, "a"), item (factory, "b")},                      // unsorted first
        {item (factory, "b"), item (other, "a"), item (user, "c"), item (user, "a 1")}, // three runs
    };

    for (const auto& items : cases)
    {
        // Two independent copies of the same input: one goes through the reference sort and the
        // other through the list's own, so neither sees the other's result.
        auto expected = items, sorted = items;
        std::stable_sort (expected.begin(), expected.end(),
                          [] (const ContentItem& a, const ContentItem& b) { return a.compare (b) < 0; });
        ResultsList::sortItems (sorted);
        // Stops here on a lost or doubled item, because the loop reads both vectors with the same
        // index.
        ASSERT_EQ (sorted.size(), expected.size());

        for (size_t i = 0; i < sorted.size(); ++i)
        {
            EXPECT_EQ (sorted[i].name, expected[i].name) << i;
            // Items that compare equal can still differ in name or source. Checking both shows
            // which of them came first, which the comparison itself can't tell.
            EXPECT_EQ (sorted[i].source, expected[i].source) << i;
        }
    }
}

// A height of 10 px holds 10 / 20 = 0 rows. Column and row of an item come from dividing by the
// rows per column, so zero has to end the layout before such a division. Getting as far as the
// expectation is part of the test.
TEST (ResultsListLayout, NoRowsFitStopsTheLayout)
{
    BrowserFixture f (3, 0);
    f.sizeList (700, 10);
    EXPECT_EQ (f.list().getRowsPerColumn(), 0);
}

// Left and right move by the rows per column, 19 here: 3 goes to 22 and 25 to 6. The ends differ:
// from 30, right would reach 49 and lands on the last item, 44, but with Shift it stays. Left from
// 5 would go below 0 and stays too.
TEST (ResultsListKeys, ArrowsMoveByRowAndColumn)
{
    struct Case
    {
        const char* label;
        int start, keyCode;
        bool shift;
        int current;
        std::vector<int> selection;
    };
    const auto up = juce::KeyPress::upKey, down = juce::KeyPress::downKey;
    const auto left = juce::KeyPress::leftKey, right = juce::KeyPress::rightKey;
    const Case cases[] = {
        {"right past the end lands on the last", 30, right, false, 44, {44}},
        {"Shift right past the end does nothing", 30, right, true, 30, {30}},
        {"right within the list moves a column", 3, right, false, 22, {22}},
        {"left in the first column does nothing", 5, left, false, 5, {5}},
        {"left moves a column back", 25, left, false, 6, {6}},
        {"Shift left extends a range", 25, left, true, 6, {6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                           16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
        {"down", 3, down, false, 4, {4}},
        {"down on the last stays", 44, down, false, 44, {44}},
        {"up on the first stays", 0, up, false, 0, {0}},
        {"Shift down extends", 3, down, true, 4, {3, 4}},
        {"Shift up extends", 3, up, true, 2, {2, 3}},
    };

    for (const auto& c : cases)
    {
        BrowserFixture f (45, 0);
        // Must come before the key press, because the height decides how far left and right move:
        // 380 / 20 = 19 rows.
        f.sizeList (700, 380);
        f.select (c.start);
        // The list reports the key as handled even where nothing moves, such as up on the first
        // item, so the press doesn't travel on to a parent component.
        EXPECT_TRUE (f.list().keyPressed (key (c.keyCode, c.shift ? juce::ModifierKeys::shiftModifier : 0)))
            << c.label;
        EXPECT_EQ (f.currentIndex(), c.current) << c.label;
        EXPECT_EQ (f.selectedIndices(), c.selection) << c.label;
    }
}

// The anchor stays where the range began, and Shift moves just the other end. From 5, two steps
// down give 5 to 7. Four steps up then take the end from 7 to 3, past the anchor, and the range
// becomes 3 to 5.
TEST (ResultsListKeys, ShiftRangesKeepTheAnchor)
{
    BrowserFixture f (10, 0);
    f.sizeList (700, 380);
    f.select (5);
    f.list().keyPressed (key (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    f.list().keyPressed (key (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{5, 6, 7}));
    // A range end exists while a Shift range is in effect. The assertion protects the dereference
    // on the next line.
    ASSERT_NE (f.list().getRangeEnd(), nullptr);
    EXPECT_EQ (f.list().getRangeEnd()->name, f.shown (7).name);
    EXPECT_EQ (f.list().getAnchor()->name, f.shown (5).name);

    // back over the anchor: the range flips to the other side
    for (int i = 0; i < 4; ++i)
        f.list().keyPressed (key (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ (f.currentIndex(), 3);

    // a plain move starts from the range end and clears the range
    f.list().keyPressed (key (juce::KeyPress::upKey));
    // The range covered 3 to 5 with its end at 3, so a plain step up lands on 2. Starting from the
    // anchor would have given 4.
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{2}));
    EXPECT_EQ (f.list().getRangeEnd(), nullptr);
}

// A key press can be handled without having an effect: Delete returns true for a selection it may
// not delete, yet opens no dialog. Plain Return is passed on, and with Command it renames.
TEST (ResultsListKeys, CommandKeysReturnAndDelete)
{
    // Command is Ctrl here; Delete is the forward delete key.
    BrowserFixture f (4, 2);
    f.sizeList (700, 380);

    EXPECT_TRUE (f.list().keyPressed (key ('a', juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ (f.currentIndex(), 0) << "no current item before: the first becomes current";

    // Select All took in the two factory items at 0 and 1, and one factory item in the selection
    // is enough to block the deletion of the rest.
    EXPECT_TRUE (f.list().keyPressed (key (juce::KeyPress::deleteKey)));
    EXPECT_EQ (f.list().getDeleteDialog(), nullptr) << "factory items are selected";

    f.select (3); // a user preset
    EXPECT_FALSE (f.list().keyPressed (key (juce::KeyPress::returnKey))) << "Return belongs to the window";
    EXPECT_EQ (f.list().getRenameDialog(), nullptr);
    EXPECT_TRUE (f.list().keyPressed (key (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier)));
    ASSERT_NE (f.list().getRenameDialog(), nullptr);
    // The dialog opens with the present name filled in, so the user edits the old name instead of
    // starting from an empty field.
    EXPECT_EQ (f.list().getRenameDialog()->getTextEditor().getText(), f.shown (3).name);

    // The rename dialog is still open here. The key goes straight to the list, which opens the
    // delete dialog for the same user preset.
    EXPECT_TRUE (f.list().keyPressed (key (juce::KeyPress::deleteKey)));
    EXPECT_NE (f.list().getDeleteDialog(), nullptr);

    EXPECT_FALSE (f.list().keyPressed (key ('x')));

    BrowserFixture other (1, 1);
    other.select (0); // factory: no rename
    EXPECT_TRUE (other.list().keyPressed (key (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (other.list().getRenameDialog(), nullptr);
}

// A step past either end changes nothing and doesn't call the hook. With no current item, a step
// in either direction lands on the first item and counts as one change.
TEST (ResultsListSelection, PreviousAndNextStopAtTheEnds)
{
    struct Case
    {
        // A start of -1 means that nothing is selected beforehand; hooks is the number of
        // selection callbacks expected from the one step.
        int start, step, current, hooks;
    };
    const Case cases[] = {{0, -1, 0, 0}, {4, 1, 4, 0},  {2, 1, 3, 1},
                          {2, -1, 1, 1}, {-1, 1, 0, 1}, {-1, -1, 0, 1}};

    for (const auto& c : cases)
    {
        BrowserFixture f (5, 0);
        if (c.start >= 0)
            f.select (c.start);
        int hooks = 0;
        // Set after the starting selection is made, so the count covers the step alone.
        f.list().onSelectionChanged = [&] { ++hooks; };
        f.list().moveSelection (false, c.step, false);
        EXPECT_EQ (f.currentIndex(), c.current) << c.start << " " << c.step;
        EXPECT_EQ (hooks, c.hooks) << c.start << " " << c.step;
    }
}

// A Command click adds an unselected row and removes a selected one, except that the last selected
// row can't be removed this way. When the current item is removed, another selected item takes its
// place, and the item pane has to follow both changes.
TEST (ResultsListSelection, CommandClicksToggle)
{
    BrowserFixture f (6, 0);
    f.sizeList (700, 380);
    dialogtest::Input mouse (f.editor);
    // A press with a modifier needs the button flag as well, since the modifiers passed here
    // describe the whole state of the mouse and keys at that moment.
    const auto ctrl =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

    mouse.click (f.rowCentre (1));
    mouse.press (f.rowCentre (1), ctrl);
    mouse.release (f.rowCentre (1));
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{1})) << "the only selected item stays selected";

    for (int index : {3, 4})
    {
        mouse.press (f.rowCentre (index), ctrl);
        mouse.release (f.rowCentre (index));
    }
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{1, 3, 4}));

    mouse.press (f.rowCentre (4), ctrl);
    mouse.release (f.rowCentre (4));
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{1, 3}));
    EXPECT_EQ (f.currentIndex(), 3) << "the last remaining selected item";
    // The pane shows the same state as the list: both remaining items, with the new current item,
    // 3, in focus and not the removed 4.
    EXPECT_EQ (f.browser->getItemInfo().getSelectedItems().size(), 2);
    EXPECT_EQ (f.browser->getItemInfo().getFocusItem().name, f.shown (3).name);
}

// A press on a row that is already selected changes nothing at first, so the whole selection is
// still there if the press turns into a drag. A release without a drag then reduces the selection
// to the pressed row.
TEST (ResultsListSelection, PlainClickInsideASelectionReducesOnRelease)
{
    BrowserFixture f (6, 0);
    f.sizeList (700, 380);
    dialogtest::Input mouse (f.editor);
    f.select (1);
    f.list().extendSelectionTo (&f.shown (4));
    ASSERT_EQ (f.selectedIndices().size(), 4u);

    mouse.press (f.rowCentre (2));
    EXPECT_EQ (f.selectedIndices().size(), 4u) << "kept while the button is down";
    mouse.release (f.rowCentre (2));
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{2}));
}

// With no anchor, a Shift click selects from row 0 to the clicked row. Once select() has set an
// anchor, the same click ranges from there: 5 to 7, with the clicked row as the current one.
TEST (ResultsListSelection, ShiftClickWithoutAShownAnchorStartsAtTheFirstRow)
{
    BrowserFixture f (8, 0);
    f.sizeList (700, 380);
    dialogtest::Input mouse (f.editor);
    const auto shift =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

    mouse.press (f.rowCentre (3), shift);
    mouse.release (f.rowCentre (3));
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{0, 1, 2, 3}));

    f.select (5);
    mouse.press (f.rowCentre (7), shift);
    mouse.release (f.rowCentre (7));
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ (f.currentIndex(), 7);
}

TEST (ResultsListSelection, ClickingSelectsAndLoads)
{
    BrowserFixture f (3, 0);
    f.sizeList (700, 380);
    dialogtest::Input mouse (f.editor);
    mouse.click (f.rowCentre (2));
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{2}));
    EXPECT_EQ (f.plugin->getCurrentPresetName (0), "User 2") << "the selection loads the item";
}

// The rescan replaces the item objects, so the selection and the current item must be found again
// by what identifies an item and not by its address. With two factory items in front, rows 3 to 5
// are User 1 to User 3.
TEST (ResultsListIdentity, SelectionSurvivesARescanOfTheSources)
{
    BrowserFixture f (6, 2);
    f.select (3);
    f.list().extendSelectionTo (&f.shown (5));
    // Reads the selection anew at each call, so the same check can run before and after the
    // rescan.
    const auto names = [&]
    {
        juce::StringArray result;
        for (const auto& s : f.list().getSelection())
            result.add (s.name);
        return result;
    };
    ASSERT_EQ (names(), juce::StringArray ({"User 1", "User 2", "User 3"}));

    // every item object is replaced
    f.user()->refresh (true);
    f.browser->refresh();

    EXPECT_EQ (names(), juce::StringArray ({"User 1", "User 2", "User 3"}));
    ASSERT_NE (f.list().getCurrentItem(), nullptr);
    EXPECT_EQ (f.list().getCurrentItem()->name, "User 3");
    // Compares addresses on purpose: the current item must lead to the very object the source
    // holds now, not merely to one of the same name.
    EXPECT_EQ (f.list().findLiveItem (*f.list().getCurrentItem()), f.user()->findItem ("User 3"));
}

// Between the removal and the refresh the list still shows six rows, three of which have no item
// in the source. Painting, keys, the menu and the drag image have to work from what the list keeps
// itself.
TEST (ResultsListIdentity, RemovedItemsRepaintAndMoveBeforeTheRefresh)
{
    // The source frees the items at once; the list must touch none of them until it gets the
    // new list (AddressSanitizer catches a slip).
    BrowserFixture f (6, 0);
    f.sizeList (700, 380);
    f.list().selectAll();
    // Rows 2 to 4 are User 2 to User 4, exactly the items removed below. The selection, the
    // current item and the anchor thus all refer to items that are gone.
    f.select (2);
    f.list().extendSelectionTo (&f.shown (4));

    for (auto name : {"User 2", "User 3", "User 4"})
        ASSERT_TRUE (f.user()->removeItem (name));

    auto image = f.list().createComponentSnapshot (f.list().getLocalBounds());
    EXPECT_FALSE (image.isNull());
    // The results of these calls aren't checked. They are made for the memory they touch, since
    // both moves start from a removed item.
    f.list().keyPressed (key (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));
    f.list().moveSelection (false, 1, false);
    // Seven entries are the IDs 1, 2, 5, 6, 10, 11 and 12. The menu is complete even though the
    // selected items no longer exist.
    EXPECT_EQ (menuStates (f.list().createItemMenu (*f.row (0))).size(), 7u);
    f.list().createDragImage();

    f.browser->refresh();
    EXPECT_EQ (f.list().getShownItems().size(), 3u);
}

// Deleting 3 and 5 of eight leaves User 0, 1, 2, 4, 6 and 7. The lowest deleted place, 3, is
// remembered as the pending index until the new list arrives, and User 4 then stands there and
// becomes current.
TEST (ResultsListDelete, TheItemMovingIntoTheFirstPlaceBecomesCurrent)
{
    BrowserFixture f (8, 0);
    f.sizeList (700, 380);
    int deletedHooks = 0;
    f.list().onItemsDeleted = [&] { ++deletedHooks; };
    f.select (3);
    // With both flags false, the item joins the selection instead of replacing it, so rows 3 and 5
    // are selected without row 4.
    f.list().selectItem (&f.shown (5), false, false);
    f.list().deleteSelectedItems();
    auto* dialog = f.list().getDeleteDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTitle(), "Delete confirmation");
    EXPECT_EQ (dialog->getMessage(), "Do you want to delete selected files?");

    dialog->exitWithResult (Kelvra::AlertWindow::okId);
    // The list has let go of the dialog when exitWithResult returns, and the files are already
    // deleted. The shown items change later, with the refresh.
    EXPECT_EQ (f.list().getDeleteDialog(), nullptr);
    EXPECT_EQ (deletedHooks, 1);
    EXPECT_EQ (f.list().getPendingIndex(), 3);
    EXPECT_FALSE (f.userFolder().getChildFile ("User 3.skprs2").exists());
    EXPECT_FALSE (f.userFolder().getChildFile ("User 5.skprs2").exists());
    EXPECT_EQ (f.browser->getItemInfo().getSelectedItems().size(), 0);

    // repainted before the refresh arrives
    f.list().createComponentSnapshot (f.list().getLocalBounds());

    // The refresh comes through the message loop, so the six remaining items appear after some
    // turns of it. The count is asserted again below before an index is used.
    runMessageLoopUntil ([&] { return f.list().getShownItems().size() == 6u; });
    ASSERT_EQ (f.list().getShownItems().size(), 6u);
    EXPECT_EQ (f.currentIndex(), 3);
    EXPECT_EQ (f.list().getCurrentItem()->name, "User 4");
    EXPECT_TRUE (f.list().getSelection().empty()) << "current, not selected";
    // Back to -1 once used. A pending index left behind would move the current item again at the
    // next refresh.
    EXPECT_EQ (f.list().getPendingIndex(), -1);
}

// Cancelling must leave no pending index either, or the next refresh would move the current item
// although nothing was deleted.
TEST (ResultsListDelete, CancelKeepsEverything)
{
    BrowserFixture f (3, 0);
    f.select (1);
    f.list().deleteSelectedItems();
    ASSERT_NE (f.list().getDeleteDialog(), nullptr);
    f.list().getDeleteDialog()->exitWithResult (Kelvra::AlertWindow::cancelId);
    EXPECT_TRUE (f.userFolder().getChildFile ("User 1.skprs2").existsAsFile());
    EXPECT_EQ (f.list().getPendingIndex(), -1);
    EXPECT_EQ (f.selectedIndices(), (std::vector<int>{1}));
}

// A rename reaches the file, the order, the row, the current item and the pane. The plugin's
// preset name follows only if the renamed item is the one loaded, which the second rename, of
// another item, shows.
TEST (ResultsListRename, RenamesThroughTheSourceAndResorts)
{
    BrowserFixture f (3, 0);
    f.list().selectItem (&f.shown (0), true, true); // loads it
    ContentItem* renamed = nullptr;
    juce::String oldName;
    // Keeps the hook that was already installed. The test's own hook calls it first, so the usual
    // handling of a rename still takes place and is finished before the arguments are recorded.
    auto browserHook = f.list().onItemRenamed;
    f.list().onItemRenamed = [&] (ContentItem* item, const juce::String& old)
    {
        browserHook (item, old);
        renamed = item;
        oldName = old;
    };

    f.list().renameItem (&f.shown (0));
    auto* dialog = f.list().getRenameDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTitle(), "Rename item");
    dialog->getTextEditor().setText ("Zebra", true);
    dialog->exitWithResult (Kelvra::AlertWindow::okId);

    ASSERT_NE (renamed, nullptr);
    EXPECT_EQ (renamed->name, "Zebra");
    EXPECT_EQ (oldName, "User 0");
    EXPECT_TRUE (f.userFolder().getChildFile ("Zebra.skprs2").existsAsFile());
    // "Zebra" sorts after User 1 and User 2, so the item moves from place 0 to 2. Place 0 then
    // holds User 1, which is the item renamed next.
    EXPECT_EQ (f.shown (2).name, "Zebra") << "sorted again";
    EXPECT_EQ (f.row (2)->getItem().name, "Zebra");
    EXPECT_EQ (f.list().getCurrentItem()->name, "Zebra");
    EXPECT_EQ (f.browser->getItemInfo().getFocusItem().name, "Zebra");
    EXPECT_EQ (f.plugin->getCurrentPresetName (0), "Zebra") << "the loaded item was renamed";

    // another item's new name is not the sound's
    f.list().renameItem (&f.shown (0));
    ASSERT_NE (f.list().getRenameDialog(), nullptr);
    f.list().getRenameDialog()->getTextEditor().setText ("Aardvark", true);
    f.list().getRenameDialog()->exitWithResult (Kelvra::AlertWindow::okId);
    EXPECT_EQ (f.shown (0).name, "Aardvark");
    EXPECT_EQ (f.plugin->getCurrentPresetName (0), "Zebra");
}

// The refusal comes after the dialog is confirmed, so it has to show in what doesn't happen: no
// callback, the same name in the list and still three files.
TEST (ResultsListRename, ARefusedNameChangesNothing)
{
    BrowserFixture f (3, 0);
    f.select (0);
    bool told = false;
    // Replaces the installed hook instead of wrapping it, as the test just needs to know whether a
    // rename was reported.
    f.list().onItemRenamed = [&] (ContentItem*, const juce::String&) { told = true; };
    f.list().renameItem (&f.shown (0));
    ASSERT_NE (f.list().getRenameDialog(), nullptr);
    f.list().getRenameDialog()->getTextEditor().setText ("..", true);
    f.list().getRenameDialog()->exitWithResult (Kelvra::AlertWindow::okId);
    EXPECT_FALSE (told);
    EXPECT_EQ (f.shown (0).name, "User 0");
    EXPECT_EQ (fileNamesIn (f.userFolder()).size(), 3);
}

// The check for an existing name ignores letter case but leaves out the item being renamed. "USER
// 1" is therefore free for User 1, while "user 2" clashes with User 2.
TEST (ResultsListRename, ANewLetterCaseOfItsOwnNameIsNoClash)
{
    BrowserFixture f (3, 0);
    f.list().renameItem (&f.shown (1));
    auto* dialog = f.list().getRenameDialog();
    ASSERT_NE (dialog, nullptr);

    dialog->getTextEditor().setText ("USER 1", true);
    // The text editor reports its change through a posted message, so the message loop has to run
    // before the dialog's verdict and hint fit the new text.
    runMessageLoop();
    EXPECT_TRUE (dialog->isInputValid()) << "a rename onto the item itself";
    EXPECT_FALSE (dialog->getHintLine().isVisible());
    dialog->getTextEditor().setText ("user 2", true);
    runMessageLoop();
    EXPECT_FALSE (dialog->isInputValid()) << "another item's name, in any case, still clashes";
    EXPECT_EQ (dialog->getHintLine().getText(), "Item already exists.");

    dialog->getTextEditor().setText ("USER 1", true);
    // Confirmed without another turn of the message loop. The rename takes the text in the editor
    // at this moment, not the one that was last checked.
    dialog->exitWithResult (Kelvra::AlertWindow::okId);
    EXPECT_EQ (f.shown (1).name, "USER 1");
    // Looks at the names as listed in the folder. On a file system that ignores case, asking
    // whether a file exists would succeed for both spellings and prove nothing.
    EXPECT_TRUE (fileNamesIn (f.userFolder()).contains ("USER 1.skprs2"));
    EXPECT_FALSE (fileNamesIn (f.userFolder()).contains ("User 1.skprs2"));
}

// The limit is counted in UTF-8 bytes, but the hint tells the user how many characters to take
// away. Dialog and source must agree, so a refused name is also tried on the source directly.
TEST (ResultsListRename, ANameTooLongForAFileIsRefusedWithTheReason)
{
    BrowserFixture f (1, 0);
    struct Case
    {
        // The extension .skprs2 takes 7 of the 255 bytes. 262 letters are 14 bytes and so 14
        // characters over 248. The other letter takes two bytes: 125 of them make 250 bytes, 2 too
        // many but 1 character, and 124 make exactly 248.
        juce::String name;
        const char* hint; // nullptr: accepted
    };
    // A name and its extension fit 255 bytes up to 248 bytes.
    const Case cases[] = {
        {juce::String::repeatedString ("a", 248), nullptr},
        {juce::String::repeatedString ("a", 249), "The name is 1 character too long."},
        {juce::String::repeatedString ("a", 262), "The name is 14 characters too long."},
        {juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 125),
         "The name is 1 character too long."},
        {juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 124), nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.length());
        // The cases share one fixture, so each starts from the name the last accepted case left.
        // Reading shown (0) anew keeps this right.
        f.list().renameItem (&f.shown (0));
        auto* dialog = f.list().getRenameDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor().setText (c.name, true);
        runMessageLoop();
        EXPECT_EQ (dialog->isInputValid(), c.hint == nullptr);

        if (c.hint != nullptr)
        {
            EXPECT_TRUE (dialog->getHintLine().isVisible());
            EXPECT_EQ (dialog->getHintLine().getText(), c.hint);
            EXPECT_FALSE (f.user()->renameItem (f.shown (0).name, c.name)) << "nor through the source";
            dialog->exitWithResult (Kelvra::AlertWindow::cancelId);
        }
        else
        {
            dialog->exitWithResult (Kelvra::AlertWindow::okId);
            EXPECT_EQ (f.shown (0).name, c.name);
            // The file name is now exactly 248 + 7 = 255 bytes long. Editing the item has to work
            // without needing a longer name anywhere on the way.
            EXPECT_TRUE (f.user()->setItemAuthor (c.name, "Me")) << "and it can still be edited";
        }
    }
}

// Renaming takes a single user item and deleting takes a selection without factory items. With
// nothing selected, both go by the row under the menu, while the marks are disabled because they
// act on the selection. The delete text turns plural from two items on.
TEST (ResultsListMenu, EntriesFollowTheSelection)
{
    struct Case
    {
        const char* label;
        std::vector<int> selection; // factory items are 0 and 1
        int menuRow;
        bool rename, del, marks;
        const char* deleteText;
    };
    const Case cases[] = {
        {"one user item", {2}, 2, true, true, true, "Delete"},
        {"one factory item", {0}, 0, false, false, true, "Delete"},
        {"two user items", {2, 3}, 2, false, true, true, "Delete items"},
        {"factory and user", {1, 2}, 2, false, false, true, "Delete items"},
        {"nothing selected", {}, 2, true, true, false, "Delete"},
    };

    for (const auto& c : cases)
    {
        BrowserFixture f (3, 2);
        // Clears what the fixture may have selected at the start, so the list of indices in the
        // case is the whole selection.
        f.list().deselectAll();
        for (int index : c.selection)
            f.list().selectItem (&f.shown (index), false, false);

        auto states = menuStates (f.list().createItemMenu (*f.row (c.menuRow)));
        EXPECT_TRUE (states[10].enabled) << c.label;
        EXPECT_EQ (states[10].text, "Select All");
        EXPECT_EQ (states[11].enabled, c.rename) << c.label;
        EXPECT_EQ (states[12].enabled, c.del) << c.label;
        EXPECT_EQ (states[12].text, c.deleteText) << c.label;
        // These are the entries that set and clear the two marks: 1 and 2 for the pin, 5 and 6 for
        // the favourite. They are enabled for factory items too.
        for (int id : {1, 2, 5, 6})
            EXPECT_EQ (states[id].enabled, c.marks) << c.label << " id " << id;
        EXPECT_EQ (states[5].text, "Set favorite");
        EXPECT_EQ (states[6].text, "Clear favorite");
    }
}

// The menu is opened on one row, yet its marks go to the whole selection, across sources. Rows 0,
// 1 and 3 are Factory 0, User 0 and User 2; User 1 on row 2 isn't selected and has to stay
// unmarked.
TEST (ResultsListMenu, MarksReachEverySelectedItem)
{
    BrowserFixture f (4, 1);
    f.select (1);
    f.list().selectItem (&f.shown (3), false, false);
    f.list().selectItem (&f.shown (0), false, false);

    f.list().handleMenuResult (1, f.shown (1));
    f.list().handleMenuResult (5, f.shown (1));
    for (auto* item :
         {f.user()->findItem ("User 0"), f.user()->findItem ("User 2"), f.factory()->findItem ("Factory 0")})
    {
        ASSERT_NE (item, nullptr);
        EXPECT_TRUE (item->pinned) << item->name;
        EXPECT_TRUE (item->favourite) << item->name;
    }
    EXPECT_FALSE (f.user()->findItem ("User 1")->pinned);
    EXPECT_TRUE (f.row (1)->pinButton.getToggleState()) << "rows show the new flags";

    // Clearing works on the same selection, so setting the marks before must not have changed it.
    f.list().handleMenuResult (2, f.shown (1));
    f.list().handleMenuResult (6, f.shown (1));
    EXPECT_FALSE (f.user()->findItem ("User 2")->pinned);
    EXPECT_FALSE (f.user()->findItem ("User 2")->favourite);
}

// The image has a line of 20 px for each of the first five names and one more line for whatever is
// left. Seven items make five names and one line for the other two: 6 * 20 = 120 px.
TEST (ResultsListDrag, ImageShowsFiveNamesAndTheRest)
{
    struct Case
    {
        int selected, lines;
        bool moreLine;
    };
    const Case cases[] = {{1, 1, false}, {5, 5, false}, {6, 6, true}, {7, 6, true}};

    for (const auto& c : cases)
    {
        BrowserFixture f (8, 0);
        f.sizeList (700, 380);
        f.list().deselectAll();
        for (int i = 0; i < c.selected; ++i)
            f.list().selectItem (&f.shown (i), false, false);

        const auto image = f.list().createDragImage();
        EXPECT_EQ (image.getHeight(), c.lines * 20) << c.selected;
        EXPECT_EQ (image.getWidth(), 200) << c.selected;
        // Half the width to the left and the full height up, so the bottom centre of the image is
        // at the pointer.
        EXPECT_EQ (f.list().getDragImageOffset(), juce::Point<int> (-100, -c.lines * 20)) << c.selected;
        // A pixel at the far right, clear of the short names, shows the bare fill. An alpha of 191
        // is three quarters of 255. The colour may be off by 2, because an image with alpha stores
        // its colours multiplied by it, which costs some precision.
        const auto fill = image.getPixelAt (199, 1);
        EXPECT_EQ (fill.getAlpha(), 191) << c.selected;
        EXPECT_NEAR (fill.getRed(), 255, 2);
        EXPECT_NEAR (fill.getGreen(), 165, 2);
        EXPECT_NEAR (fill.getBlue(), 0, 2);

        // ink in the last line only when it names something
        bool ink = false;
        // Looks for dark text in the last 20 px line. The orange fill has full brightness because
        // its red is at the maximum, so only the text can fall below 0.3.
        for (int x = 5; x < 100; ++x)
            for (int y = (c.lines - 1) * 20; y < c.lines * 20; ++y)
                ink = ink || image.getPixelAt (x, y).getBrightness() < 0.3f;
        EXPECT_TRUE (ink) << c.selected;

        if (c.selected == 7)
            saveSnapshot (image, "drag-seven-items");
    }
}

// Other applications get exported copies in the plugin's temporary folder, not the files of the
// sources. They may not move them, which is what a canMove of false tells JUCE.
TEST (ResultsListDrag, ExportsTheSelectionForOtherApplications)
{
    BrowserFixture f (3, 0);
    f.select (0);
    f.list().selectItem (&f.shown (2), false, false);
    const juce::DragAndDropTarget::SourceDetails details (123, &f.list(), {});
    juce::StringArray files;
    // Starts as true so that the check below sees the list set it to false.
    bool canMove = true;
    EXPECT_TRUE (f.list().shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_FALSE (canMove);
    ASSERT_EQ (files.size(), 2);
    for (const auto& path : files)
    {
        EXPECT_TRUE (juce::File (path).existsAsFile()) << path;
        EXPECT_TRUE (juce::File (path).isAChildOf (f.plugin->getTempFolder())) << path;
    }

    f.browser->allowExternalFileDrag = false;
    // Emptied first, so the check that a refused drag adds no files isn't misled by the two from
    // before.
    files.clear();
    EXPECT_FALSE (f.list().shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_TRUE (files.isEmpty());

    f.browser->allowItemDrag = false;
    EXPECT_FALSE (f.list().startDrag());
}

// Clicking a pin leaves the current item alone, and the next update must not pull the view away
// from where the user clicked. That holds for one update; the one after it scrolls to the current
// item again.
TEST (ResultsListScroll, APinClickSkipsTheNextScroll)
{
    BrowserFixture f (60, 0);
    // Narrow on purpose: 60 items at 19 rows take four columns, 800 px, so there is room to scroll
    // to 300, where the current item's column at 0 to 200 is out of view.
    f.sizeList (420, 380);
    dialogtest::Input mouse (f.editor);
    f.select (0);
    auto* row = f.row (1);
    // The pin button of an unpinned row shows while the pointer is over the row, so it has to be
    // hovered before it can be clicked.
    mouse.moveOnto (*row, {40, 10});
    ASSERT_TRUE (row->pinButton.isVisible()) << "buttons show under the pointer";
    mouse.click (f.editor.getLocalPoint (&row->pinButton, row->pinButton.getLocalBounds().getCentre()));
    EXPECT_TRUE (f.user()->findItem ("User 1")->pinned);

    f.list().getViewport().setViewPosition (300, 0);
    f.browser->updateResults();
    EXPECT_EQ (f.list().getViewport().getViewPositionX(), 300) << "skipped once";
    f.browser->updateResults();
    EXPECT_EQ (f.list().getViewport().getViewPositionX(), 0) << "back to the current item";
}

// The view moves no further than needed. A column to the right is brought in until its right edge
// meets the edge of the view, 600 minus the view width, and not until it is at the left.
TEST (ResultsListScroll, TheCurrentRowIsBroughtIntoView)
{
    BrowserFixture f (60, 0);
    f.sizeList (420, 380);
    f.select (45); // column 2, x 400 .. 600
    EXPECT_EQ (f.list().getViewport().getViewPositionX(), 600 - f.list().getViewport().getViewWidth());
    f.select (2);
    EXPECT_EQ (f.list().getViewport().getViewPositionX(), 0);
}

TEST (ResultsListSnapshot, SelectionAndHover)
{
    BrowserFixture f (30, 3);
    f.sizeList (640, 300);
    dialogtest::Input mouse (f.editor);
    f.select (2);
    f.list().extendSelectionTo (&f.shown (5));
    // Set on the items themselves and not through the list, so updateResults is called to bring
    // the rows up to date. With three factory items in front, User 7 is row 10 and User 8 is row
    // 11.
    f.user()->findItem ("User 7")->setPinned (true);
    f.user()->findItem ("User 8")->setFavourite (true);
    f.browser->updateResults();
    mouse.moveOnto (*f.row (17), {40, 10});

    const auto image = f.list().createComponentSnapshot (f.list().getLocalBounds());
    saveSnapshot (image, "results-list");
    const auto& colours = juce::SharedResourcePointer<GlobalGuiTheme>()->colours;
    // Reads a point near the top of a row and right of its short name, so the pixel is background
    // and not text. The point is converted from row to list coordinates, because the image is of
    // the list.
    const auto rowPixel = [&] (int index)
    {
        return image.getPixelAt (f.list().getLocalPoint (f.row (index), juce::Point<int> (150, 2)).x,
                                 f.list().getLocalPoint (f.row (index), juce::Point<int> (150, 2)).y);
    };
    EXPECT_EQ (rowPixel (3), colours[GlobalGuiTheme::selectedRowColour]);
    EXPECT_EQ (rowPixel (17), colours[GlobalGuiTheme::rowHoverColour]);
    EXPECT_EQ (rowPixel (8), colours[GlobalGuiTheme::listAreaColour]);
    EXPECT_TRUE (f.row (10)->pinButton.isVisible()) << "pinned: User 7";
    EXPECT_FALSE (f.row (10)->favouriteButton.isVisible());
    EXPECT_TRUE (f.row (11)->favouriteButton.isVisible()) << "favourite: User 8";
}

//==============================================================================
namespace
{
// Every row component shows the listed item its index names, sits where the layout puts that
// index and marks the selection; every item of the columns in view has its row.
void expectRowsMatchTheView (BrowserFixture& f, const std::set<int>& selected, const juce::String& label)
{
    auto& list = f.list();
    const int perColumn = list.getRowsPerColumn();
    const int count = list.getNumRows();
    const int viewX = list.getViewport().getViewPositionX();
    // A view can cut a column at both edges, so it touches at most width / 200 + 2 columns, and
    // the limit adds one spare on either side. For 692 px that is 3 + 4 = 7 columns, or 133 rows
    // at 19 a column, however many items are listed.
    const int viewWidth = list.getViewport().getViewWidth();
    // The column arithmetic below divides by this. A failed assertion leaves just this helper, and
    // the calling test goes on.
    ASSERT_GT (perColumn, 0) << label;

    // the columns in view and at most one either side
    EXPECT_LE (list.getNumRowComponents(), (viewWidth / ResultsList::columnWidth + 4) * perColumn) << label;
    // The container holds nothing but rows the list counts, so no discarded row stays behind as a
    // child.
    EXPECT_EQ (list.getContainer().getNumChildComponents(), list.getNumRowComponents()) << label;

    for (auto* child : list.getContainer().getChildren())
    {
        auto* row = dynamic_cast<ResultsList::Item*> (child);
        ASSERT_NE (row, nullptr) << label;

        // Hidden rows may still carry the item they showed last. What they hold doesn't matter
        // until they are shown again.
        if (!row->isVisible())
            continue;

        const int index = row->getIndex();
        // Returns before an index left over from a longer list is used to look up an item.
        ASSERT_TRUE (index >= 0 && index < count) << label << ": row for " << index;
        EXPECT_EQ (row->getItem().name, f.shown (index).name) << label << ": row " << index;
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> ((index / perColumn) * ResultsList::columnWidth,
                                                           (index % perColumn) * ResultsList::rowHeight,
                                                           ResultsList::columnWidth, ResultsList::rowHeight))
            << label << ": row " << index;
        EXPECT_EQ (row->isSelected(), selected.count (index) > 0) << label << ": row " << index;
    }

    const int firstColumn = viewX / ResultsList::columnWidth;
    // The right edge itself is outside the view, hence the - 1. With a view of 600 px at 0, the
    // last column in view is 599 / 200 = 2 and not 3.
    const int lastColumn = (viewX + viewWidth - 1) / ResultsList::columnWidth;

    // Runs over whole columns, even those cut by an edge, and stops at the item count because the
    // last column may be partly filled. An empty list gives no turns.
    for (int index = firstColumn * perColumn; index < juce::jmin (count, (lastColumn + 1) * perColumn);
         ++index)
    {
        auto* row = list.getRow (index);
        ASSERT_NE (row, nullptr) << label << ": no row for " << index << " in view";
        EXPECT_TRUE (row->isVisible()) << label << ": row " << index;
    }
}

// Turns the fixture's list of indices into a set, so the row check can ask for a single index.
std::set<int> indicesOf (const std::vector<int>& indices)
{
    return {indices.begin(), indices.end()};
}
} // namespace

// Only the columns near the view have row components, so scrolling gives the same components other
// items. Each step checks that name, place and selection mark all changed together.
TEST (ResultsListVirtualRows, ReusedRowsShowTheirItemsAndSelection)
{
    // 1000 items in 53 columns of 19
    BrowserFixture f (0, 1000);
    f.sizeList (700, 380);
    ASSERT_EQ (f.list().getNumRows(), 1000);
    ASSERT_EQ (f.list().getRowsPerColumn(), 19);

    juce::Array<ContentItem*> chosen;
    // Picks the edges: 0 and 18 are the ends of the first column, 999 is the last item. 500 and
    // 519 are neighbours, in columns 26 and 27 and both on row 6, so a mark kept from the wrong
    // column would show.
    for (int index : {0, 18, 500, 519, 999})
        chosen.add (f.factory()->findItem (f.shown (index).name));
    f.list().selectItems (chosen, true);
    const auto selected = indicesOf (f.selectedIndices());
    ASSERT_EQ (selected, (std::set<int>{0, 18, 500, 519, 999}));
    // the item pane takes its share of the width once something is selected
    const int end = f.list().getContainer().getWidth() - f.list().getViewport().getViewWidth();
    EXPECT_EQ (f.list().getViewport().getViewPositionX(), end) << "the current item is the last";

    struct Step
    {
        const char* label;
        int viewX;
    };
    // in this order: each step reuses the rows the one before left
    const Step steps[] = {
        {"back to the start", 0},
        {"halfway, between columns", 5300},
        {"one column on", 5500},
        {"a few columns back", 1000},
        {"the end", end},
        {"the start again", 0},
        {"beyond the end is clamped", 1 << 20},
    };

    for (const auto& step : steps)
    {
        f.list().getViewport().setViewPosition (step.viewX, 0);
        // The viewport limits a position past the end, so the last step, 1 << 20, must arrive at
        // end.
        ASSERT_EQ (f.list().getViewport().getViewPositionX(), juce::jmin (step.viewX, end)) << step.label;
        expectRowsMatchTheView (f, selected, step.label);
    }

    // what a musician sees halfway: the selected 519 marked, its neighbour not
    f.list().getViewport().setViewPosition (5300, 0);
    const auto image = f.list().createComponentSnapshot (f.list().getLocalBounds());
    saveSnapshot (image, "results-list-scrolled");
    const auto& colours = juce::SharedResourcePointer<GlobalGuiTheme>()->colours;
    const auto pixelOf = [&] (int index)
    {
        // Row 501 lies at 5200 to 5400 in the container, so its point at 150 is at 5350, just
        // inside a view that starts at 5300.
        const auto p = f.list().getLocalPoint (f.list().getRow (index), juce::Point<int> (150, 2));
        return image.getPixelAt (p.x, p.y);
    };
    EXPECT_EQ (pixelOf (519), colours[GlobalGuiTheme::selectedRowColour]);
    EXPECT_EQ (pixelOf (520), colours[GlobalGuiTheme::listAreaColour]);
    EXPECT_EQ (pixelOf (501), colours[GlobalGuiTheme::listAreaColour]);
}

// The current item's row need not exist as a component, so a key move has to work from the index.
// Afterwards the view must have moved and the row of the new item must be there: right from 40
// gives 59, and Shift left from 990 gives 971 to 990, 20 items.
TEST (ResultsListVirtualRows, AKeyMoveFarOffScreenBringsItsRow)
{
    struct Case
    {
        const char* label;
        int start;
        bool viewAtEnd;
        int keyCode;
        bool shift;
        int current;
        std::vector<int> selection;
    };
    const auto up = juce::KeyPress::upKey, down = juce::KeyPress::downKey;
    const auto left = juce::KeyPress::leftKey, right = juce::KeyPress::rightKey;
    const Case cases[] = {
        {"down with the view at the end", 3, true, down, false, 4, {4}},
        {"right with the view at the end", 40, true, right, false, 59, {59}},
        {"up with the view at the start", 999, false, up, false, 998, {998}},
        {"Shift left with the view at the start", 990, false, left, true, 971, {971, 972, 973, 974, 975,
                                                                                976, 977, 978, 979, 980,
                                                                                981, 982, 983, 984, 985,
                                                                                986, 987, 988, 989, 990}},
    };

    for (const auto& c : cases)
    {
        BrowserFixture f (0, 1000);
        f.sizeList (700, 380);
        f.select (c.start);
        auto& viewport = f.list().getViewport();
        // select() scrolled to the start item, so the view is moved away again. The container
        // width lies past the last possible position and is cut back to it.
        viewport.setViewPosition (c.viewAtEnd ? f.list().getContainer().getWidth() : 0, 0);
        ASSERT_EQ (f.list().getRow (c.start), nullptr) << c.label << ": the start is out of view";

        EXPECT_TRUE (f.list().keyPressed (key (c.keyCode, c.shift ? juce::ModifierKeys::shiftModifier : 0)))
            << c.label;
        EXPECT_EQ (f.currentIndex(), c.current) << c.label;
        EXPECT_EQ (f.selectedIndices(), c.selection) << c.label;

        auto* row = f.list().getRow (c.current);
        ASSERT_NE (row, nullptr) << c.label;
        EXPECT_EQ (row->getItem().name, f.shown (c.current).name) << c.label;
        EXPECT_TRUE (row->isSelected()) << c.label;
        // The row has to lie wholly inside the view, not just touch it: its left and its right
        // edge are both checked.
        EXPECT_GE (row->getX(), viewport.getViewPositionX()) << c.label;
        EXPECT_LE (row->getRight(), viewport.getViewPositionX() + viewport.getViewWidth()) << c.label;
        expectRowsMatchTheView (f, indicesOf (c.selection), c.label);
    }
}

// The view stands near 10000 px when the search shrinks the container to a few columns or none.
// The view has to come back with it, and rows made for the old positions must not stay visible.
// "Factory 9" matches 9, 90 to 99 and 900 to 999: 111 items.
TEST (ResultsListVirtualRows, AShrinkingSearchFarRightLeavesNoStaleRow)
{
    struct Case
    {
        const char* label;
        const char* search;
        int current; // listed index before the search; -1 for none
        int count;
        juce::String currentAfter;
        // The kept item is the last of 111, index 110, in column 110 / 19 = 5 at 1000 to 1200.
        // Bringing its right edge to that of a 692 px view gives 1200 - 692 = 508.
        int viewX;
    };
    const Case cases[] = {
        {"a few items, nothing current", "Factory 99", -1, 11, {}, 0},
        {"a few items, the current one kept", "Factory 99", 995, 11, "Factory 995", 0},
        // 111 items in 6 columns: the kept last item's column is at 1000 .. 1200
        {"six columns, the current one last", "Factory 9", 999, 111, "Factory 999", 1200 - 692},
        // the pane still holds the current item, so it stays current though not listed
        {"nothing found", "no such name", 980, 0, "Factory 980", 0},
    };

    for (const auto& c : cases)
    {
        BrowserFixture f (0, 1000);
        f.sizeList (700, 380);
        if (c.current >= 0)
            f.select (c.current);
        f.list().getViewport().setViewPosition (f.list().getContainer().getWidth(), 0);
        // Makes sure that the view really is far right, or the cases would prove nothing about
        // coming back.
        ASSERT_GT (f.list().getViewport().getViewPositionX(), 9000) << c.label;

        f.browser->getSearchInput().setText (c.search, false);
        f.browser->updateResults();

        ASSERT_EQ (f.list().getNumRows(), c.count) << c.label;
        for (int i = 0; i < c.count; ++i)
            EXPECT_TRUE (f.shown (i).name.contains (c.search)) << c.label << ": " << f.shown (i).name;

        // Rounds up to whole columns: 11 items give 29 / 19 = 1, 111 give 129 / 19 = 6 and none
        // give 18 / 19 = 0.
        const int columns = (c.count + 18) / 19;
        EXPECT_EQ (f.list().getContainer().getWidth(), columns * ResultsList::columnWidth) << c.label;
        EXPECT_EQ (f.list().getViewport().getViewPositionX(), c.viewX) << c.label;
        EXPECT_EQ (f.list().getCurrentItem() != nullptr ? f.list().getCurrentItem()->name : juce::String(),
                   c.currentAfter)
            << c.label;
        expectRowsMatchTheView (f, indicesOf (f.selectedIndices()), c.label);

        if (c.count == 0)
        {
            EXPECT_EQ (f.list().getNumRowComponents(), 0) << c.label;
        }
    }
}

TEST (ResultsListVirtualRows, AReleaseAfterTheListChangedActsOnNothing)
{
    // a press on a selected row selects only that row on release, unless the list changed
    // under the press: then the row may be gone from view or show another item
    struct Case
    {
        const char* label;
        // The search for "Factory 1" leaves 11 of 100 items (1 and 10 to 19), fewer than the rows
        // in view. Of 1000 it leaves 111, enough to keep the view filled, so the pressed row is
        // reused.
        int items;
    };
    const Case cases[] = {
        {"the search needs fewer rows: the pressed one is let go", 100},
        {"the search needs as many rows: the pressed one shows another item", 1000},
    };

    for (const auto& c : cases)
    {
        BrowserFixture f (0, c.items);
        f.sizeList (700, 380);
        dialogtest::Input mouse (f.editor);
        f.select (5);
        f.list().extendSelectionTo (&f.shown (6));
        // Kept from before the search, so that the release happens where the press was, whatever
        // is there by then.
        const auto at = f.rowCentre (5);
        auto* pressed = f.list().getRow (5);
        mouse.press (at);
        ASSERT_EQ (f.selectedIndices(), (std::vector<int>{5, 6}))
            << c.label << ": a press on the selection waits";

        f.browser->getSearchInput().setText ("Factory 1", false);
        f.browser->updateResults();
        ASSERT_NE (f.shown (5).name, "Factory 5") << c.label;
        // The pressed component is still read after the list changed, so the list has to hide or
        // reuse it and not delete it while the button is down. In both cases it no longer stands
        // for a visible Factory 5.
        ASSERT_TRUE (pressed->getItem().name != "Factory 5" || !pressed->isVisible()) << c.label;
        const auto before = f.selectedIndices();
        // Taken after the search, so the comparison shows the effect of the release alone. Factory
        // 5 and 6 aren't listed any more and have no index, which is why the size of the selection
        // is compared as well.
        const auto selectedBefore = f.list().getSelection().size();

        mouse.release (at);
        EXPECT_EQ (f.list().getSelection().size(), selectedBefore) << c.label;
        EXPECT_EQ (f.selectedIndices(), before) << c.label;
    }
}
