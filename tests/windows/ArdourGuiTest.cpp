// The plug-in in Ardour 7's own windows, driven as a musician drives it: through the X server's
// input, on a session made by ardour7-lua, judged by the session file Ardour saves after Ctrl+S
// and by what the screen shows.

#include "ArdourSession.h"
#include "DisplayFixture.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"
#include "support/HostedPlugin.h"

#include <algorithm>
#include <map>
#include <vector>

#if defined(SKORVATH_LV2_BUNDLE) && defined(SKORVATH_VST3_BUNDLE)

namespace
{
using namespace windowtest;

// The session loaded again with both Preamp controls set to Latch, as a user sets a lane's
// mode before a pass: recorded from the first touch to the stop. (Ardour turns a Write kept
// in a session to Off when it loads it.)
const char* const latchPreamps = R"(
AudioEngine:set_backend ("JACK", "", "")
local s = load_session ("SESSION_FOLDER", "SESSION_NAME")
assert (s, "no session")
local track = s:route_by_name ("Track")
for i, preamp in ipairs ({LV2_PREAMP, 1}) do
  local control = track:nth_plugin (i - 1):to_insert ():to_automatable ():automation_control (
      Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, preamp), false)
  assert (not control:isnil (), "no Preamp control")
  control:set_automation_state (ARDOUR.AutoState.Latch)
end
s:save_state ("", false, false, false, false, false)
close_session ()
)";

// A track with two instances of the VST3.
const char* const twoVst3s = R"(
AudioEngine:set_backend ("JACK", "", "")
local s = create_session ("SESSION_FOLDER", "SESSION_NAME", 48000)
assert (s, "no session")
local track = s:new_audio_track (2, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order,
                                 ARDOUR.TrackMode.Normal, true):front ()
for i = 0, 1 do
  local vst3 = ARDOUR.LuaAPI.new_plugin (s, "Skorvath 2", ARDOUR.PluginType.VST3, "")
  assert (not vst3:isnil (), "no VST3")
  track:add_processor_by_index (vst3, i, nil, true)
end
s:save_state ("", false, false, false, false, false)
close_session ()
)";

class ArdourWindows : public HostDisplayFixture<&ArdourSession::whyItCannotRunWindowed>
{
protected:
    void SetUp() override
    {
        HostDisplayFixture::SetUp();
        if (setUpEnded())
            return;

        preampKnob = widgetInDefaultSkin ("PreampKnob");
        editorBounds = defaultEditorBounds();
        ASSERT_FALSE (preampKnob.isEmpty());
        ASSERT_FALSE (editorBounds.isEmpty());
    }

    // Opens the session in Ardour and shows its mixer, as a user does with the Mix button.
    void openMixer (const juce::String& script)
    {
        if (!ardour.isStarted())
        {
            ASSERT_TRUE (ardour.start()) << ardour.describe();
        }
        ASSERT_TRUE (ardour.run (script)) << ardour.describe();
        ASSERT_TRUE (ardour.openWindowed()) << ardour.describe();
        ASSERT_TRUE (pumpUntil ([this] { return !ardour.window ("session - Ardour").isEmpty(); }));
        const auto main = mainWindow();
        ASSERT_TRUE (clickAt (main.getTopRight() + mixButton));
        ASSERT_TRUE (pumpUntil (
            [this]
            {
                entries = pluginEntries();
                return entries.size() >= 2;
            },
            30000))
            << "no plug-ins in the mixer strip: " << snapshot ("ardour-no-mixer").getFullPathName();
    }

    juce::Rectangle<int> mainWindow() const { return ardour.window ("session - Ardour"); }

