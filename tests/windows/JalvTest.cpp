// The LV2 in jalv.gtk3, a host nobody here wrote, driven through the X server: what the host
// shows of the plug-in's values at the start, after its own setting and after a knob is moved
// in the editor by a real drag.

#include "JalvHost.h"
#include "DisplayFixture.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"
#include "support/HostedPlugin.h"

#include <algorithm>
#include <vector>

#if defined(SKORVATH_LV2_BUNDLE)

namespace
{
using namespace windowtest;

class Jalv : public HostDisplayFixture<&JalvHost::whyItCannotRun>
{
};
} // namespace

// The host's own controls show every parameter's real value at the start, before a block and
// without the editor: the bundle's defaults in their units, and the value the host itself was
// started with (jalv's -c, in decibels). The plug-in reports the same values back, the host's
// start value as it took it.
TEST_F (Jalv, TheHostShowsRealValuesAtTheStartAndItsOwnSettingTakesEffect)
{
    const auto ports = hosted::lv2ControlPorts (juce::File (SKORVATH_LV2_BUNDLE).getChildFile ("dsp.ttl"));
    ASSERT_EQ (ports.size(), 21u);

    JalvHost jalv;
    ASSERT_TRUE (jalv.start ({{"preamp", 38.4f}})) << jalv.describe();
    EXPECT_TRUE (jalv.waitUntil ([&] { return jalv.reportedParameterCount() == 21; }))
        << jalv.reportedParameterCount() << " parameters reported\n"
        << jalv.describe();

    PluginAudioProcessor reference;

    for (const auto& [id, port] : ports)
    {
        const double expected = port.symbol == "preamp" ? 38.4 : port.defaultValue;
        const auto shown = jalv.hostControl (port.symbol);
        ASSERT_TRUE (shown.has_value()) << port.symbol << "\n" << jalv.describe();
        EXPECT_NEAR (*shown, expected, 1.0e-3) << port.symbol;

        const auto reported = jalv.reportedValue (id);
        const auto range = reference.getPlugin().getHostParameterRange (id.substring (1).getIntValue());
        ASSERT_TRUE (reported.has_value()) << id;
        EXPECT_NEAR (*reported, range.toNormalised ((float)expected), 1.0e-4f) << port.symbol;
    }

    EXPECT_TRUE (jalv.waitForDrawnEditor()) << jalv.describe();
    jalv.saveScreenshot ("jalv-start");
    // Showing the editor sent nothing that moved the host's setting.
    EXPECT_NEAR (jalv.reportedValue ("p000001").value_or (-1.0f), 0.8f, 1.0e-4f);
}

// A knob dragged with the mouse in the editor inside jalv's window: the host follows it, and
// the other values do not move.
TEST_F (Jalv, AKnobDraggedInTheEditorIsFollowedByTheHost)
{
    const auto knob = widgetInDefaultSkin ("DynamicsKnob");
    ASSERT_FALSE (knob.isEmpty());

    JalvHost jalv;
    ASSERT_TRUE (jalv.start()) << jalv.describe();
    ASSERT_TRUE (jalv.waitUntil ([&] { return jalv.reportedParameterCount() == 21; })) << jalv.describe();
    const bool drawn = jalv.waitForDrawnEditor();
    jalv.saveScreenshot ("jalv-managed-start");
    ASSERT_TRUE (drawn) << jalv.describe() << "\nplug-in window " << jalv.pluginWindow().toString()
                        << ", host window " << jalv.hostWindow().toString();

    const auto before = jalv.reportedValue ("p000000").value_or (-1.0f);
    const auto preamp = jalv.reportedValue ("p000001").value_or (-1.0f);
    const auto reports = jalv.reportCount ("p000000");
    const auto centre = jalv.pluginWindow().getPosition() + knob.getCentre();

    // A quick click moves no knob; a drag upwards turns it up.
    ASSERT_TRUE (clickAt (centre));
    ASSERT_TRUE (dragFrom (centre, centre - juce::Point<int> (0, 80)));
    EXPECT_TRUE (jalv.waitForReport (
        "p000000", [&] (float v) { return v > before + 0.02f; }, reports))
        << "Dynamics was " << before << ", last reported " << jalv.reportedValue ("p000000").value_or (-1.0f);
    jalv.saveScreenshot ("jalv-knob-dragged");
    EXPECT_NEAR (jalv.reportedValue ("p000001").value_or (-1.0f), preamp, 1.0e-6f) << "Preamp stays";
}

// With no editor open nothing of the plug-in looks for work all the time: over two seconds no
// thread of the host's process wakes even half as often as a thread that looks for messages
// every millisecond would (JACK's, the busiest, wakes twice a block: about 380 times here).
TEST_F (Jalv, NoThreadOfThePlugInWakesAllTheTimeWithoutTheEditor)
{
    JalvHost jalv;
    ASSERT_TRUE (jalv.start ({}, true, false)) << jalv.describe();

    const auto before = jalv.threadWakeups();
    // what is counted is how often threads wake in a span of time, not how fast anything is
    juce::Thread::sleep (2000);
    const auto after = jalv.threadWakeups();

    std::vector<std::pair<long, juce::String>> woken;
    for (const auto& [thread, count] : after)
        woken.emplace_back (count - (before.count (thread) > 0 ? before.at (thread) : 0), thread);
    std::sort (woken.rbegin(), woken.rend());
    ASSERT_FALSE (woken.empty());

    juce::String all;
    for (const auto& [count, thread] : woken)
        all << thread << ": " << (int)count << "\n";

    EXPECT_LT (woken.front().first, 750) << all;
}

#endif
