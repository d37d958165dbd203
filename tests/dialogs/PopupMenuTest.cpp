/*
 * Drives PopupMenuEx through an editor with a simulated pointer and checks window size and
 * placement, row hit testing, listener delivery, submenus, copying and scaling. Most tests build a
 * menu, show it against the fixture's box, take a window from the menu's host and click at a point
 * converted into editor coordinates. Listeners append to one shared log, so the order of calls
 * across several listeners is compared as a single vector. A choice or dismissal is delivered
 * asynchronously, so the message loop has to run between a click and a look at the log.
 */
#include "DialogTestSupport.h"

#include <string>

#include "lookandfeel/menus/PopupMenuEx.h"

using namespace dialogtest;

namespace
{
// Each entry notes whether the menu was still open during the call. Expected strings without
// "while open" therefore prove that the menu closed before its listeners were told.
struct RecordingListener : PopupMenuEx::Listener
{
    RecordingListener (std::vector<std::string>& sharedLog, std::string listenerName)
        : log (sharedLog)
        , name (std::move (listenerName))
    {
    }

    void popupMenuItemSelected (PopupMenuEx* menu, int id, bool checked) override
    {
        log.push_back (name + " selected " + std::to_string (id) + (checked ? " checked" : "") +
                       (menu->isOpen() ? " while open" : ""));
        // The entry is written before this runs, so a callback that deletes the menu still leaves
        // its line in the log, and the menu pointer is not used afterwards.
        if (onCall)
            onCall();
    }

    void popupMenuDismissed (PopupMenuEx* menu) override
    {
        log.push_back (name + " dismissed" + (menu->isOpen() ? " while open" : ""));
        if (onCall)
            onCall();
    }

    // Held by reference so that several listeners interleave in one log, which has to outlive them
    // all.
    std::vector<std::string>& log;
    std::string name;
    std::function<void()> onCall;
};

// Ids equal row indexes, so a logged id also names the clicked row. Item 2 is checked and item 4
// is disabled; a menu needs at least 3 or 5 items to contain them.
PopupMenuEx makeMenu (int count, const juce::String& title = "Routing")
{
    PopupMenuEx menu (title);
    for (int i = 0; i < count; ++i)
        menu.addItem (i, "Item " + juce::String (i), i == 2, i != 4);
    return menu;
}

// The editor is declared before the box and the input: the input is built from it, and members are
// destroyed in reverse, so the box goes before its parent. Menus are locals of the tests and are
// gone before any of these.
struct MenuFixture : ::testing::Test
{
    MenuFixture()
    {
        editor.addAndMakeVisible (box);
        box.setName ("RoutingBox");
        // The bottom left corner is (50, 60), where a menu with default placement is expected to
        // open.
        box.setBounds (50, 40, 100, 20);
        editor.attachPeer();
    }

    // Index 0 is the root window and 1 the first open submenu. The menu must be showing when this
    // is called. gtest's ASSERT macros return void and cannot be used in a function with a result,
    // hence EXPECT.
    PopupMenuEx::Window& window (PopupMenuEx& m, int index = 0)
    {
        auto* host = m.getHost();
        EXPECT_NE (host, nullptr);
        auto* w = host != nullptr ? host->getWindow (index) : nullptr;
        EXPECT_NE (w, nullptr);
        return *w;
    }

    // A point in row 'row' of a window, y pixels below the row's top as drawn.
    juce::Point<int> rowPoint (PopupMenuEx::Window& w, int row, int dy = 8)
    {
        // Row 2 with the default dy lies 16 * 2 + 8 = 40 pixels below the top margin, halfway down
        // the row. The conversion goes through the window's transform, so the result is in editor
        // coordinates even when the menu is scaled.
        return editor.getLocalPoint (&w, juce::Point<int> (20, PopupMenuEx::topMargin + 16 * row + dy));
    }

