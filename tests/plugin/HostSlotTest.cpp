/*
 * Tests the 21 host slots through which a host sees, names, reads and automates the plug-in's
 * parameters. HostSlots builds a processor over a temporary folder and attaches a HostListener
 * that plays the host: writes go in through the host parameters, and what comes back is noted in
 * the listener. The text tests chain getValueForText and getText, so they check what a user would
 * see after typing. Plug-in variants with other defaults, a latency or no preset parameters build
 * their own processor instead of using the fixture.
 */
#include "PluginFixtures.h"
#include "parameters/SkorvathParameterIds.h"

#include <cmath>

using namespace plugintest;
namespace Id = SkorvathParameterIds;

namespace
{
// Counts what the processor tells its listeners (what a host wrapper hears).
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({index, value});
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // ChangeDetails carries other flags too, such as changed parameter info, which must not
        // count as a latency change.
        if (details.latencyChanged)
            ++latencyChanges;
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        gestures.push_back ({index, true});
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        gestures.push_back ({index, false});
    }

    std::vector<std::pair<int, float>> changes;
    std::vector<std::pair<int, bool>> gestures;
    int latencyChanges = 0;
};

class HostSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = makeProcessor (plugin, tree.folder);
        processor->addListener (&listener);
    }

    // The listener is declared after the processor and so is destroyed before it. It has to be
    // removed first, or the processor would keep a dangling pointer.
    void TearDown() override { processor->removeListener (&listener); }

    // The index must be a used slot, 0 to 20 here: a JUCE array returns null out of range, and
    // that would be dereferenced.
    juce::AudioProcessorParameter& hostParameter (int index) { return *processor->getParameters()[index]; }

    TempFolder tree;
    TestSkorvath* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
    HostListener listener;
};
} // namespace

TEST_F (HostSlots, SlotsFollowIdsInGroups)
{
    ASSERT_EQ (plugin->getNumUsedHostSlots(), 21);
    ASSERT_EQ (processor->getParameters().size(), 21);

    for (int slot = 0; slot < 21; ++slot)
    {
        EXPECT_EQ (plugin->getHostSlotParameter (slot)->getId(), slot);
        EXPECT_EQ (plugin->getHostSlotOfParameter (slot), slot);
        EXPECT_EQ (hostParameter (slot).getParameterIndex(), slot);
        EXPECT_EQ (hostParameter (slot).getName (100), hostNames[slot]);
        EXPECT_TRUE (hostParameter (slot).isAutomatable());
        EXPECT_FALSE (hostParameter (slot).isMetaParameter());
        EXPECT_EQ (hostParameter (slot).getLabel(), juce::String());
    }

    EXPECT_EQ (plugin->getHostSlotOfParameter (21), -1) << "Processing Quality stays hidden";
    EXPECT_EQ (plugin->getHostSlotParameter (21), nullptr);

    const auto& groups = processor->getParameterTree().getSubgroups (false);
    const char* groupNames[] = {"Shaper", "Filter 1", "Filter 2", "Filter 3", "Modifiers", "Master Section"};
    // The sizes add up to the 21 slots, 4 * 4 + 2 + 3, so no slot is left outside a group.
    const int groupSizes[] = {4, 4, 4, 4, 2, 3};
    ASSERT_EQ (groups.size(), 6);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (groups[i]->getID(), "g" + juce::String (i));
        EXPECT_EQ (groups[i]->getName(), groupNames[i]);
        EXPECT_EQ (groups[i]->getParameters (false).size(), groupSizes[i]);
    }
}

struct DefaultCase
{
    int slot;
    const char* text;
    float defaultValue;
};

// Compares the text from the host parameter with the one from the plug-in, and checks that the
// current value equals the default, so it must run before anything moves a parameter. A length of
// 0 in getText means no limit.
void expectDefaults (PluginAudioProcessor& processor, BasePlugin& plugin,
                     const std::vector<DefaultCase>& cases)
{
    for (const auto& c : cases)
    {
        auto& p = *processor.getParameters()[c.slot];
        EXPECT_EQ (p.getText (p.getValue(), 0), c.text) << c.slot;
        EXPECT_EQ (plugin.getHostParameterText (c.slot), c.text) << c.slot;
        EXPECT_NEAR (p.getDefaultValue(), c.defaultValue, 1e-6f) << c.slot;
        EXPECT_NEAR (p.getValue(), c.defaultValue, 1e-6f) << c.slot;
    }
}

