/*
 * Exercises the tag filter pane: which menu entries it enables, how boxes and chips are laid out,
 * how tag states are kept and how its dialogs edit the design. Tests build a design from a short
 * text, act through clicks, menu item ids or typed names, then compare the design's text form and
 * an ordered log of the hooks that fired. The pane remembers the group its menu was shown for, so
 * acting on a group needs showGroupMenu first, while tag actions carry their tag with them. Edits
 * can rebuild the boxes, so box and chip pointers have to be looked up again afterwards.
 */
#include "BrowserTestSupport.h"

#include <map>
#include <vector>

#include "browser/ContentBrowserLAF.h"
#include "browser/filters/FilterComp.h"

using namespace browsertest;

namespace
{
// A pane that records the menus it would open instead of opening them, and every hook.
class RecordingPane : public FilterComp
{
public:
    // Each hook appends one line to calls, so a single comparison checks order, number and
    // arguments of the notifications. Renames read "old>new" and tag moves "tag>group", with
    // nothing after the ">" when the group name is empty.
    RecordingPane()
    {
        onTagStatesChanged = [this] { calls.add ("states"); };
        onTagsAdded = [this] (const FilterComp&, juce::StringRef text)
        { calls.add ("added " + juce::String (text)); };
        onTagRenamed = [this] (const FilterComp&, juce::StringRef a, juce::StringRef b)
        { calls.add ("tag renamed " + juce::String (a) + ">" + juce::String (b)); };
        onTagMoved = [this] (const FilterComp&, juce::StringRef tag, juce::StringRef group)
        { calls.add ("moved " + juce::String (tag) + ">" + juce::String (group)); };
        onGroupAdded = [this] (const FilterComp&) { calls.add ("group added"); };
        onGroupRenamed = [this] (const FilterComp&, juce::StringRef a, juce::StringRef b)
        { calls.add ("group renamed " + juce::String (a) + ">" + juce::String (b)); };
        onGroupMoved = [this] (const FilterComp&, juce::StringRef name)
        { calls.add ("group moved " + juce::String (name)); };
        onGroupRemoved = [this] (const FilterComp&, juce::StringRef name)
        { calls.add ("group removed " + juce::String (name)); };
        onModeChanged = [this] { calls.add ("mode"); };
    }

    // Nothing appears on screen and no choice arrives by itself. A test plays the user by calling
    // menuResult with an item id.
    void showMenu (const juce::PopupMenu& menu, juce::Component& target,
                   std::function<void (int)> onResult) override
    {
        shownMenus.push_back (menu);
        menuTargets.push_back (&target);
        menuResult = std::move (onResult);
    }

    juce::StringArray calls;
    // Copies, so a menu can still be inspected after the call that built it has returned.
    std::vector<juce::PopupMenu> shownMenus;
    // Borrowed pointers, meant for comparing addresses; a rebuild of the boxes can destroy what
    // they point to.
    std::vector<juce::Component*> menuTargets;
    // The callback of the latest menu; the next showMenu replaces it.
    std::function<void (int)> menuResult;
};

// The pane of the filter editor inside an editor with a window peer: defaults, two user groups
// and the unnamed group.
struct PaneFixture
{
    // In the design text ";" separates groups, ":" ends a group's name and "|" separates its tags.
    // The default text gives the indices 0 Genre, 1 Mood, 2 Era, 3 Mine, 4 Spare (empty) and 5 for
    // the unnamed group. Tests that use a fixed index or box count rely on this order.
    explicit PaneFixture (const juce::String& design =
                              "Genre:Rock|Pop;Mood:Dark;Era:Eighties;Mine:Kick|Snare;"
                              "Spare:;:Bright|Tape",
                          const juce::String& defaults = "Genre:Rock|Pop;Mood:Dark;Era:Eighties")
    {
        editor.attachPeer();
        pane.setLookAndFeel (&lookAndFeel);
        // Genre, Mood and Era appear in both texts and so count as fixed default groups, which
        // leaves Mine and Spare as the user's own.
        pane.setDefaultDesign (designOf (defaults));
        pane.setFilterDesign (designOf (design));
        pane.setMarkDefaults (true);
        pane.setShowOperators (true);
        // The first argument enables the chips and the last three are the on, mixed and locked
        // lists. With all three empty, the tags start switched off and unlocked.
        pane.setTagStates (true, false, {}, {}, {});
        pane.menusEnabled = true;
        pane.setWidth (220);
        pane.setTopLeftPosition (10, 10);
        editor.addAndMakeVisible (pane);
    }

    // JUCE wants no component to be using a look-and-feel when it is deleted, so the pane lets go
    // of it before the members are torn down.
    ~PaneFixture() { pane.setLookAndFeel (nullptr); }

    // The order of these members matters: the mouse refers to the editor, and the pane uses the
    // look-and-feel. Destruction runs in reverse, so the pane goes before both the look-and-feel
    // and the editor it sits in.
    dialogtest::TestEditor editor{600, 700};
    ContentBrowserLAF lookAndFeel;
    RecordingPane pane;
    Mouse mouse{editor};
};

// The items of a menu: id -> (text, enabled); a submenu's items under its own entry.
struct MenuEntry
{
    juce::String text;
    bool enabled;
    std::vector<MenuEntry> submenu;
    // 0 for an entry that just opens a submenu, since it has no result of its own.
    int id;
};

// The iterator walks one level of the menu, and the function calls itself for each submenu, so
// nesting is kept instead of flattened. Separators are dropped, which lets tests compare texts and
// ids without them.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        MenuEntry entry{item.text, item.isEnabled, {}, item.itemID};
        if (item.subMenu != nullptr)
            entry.submenu = entriesOf (*item.subMenu);
        entries.push_back (entry);
    }
    return entries;
}

