// The browser window: its state tree, pane widths, layout, keys, opening and closing, and the
// tag design that follows the sources.

#include "browser/BrowserFixture.h"

using namespace browsertest;

namespace
{
// Keeps the order of the tree, so the comparisons below check the order of the properties as well
// as their presence.
juce::StringArray propertyNames (const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());
    return names;
}

// The smallest state a browser can be given: the element and its name. Tests add only the
// properties they are about, and the rest shows how missing ones are treated.
juce::ValueTree stateNamed (const juce::String& name)
{
    juce::ValueTree tree ("ContentBrowser");
    tree.setProperty ("name", name, nullptr);
    return tree;
}
} // namespace

TEST (BrowserWindowState, WritesTheLayoutSearchAndToggles)
{
    BrowserFixture f (3, 2);
    EXPECT_EQ (propertyNames (f.browser->writeState()),
               juce::StringArray ({"name", "leftPane", "rightPane", "sourcesExpanded", "filtersExpanded",
                                   "tagsExpanded", "authorExpanded", "descExpanded"}))
        << "search and toggles only when set";

    // Every value differs from what a new browser has, so a property that readState passed over
    // would show in the checks below.
    auto tree = stateNamed ("Presets");
    tree.setProperty ("leftPane", 250, nullptr);
    tree.setProperty ("rightPane", 180, nullptr);
    tree.setProperty ("sourcesExpanded", false, nullptr);
    tree.setProperty ("descExpanded", false, nullptr);
    tree.setProperty ("search", "User", nullptr);
    tree.setProperty ("pinned", true, nullptr);
    f.browser->readState (tree);

    const auto written = f.browser->writeState();
    EXPECT_EQ (propertyNames (written),
               juce::StringArray ({"name", "leftPane", "rightPane", "sourcesExpanded", "filtersExpanded",
                                   "tagsExpanded", "authorExpanded", "descExpanded", "search", "pinned"}));
    ASSERT_EQ (written.getNumChildren(), 2);
    EXPECT_TRUE (written.getChild (0).hasType ("SourcesManager"));
    EXPECT_TRUE (written.getChild (1).hasType ("FiltersEditor"));

    // The XML shows the saved form of the values: numbers as decimal text, flags as "0" and "1".
    // The favourite toggle was never set, so it must leave no attribute at all.
    const auto xml = written.createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("name"), "Presets");
    EXPECT_EQ (xml->getStringAttribute ("leftPane"), "250");
    EXPECT_EQ (xml->getStringAttribute ("rightPane"), "180");
    EXPECT_EQ (xml->getStringAttribute ("sourcesExpanded"), "0");
    EXPECT_EQ (xml->getStringAttribute ("filtersExpanded"), "1");
    EXPECT_EQ (xml->getStringAttribute ("descExpanded"), "0");
    EXPECT_EQ (xml->getStringAttribute ("search"), "User");
    EXPECT_EQ (xml->getStringAttribute ("pinned"), "1");
    EXPECT_FALSE (xml->hasAttribute ("favorite"));

    // the state shows
    EXPECT_EQ (f.browser->getSearchInput().getText(), "User");
    EXPECT_TRUE (f.browser->pinnedButton.getToggleState());
    EXPECT_FALSE (f.browser->getContentPanel().sourcesManager.isVisible());
    // The fixture pins nothing, so the restored toggle leaves no item to show, although the search
    // text alone would match the user presets.
    EXPECT_TRUE (f.list().getShownItems().empty()) << "no pinned item matches";

    // and comes back in another browser
    BrowserFixture g (3, 2);
    g.browser->readState (written);
    // Compares children as well as properties, so the sources and filters elements have to survive
    // the round trip too.
    EXPECT_TRUE (g.browser->writeState().isEquivalentTo (written));
}

