#pragma once

#include "WidgetTestSupport.h"
#include "dialogs/DialogTestSupport.h"

#include <memory>
#include <string>

namespace WidgetTest
{
/** The widget skin with the strips of the switches, animations, mixers and displays: index-coded
    strips of several shapes, a background and a font entry. */
inline Entries displaySkinEntries()
{
    auto entries = widgetSkinEntries();
    const std::pair<const char*, juce::Image> more[] = {
        {"switch_10.png", indexCodedStrip (10, 30, 30)},
        {"bar_5.png", indexCodedStrip (5, 100, 20)},
        {"column_5.png", indexCodedStrip (5, 20, 100)},
        {"anim_5.png", indexCodedStrip (5, 16, 16)},
        {"slider_11.png", indexCodedStrip (11, 20, 60)},
        {"display_3.png", indexCodedStrip (3, 20, 10)},
        {"tiles_5.png", indexCodedStrip (5, 40, 24)},
        {"routing_9.png", indexCodedStrip (9, 60, 30)},
        {"back.png", filled (200, 90, juce::Colour (0xff202830))},
    };
    for (const auto& [name, picture] : more)
        entries.push_back (image (name, picture));
    return entries;
}

/** JUCE's own popup menus place themselves on a screen. With one, true: run the test. Without
    one, the test runs again in a child process on a virtual display of its own
    (scripts/virtual-display.sh, which picks a free display without racing other runs), its
    result becomes this test's, and the answer is false: the caller returns. */
inline bool runsOnAScreen()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        return true;

    // CTest and scripts/test.sh name the source tree.
    const auto sources = juce::SystemStats::getEnvironmentVariable ("SKORVATH_SOURCE_DIR", {});
    const auto script = sources.isNotEmpty()
                            ? juce::File (sources).getChildFile ("scripts/virtual-display.sh")
                            : juce::File();
    if (!script.existsAsFile() || !juce::File ("/usr/bin/Xvfb").existsAsFile())
    {
        ADD_FAILURE() << "no screen, and no Xvfb (Debian: xvfb) or no scripts/virtual-display.sh below "
                         "$SKORVATH_SOURCE_DIR ("
                      << sources << ")";
        return false;
    }

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::ChildProcess child;
    if (!child.start (juce::StringArray{script.getFullPathName(), "1280x1024x24", self.getFullPathName(),
                                        juce::String ("--gtest_filter=") + test->test_suite_name() + "." +
                                            test->name()}))
    {
        ADD_FAILURE() << "cannot start " << script.getFullPathName();
        return false;
    }

    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    return false;
}

/** The real plug-in object, a skin of the display strips bound to its parameters, and a stand-in
    editor (front-window stack, GUI scale, modal area) with a headless window peer, for widgets
    that open pickers and menus or that need real mouse dispatch. */
class InEditor : public ::testing::Test
{
protected:
    InEditor() { editor.attachPeer(); }

    /** A widget of the skin, placed in the editor and shown. */
    template <class Widget>
    std::unique_ptr<Widget> make (const char* type,
                                  std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        auto widget = std::make_unique<Widget> (element (type, attributes), *skin);
        editor.addAndMakeVisible (*widget);
        runMessageLoop();
        return widget;
    }

    std::string slot (const char* name) { return std::to_string (plugin.slotOf (name)); }

    /** A point of a widget in the editor's coordinates. */
    juce::Point<int> at (juce::Component& c, juce::Point<int> local)
    {
        return editor.getLocalPoint (&c, local);
    }

    PluginHost plugin;
    Packages packages;
    std::unique_ptr<PackageSkin> skin = packages.skin ("Displays", displaySkinEntries(), &plugin.manager());
    dialogtest::TestEditor editor{600, 400};
    dialogtest::Input input{editor};
    EditRecorder listener;
};
} // namespace WidgetTest