// Joins the enabled top-level ids in menu order, so "5,1,4" checks the order as well as the
// enablement. Entries inside submenus are not counted, and an enabled "Move to" is skipped because
// its id is 0.
juce::String enabledIds (const juce::PopupMenu& menu)
{
    juce::StringArray ids;
    for (const auto& e : entriesOf (menu))
        if (e.enabled && e.id != 0)
            ids.add (juce::String (e.id));
    return ids.joinIntoString (",");
}

// Collects the submenu texts whether or not the entries are enabled; isSubmenuEnabled covers the
// enablement of the "Move to" entry itself.
juce::StringArray moveTargets (const juce::PopupMenu& menu)
{
    juce::StringArray names;
    for (const auto& e : entriesOf (menu))
        for (const auto& s : e.submenu)
            names.add (s.text);
    return names;
}

// Gives false both for a disabled "Move to" and for a menu without that entry.
bool isSubmenuEnabled (const juce::PopupMenu& menu)
{
    for (const auto& e : entriesOf (menu))
        if (e.text == "Move to")
            return e.enabled;
    return false;
}

dialogtest::Input keysOf (PaneFixture& f)
{
    return dialogtest::Input (f.editor);
}
} // namespace

//==============================================================================
TEST (FilterCompMenus, GroupMenuEnablement)
{
    PaneFixture f;
    const auto menuOf = [&] (const juce::String& name) { return f.pane.createGroupMenu (name); };

    // Ids: 5 add tag, 1 rename, 2 remove, 3 up, 4 down.
    struct Case
    {
        const char* group;
        const char* enabled;
    };
    const Case cases[] = {
        {"Genre", ""},        // default groups are fixed
        {"genre", ""},        // also in another letter case
        {"Era", ""},          //
        {"Mine", "5,1,4"},    // first user group: not up, not removable while it has tags
        {"Spare", "5,1,2,3"}, // last movable group: not down; empty, so removable
        {"", ""},             // Unassigned
        {"Nowhere", ""},      // no such group
    };

    for (const auto& c : cases)
        EXPECT_EQ (enabledIds (menuOf (c.group)), c.enabled) << c.group;

    // The texts and order of the menu.
    juce::StringArray texts;
    // Disabled entries stay in the menu: "Remove" and "Move up" are listed here although neither
    // can be chosen for Mine.
    for (const auto& e : entriesOf (menuOf ("Mine")))
        texts.add (e.text);
    EXPECT_EQ (texts.joinIntoString ("/"), "Add tag/Rename/Remove/Move up/Move down");
}

TEST (FilterCompMenus, RemoveBecomesPossibleOnceTheGroupIsEmpty)
{
    PaneFixture f;
    EXPECT_EQ (enabledIds (f.pane.createGroupMenu ("Mine")), "5,1,4");

    // Both tags leave "Mine" through the tag menu.
    const auto spare = f.pane.getDesign().indexOfGroup ("Spare");
    // A move id is the base plus the target's index in the design, here 100 + 4 for Spare.
    f.pane.tagMenuItemChosen ("Kick", FilterComp::moveTagBaseId + spare);
    f.pane.tagMenuItemChosen ("Snare", FilterComp::removeTagId);
    // Removing a tag is reported through the move hook with an empty group name. The design drops
    // the tag altogether, though: Snare is not added to the unnamed group, which stays
    // Bright|Tape.
    EXPECT_EQ (f.pane.calls, juce::StringArray ("moved Kick>Spare", "moved Snare>"));
    EXPECT_EQ (textOf (f.pane.getDesign()),
               "Genre:Rock|Pop;Mood:Dark;Era:Eighties;Mine:;Spare:Kick;:Bright|Tape");

    // Being empty adds id 2. Id 3 stays out because Mine is still the first of the user's groups.
    EXPECT_EQ (enabledIds (f.pane.createGroupMenu ("Mine")), "5,1,2,4");
    f.pane.calls.clear();
    // groupMenuItemChosen takes just an item id, so the group it acts on has to be set by showing
    // the menu for that group's box.
    f.pane.showGroupMenu (*f.pane.findGroupBox ("Mine"));
    f.pane.groupMenuItemChosen (FilterComp::removeGroupId);
    EXPECT_EQ (f.pane.calls, juce::StringArray ("group removed Mine"));
    EXPECT_EQ (f.pane.getDesign().indexOfGroup ("Mine"), -1);
    // The pane must forget the box along with the group, or a later group action could reach a box
    // that no longer exists.
    EXPECT_EQ (f.pane.getMenuGroupBox(), nullptr);
}

