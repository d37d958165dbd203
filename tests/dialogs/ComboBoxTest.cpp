/*
 * Checks a combo box from two sides: ids selected in code and rows clicked in its open menu. The
 * fixture puts one box with a five-item menu into a headless editor, and two listeners write to
 * one shared log, so the number of notifications and their order can both be read. One test ties
 * the box to a plug-in parameter and uses the host's recorded events to tell a user's choice from
 * other changes. The last test reads pixels to check the outline and the look of the box.
 */
#include "DialogTestSupport.h"

#include "widgets/PluginHost.h"

#include "lookandfeel/menus/ComboBoxEx.h"

#include <string>

using namespace dialogtest;

namespace
{
// Holds a reference to the log, so the log must be built before its listeners.
struct ChangeLog : ComboBoxEx::Listener
{
    ChangeLog (std::vector<std::string>& sharedLog, std::string listenerName)
        : log (sharedLog)
        , name (std::move (listenerName))
    {
    }

    void comboBoxExChanged (ComboBoxEx* box) override
    {
        // An entry joins the listener's name and the id selected at that moment, for example
        // "second 4".
        log.push_back (name + " " + std::to_string (box->getSelectedId()));
    }

    std::vector<std::string>& log;
    std::string name;
};

// Items 0 to 4 named like the filter types; 2 is disabled, 3 shows a shorter text when selected.
PopupMenuEx filterMenu (const juce::String& title = "Filter")
{
    PopupMenuEx menu (title);
    menu.addItem (0, "Off");
    menu.addItem (1, "Low pass");
    menu.addItem (2, "Band pass", false, false);
    menu.addItem (3, "High pass", "HP", false, true);
    menu.addItem (4, "Band reject");
    return menu;
}

// The box is declared after the editor, so it is destroyed first and takes itself out of the
// editor while that still exists.
struct ComboBoxes : ::testing::Test
{
    ComboBoxes()
    {
        box.setName ("TypeBox");
        box.setBounds (40, 30, 140, 20);
        box.setMenu (filterMenu());
        box.addListener (&first);
        box.addListener (&second);
        editor.addAndMakeVisible (box);
        editor.attachPeer();
    }

    // Collects every marked item instead of stopping at the first, so a mark left behind by an
    // earlier selection shows up.
    std::vector<int> checkedIds()
    {
        std::vector<int> ids;
        for (int i = 0; i < box.getMenu().getNumItems(); ++i)
            if (box.getMenu().getItem (i)->checked)
                ids.push_back (box.getMenu().getItem (i)->id);
        return ids;
    }

    // Opens the menu with a click and chooses a row.
    void choose (int row)
    {
        input.click (box);
        // An assertion in a helper leaves just the helper; the test that called it carries on.
        ASSERT_TRUE (box.getMenu().isOpen());
        auto* w = box.getMenu().getHost()->getWindow (0);
        ASSERT_NE (w, nullptr);
        // Rows are 16 high below the top margin, and 8 more hits the middle: row 4 is clicked 72
        // below the margin. In this menu a row's number equals its item's id.
        input.click (editor.getLocalPoint (w, juce::Point<int> (20, PopupMenuEx::topMargin + 16 * row + 8)));
        runMessageLoop();
    }

    WidgetTest::PluginHost plugin;
    TestEditor editor{400, 300};
    Input input{editor};
    ComboBoxEx box;
    std::vector<std::string> log;
    // Registered in this order and told in the reverse one, which is why the expected logs begin
    // with "second".
    ChangeLog first{log, "first"}, second{log, "second"};
};
} // namespace

TEST_F (ComboBoxes, TextsItalicsAndTheOneCheckMark)
{
    ComboBoxEx fresh;
    EXPECT_EQ (fresh.getSelectedId(), -1);
    EXPECT_EQ (fresh.getText(), "---");
    EXPECT_TRUE (fresh.isTextItalic());

    struct Case
    {
        int id;
        const char* text;
        bool italic;
        std::vector<int> checked;
    };
    // The disabled item 2 can be selected in code and is marked, but its text is italic. Id 9 is
    // not in the menu, so it shows the dashes and also clears the mark left by 3. Item 3 shows its
    // short text.
    const Case cases[] = {
        {1, "Low pass", false, {1}}, {2, "Band pass", true, {2}}, {3, "HP", false, {3}},
        {9, "---", true, {}},        {0, "Off", false, {0}},      {-1, "---", true, {}},
    };
    for (const auto& c : cases)
    {
        box.setSelectedId (c.id, false);
        EXPECT_EQ (box.getText(), c.text) << c.id;
        EXPECT_EQ (box.isTextItalic(), c.italic) << c.id;
        EXPECT_EQ (checkedIds(), c.checked) << c.id;
    }
    EXPECT_TRUE (log.empty()) << "quiet selections tell no one";

    // With notification: every listener, last registered first; the same id again tells no one.
    box.setSelectedId (4, true);
    box.setSelectedId (4, true);
    EXPECT_EQ (log, std::vector<std::string> ({"second 4", "first 4"}));

    // A new menu: the selected id keeps its place and shows the new text.
    PopupMenuEx other ("Other");
    other.addItem (4, "Four");
    box.setMenu (other);
    EXPECT_EQ (box.getText(), "Four");
    EXPECT_EQ (checkedIds(), std::vector<int> ({4}));

    // With the flag, a menu of the same title is not copied; the box's own menu never.
    box.setMenu (filterMenu ("Other"), true);
    // The menu offered has five items, so a count of one proves that it was not taken over.
    EXPECT_EQ (box.getMenu().getNumItems(), 1);
    box.setMenu (filterMenu ("Filter"), true);
    EXPECT_EQ (box.getMenu().getNumItems(), 5);
    // Passing the box its own menu must not empty it, as copying an object onto itself could.
    box.setMenu (box.getMenu());
    EXPECT_EQ (box.getMenu().getNumItems(), 5);
    EXPECT_EQ (box.getText(), "Band reject");
}

