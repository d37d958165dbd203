/*
 * Loads the built VST3 through JUCE's hosting and checks the state it saves and restores. Each
 * test makes its own instances, reads their state as XML, and passes changed state back as an
 * encoded chunk. Results are judged from the state read back or from the parameters' display text.
 * Without the bundle, a single skipped test takes the place of these.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "support/HostedPlugin.h"

#ifdef SKORVATH_VST3_BUNDLE

namespace
{
struct HostedFixture : ::testing::Test
{
    // A failed load is recorded with EXPECT and returned as null, since gtest's ASSERT macros need
    // a function returning void; callers assert on the result.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error, 44100.0, 256);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static juce::AudioProcessorParameter* param (juce::AudioPluginInstance& instance,
                                                 const juce::String& name)
    {
        auto* p = hosted::findParameter (instance, name);

        if (p == nullptr)
            ADD_FAILURE() << name;

        return p;
    }

    // As a fixture member it is built before the test body and outlives every instance the body
    // creates.
    hosted::TemporaryHome home;
};
} // namespace

TEST_F (HostedFixture, AFreshInstanceShowsTheDefaultState)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // bare braces after it convert to that type.
    for (auto [name, text] : {std::pair{"Dynamics", "28%"},
                              {"Preamp", "+7.5dB"},
                              {"Signal Routing", "SIDE / PRE / POST"},
                              {"Output Volume", "-3.2dB"}})
    {
        auto* p = param (*instance, name);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getCurrentValueAsText(), text) << name;
    }
}

TEST_F (HostedFixture, AChunkWithValuesAndAControllerRestoresThemInANewInstance)
{
    // Declared outside the block so that the chunk outlives the first instance, which is gone
    // before the second is loaded.
    juce::MemoryBlock chunk;
    {
        auto first = load();
        ASSERT_NE (first, nullptr);
        param (*first, "Dynamics")->setValue (0.5f);
        param (*first, "Filter 1 Type")->setValue (1.0f);

        auto state = hosted::vst3PluginState (*first);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (hosted::valueInState (*state, "Dynamics"), "0.5");

        // The assignment is written straight into the XML, so restoring it is tested without any
        // controller having been learned in the first instance.
        auto* assign = state->getChildByName ("MidiControlMap")->createNewChildElement ("assign");
        assign->setAttribute ("CC", 21);
        assign->setAttribute ("param", "Dynamics");
        chunk = hosted::encodeState (*state);
    }

    auto second = load();
    ASSERT_NE (second, nullptr);
    hosted::setVst3PluginChunk (*second, chunk);

    auto state = hosted::vst3PluginState (*second);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (hosted::valueInState (*state, "Dynamics"), "0.5");
    EXPECT_EQ (hosted::valueInState (*state, "Filter 1 Type"), "BR");
    EXPECT_EQ (state->getChildByName ("MidiControlMap")
                   ->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MidiControlMap name=\"Skorvath 2\"><assign CC=\"21\" param=\"Dynamics\"/></MidiControlMap>");

    // the restored controller moves its parameter when the host sends it in a block
    second->enableAllBuses();
    second->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi;
    // 127 is the top controller value, so Dynamics should go from the restored 0.5 to 127/127 = 1.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 100);
    second->processBlock (audio, midi);
    second->releaseResources();

    state = hosted::vst3PluginState (*second);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (hosted::valueInState (*state, "Dynamics"), "1");
}

TEST_F (HostedFixture, BadChunksChangeNothingAndCrashNothing)
{
    juce::MemoryBlock good;
    {
        auto first = load();
        ASSERT_NE (first, nullptr);
        // Moves Dynamics off its default 28%, so a damaged chunk that was still applied would
        // show.
        param (*first, "Dynamics")->setValue (0.5f);
        auto state = hosted::vst3PluginState (*first);
        ASSERT_NE (state, nullptr);
        good = hosted::encodeState (*state);
    }

    auto foreign = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int)good.getSize());
    // Only the application name changes; the document stays well formed.
    foreign->setAttribute ("application", "Skorvath");

    juce::MemoryBlock random (2000);
    // The fixed seed gives the same bytes on every run.
    juce::Random (7).fillBitsRandomly (random.getData(), random.getSize());

    struct Case
    {
        const char* what;
        juce::MemoryBlock chunk;
    };

    const std::vector<Case> cases{
        {"another application", hosted::encodeState (*foreign)},
        {"random bytes", random},
        {"truncated binary header", juce::MemoryBlock (good.getData(), 5)},
        {"truncated document", juce::MemoryBlock (good.getData(), good.getSize() - 40)},
        {"one byte", juce::MemoryBlock (good.getData(), 1)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new instance for each chunk keeps one case from affecting the next.
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        auto before = hosted::vst3PluginState (*instance);
        ASSERT_NE (before, nullptr);

        hosted::setVst3PluginChunk (*instance, c.chunk);

        auto after = hosted::vst3PluginState (*instance);
        ASSERT_NE (after, nullptr);
        // With false, the order of attributes has to match as well.
        EXPECT_TRUE (after->isEquivalentTo (before.get(), false));
        EXPECT_EQ (param (*instance, "Dynamics")->getCurrentValueAsText(), "28%");
    }
}

#else

TEST (HostedState, NeedsTheVST3Bundle)
{
    GTEST_SKIP() << "built without the VST3 plug-in";
}

#endif