TEST (FilterCompMenus, TagMenuMoveTargets)
{
    // A third user group makes the order of the targets visible. The indices are now 2 Mine, 3
    // Spare, 4 Drums and 5 for the unnamed group.
    PaneFixture f ("Genre:Rock|Pop;Mood:Dark;Mine:Kick|Snare;Spare:;Drums:Tom;:Bright|Tape",
                   "Genre:Rock|Pop;Mood:Dark");

    struct Case
    {
        const char* tag;
        const char* enabled; // 1 rename, 2 remove, 100 + i inside the submenu
        const char* targets;
        bool submenu;
    };
    // Targets are the user's other groups in design order. Default groups and the unnamed group
    // are not offered, even to a tag that could otherwise be moved.
    const Case cases[] = {
        {"Rock", "", "", false},                   // a default tag is fixed
        {"Kick", "1,2", "Spare|Drums", true},      // never its own group
        {"Tom", "1,2", "Mine|Spare", true},        //
        {"Bright", "1", "Mine|Spare|Drums", true}, // unassigned: no "Remove"
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tag);
        const auto menu = f.pane.createTagMenu (c.tag);
        EXPECT_EQ (enabledIds (menu), c.enabled);
        EXPECT_EQ (moveTargets (menu).joinIntoString ("|"), c.targets);
        EXPECT_EQ (isSubmenuEnabled (menu), c.submenu);
    }

    // The entry ids carry the group's index in the design.
    for (const auto& e : entriesOf (f.pane.createTagMenu ("Bright")))
        for (const auto& s : e.submenu)
            EXPECT_EQ (s.id - FilterComp::moveTagBaseId, f.pane.getDesign().indexOfGroup (s.text)) << s.text;

    // Choosing a target that the menu would not offer changes nothing.
    f.pane.tagMenuItemChosen ("Kick", FilterComp::moveTagBaseId + 0);
    // The pane checks each choice itself instead of relying on the menu's enablement. Genre at
    // index 0 is a default group, Rock is a default tag, and Bright is already in the unnamed
    // group.
    f.pane.tagMenuItemChosen ("Rock", FilterComp::removeTagId);
    f.pane.tagMenuItemChosen ("Bright", FilterComp::removeTagId);
    // JUCE reports 0 when a menu is dismissed without a choice.
    f.pane.tagMenuItemChosen ("Kick", 0);
    EXPECT_TRUE (f.pane.calls.isEmpty());
    EXPECT_EQ (textOf (f.pane.getDesign()),
               "Genre:Rock|Pop;Mood:Dark;Mine:Kick|Snare;Spare:;Drums:Tom;:Bright|Tape");
}

TEST (FilterCompMenus, MoveUpAndDownStayAmongTheUsersGroups)
{
    PaneFixture f ("Genre:Rock;Mine:a;Drums:b;Spare:;:c", "Genre:Rock");

    f.pane.showGroupMenu (*f.pane.findGroupBox ("Drums"));
    f.pane.groupMenuItemChosen (FilterComp::moveUpId);
    EXPECT_EQ (textOf (f.pane.getDesign()), "Genre:Rock;Drums:b;Mine:a;Spare:;:c");

    // Each action gets its own showGroupMenu on a freshly found box, because a completed move
    // clears the remembered group and changes the order of the boxes.
    f.pane.showGroupMenu (*f.pane.findGroupBox ("Drums"));
    f.pane.groupMenuItemChosen (FilterComp::moveUpId); // already first of the user's
    f.pane.showGroupMenu (*f.pane.findGroupBox ("Spare"));
    f.pane.groupMenuItemChosen (FilterComp::moveDownId); // never below Unassigned
    f.pane.showGroupMenu (*f.pane.findGroupBox ("Mine"));
    f.pane.groupMenuItemChosen (FilterComp::moveDownId);
    // Mine trades places with Spare, so Drums, Mine, Spare becomes Drums, Spare, Mine. The two
    // refused moves before it leave neither a change nor a call.
    EXPECT_EQ (textOf (f.pane.getDesign()), "Genre:Rock;Drums:b;Spare:;Mine:a;:c");
    EXPECT_EQ (f.pane.calls, juce::StringArray ("group moved Drums", "group moved Mine"));
}

TEST (FilterCompMenus, ClicksOpenTheMenusWhereTheyMay)
{
    PaneFixture f;

    // A user group's name opens its menu; a default group's and "Unassigned" do not.
    f.mouse.click (f.pane.findGroupBox ("Genre")->getNameLabel());
    f.mouse.click (f.pane.findGroupBox ("")->getNameLabel());
    EXPECT_TRUE (f.pane.shownMenus.empty());
    EXPECT_FALSE (f.pane.findGroupBox ("")->getNameLabel().isEnabled());

    // This pointer serves up to the move below; after it, boxes and chips are looked up again.
    auto* mine = f.pane.findGroupBox ("Mine");
    f.mouse.click (mine->getNameLabel());
    ASSERT_EQ (f.pane.shownMenus.size(), 1u);
    EXPECT_EQ (f.pane.menuTargets[0], &mine->getNameLabel());
    EXPECT_EQ (f.pane.getMenuGroupName(), "Mine");
    EXPECT_EQ (f.pane.getMenuGroupBox(), mine);
    EXPECT_EQ (enabledIds (f.pane.shownMenus[0]), "5,1,4");

    // Its result arrives through the callback: "Move down".
    f.pane.menuResult (FilterComp::moveDownId);
    EXPECT_EQ (f.pane.calls, juce::StringArray ("group moved Mine"));
    EXPECT_EQ (f.pane.getMenuGroupBox(), nullptr);

    // A right click on a chip opens the tag menu, but only while menus are enabled.
    f.mouse.click (*f.pane.findChip ("Kick"), Mouse::right());
    ASSERT_EQ (f.pane.shownMenus.size(), 2u);
    EXPECT_EQ (f.pane.getMenuTag(), "Kick");
    // Mine is Kick's own group, and neither default groups nor the unnamed one are targets, which
    // leaves Spare.
    EXPECT_EQ (moveTargets (f.pane.shownMenus[1]).joinIntoString ("|"), "Spare");

    // The flag is read when the click arrives, so turning it off also affects chips that already
    // exist.
    f.pane.menusEnabled = false;
    f.mouse.click (*f.pane.findChip ("Snare"), Mouse::right());
    EXPECT_EQ (f.pane.shownMenus.size(), 2u);

    // Without marked defaults no name is clickable.
    f.pane.setMarkDefaults (false);
    f.mouse.click (f.pane.findGroupBox ("Mine")->getNameLabel());
    EXPECT_EQ (f.pane.shownMenus.size(), 2u);
}

