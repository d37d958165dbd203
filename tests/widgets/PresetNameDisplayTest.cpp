/*
 * Drives a PresetNameDisplay inside a test editor with simulated mouse and keys, and checks the
 * text it binds, its hover arrows, its colours and its context menu. The fixture hooks two
 * listeners to the displays it makes, and both write into one log, from which a test reads what
 * was asked for and in which order the listeners heard it. Actions are single bits: 1 previous, 2
 * next, 4 browse, 8 save, 16 init, 32 reload. The same bits serve as the display's flags, as menu
 * item ids and as the number reported.
 */
#include "DisplayTestSupport.h"

#include "widgets/displays/PresetNameDisplay.h"

using namespace WidgetTest;

namespace
{
// Turns a request into one line of listener name and action, such as "second 4". The log is held
// by reference and has to outlive the listener; sharing it is what makes the order between two
// listeners visible.
struct ActionLog : PresetNameDisplay::Listener
{
    ActionLog (std::vector<std::string>& sharedLog, std::string listenerName)
        : log (sharedLog)
        , name (std::move (listenerName))
    {
    }

    void presetActionRequested (PresetNameDisplay*, int action) override
    {
        log.push_back (name + " " + std::to_string (action));
    }

    std::vector<std::string>& log;
    std::string name;
};

class PresetNames : public InEditor
{
protected:
    // Makes a display with both listeners attached, first before second. The test owns the result
    // as a local, so the display is gone before the fixture's listeners are.
    std::unique_ptr<PresetNameDisplay>
    display (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        auto d = make<PresetNameDisplay> ("PresetNameDisplay", attributes);
        // Away from the editor's corner, so that a move to (5, 5) counts as leaving the display.
        d->setTopLeftPosition (100, 60);
        d->addListener (&first);
        d->addListener (&second);
        return d;
    }

    // The items of a JUCE menu, in order.
    static std::vector<std::string> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<std::string> items;
        // The iterator starts before the first item, so next() has to run before getItem().
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back (std::to_string (it.getItem().itemID) + " " + it.getItem().text.toStdString());
        return items;
    }

    // The editor's children that are neither the display nor the menu's target: the open menu.
    juce::Component* openMenuWindow (juce::Component& d)
    {
        // Takes the first visible child that fits, so it depends on the display under test being
        // the only other widget in the editor.
        for (auto* c : editor.getChildren())
            if (c != &d && dynamic_cast<ScaledGUI::PopupMenuTargetComponent*> (c) == nullptr &&
                c->isVisible())
                return c;
        return nullptr;
    }

    // Declared before the listeners that refer to it, so it is built first and destroyed last.
    std::vector<std::string> log;
    ActionLog first{log, "first"}, second{log, "second"};
};
} // namespace

TEST_F (PresetNames, APlainClickAsksToBrowse)
{
    plugin.parameter ("Preset Name")->setValueFromText ("Breathing Transients", true);
    auto d = display ({{"w", 260}, {"h", 28}, {"param", "Preset Name"}, {"placeholder", "No preset"}});
    runMessageLoop();
    EXPECT_EQ (d->getText(), "Breathing Transients");
    EXPECT_EQ (d->getActionFlags(), 4);
    // Without showPrevNext the arrows are not created at all, rather than created and hidden, and
    // the text keeps the whole box.
    EXPECT_EQ (d->getPreviousArrow(), nullptr);
    EXPECT_EQ (d->getNumChildComponents(), 0);
    EXPECT_EQ (d->getTextArea(), d->getLocalBounds().toFloat());

    input.moveOnto (*d, {130, 14});
    input.click (*d);
    // The listener added last is called first.
    EXPECT_EQ (log, std::vector<std::string> ({"second 4", "first 4"}));

    // Without the browse flag a click asks for nothing; listeners are registered once.
    log.clear();
    // The fixture has already added this one. If the repeat were kept, the last click of this test
    // would log "first 4" twice.
    d->addListener (&first);
    d->addListener ((PresetNameDisplay::Listener*)nullptr);
    d->setActionFlags (0);
    input.click (*d);
    EXPECT_TRUE (log.empty());
    d->setActionFlags (4);
    d->removeListener (&second);
    input.click (*d);
    EXPECT_EQ (log, std::vector<std::string> ({"first 4"}));
}

TEST_F (PresetNames, BindsTheNameTextOnly)
{
    auto bound = display ({{"param", "Preset Name"}});
    EXPECT_EQ (bound->getParameter (0), plugin.parameter ("Preset Name"));

    // A parameter other than the preset name is refused, both as an attribute and through
    // addParameter. The text then stays empty and the placeholder is kept apart from it.
    auto other = display ({{"param", "Dynamics"}, {"placeholder", "No preset"}});
    EXPECT_EQ (other->getParameter (0), nullptr);
    EXPECT_TRUE (other->getText().isEmpty());
    EXPECT_EQ (other->getPlaceholder(), "No preset");
    EXPECT_FALSE (other->addParameter (plugin.parameter ("Filter 1 Type")));
}