TEST_F (HostSlots, NamesTextsAndDefaults)
{
    // Here the length does cut the name, and 0 leaves nothing, unlike in getText.
    EXPECT_EQ (hostParameter (0).getName (4), "Dyna");
    EXPECT_EQ (hostParameter (0).getName (0), juce::String());

    // The host's defaults are the values after the embedded default state.
    expectDefaults (*processor, *plugin,
                    {{0, "28%", 0.716f},
                     {5, "388Hz", 0.208f},
                     {17, "SIDE / PRE / POST", 6.0f / 8.0f},
                     {19, "0/100% (Dry/Wet)", 1.0f},
                     {20, "-3.2dB", 0.416f},
                     {18, "Off", 0.0f}});

    // Beyond the used slots everything is empty.
    EXPECT_EQ (plugin->getHostParameterName (21), juce::String());
    EXPECT_EQ (plugin->getHostParameterText (21), juce::String());
    EXPECT_EQ (plugin->getHostParameterValue (21), 0.0f);
    EXPECT_EQ (plugin->getHostParameterDefault (21), 0.0f);
    EXPECT_FALSE (plugin->isHostParameterMeta (21));
}

TEST (HostSlotsFromDefinitions, DefinitionDefaultsAndTexts)
{
    TempFolder tree;
    DefinitionDefaultsSkorvath* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);

    // The definitions' own values show here: slot 0 stands at 1.0 instead of 0.716, and slot 17 at
    // 3/8 instead of 6/8. Slot 20 at 0.3 is a gain of 4 * 0.3 * 0.3 = 0.36, which is -8.9 dB.
    expectDefaults (*processor, *plugin,
                    {{0, "0%", 1.0f},
                     {5, "20000Hz", 1.0f},
                     {17, "All POST", 3.0f / 8.0f},
                     {19, "0/100% (Dry/Wet)", 1.0f},
                     {20, "-8.9dB", 0.3f},
                     {18, "Off", 0.0f}});
}

// Slot 0 runs backwards: it shows 100 * (1 - value) percent. So 0.25 reads as 75%, and a typed
// 0.25 means 0.25%, which gives 1 - 0.0025 = 0.9975. The value to show is passed in, so rendering
// must work without storing it.
TEST_F (HostSlots, TextOfTheAskedValueAndTextToValue)
{
    auto& dynamics = hostParameter (0);
    const float before = dynamics.getValue();
    EXPECT_EQ (dynamics.getText (0.25f, 0), "75%");
    EXPECT_EQ (dynamics.getValue(), before) << "rendering never moves the parameter";
    EXPECT_EQ (dynamics.getText (0.25f, 2), "75");

    auto& routing = hostParameter (17);
    EXPECT_EQ (routing.getText (0.0f, 0), "All PRE");
    EXPECT_FLOAT_EQ (routing.getValueForText ("SIDE / PRE / POST"), 6.0f / 8.0f);
    EXPECT_FLOAT_EQ (hostParameter (18).getValueForText ("On"), 1.0f);
    // A number typed into a host's field is what the field shows: 25%, not 0.25 of the range.
    EXPECT_FLOAT_EQ (dynamics.getValueForText ("0.25"), 0.9975f);
    EXPECT_EQ (routing.getValue(), 6.0f / 8.0f) << "reading a text never moves the parameter";
}

// What a user types into a host's text field, and where it puts the parameter.
struct TypedCase
{
    int slot;
    const char* typed;
    const char* shown; // the text of the value it gives
};