TEST (BrowserWindowState, PaneWidthsAreClamped)
{
    struct Case
    {
        int left, right; // -1: missing
        int leftAfter, rightAfter;
    };
    // Both panes are held to 150 .. 300 with the limits included: 500 becomes 300 and 20 becomes
    // 150, while 149 and 301 move by one. Missing values give 200.
    const Case cases[] = {{500, 20, 300, 150},
                          {-1, -1, 200, 200},
                          {150, 300, 150, 300},
                          {149, 301, 150, 300},
                          {220, 170, 220, 170}};

    for (const auto& c : cases)
    {
        // A new browser for each case, so widths left by the case before cannot pass for a
        // default.
        BrowserFixture f (1, 0);
        auto tree = stateNamed ("Presets");
        // -1 leaves the property out instead of writing it, which would test the clamping and not
        // the default.
        if (c.left >= 0)
            tree.setProperty ("leftPane", c.left, nullptr);
        if (c.right >= 0)
            tree.setProperty ("rightPane", c.right, nullptr);
        f.browser->readState (tree);
        EXPECT_EQ (f.browser->getLeftPaneWidth(), c.leftAfter) << c.left;
        EXPECT_EQ (f.browser->getRightPaneWidth(), c.rightAfter) << c.right;
        EXPECT_EQ (f.browser->getContentPanel().getWidth(), c.leftAfter);
    }
}

TEST (BrowserWindowState, AnotherNameIsIgnoredAndMissingKeysTakeDefaults)
{
    BrowserFixture f (2, 1);
    auto other = stateNamed ("Skins");
    other.setProperty ("leftPane", 300, nullptr);
    // The child checks that a state with another name is refused as a whole, not only its own
    // properties.
    juce::ValueTree sources ("SourcesManager");
    sources.setProperty ("activeSources", "", nullptr);
    other.appendChild (sources, nullptr);
    f.browser->readState (other);
    // 200 is the default width; the refused state asked for 300.
    EXPECT_EQ (f.browser->getLeftPaneWidth(), 200);
    EXPECT_TRUE (f.user()->active) << "its children too";

    // Search text and author section are first moved away from their defaults, so the next
    // readState has something to put back.
    f.browser->getSearchInput().setText ("User", true);
    f.browser->getItemInfo().authorHeader.expandButton.setToggleState (false, juce::sendNotificationSync);
    f.browser->readState (stateNamed ("Presets"));
    EXPECT_TRUE (f.browser->getSearchInput().getText().isEmpty());
    EXPECT_TRUE (f.browser->getItemInfo().authorHeader.isExpanded());
    EXPECT_TRUE (f.user()->active) << "no SourcesManager element: untouched";
}

TEST (BrowserWindowLayout, ResizersDragWithinTheLimits)
{
    BrowserFixture f (3, 0, 1000, 500);
    // Without a selected item the item pane and its resizer are hidden, and there would be nothing
    // to drag on the right.
    f.select (0); // the item pane shows
    f.browser->resized();
    dialogtest::Input mouse (f.editor);

    auto drag = [&] (juce::Component& handle, int distance)
    {
        // All positions are counted from this one start point. The handle moves during the drag,
        // so asking for its place again would add the movement twice.
        const auto start = f.editor.getLocalPoint (&handle, handle.getLocalBounds().getCentre());
        mouse.press (start);
        mouse.drag (start + juce::Point<int> (distance / 2, 0));
        mouse.drag (start + juce::Point<int> (distance, 0));
        mouse.release (start + juce::Point<int> (distance, 0));
    };

    // 200 + 150 = 350 is cut to 300. The next drag gives 300 - 40 = 260, so it counts from the
    // width the pane really got and not from 350.
    drag (f.browser->leftResizer, 150);
    EXPECT_EQ (f.browser->getLeftPaneWidth(), 300);
    drag (f.browser->leftResizer, -40);
    EXPECT_EQ (f.browser->getLeftPaneWidth(), 260);
    // The right pane lies to the right of its handle, so a drag to the right makes it narrower.
    drag (f.browser->rightResizer, 80);
    EXPECT_EQ (f.browser->getRightPaneWidth(), 150) << "200 - 80 raised to 150";
    EXPECT_EQ (f.browser->getItemInfo().getWidth(), 150);
}

