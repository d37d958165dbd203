/*
 * Checks how the full product's state survives from one processor instance to the next: through
 * the embedded default document, the host's chunk and the settings file. Instances made within one
 * test share a temporary folder, so a later one finds the files an earlier one saved. Values are
 * compared as the text shown to the user, for example "50%" after 0.5 was set.
 */
#include "StateTestPlugin.h"

#include "parameters/SkorvathParameterIds.h"
#include "plugin/PluginAudioProcessor.h"
#include "plugin/PluginFixtures.h"

using namespace statetest;

namespace
{
struct ProductFixture : ::testing::Test
{
    std::unique_ptr<PluginAudioProcessor> makeInstance()
    {
        return std::make_unique<PluginAudioProcessor> (
            std::make_unique<plugintest::TestSkorvath> (temp.folder));
    }

    // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. An
    // unknown name is reported and gives an empty text, so the test carries on.
    static juce::String display (PluginAudioProcessor& processor, const char* name)
    {
        auto* p = processor.getPlugin().parameterManager->getParameterByName (name);
        EXPECT_NE (p, nullptr) << name;
        return p != nullptr ? p->getDisplayText() : juce::String();
    }

    TempFolder temp;
};
} // namespace

TEST_F (ProductFixture, AFreshInstanceShowsTheEmbeddedDefaultState)
{
    auto instance = makeInstance();
    auto& plugin = instance->getPlugin();

    EXPECT_EQ (plugin.getCurrentPresetName (0), "Breathing Transients");
    EXPECT_EQ (display (*instance, "Dynamics"), "28%");
    EXPECT_EQ (display (*instance, "Preamp"), "+7.5dB");
    EXPECT_EQ (display (*instance, "Signal Routing"), "SIDE / PRE / POST");
    EXPECT_EQ (display (*instance, "Output Volume"), "-3.2dB");
    EXPECT_EQ (plugin.parameterManager->getParameterText (100009), "Normal");
    EXPECT_EQ (plugin.getCurrentItemInfo (0).tags.joinIntoString ("|"),
               "Distortion|Subtle|303 Lines|Bus / Master|Keyboards");

    // what the embedded document holds comes back out when the state is written
    auto state = plugin.createStateXml (false);
    auto embedded =
        juce::parseXML (juce::String::fromUTF8 (plugin.getDefaultStateData(), plugin.getDefaultStateSize()));
    ASSERT_NE (embedded, nullptr);
    // Compares section by section, so a difference is reported with the section's name and
    // content. The false makes the order of attributes count too.
    for (auto* part :
         {"ProcessingQuality", "ParametersState", "NotPresetableParams", "MidiControlMap", "Editor"})
    {
        // Stops the test on a missing section, since the next check dereferences it.
        ASSERT_NE (state->getChildByName (part), nullptr) << part;
        EXPECT_TRUE (state->getChildByName (part)->isEquivalentTo (embedded->getChildByName (part), false))
            << part << "\n"
            << state->getChildByName (part)->toString();
    }
}

TEST_F (ProductFixture, TheHostChunkRestoresValuesAndControllersInANewInstance)
{
    // Declared outside the inner block because it must outlive the first instance, which is
    // destroyed before the second is made.
    juce::MemoryBlock chunk;
    {
        auto instance = makeInstance();
        auto& plugin = instance->getPlugin();
        plugin.parameterManager->setParameterValueFromText (SkorvathParameterIds::dynamics, "0.5");
        plugin.midiCcMap.assign (plugin.parameterManager->getParameterByName ("Dynamics"), 21);
        instance->getStateInformation (chunk);
    }

    auto instance = makeInstance();
    // Shows that the new instance starts from the default, so the 50% further down can only come
    // from the chunk.
    EXPECT_EQ (display (*instance, "Dynamics"), "28%");
    instance->setStateInformation (chunk.getData(), (int)chunk.getSize());

    auto& plugin = instance->getPlugin();
    EXPECT_EQ (display (*instance, "Dynamics"), "50%");
    // Compares pointers: the restored controller must lead to this instance's own parameter
    // object.
    EXPECT_EQ (plugin.midiCcMap.getParameterForController (21),
               plugin.parameterManager->getParameterByName ("Dynamics"));
}

TEST_F (ProductFixture, SettingsFileIsTheNextInstancesStart)
{
    {
        auto instance = makeInstance();
        auto& plugin = instance->getPlugin();
        plugin.parameterManager->setParameterValueFromText (SkorvathParameterIds::dynamics, "0.5");
        ASSERT_TRUE (plugin.saveCurrentStateAsDefault());
        EXPECT_TRUE (plugin.getUserDataFolder().getChildFile ("Skorvath 2.ini").existsAsFile());
    }

    auto instance = makeInstance();
    // No chunk is set here; the saved file alone brings the 50%.
    EXPECT_EQ (display (*instance, "Dynamics"), "50%");

    instance->getPlugin().restoreFactoryDefaultState();
    EXPECT_EQ (display (*instance, "Dynamics"), "28%");
    // Restoring the factory state also removes the file, so the old values cannot come back with
    // the next instance.
    EXPECT_FALSE (instance->getPlugin().getSettingsFile().exists());
}

TEST_F (ProductFixture, InAAXTheFirstChunkBeforeAnySetIsOneZeroByte)
{
    // The wrapper type is read while a processor is being constructed, so it has to be set
    // beforehand. It is put back straight after, or later instances made on this thread would
    // count as AAX too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    auto instance = makeInstance();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (instance->wrapperType, juce::AudioProcessor::wrapperType_AAX);

    // Starts with eight bytes in the block to show that they are replaced, not added to: one byte
    // must remain.
    juce::MemoryBlock chunk ("leftover", 8);
    instance->getStateInformation (chunk);
    ASSERT_EQ (chunk.getSize(), 1u);
    EXPECT_EQ (chunk[0], 0);

    // once the host has set any chunk, even a one-byte one, the whole document follows
    instance->setStateInformation (chunk.getData(), 1);
    instance->getStateInformation (chunk);
    // Gives null unless the data is in JUCE's binary XML form, so the one-byte chunk could not
    // pass the check below.
    auto element = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (instance->getPlugin().isPluginStateXml (element.get()));
}
