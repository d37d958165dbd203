#include "WindowTestSupport.h"

#include "editor/EditorTestSupport.h"
#include "widgets/base/ImageStripComponent.h"

using namespace EditorTest;

// A menu needs the screens the display reports, so this runs on the virtual display.
TEST (SettingsButton, EachPressOpensItsOwnMenuOrPopup)
{
    if (!windowtest::hasDisplay())
    {
        // A run given a display that does not answer fails; only one without any is skipped.
        ASSERT_FALSE (windowtest::displayWasGiven()) << "DISPLAY names a display that does not answer";
        GTEST_SKIP() << "no display: run under scripts/virtual-display.sh";
    }

    Instance instance;
    auto& window = instance.open();
    ASSERT_TRUE (instance.settle());
    auto* settings = instance.widget ("Settings");
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (dynamic_cast<ImageStripComponent*> (settings), nullptr);

    struct Case
    {
        const char* widget;
        juce::ModifierKeys mods;
        bool menu;
        bool learnPopup;
    };

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    // The preset name keeps its own menu on a right-click, never the MIDI-learn pop-up.
    const std::vector<Case> cases{
        {"Settings", left, true, false},    {"Settings", right, true, false},
        {"Shaper", left, false, false},     {"DynamicsValue", left, false, false},
        {"PresetName", right, true, false}, {"DynamicsKnob", right, false, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.widget) + (c.mods.isRightButtonDown() ? " right" : " left"));
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoop();

        Mouse (window).press (*instance.widget (c.widget), c.mods);
        runMessageLoop();
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.menu);
        EXPECT_EQ (instance.editor().getParameterInfo() != nullptr, c.learnPopup);
        instance.editor().frontComponentClosed (instance.editor().getParameterInfo(), nullptr);
        runMessageLoop();
    }
}