TEST (BrowserWindowLayout, TagGroupsFitTheLeftColumnBesideItsScrollBar)
{
    BrowserFixture f (3, 3);
    FilterDesign design;
    // Thirty groups of one tag each make the column taller than the window, which is what brings
    // up the vertical scroll bar.
    for (int g = 0; g < 30; ++g)
        design.groups.add (TagGroup ("Group " + juce::String (g), {"t" + juce::String (g)}, TagGroup::any));
    f.browser->setFilterDesign (design);
    runMessageLoop();

    // Also after a look-and-feel change (a new skin or theme), which gives the scroll bar the
    // look-and-feel's width: the column once kept the width of the old one.
    for (const auto* when : {"as made", "after a look-and-feel change"})
    {
        SCOPED_TRACE (when);
        auto& panel = f.browser->getContentPanel();
        // Without a scroll bar the width checks below would pass whatever the layout did, so the
        // test stops here.
        ASSERT_TRUE (panel.viewport.isVerticalScrollBarShown()) << "thirty groups are taller than the window";
        EXPECT_EQ (panel.container.getWidth(), panel.viewport.getViewWidth());
        EXPECT_FALSE (panel.viewport.getHorizontalScrollBar().isVisible());

        auto& pane = f.browser->getFiltersEditor().getFilterComp();
        // The group box is measured in the container's coordinates, so the offsets of the
        // components in between are counted in.
        EXPECT_LE (panel.container.getLocalArea (&pane, pane.getGroupBox (0)->getBounds()).getRight(),
                   panel.viewport.getViewWidth());

        // Both texts begin with "a", so the second letter tells the passes apart and each gets a
        // picture of its own.
        saveSnapshot (panel.createComponentSnapshot (panel.getLocalBounds()),
                      juce::String ("left-column-scrolled-") +
                          (when[0] == 'a' && when[1] == 's' ? "made" : "restyled"));

        f.browser->getItemInfo().setSize (200, 300);
        EXPECT_LE (f.browser->getItemInfo().getContent().getWidth(),
                   f.browser->getItemInfo().getViewport().getViewWidth());

        // Comes last so that the first pass sees the browser as made and the second sees it after
        // the change.
        f.editor.sendLookAndFeelChange();
    }
}

TEST (BrowserWindowLayout, NoFocusItemHidesTheItemPane)
{
    BrowserFixture f (3, 0, 1000, 500);
    auto& browser = *f.browser;
    const auto area = browser.getContentArea();

    // Lays the browser out while nothing is selected; the checks up to the selection below
    // describe that state.
    browser.resized();
    EXPECT_FALSE (browser.getItemInfo().isVisible());
    EXPECT_FALSE (browser.rightResizer.isVisible());
    EXPECT_EQ (f.list().getRight(), area.getRight()) << "the list takes the rest";
    EXPECT_EQ (browser.okButton.getRight(), f.list().getRight()) << "the button row spans only the list";
    EXPECT_EQ (browser.getSearchInput().getX(), f.list().getX());
    EXPECT_EQ (browser.getSearchInput().getY(), f.list().getBottom() + 10);
    EXPECT_EQ (browser.okButton.getBottom(), area.getBottom());

    // Selecting an item must bring the pane back by itself: the test does not call resized again.
    f.list().selectItem (&f.shown (1), true, true);
    EXPECT_TRUE (browser.getItemInfo().isVisible());
    EXPECT_EQ (browser.getItemInfo().getRight(), area.getRight());
    EXPECT_EQ (browser.okButton.getRight(), area.getRight());
    // From here the columns are checked to touch: list, resizer, item pane, with the pane ending
    // at the right edge of the area.
    EXPECT_EQ (browser.rightResizer.getX(), f.list().getRight());
    EXPECT_EQ (browser.getItemInfo().getX(), browser.rightResizer.getRight());
    EXPECT_EQ (browser.getContentPanel().getX(), area.getX());
    // 200 is the default width of the left pane, and 12 the space between it and the list.
    EXPECT_EQ (f.list().getX(), area.getX() + 200 + 12);
}

