// Tab, Shift+Tab and Return between the browser's panes and the item pane's text fields, sent
// through the window's own key handling.

#include "browser/BrowserFixture.h"

using namespace browsertest;

namespace
{
// The stops the tests tell apart. nameOf, componentAt and the loop in focusName each list them, so
// a new one has to be added in all three.
enum class Place
{
    list,
    search,
    author,
    description
};

const char* nameOf (Place place)
{
    switch (place)
    {
    case Place::list:
        return "result list";
    case Place::search:
        return "search field";
    case Place::author:
        return "author field";
    case Place::description:
        return "description field";
    }
    // Reached only by a value outside the enum. As the switch has no default, a compiler can warn
    // when a new place is not handled.
    return "";
}

// Three user items and no factory ones, with the second shown item selected, so that the item pane
// has something to edit and a test can see whether keys disturb the selection.
struct FocusFixture : BrowserFixture
{
    FocusFixture()
        : BrowserFixture (3, 0)
    {
        list().selectItem (&shown (1), true, true);
        runMessageLoop();
    }

    // Returns the live component itself, so the result serves both for grabbing the focus and for
    // comparing addresses in focusName.
    juce::Component& componentAt (Place place)
    {
        auto& info = browser->getItemInfo();
        switch (place)
        {
        case Place::list:
            return list();
        case Place::search:
            return browser->getSearchInput();
        case Place::author:
            return info.authorEditor;
        case Place::description:
            return info.descEditor;
        }
        return list();
    }

    // Where the keyboard focus is, by name; "elsewhere" for any other component.
    juce::String focusName()
    {
        // The comparison is by address: when a child of one of the four places has the focus, the
        // answer is "elsewhere", not the place around it.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        for (auto place : {Place::list, Place::search, Place::author, Place::description})
            if (focused == &componentAt (place))
                return nameOf (place);
        return focused == nullptr ? "nothing" : "elsewhere";
    }

    // An edit of the author or the description started with its header's pencil, as a user does.
    void startEdit (Place place)
    {
        auto& info = browser->getItemInfo();
        auto& header = place == Place::author ? info.authorHeader : info.descHeader;
        // A failed ASSERT leaves only this helper, not the calling test, so the caller checks the
        // edit mode again afterwards.
        ASSERT_TRUE (header.editButton.isShowing());
        input.click (header.editButton);
        runMessageLoop();
    }

    bool press (const juce::KeyPress& key)
    {
        // The result says whether the key was used and is taken before the loop runs; the loop
        // then lets posted focus changes arrive before anyone asks for the focus.
        const auto used = input.key (key);
        runMessageLoop();
        return used;
    }

    // The base class is complete before this member is built, so the editor passed in already
    // exists.
    dialogtest::Input input{editor};
};

const juce::KeyPress tab (juce::KeyPress::tabKey);
// The 0 is the text character of the key press: none is given.
const juce::KeyPress shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
} // namespace

TEST (BrowserFocusKeys, TabAndShiftTabAlternateBetweenListAndSearch)
{
    struct Case
    {
        Place from;
        bool shift;
        Place to;
    };
    // With just two stops, forwards and backwards lead to the same place, so the shift rows expect
    // the same targets as the plain ones.
    const Case cases[] = {
        {Place::list, false, Place::search},
        {Place::search, false, Place::list},
        {Place::list, true, Place::search},
        {Place::search, true, Place::list},
    };

    // One fixture serves all four rows, so a tab typed into the search in any of them would still
    // be there for the check after the loop. Each row grabs its own starting focus and does not
    // rely on the row before.
    FocusFixture f;
    f.browser->getSearchInput().setText ("User", false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.shift ? "Shift+Tab from the " : "Tab from the ") + nameOf (c.from));
        f.componentAt (c.from).grabKeyboardFocus();
        ASSERT_EQ (f.focusName(), nameOf (c.from));

        EXPECT_TRUE (f.press (c.shift ? shiftTab : tab));
        EXPECT_EQ (f.focusName(), nameOf (c.to));
    }

    EXPECT_EQ (f.browser->getSearchInput().getText(), "User") << "no tab typed into the search";
    EXPECT_EQ (f.list().getSelection().size(), 1u) << "the keys leave the selection alone";
}

TEST (BrowserFocusKeys, AnOpenTextEditKeepsTheFocus)
{
    // Two fields by two keys, each pair with a fresh browser so that no edit carries over.
    for (auto place : {Place::author, Place::description})
        for (auto key : {tab, shiftTab})
        {
            SCOPED_TRACE (juce::String (nameOf (place)) + (key == tab ? ", Tab" : ", Shift+Tab"));
            FocusFixture f;
            auto& info = f.browser->getItemInfo();
            f.startEdit (place);
            ASSERT_EQ (info.getEditMode(), place == Place::author ? ItemInfo::author : ItemInfo::description);
            EXPECT_EQ (f.focusName(), nameOf (place)) << "the edit starts in its field";

            // componentAt returns a plain component; the cast to a reference throws if the place
            // is not a text editor, so only the two text fields may be used here.
            auto& editor = dynamic_cast<juce::TextEditor&> (f.componentAt (place));
            editor.setText ("Kelvra", true);
            EXPECT_TRUE (f.press (key));
            EXPECT_EQ (f.focusName(), nameOf (place));
            EXPECT_EQ (editor.getText(), "Kelvra") << "no tab typed into the field";
            EXPECT_EQ (info.getEditMode(), place == Place::author ? ItemInfo::author : ItemInfo::description)
                << "the field never lost the focus, so the edit goes on";

            // The edit over, Tab goes back to alternating.
            f.press (juce::KeyPress (juce::KeyPress::escapeKey));
            ASSERT_EQ (info.getEditMode(), ItemInfo::none);
            EXPECT_EQ (f.focusName(), "result list") << "the list takes the focus back";
            // The focus is on the list at this point, so either key must reach the search field.
            f.press (key);
            EXPECT_EQ (f.focusName(), "search field");
        }
}

TEST (BrowserFocusKeys, ReturnInTheSearchGoesToTheList)
{
    FocusFixture f;
    f.browser->getSearchInput().grabKeyboardFocus();
    // Typed through the window like the Return below, so the check after it also shows that
    // ordinary letters leave the focus in the field.
    f.input.type ("User");
    ASSERT_EQ (f.focusName(), "search field");

    f.press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (f.focusName(), "result list");
    EXPECT_EQ (f.browser->getSearchInput().getText(), "User");
}