TEST_F (HostSlots, TypedTextsReadAsTheyAreShown)
{
    // Each text goes to a value and back. The reading ignores case and outer spaces, takes the
    // unit as optional, multiplies by 1000 for k, and clamps to the range, so 5Hz lands on 20Hz.
    // For slot 19 a number with a percent sign is the wet share, so 25% gives 75/25, while 60/
    // gives the dry share and the wet one is filled up to 100.
    const TypedCase cases[] = {
        {0, "40%", "40%"},
        {0, " 40 % ", "40%"},
        {0, "40", "40%"},
        {0, "150%", "100%"},
        {1, "+7.5dB", "+7.5dB"},
        {1, "7.5 db", "+7.5dB"},
        {2, "-24.0dB", "-24.0dB"},
        {2, "-60dB", "-48.0dB"},
        {3, "33%", "33%"},
        {4, "bp", "BP"},
        {4, "  HP ", "HP"},
        {5, "1000Hz", "1000Hz"},
        {5, "1.2kHz", "1200Hz"},
        {5, "440 hz", "440Hz"},
        {5, "1.5k", "1500Hz"},
        {5, "5Hz", "20Hz"},
        {6, "12%", "12%"},
        {7, "-6.0dB", "-6.0dB"},
        {7, "-inf", "-Inf."},
        {7, "-Inf.", "-Inf."},
        {7, "+12.0dB", "+12.0dB"},
        {9, "20000Hz", "20000Hz"},
        {11, "0.0dB", "0.0dB"},
        {13, "80Hz", "80Hz"},
        {16, " Mixed TANH/Clip", " Mixed TANH/Clip"},
        {16, "mixed tanh/clip", " Mixed TANH/Clip"},
        {16, "hard CLIP", "Hard clip"},
        {17, "1-side / 2-pre", "1-SIDE / 2-PRE"},
        {18, "On", "On"},
        {18, "off", "Off"},
        {18, "ON", "On"},
        {19, "70/30% (Dry/Wet)", "70/30% (Dry/Wet)"},
        {19, "70/30", "70/30% (Dry/Wet)"},
        {19, "25%", "75/25% (Dry/Wet)"},
        {19, "60/", "60/40% (Dry/Wet)"},
        {20, "-6.0dB", "-6.0dB"},
        {20, "-6", "-6.0dB"},
        {20, "-inf", "-Inf."},
        {20, "+12dB", "+12.0dB"},
    };

    for (const auto& c : cases)
    {
        auto& p = hostParameter (c.slot);
        EXPECT_EQ (p.getText (p.getValueForText (c.typed), 0), c.shown)
            << hostNames[c.slot] << ": " << c.typed;
    }

    // The values behind some of them.
    EXPECT_NEAR (hostParameter (0).getValueForText ("40%"), 0.6f, 1e-6f);
    // The gain is 4 * value * value, so the value is the root of gain / 4. For -6 dB the gain is
    // 10^(-6/20) = 10^-0.3, about 0.501, and the value about 0.354.
    EXPECT_NEAR (hostParameter (20).getValueForText ("-6.0dB"), std::sqrt (std::pow (10.0f, -0.3f) / 4.0f),
                 1e-6f);
    EXPECT_EQ (hostParameter (20).getValueForText ("-inf"), 0.0f);
    EXPECT_EQ (hostParameter (16).getValueForText (" Mixed TANH/Clip"), 1.0f);
    EXPECT_FLOAT_EQ (hostParameter (19).getValueForText ("70/30% (Dry/Wet)"), 0.3f);
}

// A text that cannot be read in full gives the current value, so a host that applies the result
// does not move the parameter. Leftovers make a text unreadable: "40 apples" is not taken as 40.
TEST_F (HostSlots, TextsThatReadAsNothingLeaveTheValue)
{
    for (int slot : {0, 5, 7, 16, 18, 19, 20})
    {
        auto& p = hostParameter (slot);
        const float current = p.getValue();

        for (const char* typed : {"", "   ", "loud", "40 apples", "Hz", "--6dB", "1000Hz Hz", "On Off"})
            EXPECT_EQ (p.getValueForText (typed), current) << hostNames[slot] << ": \"" << typed << "\"";
    }
}