//==============================================================================
TEST (FilterCompLayout, ChipsFlowInRows)
{
    struct Case
    {
        int boxWidth;
        std::vector<int> widths;
        std::vector<juce::Point<int>> positions;
        std::vector<int> narrowed;
        int height;
    };
    // Chips start 5 px from the left edge, stand 5 px apart and must end 5 px before the right
    // edge. In a 200 px box, 5 + 60 + 5 puts the second chip at 70 and it ends at 140; the third
    // would end at 145 + 80 = 225, past 195, so it wraps. The height is 26 plus 21 for each row:
    // 26 + 2 * 21 = 68.
    const Case cases[] = {
        {200, {60, 70, 80}, {{5, 26}, {70, 26}, {5, 47}}, {60, 70, 80}, 68},
        {200, {}, {}, {}, 26},
        {200, {190}, {{5, 26}}, {190}, 47},                  // exactly fills the row
        {200, {250, 20}, {{5, 26}, {5, 47}}, {190, 20}, 68}, // too wide: narrowed
        {200, {95, 90}, {{5, 26}, {105, 26}}, {95, 90}, 47}, // ends at 195
        {200, {95, 91}, {{5, 26}, {5, 47}}, {95, 91}, 68},   // would end at 196
        {100, {30, 30, 30, 30}, {{5, 26}, {40, 26}, {5, 47}, {40, 47}}, {30, 30, 30, 30}, 68},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.boxWidth);
        // flowChips narrows the widths in place, so every case passes a fresh array and compares
        // that array afterwards.
        juce::Array<int> widths;
        for (auto w : c.widths)
            widths.add (w);
        juce::Array<juce::Point<int>> positions;

        EXPECT_EQ (FilterGroupComp::flowChips (widths, c.boxWidth, positions), c.height);
        // This has to be an ASSERT: the loop below indexes the expected values by the actual size
        // and would run past their end on a mismatch.
        ASSERT_EQ (positions.size(), (int)c.positions.size());
        for (int i = 0; i < positions.size(); ++i)
        {
            EXPECT_EQ (positions[i], c.positions[(size_t)i]) << i;
            EXPECT_EQ (widths[i], c.narrowed[(size_t)i]) << i;
        }
    }
}

TEST (FilterCompLayout, BoxesStackWithGapsAndTheirPartsSitInPlace)
{
    PaneFixture f;
    ASSERT_EQ (f.pane.getNumGroupBoxes(), 6);

    // The expected top of the next box, built up from the real heights, so the check does not
    // depend on how many rows the font's chip widths produce.
    auto y = 0;
    for (int i = 0; i < f.pane.getNumGroupBoxes(); ++i)
    {
        auto* box = f.pane.getGroupBox (i);
        SCOPED_TRACE (box->getGroup().name);
        EXPECT_EQ (box->getBounds().getPosition(), juce::Point<int> (0, y));
        EXPECT_EQ (box->getWidth(), 220);
        y += box->getHeight() + FilterComp::boxGap;

        // The chips lie where the flow puts them, at their fitting widths.
        juce::Array<int> widths;
        // These widths come from chips that are already laid out, so any narrowing has been done
        // and the flow must reproduce the same rows and height.
        for (int c = 0; c < box->getNumChips(); ++c)
            widths.add (box->getChip (c)->getWidth());
        juce::Array<juce::Point<int>> positions;
        EXPECT_EQ (box->getHeight(), FilterGroupComp::flowChips (widths, 220, positions));
        for (int c = 0; c < box->getNumChips(); ++c)
            EXPECT_EQ (box->getChip (c)->getPosition(), positions[c]);

        EXPECT_EQ (box->getIconButton().isVisible(), !box->isUnnamed());
        if (!box->isUnnamed())
        {
            EXPECT_EQ (box->getIconButton().getBounds(), juce::Rectangle<int> (3, 4, 17, 17));
        }
        // Without an icon the unnamed group's name starts at the left edge. Other names start at
        // 16, a little before the icon's right edge at 3 + 17 = 20.
        EXPECT_EQ (box->getNameLabel().getX(), box->isUnnamed() ? 0 : 16);
        EXPECT_EQ (box->getNameLabel().getY(), 4);
        EXPECT_EQ (box->getNameLabel().getHeight(), 17);
        // The switch is aligned to the right with a 4 px margin: 220 - 4 = 216.
        EXPECT_EQ (box->getOperator().getBounds().getTopRight(), juce::Point<int> (216, 4));
        EXPECT_EQ (box->getOperator().getHeight(), 16);
    }
    // The gap is counted below the last box too, so the pane's height is the sum of all heights
    // plus one boxGap per box.
    EXPECT_EQ (f.pane.getHeight(), y);

    EXPECT_EQ (f.pane.findGroupBox ("")->getNameLabel().getText(), "Unassigned");
    EXPECT_TRUE (f.pane.findGroupBox ("Genre")->showsFactoryIcon());
    EXPECT_FALSE (f.pane.findGroupBox ("Mine")->showsFactoryIcon());

    // A narrower pane lays the boxes out again.
    f.pane.setWidth (120);
    EXPECT_EQ (f.pane.findGroupBox ("Mine")->getWidth(), 120);

    // With no design there are no boxes and therefore no trailing gap either.
    FilterComp empty;
    empty.setWidth (100);
    EXPECT_EQ (empty.getHeight(), 0);
}