TEST (BrowserWindowKeys, EscapeAndReturnOnlyWhenModal)
{
    struct Case
    {
        bool modal;
        int key;
        bool used;
        int closedAccepted; // -1 not closed, 0 cancelled, 1 accepted
    };
    // A browser that is not modal must leave both keys unused and stay open. A modal one uses
    // Escape to cancel and Return to accept, but lets other keys pass.
    const Case cases[] = {{false, juce::KeyPress::escapeKey, false, -1},
                          {false, juce::KeyPress::returnKey, false, -1},
                          {true, juce::KeyPress::escapeKey, true, 0},
                          {true, juce::KeyPress::returnKey, true, 1},
                          {true, 'x', false, -1}};

    for (const auto& c : cases)
    {
        BrowserFixture f (2, 0);
        // The fixture shows the browser from the start, so it is hidden first to make open() a
        // real opening.
        f.browser->setVisible (false);
        int closed = -1;
        f.browser->onClose = [&] (ContentBrowser&, bool accepted) { closed = accepted ? 1 : 0; };
        f.browser->open (c.modal, &f.editor);
        ASSERT_TRUE (f.browser->isOpen());
        EXPECT_EQ (f.browser->wasOpenedModally(), c.modal);

        EXPECT_EQ (f.browser->keyPressed (juce::KeyPress (c.key)), c.used) << c.modal << " " << c.key;
        // The result is read only after the message loop has run, so a close that arrives after
        // keyPressed has returned is counted too.
        runMessageLoop();
        runMessageLoop();
        EXPECT_EQ (closed, c.closedAccepted) << c.modal << " " << c.key;
    }
}

TEST (BrowserWindowOpening, CancelSelectsTheItemOfTheOpeningAgainByIdentity)
{
    BrowserFixture f (4, 0);
    // This choice is made before opening, so it is the one that cancelling has to bring back.
    f.list().selectItem (&f.shown (1), true, true);
    f.browser->setVisible (false);
    f.browser->open (false, &f.editor);

    f.list().selectItem (&f.shown (3), true, true);
    EXPECT_EQ (f.plugin->getCurrentPresetName (0), "User 3");

    // every item object is replaced while the browser is open
    f.user()->refresh (true);
    f.browser->refresh();

    f.browser->close (false);
    EXPECT_FALSE (f.browser->isOpen());
    ASSERT_NE (f.list().getCurrentItem(), nullptr);
    EXPECT_EQ (f.list().getCurrentItem()->name, "User 1");
    // The list and the plugin are checked separately: selecting the row again is not enough, the
    // preset itself must be back too.
    EXPECT_EQ (f.plugin->getCurrentPresetName (0), "User 1") << "loaded again";

    // accepted: what was chosen stays
    f.browser->open (false, &f.editor);
    f.list().selectItem (&f.shown (2), true, true);
    f.browser->close (true);
    EXPECT_EQ (f.list().getCurrentItem()->name, "User 2");
}

TEST (BrowserWindowOpening, CancelWithoutAnItemAtOpeningClearsTheSelection)
{
    BrowserFixture f (3, 0);
    f.browser->setVisible (false);
    f.browser->open (false, &f.editor);
    f.list().selectItem (&f.shown (2), true, true);
    // Makes sure the pane had an item to lose; otherwise the 0 at the end would prove nothing.
    ASSERT_EQ (f.browser->getItemInfo().getSelectedItems().size(), 1);

    f.browser->close (false);
    EXPECT_EQ (f.list().getCurrentItem(), nullptr);
    EXPECT_TRUE (f.list().getSelection().empty());
    EXPECT_EQ (f.browser->getItemInfo().getSelectedItems().size(), 0) << "the pane is told";
}

TEST (BrowserWindowOpening, CloseOnAHiddenBrowserCallsNoHook)
{
    BrowserFixture f (1, 0);
    f.browser->setVisible (false);
    int hooks = 0;
    f.browser->onClose = [&] (ContentBrowser&, bool) { ++hooks; };
    // Accepting and cancelling are both tried, since either could call the hook.
    f.browser->close (true);
    f.browser->close (false);
    EXPECT_EQ (hooks, 0);
}

