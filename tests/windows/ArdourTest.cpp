// The LV2 in Ardour 7, headless, judged by the session file Ardour saves: Ardour's own
// controls of the plug-in hold the real values from the moment it is added, they come back
// with the session, and a Write pass over one of them records automation that reaches the
// sound.

#include "ArdourSession.h"
#include "DisplayFixture.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"
#include "support/HostedPlugin.h"

#include <algorithm>
#include <vector>

#if defined(SKORVATH_LV2_BUNDLE) && defined(SKORVATH_VST3_BUNDLE)

namespace
{
using namespace windowtest;

// The session loaded again: what Ardour's Preamp control of the LV2 shows, then a Write pass
// over it while the transport rolls, from 11 dB up to 30 dB, saved.
const char* const writePass = R"(
AudioEngine:set_backend ("JACK", "", "")
local s = load_session ("SESSION_FOLDER", "SESSION_NAME")
assert (s, "no session")
local insert = s:route_by_name ("Track"):nth_plugin (0):to_insert ()
local preamp = insert:to_automatable ():automation_control (
    Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, PREAMP_PORT), false)
assert (not preamp:isnil (), "no Preamp control")
print (string.format ("preamp at load %.4f", preamp:get_value ()))
preamp:set_automation_state (ARDOUR.AutoState.Write)
s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
for i = 1, 500 do if s:transport_rolling () then break end ARDOUR.LuaAPI.usleep (10000) end
assert (s:transport_rolling (), "the transport does not roll")
for dB = 11, 30 do
  preamp:set_value (dB, PBD.GroupControlDisposition.NoGroup)
  ARDOUR.LuaAPI.usleep (40000)
end
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
for i = 1, 500 do if not s:transport_rolling () then break end ARDOUR.LuaAPI.usleep (10000) end
ARDOUR.LuaAPI.usleep (200000)
s:save_state ("", false, false, false, false, false)
close_session ()
)";

class Ardour : public HostDisplayFixture<&ArdourSession::whyItCannotRun>
{
};

const juce::XmlElement* controllable (const juce::XmlElement& processor, const juce::String& symbol)
{
    for (const auto* child : processor.getChildWithTagNameIterator ("Controllable"))
        if (child->getStringAttribute ("symbol") == symbol)
            return child;
    return nullptr;
}
} // namespace

TEST_F (Ardour, Lv2ControlsHoldRealValuesAtLoadAndAWritePassRecordsAutomation)
{
    const auto ports = hosted::lv2ControlPorts (juce::File (SKORVATH_LV2_BUNDLE).getChildFile ("dsp.ttl"));
    ASSERT_EQ (ports.size(), 21u);
    const auto& preampPort = ports.at ("p000001");

    ArdourSession ardour;
    ASSERT_TRUE (ardour.start()) << ardour.describe();
    ASSERT_TRUE (ardour.run (bothFormatsSession)) << ardour.describe();

    // Added to a track, every one of Ardour's controls of the LV2 stands at the plug-in's value.
    {
        const auto session = ardour.savedSession();
        ASSERT_NE (session, nullptr) << ardour.describe();
        ASSERT_NE (findPluginProcessor (*session, "vst3"), nullptr) << "the VST3 is in the session too";
        const auto* lv2 = findPluginProcessor (*session, "lv2");
        ASSERT_NE (lv2, nullptr) << ardour.describe();

        for (const auto& [id, port] : ports)
        {
            const auto* control = controllable (*lv2, port.symbol);
            ASSERT_NE (control, nullptr) << port.symbol;
            EXPECT_EQ (control->getStringAttribute ("name"), port.name);
            EXPECT_NEAR (control->getDoubleAttribute ("value"), port.defaultValue, 1.0e-3) << port.symbol;
        }
    }

    ASSERT_TRUE (
        ardour.run (juce::String (writePass).replace ("PREAMP_PORT", juce::String (preampPort.index))))
        << ardour.describe();
    EXPECT_TRUE (ardour.getOutput().contains ("preamp at load " + juce::String (preampPort.defaultValue, 4)))
        << ardour.getOutput();

    const auto session = ardour.savedSession();
    ASSERT_NE (session, nullptr);
    const auto* lv2 = findPluginProcessor (*session, "lv2");
    ASSERT_NE (lv2, nullptr);

    // The pass is recorded: Ardour's list of the Preamp control holds the values it was moved
    // through, in order.
    const juce::XmlElement* list = nullptr;
    for (const auto* candidate :
         lv2->getChildByName ("Automation")->getChildWithTagNameIterator ("AutomationList"))
        if (candidate->getStringAttribute ("automation-id") == "parameter-" + juce::String (preampPort.index))
            list = candidate;

    ASSERT_NE (list, nullptr) << ardour.describe();
    EXPECT_NE (list->getStringAttribute ("state"), "Off");
    const auto* events = list->getChildByName ("events");
    ASSERT_NE (events, nullptr) << "nothing recorded";

    std::vector<double> recorded;
    for (const auto& line : juce::StringArray::fromLines (events->getAllSubText().trim()))
        recorded.push_back (line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue());

    ASSERT_GE (recorded.size(), 10u) << events->getAllSubText();
    EXPECT_TRUE (std::is_sorted (recorded.begin(), recorded.end()));
    EXPECT_NEAR (recorded.front(), 11.0, 1.0);
    EXPECT_NEAR (recorded.back(), 30.0, 1.0);

    // What Ardour's control moved reached the plug-in: its own state in the session holds the
    // last value, 30 dB.
    const auto chunk = ardour.savedLv2State (lv2->getStringAttribute ("id"));
    ASSERT_GT (chunk.getSize(), 0u) << "no plug-in state in the session";
    hosted::TemporaryHome pluginHome;
    PluginAudioProcessor processor;
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    const auto range = processor.getPlugin().getHostParameterRange (1);
    EXPECT_NEAR (range.toPlain (processor.getParameters()[1]->getValue()), 30.0, 0.5);
}

#endif