TEST_F (PresetNames, ArrowsShowWhileTheMouseIsOver)
{
    struct Case
    {
        int height;
        int size, margin;
    };
    // The rows fit a size of 0.85 of the height, cut to a whole number, and a margin of half the
    // rest: height 28 gives 23, and (28 - 23) / 2 gives 2.
    for (const auto& c : {Case{28, 23, 2}, Case{20, 17, 1}, Case{40, 34, 3}, Case{10, 8, 1}})
    {
        auto d = display ({{"w", 260}, {"h", c.height}, {"showPrevNext", "yes"}});
        // 1 + 2 + 4: showPrevNext adds the two arrow actions to the default browse action.
        EXPECT_EQ (d->getActionFlags(), 7);
        ASSERT_NE (d->getPreviousArrow(), nullptr);
        ASSERT_NE (d->getNextArrow(), nullptr);
        EXPECT_EQ (d->getNextArrow()->getBounds(),
                   juce::Rectangle<int> (260 - c.size, c.margin, c.size, c.size))
            << c.height;
        // For height 28 the next arrow starts at 260 - 23 = 237 and the previous one at 237 - 2 -
        // 23 = 212.
        EXPECT_EQ (d->getPreviousArrow()->getBounds(),
                   juce::Rectangle<int> (260 - c.size - c.margin - c.size, c.margin, c.size, c.size))
            << c.height;
    }

    auto d = display ({{"w", 260}, {"h", 28}, {"showPrevNext", "yes"}, {"txtCol", "fff2f3f5"}});
    EXPECT_FALSE (d->getPreviousArrow()->isVisible());
    EXPECT_EQ (d->getTextArea().getRight(), 260.0f);

    input.moveOnto (*d, {40, 14});
    EXPECT_TRUE (d->getPreviousArrow()->isVisible());
    EXPECT_TRUE (d->getNextArrow()->isVisible());
    // The text ends a quarter of an arrow's size before the previous arrow at 212, so at 206.25.
    EXPECT_FLOAT_EQ (d->getTextArea().getRight(), 212.0f - 0.25f * 23.0f);

    // Onto an arrow and back: still over the display.
    input.moveOnto (*d->getNextArrow(), {10, 10});
    EXPECT_TRUE (d->getNextArrow()->isVisible());
    input.moveOnto (*d, {100, 14});
    EXPECT_TRUE (d->getNextArrow()->isVisible());

    // The arrows ask for the previous and the next preset; a press on them browses nothing.
    input.click (*d->getPreviousArrow());
    input.click (*d->getNextArrow());
    EXPECT_EQ (log, std::vector<std::string> ({"second 1", "first 1", "second 2", "first 2"}));

    const auto image = dialogtest::snapshotOf (editor);
    saveSnapshot (image, "preset-name-arrows.png");
    // The picture is of the whole editor, so the arrow's box has to be converted to the editor's
    // coordinates before its pixels are counted.
    const auto arrow = editor.getLocalArea (d->getNextArrow(), d->getNextArrow()->getLocalBounds());
    EXPECT_GT (dialogtest::countPixels (image, arrow, juce::Colour (0xfff2f3f5), 8), 20)
        << "the caret is drawn";

    // Leaving the display hides them; the text has the whole width again.
    input.move ({5, 5});
    EXPECT_FALSE (d->getPreviousArrow()->isVisible());
    EXPECT_FALSE (d->getNextArrow()->isVisible());
    EXPECT_EQ (d->getTextArea().getRight(), 260.0f);
}

TEST_F (PresetNames, ArrowColoursComeFromTheDisplay)
{
    struct Case
    {
        const char *background, *shadow;
        juce::Colour expected;
    };
    // The display's background is made opaque by replacing its alpha, not by blending: 80203040
    // counts as ff203040, and a fully clear black as solid black. The shadow colour is then laid
    // over that, with its own alpha.
    const Case cases[] = {
        {"00000000", "00000000", juce::Colour (0xff000000)},
        {"00000000", "80ffffff", juce::Colours::black.overlaidWith (juce::Colour (0x80ffffff))},
        {"ff203040", "00000000", juce::Colour (0xff203040)},
        {"80203040", "40ffffff", juce::Colour (0xff203040).overlaidWith (juce::Colour (0x40ffffff))},
    };

    for (const auto& c : cases)
    {
        auto d = display ({{"h", 28},
                           {"showPrevNext", 1},
                           {"bkgCol", c.background},
                           {"shdCol", c.shadow},
                           {"txtCol", "ffe0a030"}});
        for (auto* arrow : {d->getPreviousArrow(), d->getNextArrow()})
        {
            EXPECT_EQ (arrow->findColour (SkinColourIds::backgroundColourId), c.expected)
                << c.background << " " << c.shadow;
            EXPECT_EQ (arrow->findColour (SkinColourIds::textColourId), juce::Colour (0xffe0a030));
            EXPECT_FALSE (arrow->getWantsKeyboardFocus());
        }
        // Filled with the background, the caret in the text colour.
        auto* arrow = d->getNextArrow();
        // No mouse is over the display here, so the arrow is still hidden.
        arrow->setVisible (true);
        const auto image = arrow->createComponentSnapshot (arrow->getLocalBounds(), false, 1.0f);
        EXPECT_EQ (image.getPixelAt (0, 0), c.expected);
        EXPECT_GT (dialogtest::countPixels (image, image.getBounds(), juce::Colour (0xffe0a030), 4), 15);
    }
}

