#include "WindowTestSupport.h"

#include "editor/EditorTestSupport.h"
#include "widgets/base/ImageStripComponent.h"

using namespace EditorTest;

// A menu needs the screens the display reports, so this runs on the virtual display.
TEST (SettingsButton, APressOpensTheSettingsMenuAndNothingElseDoes)
{
    if (!windowtest::hasDisplay())
        GTEST_SKIP() << "no display: run under xvfb-run -a";

    Instance instance;
    auto& window = instance.open();
    ASSERT_TRUE (instance.settle());
    auto* settings = instance.widget ("Settings");
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (dynamic_cast<ImageStripComponent*> (settings), nullptr);

    struct Case
    {
        const char* widget;
        bool menu;
    };

    for (const auto& c : std::vector<Case>{{"Settings", true}, {"Shaper", false}, {"DynamicsValue", false}})
    {
        SCOPED_TRACE (c.widget);
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoop();

        Mouse (window).press (*instance.widget (c.widget), juce::ModifierKeys::leftButtonModifier);
        runMessageLoop();
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.menu);
        runMessageLoop();
    }
}