TEST (BrowserWindowDesign, ASourceTagWithoutAGroupJoinsTheUnnamedGroupNextTurn)
{
    BrowserFixture f (2, 0);
    // The fixture's presets carry "Dark"; "Crunch" is the new tag that no group holds yet.
    f.user()->findItem ("User 0")->setTags ({"Dark", "Crunch"});
    f.browser->refresh();
    EXPECT_FALSE (f.browser->getFiltersEditor().getUserDesign().getAllTags().contains ("Crunch"))
        << "the design arrives one turn later";

    // Waits for the condition instead of a fixed number of turns. If it never came true, the
    // checks below would fail.
    runMessageLoopUntil (
        [&] { return f.browser->getFiltersEditor().getUserDesign().getAllTags().contains ("Crunch"); });
    const auto design = f.browser->getFiltersEditor().getUserDesign();
    const int unnamed = design.indexOfGroup ({});
    // A negative index means there is no unnamed group, so the test stops before using it on the
    // array.
    ASSERT_GE (unnamed, 0);
    EXPECT_TRUE (design.groups[unnamed].tags.contains ("Crunch"));
    EXPECT_TRUE (f.browser->getFiltersEditor().getFilterFile().existsAsFile()) << "the filter file follows";
}

TEST (BrowserWindowFocus, TabAlternatesBetweenListAndSearch)
{
    BrowserFixture f (2, 0);
    ContentBrowser::FocusTraverser traverser (*f.browser);
    // List and search field are the only two stops here, so next and previous from the list both
    // lead to the search field.
    EXPECT_EQ (traverser.getNextComponent (&f.list()), &f.browser->getSearchInput());
    EXPECT_EQ (traverser.getNextComponent (&f.browser->getSearchInput()), &f.list());
    EXPECT_EQ (traverser.getPreviousComponent (&f.list()), &f.browser->getSearchInput());
    EXPECT_EQ (traverser.getDefaultComponent (f.browser.get()), &f.list());

    // The pane needs an item before its author can be edited.
    f.list().selectItem (&f.shown (0), true, true);
    f.browser->getItemInfo().setEditMode (ItemInfo::author);
    // During editing the open editor takes over as the next stop and as the pane's default.
    EXPECT_EQ (traverser.getNextComponent (&f.list()), &f.browser->getItemInfo().authorEditor);
    EXPECT_EQ (traverser.getDefaultComponent (&f.browser->getItemInfo()),
               &f.browser->getItemInfo().authorEditor);
    EXPECT_FALSE (f.list().isEnabled()) << "the rest waits while the pane edits";
    EXPECT_TRUE (f.list().isShowingSelectedOnly() || f.browser->getItemInfo().getSelectedItems().size() == 1);
}

TEST (BrowserWindowSnapshot, OpenBrowser)
{
    BrowserFixture f (40, 6, 1000, 560);
    // One pinned item, one favourite and one with an author put different kinds of rows into the
    // picture.
    f.user()->findItem ("User 3")->setPinned (true);
    f.user()->findItem ("User 5")->setFavourite (true);
    f.user()->findItem ("User 2")->setAuthor ("Kelvra Sound Design");
    f.browser->refresh();
    runMessageLoop();
    f.list().selectItem (&f.shown (8), true, true);
    f.browser->getSearchInput().setText ({}, false);
    const auto image = f.browser->createComponentSnapshot (f.browser->getLocalBounds());
    saveSnapshot (image, "browser-window");
    // The picture is not compared with anything; the test itself only checks that the selected
    // item brought up its pane.
    EXPECT_TRUE (f.browser->getItemInfo().isVisible());
}

TEST (BrowserWindowLayout, ABrowserOfNoSizeSurvivesUseAndDestruction)
{
    // All three sizes are smaller than a single pane at its default width of 200, so the layout
    // has no room left for the list.
    for (auto size : {juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (30, 20)})
    {
        BrowserFixture f (3, 1);
        f.user()->findItem ("User 1")->setAuthor ("Kelvra");
        // The long text has to be wrapped in a pane with next to no width.
        f.user()->findItem ("User 1")->setDescription ("A long description that has to wrap somewhere.");
        f.browser->refresh();
        f.browser->setSize (size.x, size.y);
        f.list().selectItem (&f.shown (2), true, true);
        f.list().selectAll();
        // Entering and leaving edit mode makes the pane lay out its editor and then its plain text
        // at this size.
        f.browser->getItemInfo().setEditMode (ItemInfo::description);
        f.browser->getItemInfo().setEditMode (ItemInfo::none);
        runMessageLoop();
        // Destroys the browser while the rest of the fixture still stands. The fixture's
        // destructor resets the pointer again, which does nothing once it is empty. Getting this
        // far without a crash is the whole test.
        f.browser.reset();
        SUCCEED();
    }
}