    // The plug-in entries of the track's processor box, top first: Ardour draws a plug-in's
    // entry in a dark red of its own.
    std::vector<juce::Point<int>> pluginEntries() const
    {
        const auto area = mainWindow();
        const auto image = grabScreen (area);
        std::vector<juce::Point<int>> found;
        if (!image.isValid())
            return found;

        const juce::Colour entry (105, 49, 49);
        int bandStart = -1, xSum = 0, xCount = 0;
        for (int y = 0; y <= image.getHeight(); ++y)
        {
            int count = 0, rowSum = 0;
            for (int x = 0; y < image.getHeight() && x < image.getWidth() / 2; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (std::abs (c.getRed() - entry.getRed()) < 14 &&
                    std::abs (c.getGreen() - entry.getGreen()) < 14 &&
                    std::abs (c.getBlue() - entry.getBlue()) < 14)
                {
                    ++count;
                    rowSum += x;
                }
            }
            if (count >= 40)
            {
                bandStart = bandStart < 0 ? y : bandStart;
                xSum += rowSum;
                xCount += count;
            }
            else if (bandStart >= 0)
            {
                if (y - bandStart >= 6)
                    found.push_back (area.getPosition() +
                                     juce::Point<int> (xSum / xCount, (bandStart + y) / 2));
                bandStart = -1;
                xSum = xCount = 0;
            }
        }
        return found;
    }

    // The plug-in windows Ardour shows of the given format ("[LV2]", "[VST3]").
    std::vector<juce::Rectangle<int>> pluginWindows (const juce::String& format) const
    {
        std::vector<juce::Rectangle<int>> windows;
        for (const auto& w : findWindowsNamed ("Skorvath 2"))
            if (w.name.startsWith ("Track: ") && w.name.endsWith (format))
                windows.push_back (w.bounds);
        return windows;
    }

    // Our editor inside a plug-in window: below Ardour's own bar, as large as it opens.
    juce::Rectangle<int> editorIn (juce::Rectangle<int> pluginWindow) const
    {
        return editorBounds.withPosition (pluginWindow.getX(),
                                          pluginWindow.getBottom() - editorBounds.getHeight());
    }

    bool editorDrawn (juce::Rectangle<int> editor) const
    {
        return distinctColours (grabScreen (editor)) > 64;
    }

    // Opens the editor of the processor box's entry with a double-click; its window.
    juce::Rectangle<int> openEditor (size_t entry, const juce::String& format)
    {
        const auto before = pluginWindows (format).size();
        if (!clickAt (entries.at (entry), 2))
            return {};
        juce::Rectangle<int> window;
        pumpUntil (
            [&]
            {
                const auto windows = pluginWindows (format);
                if (windows.size() <= before)
                    return false;
                window = windows.back();
                return editorDrawn (editorIn (window));
            },
            30000);
        return window;
    }

    // Drags a plug-in window by its title bar below the main window's bar, where it covers
    // neither the menus nor the clocks; its place afterwards.
    juce::Rectangle<int> moveBelowTheBar (juce::Rectangle<int> window, const juce::String& format)
    {
        const auto main = mainWindow();
        const int top = juce::jmin (main.getY() + barHeight, screenHeight - window.getHeight() - 4);
        if (window.getY() >= top)
            return window;
        const auto grip = window.getPosition() + juce::Point<int> (window.getWidth() / 3, -8);
        if (!dragFrom (grip, grip + juce::Point<int> (0, top - window.getY()), 20))
            return {};
        juce::Rectangle<int> moved;
        pumpUntil (
            [&]
            {
                const auto windows = pluginWindows (format);
                moved = windows.empty() ? juce::Rectangle<int>() : windows.back();
                return moved.getY() >= top - 2;
            });
        return moved;
    }

    // Drags a plug-in window by its title bar so that its top left lands at the place given;
    // the window there afterwards, or empty.
    juce::Rectangle<int> moveTo (juce::Rectangle<int> window, juce::Point<int> topLeft,
                                 const juce::String& format)
    {
        const auto grip = window.getPosition() + juce::Point<int> (window.getWidth() / 3, -8);
        if (!dragFrom (grip, grip + (topLeft - window.getPosition()), 20))
            return {};
        juce::Rectangle<int> moved;
        pumpUntil (
            [&]
            {
                for (const auto& w : pluginWindows (format))
                    if (w.getPosition().getDistanceFrom (topLeft) <= 12)
                        moved = w;
                return !moved.isEmpty();
            });
        return moved;
    }

    // Closes the plug-in window with the close button of its title bar.
    bool closeEditor (const juce::String& format)
    {
        const auto windows = pluginWindows (format);
        return !windows.empty() && closeEditor (windows.back(), format);
    }

    bool closeEditor (juce::Rectangle<int> window, const juce::String& format)
    {
        const auto before = pluginWindows (format).size();
        return clickAt (window.getTopRight() + closeButton) &&
               pumpUntil ([&] { return pluginWindows (format).size() < before; });
    }