TEST_F (PresetNames, TheMenuOffersTheOwnersActions)
{
    struct Case
    {
        int flags;
        std::vector<std::string> items;
    };
    // Previous, next and browse (1, 2, 4) get no menu item, so flags 4 alone give an empty menu.
    // The other bits become items in ascending order, with the bit as the item id.
    const Case cases[] = {
        {4, {}},
        {4 | 16 | 32, {"16 Init", "32 Reload"}},
        {7 | 8 | 16 | 32, {"8 Save", "16 Init", "32 Reload"}},
        {32, {"32 Reload"}},
    };
    auto d = display ({{"w", 200}, {"h", 24}});
    for (const auto& c : cases)
    {
        d->setActionFlags (c.flags);
        EXPECT_EQ (itemsOf (d->createMenu()), c.items) << c.flags;
    }

    // Flags 4 only: Shift-clicks and right-clicks show nothing and ask for nothing.
    d->setActionFlags (4);
    // The cast gives both list entries the type int; an enum value beside an int would leave the
    // loop's list type undeduced.
    for (const int mods : {(int)juce::ModifierKeys::rightButtonModifier,
                           juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier})
    {
        input.press (at (*d, {20, 12}), juce::ModifierKeys (mods));
        input.release (at (*d, {20, 12}));
        runMessageLoop();
        EXPECT_FALSE (d->isMenuOpen()) << mods;
    }
    // Covers the Shift-click too: although the browse flag is set, a left click with Shift held
    // does not browse.
    EXPECT_TRUE (log.empty());
}

TEST_F (PresetNames, TheMenuOpensInsideTheEditorAndItsTargetLivesUntilTheResult)
{
    if (!runsOnAScreen())
        return;

    auto d = display ({{"w", 200}, {"h", 24}});
    // Added to the default 4, so the menu holds two items, Init and then Reload.
    d->addActionFlags (16 | 32);
    const auto rightPress = [&] {
        input.press (at (*d, {20, 12}), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    };
    const auto targets = [this]
    {
        std::vector<juce::Component*> found;
        for (auto* c : editor.getChildren())
            if (dynamic_cast<ScaledGUI::PopupMenuTargetComponent*> (c) != nullptr)
                found.push_back (c);
        return found;
    };

    // Open: the target over the display and the menu are children of the editor.
    rightPress();
    ASSERT_TRUE (d->isMenuOpen());
    ASSERT_EQ (targets().size(), 1u) << "the target sits in the editor";
    // The target and the display are both children of the editor, so their bounds can be compared
    // directly.
    EXPECT_EQ (targets().front()->getBounds(), d->getBounds());
    auto* window = openMenuWindow (*d);
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (window->isOnDesktop()) << "not a window of its own";

    // Dismissed: nothing is asked for, and the target goes.
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissing takes effect through the message loop, so the closed state is waited for before
    // the log and the targets are checked.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return !d->isMenuOpen(); }));
    input.release (at (*d, {20, 12}));
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (targets().empty());

    // Chosen (with the keys, at once: the library's menu closes itself in a process that is not
    // the active application, as a test under a virtual screen is not).
    rightPress();
    ASSERT_TRUE (d->isMenuOpen());
    // The first Down highlights Init (16), the second Reload (32), and Return picks it, which is
    // why the log shows 32.
    input.key (juce::KeyPress (juce::KeyPress::downKey));
    input.key (juce::KeyPress (juce::KeyPress::downKey));
    input.key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return !log.empty(); }));
    input.release (at (*d, {20, 12}));
    EXPECT_EQ (log, std::vector<std::string> ({"second 32", "first 32"}));
    EXPECT_FALSE (d->isMenuOpen());
    EXPECT_TRUE (targets().empty());

    // Deleted while the menu is open: the menu closes and nothing is asked for.
    log.clear();
    rightPress();
    ASSERT_TRUE (d->isMenuOpen());
    // The target belongs to the editor's children, not to the display's, so it and the menu have
    // to be cleaned up separately once the display is gone.
    d.reset();
    input.release ({5, 5});
    // The library notices the target's deletion on its next tick.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return editor.getNumChildComponents() == 0; }));
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (targets().empty());
    // The call returns true if it closed a menu, so false shows that none was left open.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}