TEST (FilterCompLayout, AllAnySwitchShowsFromTwoTags)
{
    PaneFixture f ("Mine:Kick;Pair:a|b;:c|d", "");
    EXPECT_FALSE (f.pane.findGroupBox ("Mine")->getOperator().isVisible());
    EXPECT_TRUE (f.pane.findGroupBox ("Pair")->getOperator().isVisible());
    EXPECT_TRUE (f.pane.findGroupBox ("")->getOperator().isVisible());

    // A second tag: the rebuilt box shows it.
    f.pane.setFilterDesign (designOf ("Mine:Kick|Snare;Pair:a|b;:c|d"));
    EXPECT_TRUE (f.pane.findGroupBox ("Mine")->getOperator().isVisible());

    f.pane.setShowOperators (false);
    EXPECT_FALSE (f.pane.findGroupBox ("Pair")->getOperator().isVisible());

    // The switch edits the shown design's mode in place.
    f.pane.setShowOperators (true);
    // Pair is group 1 and starts as Any, so a single click turns it to All and fires the mode hook
    // once.
    f.mouse.click (f.pane.findGroupBox ("Pair")->getOperator());
    EXPECT_EQ (f.pane.getDesign().groups[1].mode, TagGroup::all);
    EXPECT_EQ (f.pane.calls, juce::StringArray ("mode"));
    EXPECT_EQ (f.pane.getFilterDesign().groups[1].mode, TagGroup::any)
        << "getFilterDesign gives every group Any";
}