    // Keys to Ardour's main window, after a click on the empty part of its menu bar.
    bool keyToArdour (const char* key, const char* held = nullptr)
    {
        const auto main = mainWindow();
        return clickAt (main.getPosition() + menuBarGap) && waitForMainFocus() && pressKey (key, held);
    }

    // The window manager gives the keyboard to a clicked window in its own time.
    bool waitForMainFocus() const
    {
        return pumpUntil ([] { return focusedWindowName().contains ("session - Ardour"); });
    }

    // Ctrl+Q, after a save: Ardour ends without asking.
    void quit()
    {
        ASSERT_TRUE (keyToArdour ("q", "Control_L"));
        ASSERT_TRUE (ardour.waitForWindowedExit()) << snapshot ("ardour-not-quit").getFullPathName();
    }

    // Ctrl+S; the session Ardour saved.
    std::unique_ptr<juce::XmlElement> save()
    {
        const auto before = ardour.sessionText();
        if (!keyToArdour ("s", "Control_L") || !ardour.waitForSave (before))
        {
            ADD_FAILURE() << "not saved: " << snapshot ("ardour-not-saved").getFullPathName();
            return {};
        }
        return ardour.savedSession();
    }

    // The transport's Stop button, lit while the transport stands.
    juce::Image stopButton() const { return grabScreen (stopButtonArea + mainWindow().getTopLeft()); }

    juce::File snapshot (const juce::String& name) const { return saveSnapshot (grabDisplay(), name); }

    // Where Ardour 7's main window has its Mix button (from its top right), an empty part of
    // its menu bar and its Stop button, and how tall its bars are, at its standard scale on
    // this display.
    const juce::Point<int> mixButton{-24, 72};
    const juce::Point<int> menuBarGap{700, 12};
    const juce::Rectangle<int> stopButtonArea{171, 33, 21, 21};
    // openbox's close button, from a window's top right
    const juce::Point<int> closeButton{-11, -12};
    const int barHeight = 130, screenHeight = 1600;

    ArdourSession ardour;
    juce::Rectangle<int> preampKnob, editorBounds;
    std::vector<juce::Point<int>> entries;
};

const juce::XmlElement* namedControl (const juce::XmlElement& processor, const juce::String& name)
{
    for (const auto* child : processor.getChildWithTagNameIterator ("Controllable"))
        if (child->getStringAttribute ("name") == name)
            return child;
    return nullptr;
}

const juce::XmlElement* automationList (const juce::XmlElement& processor, const juce::String& parameter)
{
    if (const auto* automation = processor.getChildByName ("Automation"))
        for (const auto* list : automation->getChildWithTagNameIterator ("AutomationList"))
            if (list->getStringAttribute ("automation-id") == "parameter-" + parameter)
                return list;
    return nullptr;
}

struct Format
{
    const char* type;
    const char* title;
    size_t entry;
    double atStart; // Ardour's value of Preamp before the drag
    double step;    // a clear move of it
};

int countPluginProcessors (const juce::XmlElement& element, const juce::String& type)
{
    int count = element.hasTagName ("Processor") && element.getStringAttribute ("type") == type ? 1 : 0;
    for (const auto* child : element.getChildIterator())
        count += countPluginProcessors (*child, type);
    return count;
}

std::vector<double> recordedValues (const juce::XmlElement& list)
{
    std::vector<double> values;
    if (const auto* events = list.getChildByName ("events"))
        for (const auto& line : juce::StringArray::fromLines (events->getAllSubText().trim()))
            if (line.isNotEmpty())
                values.push_back (line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue());
    return values;
}
} // namespace

