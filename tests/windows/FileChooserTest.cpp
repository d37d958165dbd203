// The library's own file chooser (no system chooser on this display): once it is answered, the
// editor under it shows again with the mouse left where it is.

#include "WindowTestSupport.h"

#include "editor/EditorTestSupport.h"
#include "editor/SettingsMenu.h"

namespace
{
using namespace windowtest;

// Answers the chooser once by saving and once by cancelling, with real clicks and keys, and
// compares pictures of the display before, during and after. The chooser is a desktop component of
// its own, so it is looked up among the desktop's components, and its text box and Cancel button
// by a search through its children. The picture taken before it opens is the measure for both
// later checks: first the chooser must visibly cover the editor, then the covered area must return
// to that picture.
juce::FileChooserDialogBox* findChooser()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}

// Searches depth first, testing a child before its own descendants, and returns the first match or
// null. The caller has to name Type, since it cannot be deduced from a lambda.
template <typename Type> Type* findInside (juce::Component& parent, const std::function<bool (Type&)>& wanted)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && wanted (*found))
            return found;
        if (auto* found = findInside (*child, wanted))
            return found;
    }
    return nullptr;
}

enum class Way
{
    returnKey,
    cancelClicked
};

struct Answer
{
    const char* name;
    Way way;
};
} // namespace

TEST (FileChooser, TheEditorShowsAgainWhereTheChooserWasWithoutTheMouseMoving)
{
    if (!hasDisplay())
    {
        ASSERT_FALSE (displayWasGiven()) << "DISPLAY names a display that does not answer";
        GTEST_SKIP() << "no display: run under scripts/virtual-display.sh";
    }
    ignoreXErrors();

    // A fresh editor for each answer, so that one left covered cannot hide the other.
    for (const auto& c : {Answer{"saved", Way::returnKey}, Answer{"cancelled", Way::cancelClicked}})
    {
        SCOPED_TRACE (c.name);
        EditorTest::Instance instance;
        // Declared after the instance, so it is destroyed first at the end of each pass.
        HostWindow window (*instance.processor);
        auto& editor = instance.editor();
        ASSERT_TRUE (pumpUntil ([&] { return editor.getRootPanel() != nullptr && editor.isShowing(); }));
        ASSERT_TRUE (instance.settle());
        const auto target = instance.tree.folder.getChildFile (juce::String (c.name) + ".skccmap");
        const auto shown = editor.getScreenBounds();
        ASSERT_TRUE (pumpUntil ([&] { return distinctColours (grabScreen (shown)) > 20; }));
        const auto before = grabScreen (shown);

        editor.handleSettingsMenuResult (SettingsMenuItem::saveMidiMap);
        juce::FileChooserDialogBox* chooser = nullptr;
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                // Looked up anew on every turn, so the pointer is never one kept from an earlier
                // turn.
                chooser = findChooser();
                return chooser != nullptr && chooser->isShowing() && chooser->getPeer() != nullptr;
            }));
        // Only the part of the chooser that lies over the editor can be compared with the earlier
        // picture.
        const auto area = chooser->getScreenBounds().getIntersection (shown);
        ASSERT_FALSE (area.isEmpty());
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                // The area is in screen coordinates and the picture starts at the editor's corner,
                // hence the subtraction: an editor at (100, 50) and an area at (150, 90) give (50,
                // 40). Of 400 x 300 pixels, more than 30000 must differ.
                return differingPixels (grabScreen (area),
                                        before.getClippedImage (area - shown.getPosition())) >
                       area.getWidth() * area.getHeight() / 4;
            }))
            << "the chooser never showed over the editor";
        saveSnapshot (grabScreen (shown), juce::String ("file-chooser-open-") + c.name);

        // The name box clicked as a hand does; the keys go there.
        auto* nameBox =
            findInside<juce::TextEditor> (*chooser, [] (auto& text) { return !text.isReadOnly(); });
        ASSERT_NE (nameBox, nullptr);
        ASSERT_TRUE (clickAt (nameBox->getScreenBounds().getCentre()));
        // Keys go to the focused window, so both the box and the chooser's window must have the
        // focus before typing.
        ASSERT_TRUE (
            pumpUntil ([&] { return nameBox->hasKeyboardFocus (false) && chooser->getPeer()->isFocused(); }));

        if (c.way == Way::returnKey)
        {
            nameBox->selectAll();
            for (auto ch : target.getFullPathName())
            {
                const auto* key = ch == '/' ? "slash" : ch == '.' ? "period" : ch == '-' ? "minus" : nullptr;
                ASSERT_TRUE (key != nullptr ? pressKey (key) : typeText (juce::String::charToString (ch)))
                    << "no plain key for " << juce::String::charToString (ch);
            }
            // The first Return takes the chooser to the typed folder, the second saves.
            ASSERT_TRUE (pressKey ("Return"));
            // The bare file name in the box shows that the first Return has been handled; only
            // then is the second one sent.
            ASSERT_TRUE (pumpUntil ([&] { return nameBox->getText() == target.getFileName(); }));
            ASSERT_TRUE (pressKey ("Return"));
        }
        else
        {
            auto* cancel = findInside<juce::TextButton> (
                *chooser, [] (auto& button) { return button.getButtonText() == TRANS ("Cancel"); });
            ASSERT_NE (cancel, nullptr);
            ASSERT_TRUE (clickAt (cancel->getScreenBounds().getCentre()));
        }

        const auto closed = pumpUntil ([&] { return findChooser() == nullptr; });
        if (!closed)
            saveSnapshot (grabDisplay(), juce::String ("file-chooser-stuck-") + c.name);
        ASSERT_TRUE (closed);
        EXPECT_EQ (target.existsAsFile(), c.way == Way::returnKey);

        // Nothing moves the mouse from here: the picture has to come back by itself.
        const auto back = [&]
        {
            // Under one pixel in a hundred may differ: fewer than 1200 of 400 x 300.
            return differingPixels (grabScreen (area), before.getClippedImage (area - shown.getPosition())) <
                   area.getWidth() * area.getHeight() / 100;
        };
        EXPECT_TRUE (pumpUntil (back, 3000)) << "the chooser's picture stayed over the editor";
        saveSnapshot (grabScreen (shown), juce::String ("file-chooser-closed-") + c.name);
    }
}
