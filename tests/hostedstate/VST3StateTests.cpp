/*
 * Loads the built VST3 through JUCE's hosting classes and checks its state from the host's side:
 * what a new instance shows, what a chunk restores in another instance, and what a damaged or
 * foreign chunk leaves alone. State passes through two layers: pluginState unwraps the host's
 * chunk down to the plug-in's XML, a test may edit that, and setPluginChunk wraps the bytes again.
 * Each test has its own fixture, and so its own home folder and format object. Without
 * SKORVATH_VST3_BUNDLE a single skipped test takes their place.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef SKORVATH_VST3_BUNDLE

namespace
{
// The bundle reads and writes the user's data folder: point it at a temporary one.
struct TemporaryHome
{
    TemporaryHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

    // createTempFile only picks an unused name, so the constructor still has to make the
    // directory. This initialiser runs before the constructor's body, which needs the path.
    juce::File folder = juce::File::createTempFile ("hosted-home");
};

struct HostedFixture : ::testing::Test
{
    // Returns null after recording a failure. Fatal assertions need a void function, so the checks
    // here are EXPECTs and the caller stops the test with its own ASSERT_NE.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, SKORVATH_VST3_BUNDLE);
        EXPECT_EQ (found.size(), 1);

        if (found.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], 44100.0, 256, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // The pointer belongs to the instance and is valid only as long as that lives.
    static juce::AudioProcessorParameter* param (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;

        ADD_FAILURE() << name;
        return nullptr;
    }

    // The host's chunk wraps the plug-in's own one in its "IComponent" element.
    static std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock outer;
        instance.getStateInformation (outer);
        auto head = juce::AudioProcessor::getXmlFromBinary (outer.getData(), (int) outer.getSize());

        if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
            return nullptr;

        juce::MemoryBlock inner;
        // JUCE's base64 text is its own format, with the size in front, so it must be paired with
        // toBase64Encoding as in setPluginChunk.
        inner.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
        return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
    }

    // The reverse of pluginState. The wrapper is well-formed whatever the chunk holds, so bad
    // bytes get past the host's XML parsing and reach the plug-in.
    static void setPluginChunk (juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk)
    {
        juce::XmlElement head ("VST3PluginState");
        head.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock outer;
        juce::AudioProcessor::copyXmlToBinary (head, outer);
        instance.setStateInformation (outer.getData(), (int) outer.getSize());
    }

    static juce::MemoryBlock encode (const juce::XmlElement& state)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return block;
    }

    // Needs a state with the whole ParametersState, Preset, Parameters path. The value comes back
    // as the text stored, a number such as "0.5" or a choice such as "BR"; an unknown name gives
    // an empty string.
    static juce::String valueIn (const juce::XmlElement& state, const juce::String& name)
    {
        auto* values = state.getChildByName ("ParametersState")->getChildByName ("Preset")->getChildByName ("Parameters");

        for (auto* v : values->getChildIterator())
            if (v->getStringAttribute ("name") == name)
                return v->getStringAttribute ("value");

        return {};
    }

    // Must stay before format: the environment is then set before the format exists, and the
    // folder is deleted after it is gone.
    TemporaryHome home;
    juce::VST3PluginFormat format;
};
} // namespace

TEST_F (HostedFixture, AFreshInstanceShowsTheDefaultState)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // The first entry spells out std::pair to fix the list's element type; the others can then be
    // plain braces.
    for (auto [name, text] : { std::pair { "Dynamics", "28%" }, { "Preamp", "+7.5dB" },
                               { "Signal Routing", "SIDE / PRE / POST" }, { "Output Volume", "-3.2dB" } })
    {
        auto* p = param (*instance, name);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getCurrentValueAsText(), text) << name;
    }
}

TEST_F (HostedFixture, AChunkWithValuesAndAControllerRestoresThemInANewInstance)
{
    juce::MemoryBlock chunk;
    {
        // The first instance is gone before the second loads, so only the chunk carries the values
        // over.
        auto first = load();
        ASSERT_NE (first, nullptr);
        param (*first, "Dynamics")->setValue (0.5f);
        param (*first, "Filter 1 Type")->setValue (1.0f);

        auto state = pluginState (*first);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (valueIn (*state, "Dynamics"), "0.5");

        // The controller is written straight into the XML, so no MIDI learning is needed. The new
        // element belongs to state.
        auto* assign = state->getChildByName ("MidiControlMap")->createNewChildElement ("assign");
        assign->setAttribute ("CC", 21);
        assign->setAttribute ("param", "Dynamics");
        chunk = encode (*state);
    }

    auto second = load();
    ASSERT_NE (second, nullptr);
    setPluginChunk (*second, chunk);

    auto state = pluginState (*second);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (valueIn (*state, "Dynamics"), "0.5");
    EXPECT_EQ (valueIn (*state, "Filter 1 Type"), "BR");
    EXPECT_EQ (state->getChildByName ("MidiControlMap")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MidiControlMap name=\"Skorvath 2\"><assign CC=\"21\" param=\"Dynamics\"/></MidiControlMap>");

    // the restored controller moves its parameter when the host sends it in a block
    second->enableAllBuses();
    second->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    juce::MidiBuffer midi;
    // Sample 100 lies inside the 256-sample block. The top controller value, 127, is 127 / 127 = 1
    // of the range, so Dynamics must leave the restored 0.5 and read "1".
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 100);
    second->processBlock (audio, midi);
    second->releaseResources();

    state = pluginState (*second);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (valueIn (*state, "Dynamics"), "1");
}

TEST_F (HostedFixture, BadChunksChangeNothingAndCrashNothing)
{
    juce::MemoryBlock good;
    {
        auto first = load();
        ASSERT_NE (first, nullptr);
        // Differs from the default 28%, so a bad chunk that was taken after all would show in the
        // comparisons below.
        param (*first, "Dynamics")->setValue (0.5f);
        auto state = pluginState (*first);
        ASSERT_NE (state, nullptr);
        good = encode (*state);
    }

    // A parsed copy with one attribute changed: the rest stays valid, so only the application's
    // name can cause the refusal.
    auto foreign = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int) good.getSize());
    foreign->setAttribute ("application", "Skorvath");

    juce::MemoryBlock random (2000);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    juce::Random (7).fillBitsRandomly (random.getData(), random.getSize());

    struct Case
    {
        const char* what;
        juce::MemoryBlock chunk;
    };

    // copyXmlToBinary puts a four-byte magic number and a four-byte length before the text. Five
    // bytes therefore end inside the length, while dropping the last 40 keeps the header whole but
    // leaves it promising more text than follows.
    const std::vector<Case> cases {
        { "another application", encode (*foreign) },
        { "random bytes", random },
        { "truncated binary header", juce::MemoryBlock (good.getData(), 5) },
        { "truncated document", juce::MemoryBlock (good.getData(), good.getSize() - 40) },
        { "one byte", juce::MemoryBlock (good.getData(), 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new instance for each case, so that one chunk's effect cannot hide or cause another's.
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        auto before = pluginState (*instance);
        ASSERT_NE (before, nullptr);

        setPluginChunk (*instance, c.chunk);

        auto after = pluginState (*instance);
        ASSERT_NE (after, nullptr);
        // With false, the order of attributes has to match too.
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