// In each format: the Preamp knob dragged in the editor moves Ardour's own Preamp control, whose
// saved value is what the plug-in holds; dragged again while the transport rolls with the
// control in Latch, Ardour records the drag.
TEST_F (ArdourWindows, AKnobDraggedInTheEditorMovesArdoursControlAndIsRecorded)
{
    const auto ports = hosted::lv2ControlPorts (juce::File (SKORVATH_LV2_BUNDLE).getChildFile ("dsp.ttl"));
    const auto& preampPort = ports.at ("p000001");
    const Format formats[]{{"lv2", "[LV2]", 0, preampPort.defaultValue, 1.0},
                           {"vst3", "[VST3]", 1, 0.156, 0.01}};

    openMixer (bothFormatsSession);
    if (HasFatalFailure())
        return;

    std::map<juce::String, double> dragged;
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.type);
        const auto window = moveBelowTheBar (openEditor (format.entry, format.title), format.title);
        snapshot (juce::String ("ardour-") + format.type + "-editor");
        ASSERT_FALSE (window.isEmpty())
            << "no editor: " << snapshot ("ardour-no-editor").getFullPathName() << ardour.describe();
        const auto knob = editorIn (window).getPosition() + preampKnob.getCentre();

        ASSERT_TRUE (dragFrom (knob, knob - juce::Point<int> (0, 50), 20));
        const auto session = save();
        snapshot (juce::String ("ardour-") + format.type + "-dragged");
        ASSERT_NE (session, nullptr) << ardour.describe();
        const auto* processor = findPluginProcessor (*session, format.type);
        ASSERT_NE (processor, nullptr);
        const auto* control = namedControl (*processor, "Preamp");
        ASSERT_NE (control, nullptr);
        dragged[format.type] = control->getDoubleAttribute ("value");
        EXPECT_GT (dragged[format.type], format.atStart + format.step) << "Ardour's control stayed";

        if (format.entry == 0)
        {
            // The value Ardour keeps is the plug-in's own.
            const auto chunk = ardour.savedLv2State (processor->getStringAttribute ("id"));
            ASSERT_GT (chunk.getSize(), 0u);
            hosted::TemporaryHome pluginHome;
            PluginAudioProcessor plugin;
            plugin.setStateInformation (chunk.getData(), (int)chunk.getSize());
            const auto range = plugin.getPlugin().getHostParameterRange (1);
            EXPECT_NEAR (range.toPlain (plugin.getParameters()[1]->getValue()), dragged[format.type], 0.05);
        }

        ASSERT_TRUE (closeEditor (format.title)) << snapshot ("ardour-not-closed").getFullPathName();
    }

    // Saved again with the editors closed, so that Ardour does not open them with the session.
    ASSERT_NE (save(), nullptr) << ardour.describe();
    quit();
    if (HasFatalFailure())
        return;
    openMixer (juce::String (latchPreamps).replace ("LV2_PREAMP", juce::String (preampPort.index)));
    if (HasFatalFailure())
        return;

    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.type);
        const auto window = moveBelowTheBar (openEditor (format.entry, format.title), format.title);
        ASSERT_FALSE (window.isEmpty())
            << "no editor: " << snapshot ("ardour-no-editor").getFullPathName() << ardour.describe();
        const auto knob = editorIn (window).getPosition() + preampKnob.getCentre();

        const auto stopped = stopButton();
        ASSERT_TRUE (keyToArdour ("space"));
        ASSERT_TRUE (pumpUntil ([&] { return differingPixels (stopButton(), stopped) > 20; }))
            << "the transport does not roll: " << snapshot ("ardour-not-rolling").getFullPathName();
        ASSERT_TRUE (dragFrom (knob, knob - juce::Point<int> (0, 60), 150));
        ASSERT_TRUE (keyToArdour ("space"));
        ASSERT_TRUE (pumpUntil ([&] { return differingPixels (stopButton(), stopped) < 5; }))
            << "the transport does not stop: " << snapshot ("ardour-still-rolling").getFullPathName();

        const auto session = save();
        snapshot (juce::String ("ardour-") + format.type + "-recorded");
        ASSERT_NE (session, nullptr) << ardour.describe();
        const auto* processor = findPluginProcessor (*session, format.type);
        ASSERT_NE (processor, nullptr);
        const auto* control = namedControl (*processor, "Preamp");
        ASSERT_NE (control, nullptr);

        // Until the first touch the empty lane plays its default; from there the drag is
        // recorded, rising from about where the knob stood to well above it.
        const auto* list = automationList (*processor, control->getStringAttribute ("parameter"));
        ASSERT_NE (list, nullptr);
        EXPECT_NE (list->getStringAttribute ("state"), "Off");
        const auto recorded = recordedValues (*list);
        const auto events = list->getChildByName ("events") != nullptr
                                ? list->getChildByName ("events")->getAllSubText()
                                : juce::String ("none");
        ASSERT_GE (recorded.size(), 5u) << "nothing recorded: " << events;
        int risingSteps = 0;
        for (size_t i = 1; i < recorded.size(); ++i)
            risingSteps += recorded[i] > recorded[i - 1] ? 1 : 0;
        EXPECT_GE (risingSteps, 4) << events;
        EXPECT_GT (*std::max_element (recorded.begin(), recorded.end()), dragged[format.type] + format.step)
            << events;

        ASSERT_TRUE (closeEditor (format.title)) << snapshot ("ardour-not-closed").getFullPathName();
    }
}