    TestEditor editor{400, 300};
    juce::Component box;
    Input input{editor};
    std::vector<std::string> log;
};

// Measures the texts with the embedded font instead of using fixed numbers. The widest text is
// rounded up before 36 pixels are added, so a text of 41.2 gives 42 + 36 = 78.
int expectedWidth (const PopupMenuEx& menu)
{
    const juce::SharedResourcePointer<EmbeddedFonts> fonts;
    float widest = 0.0f;
    for (int i = 0; i < menu.getNumItems(); ++i)
        widest = juce::jmax (widest, fonts->regularFont.getStringWidthFloat (menu.getItem (i)->text));
    return (int)std::ceil (widest) + 36;
}
} // namespace

TEST_F (MenuFixture, WindowSizes)
{
    struct Case
    {
        int items;
        int height;
    };
    // The height is 8 for the margins plus 16 for each row: 9 items give 8 + 144 = 152. An empty
    // menu still opens, as a window of margins only.
    const Case cases[] = {{0, 8}, {1, 24}, {9, 152}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.items);
        auto menu = makeMenu (c.items);
        menu.showMenu (&box);
        ASSERT_TRUE (menu.isOpen());
        auto& w = window (menu);
        EXPECT_EQ (w.getHeight(), c.height);
        EXPECT_EQ (w.getWidth(), c.items == 0 ? 36 : expectedWidth (menu));
    }
}

