// The LV2 in jalv.gtk3, a host nobody here wrote, driven through the X server: what the host
// shows of the plug-in's values at the start, after its own setting and after a knob is moved
// in the editor by a real drag.

#include "JalvHost.h"
#include "DisplayFixture.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"
#include "support/HostedPlugin.h"

#if defined(SKORVATH_LV2_BUNDLE)

namespace
{
using namespace windowtest;

// Where a widget of the default skin lies in the editor, as the editor built into this program
// places it.
juce::Rectangle<int> widgetInDefaultSkin (const char* name)
{
    EditorTest::Instance reference;
    reference.open();
    if (!reference.settle())
        return {};
    auto* widget = reference.widget (name);
    auto& editor = reference.editor();
    return widget != nullptr ? editor.getLocalArea (widget, widget->getLocalBounds())
                             : juce::Rectangle<int>();
}

class Jalv : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        if (setUpEnded())
            return;
        if (const auto reason = JalvHost::whyItCannotRun(); reason.isNotEmpty())
            GTEST_SKIP() << reason;
    }
};
} // namespace

// At the start the plug-in tells the host every value it has, so the host shows them rather than
// zeros; the value the host itself set before the first block is the one reported back, as the
// plug-in took it.
TEST_F (Jalv, TheHostSeesEveryValueAtTheStartAndItsOwnSettingTakesEffect)
{
    // The bundle's port defaults, as the normalised values the plug-in reports them with.
    const auto ports = hosted::lv2Defaults (juce::File (SKORVATH_LV2_BUNDLE).getChildFile ("dsp.ttl"));
    ASSERT_EQ (ports.size(), 21u);
    std::map<juce::String, double> defaults;
    {
        PluginAudioProcessor reference;
        for (const auto& [symbol, value] : ports)
        {
            const int slot = symbol.substring (1).getIntValue();
            defaults[symbol] = reference.getPlugin().getHostParameterRange (slot).toNormalised ((float)value);
        }
    }

    JalvHost jalv;
    ASSERT_TRUE (jalv.start ({{"preamp", 38.4f}})) << jalv.describe();
    EXPECT_TRUE (jalv.waitUntil ([&] { return jalv.reportedParameterCount() == 21; }))
        << jalv.reportedParameterCount() << " parameters reported\n"
        << jalv.describe();

    for (const auto& [symbol, value] : defaults)
    {
        const auto reported = jalv.reportedValue (symbol);
        ASSERT_TRUE (reported.has_value()) << symbol;
        EXPECT_NEAR (*reported, symbol == "p000001" ? 0.8f : value, 1.0e-4f) << symbol;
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

#endif