// Two instances of the VST3 with both editors open: instance A deleted in the processor box
// (selected, Delete) leaves B's editor painting, and B closed and opened again shows the editor.
TEST_F (ArdourWindows, DeletingOneVst3WithItsEditorOpenLeavesTheOtherPainting)
{
    openMixer (twoVst3s);
    if (HasFatalFailure())
        return;

    // Both editors above the mixer strip, side by side, leaving its processor box free.
    auto a = openEditor (0, "[VST3]");
    ASSERT_FALSE (a.isEmpty()) << snapshot ("ardour-two-no-editor").getFullPathName() << ardour.describe();
    a = moveTo (a, {0, 30}, "[VST3]");
    ASSERT_FALSE (a.isEmpty()) << snapshot ("ardour-two-not-moved").getFullPathName();
    auto b = openEditor (1, "[VST3]");
    ASSERT_FALSE (b.isEmpty()) << snapshot ("ardour-two-no-editor").getFullPathName() << ardour.describe();
    b = moveTo (b, {2560 - b.getWidth(), 30}, "[VST3]");
    ASSERT_FALSE (b.isEmpty()) << snapshot ("ardour-two-not-moved").getFullPathName();
    const auto bEditor = editorIn (b);
    ASSERT_TRUE (pumpUntil ([&] { return editorDrawn (bEditor); }));
    snapshot ("ardour-two-editors");
    // The editor's top bar: the same whatever its values are.
    const auto topBar = bEditor.withHeight (40);
    const auto bTopBar = grabScreen (topBar);

    ASSERT_TRUE (clickAt (entries.at (0)));
    ASSERT_TRUE (waitForMainFocus()) << "focus in " << focusedWindowName();
    ASSERT_TRUE (pressKey ("Delete"));
    ASSERT_TRUE (pumpUntil ([&] { return pluginWindows ("[VST3]").size() == 1; }))
        << "instance A stays: " << snapshot ("ardour-two-not-deleted").getFullPathName();
    ASSERT_EQ (pluginWindows ("[VST3]").front(), b);

    // B still paints: its Preamp knob turned by a drag is drawn anew.
    const auto knobArea = preampKnob.translated (bEditor.getX(), bEditor.getY());
    const auto knobBefore = grabScreen (knobArea);
    const auto knob = knobArea.getCentre();
    ASSERT_TRUE (dragFrom (knob, knob - juce::Point<int> (0, 50), 20));
    EXPECT_TRUE (pumpUntil ([&] { return differingPixels (grabScreen (knobArea), knobBefore) > 30; }))
        << "B's editor no longer paints: " << snapshot ("ardour-two-not-painting").getFullPathName();
    snapshot ("ardour-two-after-deletion");

    // Ardour holds B alone.
    const auto session = save();
    ASSERT_NE (session, nullptr) << ardour.describe();
    const int instances = countPluginProcessors (*session, "vst3");
    EXPECT_EQ (instances, 1);

    // Closed and opened again (its entry is now the first), B shows the editor.
    ASSERT_TRUE (closeEditor (b, "[VST3]"));
    const auto reopened = openEditor (0, "[VST3]");
    ASSERT_FALSE (reopened.isEmpty())
        << snapshot ("ardour-two-not-reopened").getFullPathName() << ardour.describe();
    const auto reopenedTopBar = grabScreen (topBar.withPosition (editorIn (reopened).getPosition()));
    snapshot ("ardour-two-reopened");
    EXPECT_LT (differingPixels (reopenedTopBar, bTopBar), topBar.getWidth() * topBar.getHeight() / 50)
        << "not the editor: " << saveSnapshot (reopenedTopBar, "ardour-two-reopened-top").getFullPathName();
}

#endif