TEST_F (ComboBoxes, AUsersChoiceWritesTheParameterInOneGesture)
{
    auto* type = plugin.parameter ("Filter 1 Type");
    const auto s = std::to_string (plugin.slotOf ("Filter 1 Type"));
    // Set before the parameter is added, so that the box can be seen to take its first selection
    // from it.
    type->setIntValue (1, false);
    ASSERT_TRUE (box.addParameter (type));
    EXPECT_EQ (box.getSelectedId(), 1);
    // Drops events from the setup, leaving just those of the user's choice.
    plugin.host.events.clear();

    choose (4);
    EXPECT_EQ (type->getIntValue(), 4);
    // The parameter runs from 0 to 4, so item 4 is sent as 4 / 4 = 1.000, between one begin and
    // one end.
    EXPECT_EQ (plugin.host.events,
               std::vector<std::string> ({"begin " + s, "value " + s + " 1.000", "end " + s}));
    EXPECT_EQ (log, std::vector<std::string> ({"second 4", "first 4"}));
    EXPECT_EQ (box.getText(), "Band reject");
    EXPECT_FALSE (box.isMenuOpen());

    // The selected item again only closes the menu.
    plugin.host.events.clear();
    log.clear();
    choose (4);
    EXPECT_TRUE (plugin.host.events.empty());
    EXPECT_TRUE (log.empty());
    EXPECT_FALSE (box.isMenuOpen());

    // A value from the host selects its item quietly and is not written back.
    plugin.processor->getParameters()[plugin.slotOf ("Filter 1 Type")]->setValueNotifyingHost (0.75f);
    runMessageLoop();
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (checkedIds(), std::vector<int> ({3}));
    EXPECT_EQ (plugin.host.events, std::vector<std::string> ({"value " + s + " 0.750"}));
    EXPECT_TRUE (log.empty());

    // Nor is a selection made in code.
    plugin.host.events.clear();
    // Even with notification on, the parameter keeps 3: listeners are told, the parameter is not.
    box.setSelectedId (0, true);
    EXPECT_EQ (type->getIntValue(), 3);
    EXPECT_TRUE (plugin.host.events.empty());
}

TEST_F (ComboBoxes, TheOutlineShowsTheOpenMenu)
{
    box.setSelectedId (-1, false);
    // Takes a new picture on each call and reads the middle of the box's top edge.
    const auto outlineAt = [this]
    {
        const auto image = snapshotOf (editor);
        return image.getPixelAt (box.getX() + box.getWidth() / 2, box.getY());
    };
    const auto closed = outlineAt();
    EXPECT_TRUE (pixelNear (snapshotOf (editor), {box.getX() + box.getWidth() / 2, box.getY()},
                            juce::Colours::white, 0));

    input.click (box);
    ASSERT_TRUE (box.isMenuOpen());
    const auto open = outlineAt();
    saveSnapshot (snapshotOf (editor), "combo-box-open");
    EXPECT_NE (open, closed);
    EXPECT_GT (open.getRed(), open.getBlue() + 60) << "orange while open";

    // A click outside closes it; the outline is white again.
    input.click ({390, 290});
    runMessageLoop();
    EXPECT_FALSE (box.isMenuOpen());
    EXPECT_EQ (outlineAt(), closed);
    EXPECT_TRUE (log.empty());

    // The box: light grey, black text, the separator and the arrow at the right.
    box.setSelectedId (1, false);
    auto image = box.createComponentSnapshot (box.getLocalBounds(), false, 1.0f);
    juce::Image sheet (juce::Image::ARGB, 160, 70, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff5e5e5e));
        g.drawImageAt (image, 10, 10);
        // The second box on the sheet shows a disabled item in italics. The pixel checks below use
        // the first picture, taken with "Low pass" selected.
        box.setSelectedId (2, false);
        g.drawImageAt (box.createComponentSnapshot (box.getLocalBounds(), false, 1.0f), 10, 40);
    }
    saveSnapshot (sheet, "combo-boxes");
    EXPECT_TRUE (pixelNear (image, {box.getWidth() - 40, 3}, juce::Colour (0xffe3e3e3), 0));
    EXPECT_TRUE (pixelNear (image, {box.getWidth() - 13, 10}, juce::Colour (0xffbfbfbf), 2));
    EXPECT_TRUE (pixelNear (image, {box.getWidth() - 8, 9}, juce::Colours::black, 40));
    // Counts dark pixels in an area instead of testing fixed points, because where the letters
    // fall depends on the font.
    EXPECT_GT (countPixels (image, {4, 3, 60, 14}, juce::Colours::black, 60), 10) << "the text";
}