TEST_F (MenuFixture, PlacementTable)
{
    // Worked rows: the area {10, 5, 20, 10} of a target at (50, 40) puts the menu at x = 50 + 10
    // and y = 40 + 5 + 10 = 55. With the target's bottom at 220, a menu 152 high would end at 372,
    // so its bottom goes to 220 + 24 = 244 and its top to 92. With the bottom at 300 the same rule
    // would give 324, so the menu is held at 300 - 152 = 148.
    struct Case
    {
        const char* name;
        juce::Rectangle<int> targetBounds;
        juce::Rectangle<int> targetArea;
        int placement;
        int items;
        // Expected window position; -1 for "right edge on the editor's right edge".
        int x, y;
    };

    // Nine items make a window 152 high in a 400 x 300 editor.
    const Case cases[] = {
        {"below the target", {50, 40, 100, 20}, {}, 16, 9, 50, 60},
        {"an area of the target", {50, 40, 100, 20}, {10, 5, 20, 10}, 16, 9, 60, 55},
        {"near the right edge it moves left", {360, 40, 40, 20}, {}, 16, 9, -1, 60},
        {"partly left of the editor", {-30, 40, 100, 20}, {}, 16, 3, 0, 60},
        {"no room below: bottom 24 below the target", {50, 200, 100, 20}, {}, 16, 9, 50, 92},
        {"at the very bottom it stays inside", {50, 280, 100, 20}, {}, 16, 9, 50, 148},
        {"beside the target", {50, 40, 100, 20}, {}, 2, 3, 150, 40},
        {"beside, no room right", {300, 40, 100, 20}, {}, 2, 3, -2, 40},
        {"another placement: the corner", {50, 40, 100, 20}, {}, 0, 3, 0, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The box has to be moved before the menu is shown, because the position follows from its
        // bounds.
        box.setBounds (c.targetBounds);
        auto menu = makeMenu (c.items);
        menu.showMenu (&box, c.targetArea, c.placement);

        auto& w = window (menu);
        const auto placed = editor.getLocalArea (&w, w.getLocalBounds());
        // The width depends on the font, so two rows use markers. -1 stands for the editor's right
        // edge and -2 for a window that ends where the target begins, for example at x = 300.
        const auto expectedX = c.x == -1   ? 400 - w.getWidth()
                               : c.x == -2 ? c.targetBounds.getX() - w.getWidth()
                                           : c.x;
        EXPECT_EQ (placed.getX(), expectedX);
        EXPECT_EQ (placed.getY(), c.y);
        EXPECT_LE (placed.getBottom(), 300);
        EXPECT_EQ (menu.getTargetName(), "RoutingBox");
    }
}

TEST_F (MenuFixture, AChoiceReachesEveryListenerAfterTheMenuClosed)
{
    auto menu = makeMenu (6);
    RecordingListener first (log, "first"), second (log, "second");
    menu.addListener (&first);
    menu.addListener (&second);
    // Adding a listener twice must not make it hear twice, and the null added next must be
    // ignored. The log below has one entry for each of the two listeners.
    menu.addListener (&second);
    menu.addListener (nullptr);

    EXPECT_EQ (menu.getTargetName(), "");
    menu.showMenu (&box);
    auto& w = window (menu);

    input.click (rowPoint (w, 2));
    EXPECT_TRUE (log.empty()) << "delivery is asynchronous";
    runMessageLoop();

    // Listeners are told in reverse order of registration, so "second" comes before "first".
    EXPECT_EQ (log, (std::vector<std::string>{"second selected 2 checked", "first selected 2 checked"}));
    EXPECT_FALSE (menu.isOpen());
    EXPECT_EQ (menu.getHost(), nullptr);
    EXPECT_TRUE (menu.findItem (2)->checked) << "the menu does not toggle what was chosen";

    // An unchecked item reports unchecked; a removed listener hears nothing.
    log.clear();
    menu.removeListener (&second);
    menu.showMenu (&box);
    // Reopening makes a new window, so it is fetched again; the reference taken before the first
    // choice must not be reused.
    input.click (rowPoint (window (menu), 3));
    runMessageLoop();
    EXPECT_EQ (log, (std::vector<std::string>{"first selected 3"}));
}

TEST_F (MenuFixture, DisabledItemsAndClicksOutside)
{
    auto menu = makeMenu (6);
    RecordingListener listener (log, "l");
    menu.addListener (&listener);
    menu.showMenu (&box);

    // Row 4 is the disabled one. Clicking it neither chooses nor dismisses.
    input.click (rowPoint (window (menu), 4));
    runMessageLoop();
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (menu.isOpen());

    // Above the first row, inside the window: no row.
    input.click (editor.getLocalPoint (&window (menu), juce::Point<int> (20, 2)));
    runMessageLoop();
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (menu.isOpen());

    ClickTarget beneath;
    beneath.setBounds (300, 250, 50, 40);
    editor.addAndMakeVisible (beneath);
    // The target is added while the menu is open and would otherwise lie on top of the menu's
    // layer and take the click itself.
    beneath.toBack();
    // The menu spans y from 60 to 60 + 8 + 6 * 16 = 164, so this point is outside it but within
    // the target.
    input.click ({320, 270});
    runMessageLoop();
    EXPECT_EQ (log, (std::vector<std::string>{"l dismissed"}));
    EXPECT_FALSE (menu.isOpen());
    EXPECT_EQ (beneath.presses, 0) << "the click that dismisses the menu reaches nothing below";
}

TEST_F (MenuFixture, RowsAreHitWhereTheyAreDrawn)
{
    // For y from 4 to 99 the row is (y - 4) / 16, so 99 gives 95 / 16 = 5. The edges need their
    // own checks: 100 would give row 6 of a six-row menu, and integer division turns (3 - 4) / 16
    // into 0, which would make the top margin choose the first item.
    struct Case
    {
        int y;
        int expectedRow;
    };
    // Row i is drawn from 4 + 16 i to 20 + 16 i.
    const Case cases[] = {{0, -1}, {3, -1}, {4, 0},  {19, 0}, {20, 1},
                          {21, 1}, {35, 1}, {36, 2}, {99, 5}, {100, -1}};

    auto menu = makeMenu (6);
    menu.showMenu (&box);
    auto& w = window (menu);
    for (const auto& c : cases)
        EXPECT_EQ (w.getRowAt (c.y), c.expectedRow) << c.y;

    // The pointer just inside the second drawn row chooses the second item.
    RecordingListener listener (log, "l");
    // Added after the menu was shown: the listeners are looked up when the choice is delivered,
    // not when the menu opens.
    menu.addListener (&listener);
    input.click (rowPoint (w, 1, 1));
    runMessageLoop();
    EXPECT_EQ (log, (std::vector<std::string>{"l selected 1"}));
}

TEST (PopupMenuEx, CheckingAndFinding)
{
    PopupMenuEx sub ("Filters");
    sub.addItem (4, "LP", false, true);
    sub.addItem (5, "HP", true, false);

    PopupMenuEx menu ("Main");
    menu.addItem (1, "Off", true, true);
    menu.addSubMenu ("Filter", sub);
    // This repeats the id of "LP" in the submenu, so lookup order and checking by id can both be
    // tested against a duplicate.
    menu.addItem (4, "Again", false, true);
    menu.addItem (7, "Shown", "Short", false, true);

    EXPECT_EQ (menu.findItem (99), nullptr);
    ASSERT_NE (menu.findItem (4), nullptr);
    EXPECT_EQ (menu.findItem (4)->text, "LP") << "a submenu is searched before the next item";
    // The owner is the submenu held by the branch, not the local variable it was built from.
    EXPECT_EQ (menu.findItem (4)->owner, menu.getItem (1)->submenu.get());
    EXPECT_EQ (menu.getItem (1)->submenu->getDepth(), 1);
    EXPECT_EQ (menu.findItem (7)->displayText, "Short");
    EXPECT_EQ (menu.findItem (1)->displayText, "Off");

    const auto* branch = menu.getItem (1);
    // Different items set the two flags: "HP" is checked but disabled, "LP" is enabled but
    // unchecked.
    EXPECT_TRUE (branch->anyChildChecked);
    EXPECT_TRUE (branch->anyChildEnabled);

    // The last argument makes the check exclusive across the whole tree: "Off" and "HP" lose
    // theirs, while both items with id 4 gain one. The loop below visits the root first, then the
    // submenu, and skips branches.
    menu.setItemChecked (4, true, true);
    const int checkedIds[] = {4, 4};
    std::vector<int> checked;
    for (const auto* m : {&menu, menu.getItem (1)->submenu.get()})
        for (int i = 0; i < m->getNumItems(); ++i)
            if (!m->getItem (i)->isBranch() && m->getItem (i)->checked)
                checked.push_back (m->getItem (i)->id);
    EXPECT_EQ (checked, std::vector<int> (std::begin (checkedIds), std::end (checkedIds)));
    EXPECT_TRUE (branch->anyChildChecked);

    menu.setItemChecked (1, true, true);
    // The exclusive check on item 1 cleared "LP" as well, so the branch's flag has to be worked
    // out again.
    EXPECT_FALSE (branch->anyChildChecked);

    // A branch whose items are all disabled draws grey.
    PopupMenuEx dead ("Dead");
    dead.addItem (9, "Nothing", false, false);
    menu.addSubMenu ("Dead", dead);
    EXPECT_FALSE (menu.getItem (4)->anyChildEnabled);
    EXPECT_FALSE (menu.getItem (4)->isActive());
}

TEST (PopupMenuEx, CopiesAreDeepAndCarryNoListeners)
{
    std::vector<std::string> log;
    RecordingListener listener (log, "l");

    PopupMenuEx sub ("Sub");
    sub.addItem (3, "Deep", true, true);
    PopupMenuEx original ("Original");
    original.addSubMenu ("Branch", sub);
    original.addListener (&listener);

    PopupMenuEx copy (original);
    EXPECT_EQ (copy.title, "Original");
    ASSERT_EQ (copy.getNumItems(), 1);
    EXPECT_NE (copy.getItem (0)->submenu.get(), original.getItem (0)->submenu.get());
    // Owner pointers must be redirected into the copy. One still pointing at the original would
    // dangle once that is destroyed.
    EXPECT_EQ (copy.getItem (0)->owner, &copy);
    EXPECT_EQ (copy.findItem (3)->owner, copy.getItem (0)->submenu.get());
    EXPECT_TRUE (copy.getItem (0)->anyChildChecked);

    copy.setItemChecked (3, false, false);
    EXPECT_TRUE (original.findItem (3)->checked);

    PopupMenuEx assigned ("Other");
    assigned = original;
    const auto& itself = assigned;
    // An assignment that dropped its own items before copying from the source would lose the title
    // and "Deep" here.
    assigned = itself;
    EXPECT_EQ (assigned.title, "Original");
    EXPECT_EQ (assigned.findItem (3)->text, "Deep");
}

TEST_F (MenuFixture, SubmenusOpenOnHoverAndCloseAgain)
{
    PopupMenuEx sub ("Sub");
    sub.addItem (10, "LP", false, true);
    sub.addItem (11, "HP", false, true);
    PopupMenuEx menu ("Main");
    menu.addItem (1, "Off", false, true);
    menu.addSubMenu ("Filter", sub);
    menu.addItem (2, "On", false, true);
    RecordingListener listener (log, "l");
    menu.addListener (&listener);

    menu.showMenu (&box);
    auto* host = menu.getHost();
    auto& root = window (menu);

    input.move (rowPoint (root, 1));
    EXPECT_EQ (host->getNumWindows(), 1) << "a submenu waits for the hover delay";
    ASSERT_TRUE (runMessageLoopUntil ([host] { return host->getNumWindows() == 2; }));

    auto& subWindow = window (menu, 1);
    const auto rootArea = editor.getLocalArea (&root, root.getLocalBounds());
    const auto subArea = editor.getLocalArea (&subWindow, subWindow.getLocalBounds());
    EXPECT_EQ (subArea.getX(), rootArea.getRight() + 5);
    // Both windows have the same top margin, so an offset of 16, the height of the one row above
    // the branch, puts the submenu's first row level with the branch row.
    EXPECT_EQ (subArea.getY(), rootArea.getY() + 16);

    // In the submenu the branch row keeps its highlight.
    input.move (rowPoint (subWindow, 0));
    // The pointer has left the root window, so nothing is hovered there; the last hovered item is
    // what keeps the branch marked.
    EXPECT_EQ (root.getHoveredItem(), nullptr);
    EXPECT_EQ (root.getLastHoveredItem(), menu.getItem (1));

    // Back on a leaf of the root, the submenu closes after the delay.
    input.move (rowPoint (root, 0));
    ASSERT_TRUE (runMessageLoopUntil ([host] { return host->getNumWindows() == 1; }));

    // A choice in a submenu reaches the root menu's listeners.
    input.move (rowPoint (root, 1));
    ASSERT_TRUE (runMessageLoopUntil ([host] { return host->getNumWindows() == 2; }));
    // Only the root menu has a listener. Row 1 of the submenu is "HP" with id 11.
    input.click (rowPoint (window (menu, 1), 1));
    runMessageLoop();
    EXPECT_EQ (log, (std::vector<std::string>{"l selected 11"}));
}

TEST_F (MenuFixture, AMenuCopiedIntoAnOpenOneLeavesNoStaleWindow)
{
    PopupMenuEx sub ("Sub");
    sub.addItem (10, "LP", false, true);
    PopupMenuEx menu ("Main");
    menu.addSubMenu ("Filter", sub);
    menu.addItem (1, "Off", false, true);

    menu.showMenu (&box);
    auto* host = menu.getHost();
    input.move (rowPoint (window (menu), 0));
    ASSERT_TRUE (runMessageLoopUntil ([host] { return host->getNumWindows() == 2; }));

    // The assignment destroys the branch whose submenu is showing. The host must drop that window
    // at once, before the message loop runs, and the root window must forget its hovered item,
    // which no longer exists.
    menu = makeMenu (9, "Other");
    ASSERT_TRUE (menu.isOpen());
    EXPECT_EQ (host->getNumWindows(), 1);
    auto& w = window (menu);
    EXPECT_EQ (&w.getMenu(), &menu);
    EXPECT_EQ (w.getHeight(), 152);
    EXPECT_EQ (w.getHoveredItem(), nullptr);

    // Moving and painting after the copy touch only the new items.
    input.move (rowPoint (w, 8));
    EXPECT_EQ (w.getHoveredItem(), menu.getItem (8));
    (void)snapshotOf (editor);
    // Gives a hover delay left over from the old branch the chance to fire; no submenu may open
    // from it.
    runMessageLoopFor (150);
    EXPECT_EQ (host->getNumWindows(), 1);
}

TEST_F (MenuFixture, ListenersMayChangeTheListOrDeleteTheMenu)
{
    auto menu = std::make_unique<PopupMenuEx> (makeMenu (3));
    RecordingListener a (log, "a"), b (log, "b"), c (log, "c");
    menu->addListener (&a);
    menu->addListener (&b);
    menu->addListener (&c);

    // c removes b: a is still told, b is not.
    c.onCall = [&] { menu->removeListener (&b); };
    menu->showMenu (&box);
    input.click (rowPoint (window (*menu), 0));
    runMessageLoop();
    EXPECT_EQ (log, (std::vector<std::string>{"c selected 0", "a selected 0"}));

    // A listener that deletes the menu ends the delivery.
    log.clear();
    // The delivery must notice that the menu is gone and stop. a is still registered and would
    // come next.
    c.onCall = [&] { menu.reset(); };
    menu->showMenu (&box);
    input.click ({390, 290});
    runMessageLoop();
    EXPECT_EQ (log, (std::vector<std::string>{"c dismissed"}));
    EXPECT_EQ (menu, nullptr);
    EXPECT_EQ (editor.getNumChildComponents(), 1) << "the layer left with the menu";
}

TEST_F (MenuFixture, ScaledWithTheEditor)
{
    editor.setScaleFactor (1.5f);
    auto menu = makeMenu (4);
    menu.showMenu (&box);
    auto& w = window (menu);

    EXPECT_FLOAT_EQ (w.getTransform().mat00, 1.5f);
    const auto placed = editor.getLocalArea (&w, w.getLocalBounds());
    EXPECT_NEAR (placed.getX(), 50, 1);
    EXPECT_NEAR (placed.getY(), 60, 1);
    // Four rows make 8 + 64 = 72 unscaled pixels, 108 on the editor. The tolerance of 1 allows for
    // whole-number bounds under the transform: 50 / 1.5 is not an integer.
    EXPECT_NEAR (placed.getHeight(), 72 * 1.5, 1);

    RecordingListener listener (log, "l");
    menu.addListener (&listener);
    // The point is given in the window's unscaled coordinates. y = 60 there lies 90 editor pixels
    // below the window's top.
    input.click (editor.getLocalPoint (&w, juce::Point<int> (20, 4 + 16 * 3 + 8)));
    runMessageLoop();
    EXPECT_EQ (log, (std::vector<std::string>{"l selected 3"}));
}

TEST (PopupMenuEx, OpensOnlyInsideADesktop)
{
    juce::Component loose;
    loose.setSize (200, 100);
    auto menu = makeMenu (3);

    // Without a target no host is made at all, whereas a target outside any desktop gets a host
    // that stays unattached.
    menu.showMenu (nullptr);
    EXPECT_EQ (menu.getHost(), nullptr);

    // No covering layer without a desktop; the menu stays harmless and can be destroyed.
    menu.showMenu (&loose);
    ASSERT_NE (menu.getHost(), nullptr);
    EXPECT_FALSE (menu.getHost()->isAttached());
}