//==============================================================================
TEST (FilterCompStates, TagStateChangedUpdatesTheListsIgnoringCase)
{
    struct Case
    {
        const char* name;
        juce::StringArray on, mixed;
        juce::String tag;
        int state;
        juce::StringArray onAfter, mixedAfter;
    };
    // Switching off removes every spelling of the tag from both lists. Switching on takes it out
    // of the mixed list and appends the exact spelling if it is not there yet, leaving other
    // spellings on: Bass stays and bass joins it. Mixed clears every spelling from the on list and
    // appends the tag as given, so DARK replaces Dark and dark.
    const Case cases[] = {
        {"off takes every case",
         {"Bass", "bass", "Dark"},
         {"BASS"},
         "bass",
         FilterTagComp::off,
         {"Dark"},
         {}},
        {"on appends once, exactly", {"Bass"}, {"bass"}, "bass", FilterTagComp::on, {"Bass", "bass"}, {}},
        {"on already there", {"Dark"}, {}, "Dark", FilterTagComp::on, {"Dark"}, {}},
        {"mixed", {"Dark", "dark"}, {"Lo"}, "DARK", FilterTagComp::mixed, {}, {"Lo", "DARK"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingPane pane;
        // Each spelling is a tag of its own here, so there is a chip for every list entry the
        // cases use.
        pane.setFilterDesign (designOf (":Bass|bass|BASS|Dark|dark|DARK|Lo"));
        pane.setTagStates (true, false, c.on, c.mixed, {});
        pane.tagStateChanged (c.tag, c.state);
        EXPECT_EQ (pane.getOnTags(), c.onAfter);
        EXPECT_EQ (pane.getMixedTags(), c.mixedAfter);
        // One call gives one notification, even where the tag was already on and the lists stay as
        // they were. setTagStates itself adds none.
        EXPECT_EQ (pane.calls, juce::StringArray ("states"));

        // The chips show the lists, so a chip of another letter case never claims to be on
        // after its tag left the list.
        for (const auto& tag : {"Bass", "bass", "BASS", "Dark", "dark", "DARK", "Lo"})
            EXPECT_EQ (pane.findChip (tag)->getState(),
                       FilterGroupComp::stateFor (tag, c.onAfter, c.mixedAfter))
                << tag;
    }
}

TEST (FilterCompStates, DesignsStatesAndSelection)
{
    RecordingPane pane;
    // A leading "!" puts the group in mode All.
    pane.setFilterDesign (designOf ("Genre:Rock|Pop;!Mine:Kick|Snare;:Bright"));
    pane.setTagStates (true, false, {"Pop", "Kick", "Snare"}, {"Bright"}, {"Rock"});

    // The selection keeps the tags that are on. Bright is merely mixed and drops out, but its
    // group stays as an empty one. Mine keeps its "!" here, while getFilterDesign below returns it
    // without.
    EXPECT_EQ (textOf (pane.getSelectedDesign()), "Genre:Pop;!Mine:Kick|Snare;:");
    EXPECT_EQ (textOf (pane.getFilterDesign()), "Genre:Rock|Pop;Mine:Kick|Snare;:Bright");
    EXPECT_EQ (pane.getTagsInState (FilterTagComp::on), juce::StringArray ("Pop", "Kick", "Snare"));
    EXPECT_EQ (pane.getTagsInState (FilterTagComp::mixed), juce::StringArray ("Bright"));
    EXPECT_EQ (pane.getTagsInState (FilterTagComp::off), juce::StringArray ("Rock"));
    EXPECT_TRUE (pane.findChip ("Rock")->isLocked());

    // selectTag switches a chip on without a hook.
    pane.selectTag ("Rock");
    EXPECT_EQ (pane.findChip ("Rock")->getState(), FilterTagComp::on);
    EXPECT_TRUE (pane.getOnTags().contains ("Rock"));
    EXPECT_TRUE (pane.calls.isEmpty());

    // An equal design (names aside) keeps the boxes; another one rebuilds them.
    auto* box = pane.getGroupBox (0);
    auto same = pane.getDesign();
    same.name = "Other";
    pane.setFilterDesign (same);
    EXPECT_EQ (pane.getGroupBox (0), box);
    pane.setFilterDesign (designOf ("Genre:Rock|Pop"));
    EXPECT_EQ (pane.getNumGroupBoxes(), 1);
    EXPECT_EQ (pane.findChip ("Pop")->getState(), FilterTagComp::on) << "the lists outlive a rebuild";
}

TEST (FilterCompStates, ANewDefaultDesignRebuildsTheBoxes)
{
    RecordingPane pane;
    pane.setMarkDefaults (true);
    pane.setFilterDesign (designOf ("Genre:Rock;Mine:a"));
    // Until a default design is set, nothing marks Genre as a default, so it counts as the user's
    // group.
    EXPECT_FALSE (pane.findGroupBox ("Genre")->showsFactoryIcon());
    EXPECT_TRUE (pane.findGroupBox ("Genre")->isUserGroup());

    pane.setDefaultDesign (designOf ("Genre:Rock"));
    // The box is looked up again because the new defaults have replaced the earlier ones.
    EXPECT_TRUE (pane.findGroupBox ("Genre")->showsFactoryIcon());
    EXPECT_FALSE (pane.findGroupBox ("Genre")->isUserGroup());
    EXPECT_TRUE (pane.findGroupBox ("Mine")->isUserGroup());
}

//==============================================================================
namespace
{
// Replaces the dialog's text by keystrokes, so the input filter and the checks run as they would
// for a user. The first message loop run lets a freshly opened dialog settle before it takes the
// focus. The second delivers the change notice, which a JUCE text editor posts as a message;
// without it the OK button and hint line could still reflect the old text.
void typeInto (PaneFixture& f, Kelvra::InputTextWindow& dialog, const juce::String& text)
{
    runMessageLoop();
    auto& field = dialog.getTextEditor();
    field.grabKeyboardFocus();
    field.selectAll();
    keysOf (f).type (text);
    runMessageLoop();
}

// Finds the button by its result id, so the order of the buttons does not matter. Gives null if
// the dialog has no OK button.
juce::TextButton* okButtonOf (Kelvra::InputTextWindow& dialog)
{
    for (int i = 0; i < dialog.getNumButtons(); ++i)
        if (dialog.getButtonId (i) == Kelvra::AlertWindow::okId)
            return dialog.getButton (i);
    return nullptr;
}
} // namespace

TEST (FilterCompDialogs, TitlesTextsAndFilters)
{
    PaneFixture f;
    // Sets the group that the rename and new tag dialogs work on; it is also where the initial
    // text "Mine" comes from.
    f.pane.showGroupMenu (*f.pane.findGroupBox ("Mine"));
    f.pane.menuTargets.clear();

    struct Case
    {
        std::function<Kelvra::InputTextWindow*()> open;
        const char* title;
        const char* message;
        const char* initial;
        bool colonAllowed;
        bool barAllowed = false; // "New Tag" takes several tags separated by "|"
    };
    const Case cases[] = {
        {[&]
         {
             f.pane.showNewGroupDialog();
             return f.pane.getNewGroupDialog();
         },
         "New Group", "Enter name:", "My Group", true},
        {[&]
         {
             f.pane.showRenameGroupDialog();
             return f.pane.getRenameGroupDialog();
         },
         "Rename group", "Enter new name:", "Mine", true},
        {[&]
         {
             f.pane.showNewTagDialog();
             return f.pane.getNewTagDialog();
         },
         "New Tag", "Enter name:", "My Tag", false, true},
        {[&]
         {
             f.pane.tagMenuItemChosen ("Kick", FilterComp::renameTagId);
             return f.pane.getRenameTagDialog();
         },
         "Rename Tag", "Enter new name:", "Kick", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        auto* dialog = c.open();
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (dialog->isShowing());
        EXPECT_EQ (dialog->getTitle(), c.title);
        EXPECT_EQ (dialog->getMessage(), c.message);
        EXPECT_EQ (dialog->getText(), c.initial);

        typeInto (f, *dialog, "Mood:Dark|x;y");
        // Refused characters are dropped one by one and the rest stays. The group dialogs give
        // "Mood:Darkxy", New Tag gives "MoodDark|xy" and Rename Tag gives "MoodDarkxy".
        EXPECT_EQ (dialog->getText(), juce::String (c.colonAllowed ? "Mood:Dark" : "MoodDark") +
                                          (c.barAllowed ? "|" : "") + "xy");

        // A refused character is named in the hint line at once.
        typeInto (f, *dialog, c.barAllowed ? ";" : "|");
        EXPECT_TRUE (dialog->getHintLine().isVisible()) << "no hint about the refused characters";
        typeInto (f, *dialog, ":");
        EXPECT_EQ (dialog->getHintLine().isVisible(), !c.colonAllowed);
        // Typing over the selection removes the old text even when the new character is refused,
        // so a refused colon leaves the field empty.
        EXPECT_EQ (dialog->getText(), c.colonAllowed ? ":" : "");

        dialog->exitWithResult (Kelvra::AlertWindow::cancelId);
        EXPECT_TRUE (f.pane.calls.isEmpty()) << "Cancel applied something";
    }

    // No message loop runs after the last Cancel, so the pane has to let go of its dialog within
    // exitWithResult.
    EXPECT_EQ (f.pane.getNewGroupDialog(), nullptr);
    EXPECT_EQ (f.pane.getNewTagDialog(), nullptr);
    EXPECT_EQ (f.pane.getRenameGroupDialog(), nullptr);
    EXPECT_EQ (f.pane.getRenameTagDialog(), nullptr);
}

TEST (FilterCompDialogs, DuplicatesAreRefusedIgnoringCase)
{
    PaneFixture f;
    f.pane.showGroupMenu (*f.pane.findGroupBox ("Mine"));

    f.pane.showNewGroupDialog();
    auto* group = f.pane.getNewGroupDialog();
    // Mood is a default group spelled differently, so the check covers the fixed groups as well as
    // the user's.
    typeInto (f, *group, "mood");
    EXPECT_FALSE (okButtonOf (*group)->isEnabled());
    EXPECT_EQ (group->getHintLine().getText(), "Group already exists.");
    group->exitWithResult (Kelvra::AlertWindow::cancelId);

    f.pane.showNewTagDialog();
    auto* tag = f.pane.getNewTagDialog();
    // Bright sits in the unnamed group while the dialog adds to Mine: a tag has to be new to the
    // whole design, not just to its target group.
    typeInto (f, *tag, "BRIGHT");
    EXPECT_FALSE (okButtonOf (*tag)->isEnabled());
    EXPECT_EQ (tag->getHintLine().getText(), "Tag already exists.");
    tag->exitWithResult (Kelvra::AlertWindow::cancelId);
}

TEST (FilterCompDialogs, ConfirmedEditsChangeTheDesignAndCallTheHooks)
{
    PaneFixture f;
    // A failed ASSERT returns from this lambda alone; the test goes on and its later comparisons
    // fail too.
    const auto confirm = [&] (Kelvra::InputTextWindow* dialog, const juce::String& text)
    {
        ASSERT_NE (dialog, nullptr);
        typeInto (f, *dialog, text);
        dialog->exitWithResult (Kelvra::AlertWindow::okId);
    };

    // "New Group" goes before Unassigned.
    f.pane.showNewGroupDialog();
    confirm (f.pane.getNewGroupDialog(), "Drums");
    // The trailing bar comes from the unnamed group's empty name, which shows that Drums was put
    // before it.
    EXPECT_EQ (f.pane.getDesign().getGroupNames().joinIntoString ("|"), "Genre|Mood|Era|Mine|Spare|Drums|");

    // "New Tag" on "Drums", through its group menu.
    f.pane.showGroupMenu (*f.pane.findGroupBox ("Drums"));
    f.pane.groupMenuItemChosen (FilterComp::addTagId);
    confirm (f.pane.getNewTagDialog(), "Tom");
    // Drums took index 5 and pushed the unnamed group to 6.
    EXPECT_EQ (f.pane.getDesign().groups[5].tags, juce::StringArray ("Tom"));

    // Rename group and tag.
    f.pane.showGroupMenu (*f.pane.findGroupBox ("Drums"));
    f.pane.groupMenuItemChosen (FilterComp::renameGroupId);
    confirm (f.pane.getRenameGroupDialog(), "Kit");
    f.pane.tagMenuItemChosen ("Tom", FilterComp::renameTagId);
    confirm (f.pane.getRenameTagDialog(), "Floor Tom");

    EXPECT_EQ (textOf (f.pane.getDesign()),
               "Genre:Rock|Pop;Mood:Dark;Era:Eighties;Mine:Kick|Snare;Spare:;Kit:Floor Tom;:Bright|Tape");
    // Four edits give four calls in order. "group added" carries no name, since that hook passes
    // nothing but the pane.
    EXPECT_EQ (f.pane.calls, juce::StringArray ("group added", "added Tom", "group renamed Drums>Kit",
                                                "tag renamed Tom>Floor Tom"));
    EXPECT_NE (f.pane.findChip ("Floor Tom"), nullptr) << "the boxes were not rebuilt";
}

TEST (FilterCompDialogs, NewTagTakesSeveralTagsSeparatedByBars)
{
    PaneFixture f;
    f.pane.showGroupMenu (*f.pane.findGroupBox ("Spare"));
    f.pane.groupMenuItemChosen (FilterComp::addTagId);
    // The same dialog serves all the cases, as typeInto overwrites whatever the previous one left.
    auto* dialog = f.pane.getNewTagDialog();
    ASSERT_NE (dialog, nullptr);

    struct Case
    {
        const char* typed;
        bool accepted;
        const char* hint;
    };
    const Case cases[] = {
        {"Kick|TAPE", false, "Tag already exists."}, // every one of them is there, in some case
        {"||", false, "Enter at least one name."},
        {"Tom|Ride", true, nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        typeInto (f, *dialog, c.typed);
        EXPECT_EQ (dialog->getText(), c.typed) << "the bars are typed";
        EXPECT_EQ (okButtonOf (*dialog)->isEnabled(), c.accepted);
        if (c.hint != nullptr)
        {
            EXPECT_EQ (dialog->getHintLine().getText(), c.hint);
        }
    }

    // Known ones among new ones are left where they are; the new ones join the group, in order.
    typeInto (f, *dialog, "Tom|kick|Ride||Tom");
    dialog->exitWithResult (Kelvra::AlertWindow::okId);
    // Tom and Ride join Spare. kick is already in Mine under another spelling, the empty piece
    // between the bars is skipped, and the second Tom repeats the first.
    EXPECT_EQ (textOf (f.pane.getDesign()),
               "Genre:Rock|Pop;Mood:Dark;Era:Eighties;Mine:Kick|Snare;Spare:Tom|Ride;:Bright|Tape");
    // The hook receives the text as typed, not the list of tags that were really added, so a
    // receiver has to expect known, empty and repeated names in it.
    EXPECT_EQ (f.pane.calls, juce::StringArray ("added Tom|kick|Ride||Tom"));
    EXPECT_NE (f.pane.findChip ("Ride"), nullptr);
}

TEST (FilterCompDialogs, NewTagAddsOnlyTagsNewToTheDesign)
{
    PaneFixture f;
    f.pane.showGroupMenu (*f.pane.findGroupBox ("Spare"));
    f.pane.groupMenuItemChosen (FilterComp::addTagId);
    auto* dialog = f.pane.getNewTagDialog();
    ASSERT_NE (dialog, nullptr);
    typeInto (f, *dialog, "Tape");
    EXPECT_FALSE (okButtonOf (*dialog)->isEnabled());

    // The design gains the tag elsewhere while the dialog is open (the browser's refresh):
    // confirming it then adds nothing, so no tag ever sits in two groups.
    typeInto (f, *dialog, "Vinyl");
    ASSERT_TRUE (okButtonOf (*dialog)->isEnabled());
    f.pane.setFilterDesign (
        designOf ("Genre:Rock|Pop;Mood:Dark;Era:Eighties;Mine:Kick|Snare;Spare:;:Bright|Tape|Vinyl"));
    // exitWithResult does not go through the OK button, so the pane has to compare the name with
    // the design as it is at this moment. The check made while typing is out of date.
    dialog->exitWithResult (Kelvra::AlertWindow::okId);

    EXPECT_TRUE (f.pane.calls.isEmpty());
    EXPECT_EQ (textOf (f.pane.getDesign()),
               "Genre:Rock|Pop;Mood:Dark;Era:Eighties;Mine:Kick|Snare;Spare:;:Bright|Tape|Vinyl");
}

TEST (FilterCompDialogs, RefusedEditsCallNoHookExceptNewGroup)
{
    PaneFixture f;

    // A group name the design refuses (the dialog would not let it through; a late answer can).
    f.pane.showNewGroupDialog();
    auto* group = f.pane.getNewGroupDialog();
    typeInto (f, *group, "Fresh");
    f.pane.setFilterDesign (
        designOf ("Genre:Rock|Pop;Mood:Dark;Era:Eighties;Fresh:;Mine:Kick|Snare;Spare:;:Bright|Tape"));
    group->exitWithResult (Kelvra::AlertWindow::okId);
    // Unlike the other edits, New Group fires its hook even when the design turns the name down.
    EXPECT_EQ (f.pane.calls, juce::StringArray ("group added"));
    // Fresh is there once: six named groups and the unnamed one. A second Fresh would make eight.
    EXPECT_EQ (f.pane.getDesign().getGroupNames().size(), 7);

    // Renaming a tag to one the design holds.
    f.pane.calls.clear();
    f.pane.tagMenuItemChosen ("Kick", FilterComp::renameTagId);
    auto* rename = f.pane.getRenameTagDialog();
    typeInto (f, *rename, "Kick2");
    f.pane.setFilterDesign (
        designOf ("Genre:Rock|Pop;Mood:Dark;Era:Eighties;Fresh:;Mine:Kick|Snare|Kick2;Spare:;:Bright|Tape"));
    rename->exitWithResult (Kelvra::AlertWindow::okId);
    EXPECT_TRUE (f.pane.calls.isEmpty());
    // Fresh at index 3 has moved Mine to 4. Kick keeps its name because Kick2 arrived while the
    // dialog was open.
    EXPECT_TRUE (f.pane.getDesign().groups[4].tags.contains ("Kick"));
}