// Every host slot at values across its range: the text a host shows, typed back into the
// host's field, gives the value again to the text's own precision (the same text, and a
// value in the same step).
TEST_F (HostSlots, EverySlotReadsItsOwnTextBack)
{
    // An even grid of 201 values in steps of 0.005, plus some extra ones. 0.7999 and 0.8001 lie
    // just on either side of the grid value 0.8.
    std::vector<float> values;
    for (int i = 0; i <= 200; ++i)
        values.push_back ((float)i / 200.0f);
    for (float v : {1.0e-7f, 0.0013f, 0.3f, 0.416f, 0.716f, 0.7999f, 0.8001f, 0.9999f})
        values.push_back (v);

    for (int slot = 0; slot < 21; ++slot)
    {
        auto& p = hostParameter (slot);
        // These slots show a choice, and one text stands for a whole step. Typing it back gives
        // the value of that choice, which can lie well away from v, so just the text has to match.
        const bool stepped = slot == 4 || slot == 8 || slot == 12 || slot == 16 || slot == 17 || slot == 18;

        for (float v : values)
        {
            const auto shown = p.getText (v, 0);
            const float back = p.getValueForText (shown);
            ASSERT_EQ (p.getText (back, 0), shown) << hostNames[slot] << " at " << v;

            if (!stepped)
            {
                // A whole percent is 0.01 of the range, so rounding moves a value by up to 0.005,
                // and the rest of the tolerance is for float error. 0.716 shows 28% and reads back
                // as 0.72, off by 0.004.
                EXPECT_NEAR (back, v, 0.0051f) << hostNames[slot] << " at " << v << " shown " << shown;
            }
        }
    }
}

TEST_F (HostSlots, LogicShowsTheValueItselfWithTwoDecimals)
{
    // A second host parameter for slot 0, made directly with its last argument true. It prints the
    // raw value, where the fixture's own one prints the slot's text.
    PluginAudioProcessor::PluginAudioProcessorParameter inLogic (*plugin, 0, true);
    EXPECT_EQ (inLogic.getText (0.25f, 10), "0.25");
    EXPECT_EQ (hostParameter (0).getText (0.25f, 10), "75%");
}

TEST_F (HostSlots, HostWritesAreNotEchoed)
{
    hostParameter (3).setValue (0.75f);
    EXPECT_FLOAT_EQ (plugin->getHostSlotParameter (3)->getNormalisedValue(), 0.75f);
    // The host already knows the value it wrote; reporting it back could start a loop between host
    // and plug-in.
    EXPECT_TRUE (listener.changes.empty());

    // A change from inside the plug-in is reported with its slot.
    plugin->getHostSlotParameter (3)->setNormalisedValue (0.5f, true);
    ASSERT_EQ (listener.changes.size(), 1u);
    EXPECT_EQ (listener.changes[0].first, 3);
    EXPECT_FLOAT_EQ (listener.changes[0].second, 0.5f);

    // Parameters without a slot never reach the host.
    listener.changes.clear();
    plugin->parameterManager->getParameterById (Id::processingQuality)->setNormalisedValue (1.0f, true);
    plugin->parameterManager->getParameterById (100000)->setValueFromText ("Name", true);
    EXPECT_TRUE (listener.changes.empty());
}

TEST (HostLatency, LatencyParametersReannounceLatency)
{
    // A latency that follows the quality and the limiter, as the product core's does.
    class Latent : public TestSkorvath
    {
    public:
        using TestSkorvath::TestSkorvath;
        // Normal counts as 1 and Ultra as 3, so the test sees 10, then 10 + 100 = 110 with the
        // limiter on, then 30 + 100 = 130.
        int getLatencySamples() override
        {
            return 10 * parameterManager->getParameterById (Id::processingQuality)->getIntValue() +
                   100 * parameterManager->getParameterById (Id::limiter)->getIntValue();
        }
    };

    TempFolder tree;
    Latent* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);
    HostListener listener;
    processor->addListener (&listener);

    EXPECT_EQ (processor->getLatencySamples(), 10) << "Normal";

    plugin->parameterManager->getParameterById (Id::limiter)->setValueFromText ("On", true);
    EXPECT_EQ (processor->getLatencySamples(), 110);
    EXPECT_EQ (listener.latencyChanges, 1);

    // The realtime quality carries over to the processing quality, and the listener must still
    // hear one latency change, not one for each parameter.
    plugin->getRealtimeQuality()->setValueFromText ("Ultra", true);
    EXPECT_EQ (plugin->getProcessingQuality()->getText(), "Ultra");
    EXPECT_EQ (processor->getLatencySamples(), 130);
    EXPECT_EQ (listener.latencyChanges, 2);

    processor->removeListener (&listener);
}

// Begins do not nest: the second one is dropped, and the first end closes the gesture. Counting
// them would leave the host with an open gesture here. The quality parameter has no slot, so its
// gesture stays inside the plug-in.
TEST_F (HostSlots, GesturesReachTheHostSlot)
{
    auto* cutoff = plugin->getHostSlotParameter (5);
    cutoff->beginChangeGesture();
    cutoff->beginChangeGesture();
    cutoff->endChangeGesture();
    plugin->parameterManager->getParameterById (Id::processingQuality)->beginChangeGesture();

    ASSERT_EQ (listener.gestures.size(), 2u);
    EXPECT_EQ (listener.gestures[0], std::make_pair (5, true));
    EXPECT_EQ (listener.gestures[1], std::make_pair (5, false));
}

TEST_F (HostSlots, EmptySlotsAndReassignment)
{
    auto* threshold = plugin->getHostSlotParameter (2);

    // Moving a parameter empties its old slot first.
    plugin->assignHostSlot (4, threshold, false);
    EXPECT_EQ (plugin->getHostSlotParameter (2), nullptr);
    EXPECT_EQ (plugin->getHostSlotParameter (4), threshold);
    EXPECT_EQ (plugin->getHostSlotOfParameter (2), 4);
    EXPECT_EQ (plugin->getHostSlotOfParameter (4), -1) << "the displaced parameter lost its slot";

    // An empty slot stays visible to the host under a number counted from 1, so slot 2 is
    // "Parameter 3". It stores what the host writes and shows it as a plain number.
    EXPECT_EQ (plugin->getHostParameterName (2), "Parameter 3");
    hostParameter (2).setValue (0.5f);
    EXPECT_EQ (plugin->getHostParameterText (2), "0.50000000");
    EXPECT_FLOAT_EQ (plugin->getHostParameterValue (2), 0.5f);
    EXPECT_EQ (plugin->getHostParameterDefault (2), 0.0f);

    // The host hears the moved parameter on its new slot; the empty slot stays silent.
    listener.changes.clear();
    threshold->setNormalisedValue (0.25f, true);
    ASSERT_EQ (listener.changes.size(), 1u);
    EXPECT_EQ (listener.changes[0].first, 4);

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } slotChanges;

    plugin->hostSlotChanges.addChangeListener (&slotChanges);
    plugin->clearHostSlot (4);
    // Change messages are normally delivered later by the message loop, which the test does not
    // run here, so they are dispatched by hand before counting.
    plugin->hostSlotChanges.dispatchPendingMessages();
    EXPECT_EQ (slotChanges.count, 1) << "clearing a slot is announced";
    plugin->hostSlotChanges.removeChangeListener (&slotChanges);
    listener.changes.clear();
    threshold->setNormalisedValue (0.75f, true);
    EXPECT_TRUE (listener.changes.empty()) << "a parameter without a slot is never reported as slot 0";

    // Not automatable parameters are never placed.
    plugin->assignHostSlot (4, plugin->getProcessingQuality(), false);
    // Slot 4 was cleared above, so null shows that the call placed nothing.
    EXPECT_EQ (plugin->getHostSlotParameter (4), nullptr);
}

TEST (HostSlotsWithoutParameters, ProcessorExposesNone)
{
    class NoPresets : public TestSkorvath
    {
    public:
        using TestSkorvath::TestSkorvath;
        // No preset parameters means no slots, and building the processor has to work with an
        // empty list.
        int getNumPresetParameters() const override { return 0; }
    };

    TempFolder tree;
    NoPresets* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);
    EXPECT_EQ (plugin->getNumUsedHostSlots(), 0);
    EXPECT_TRUE (processor->getParameters().isEmpty());
}
