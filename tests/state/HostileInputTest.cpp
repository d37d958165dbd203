// Hostile state chunks, settings files and controller maps through a real plug-in
// instance: each ends in a clear refusal or a safe reading, never a crash, a hang, an
// over-read or a read of another file.

#include "content/SafeXml.h"
#include "plugin/PluginFixtures.h"
#include "support/TempFolder.h"
#include "support/TestData.h"
#include "support/TimeLimit.h"

namespace
{
// Fills a fresh block with the instance's current state. Tests compare two such blocks byte for
// byte, which works only while saving an unchanged state twice gives the same bytes.
juce::MemoryBlock chunkOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

struct HostileInput : ::testing::Test
{
    // Instances of one test get the same folder, so settings left there by one are what the next
    // starts from.
    std::unique_ptr<PluginAudioProcessor> makeInstance()
    {
        return std::make_unique<PluginAudioProcessor> (
            std::make_unique<plugintest::TestSkorvath> (temp.folder));
    }

    // Returns the text a user sees, such as "50%" after the value text "0.5" was set. The result
    // of the lookup is used at once, so the name has to be that of an existing parameter.
    static juce::String display (PluginAudioProcessor& processor, const char* name)
    {
        return processor.getPlugin().parameterManager->getParameterByName (name)->getDisplayText();
    }

    // The limit lives until the end of this function, so it times the load alone and its message
    // names the chunk.
    static void setState (PluginAudioProcessor& processor, const juce::MemoryBlock& chunk,
                          const juce::String& what)
    {
        ScopedTimeLimit limit ("setStateInformation of " + what.toStdString());
        processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    }

    // Declared in the fixture so that the folder outlives the instances, which are locals of the
    // test bodies.
    TempFolder temp;
};
} // namespace

TEST_F (HostileInput, RefusedStateChunksChangeNothing)
{
    for (const auto* name : {"state-entity-recursion.chunk", "state-nest-30000.chunk",
                             "state-invalid-utf8.chunk", "state-unterminated-hex-ref.chunk"})
    {
        SCOPED_TRACE (name);
        auto instance = makeInstance();
        // Index 0 is Dynamics. It is moved off the 28% of the embedded default state, so a refused
        // chunk that reset the instance would show as well.
        instance->getPlugin().parameterManager->setParameterValueFromText (0, "0.5");
        const auto before = chunkOf (*instance);

        setState (*instance, hostileBytes (name), name);

        EXPECT_EQ (display (*instance, "Dynamics"), "50%");
        // The display covers one parameter; comparing whole chunks catches a change to whatever
        // else is saved.
        EXPECT_TRUE (chunkOf (*instance) == before) << "the next chunk is the one before";
    }
}

TEST_F (HostileInput, AcceptedStateChunksCanAlwaysBeSavedAgain)
{
    struct Case
    {
        const char* file;
        const char* strayContent; // what the chunk's editor element held that is not written again
        const char* dynamics;     // after 50% before the chunk
    };

    // The third chunk really changes the sound, from 50% to 28%, so accepting it means more than
    // not refusing it. A null strayContent skips the search for leftovers further down.
    const std::vector<Case> cases{
        {"state-pi-then-text-hang.chunk", "t", "50%"},
        {"state-text-then-nested-element-min.chunk", "<a>", "50%"},
        {"state-text-then-nested-element.chunk", nullptr, "28%"},
        {"state-text-in-sources-list.chunk", nullptr, "50%"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        auto instance = makeInstance();
        instance->getPlugin().parameterManager->setParameterValueFromText (0, "0.5");
        setState (*instance, hostileBytes (c.file), c.file);
        EXPECT_EQ (display (*instance, "Dynamics"), juce::String (c.dynamics));

        const auto saved = chunkOf (*instance);
        // Reading with SafeXml makes a saved chunk that this parser refuses fail here, with its
        // error. The element belongs to the result, so pointers into it hold only while the result
        // lives.
        const auto written = SafeXml::parseBinary (saved.getData(), saved.getSize());
        ASSERT_TRUE (written) << written.error;
        auto* editor = written.element->getChildByName ("Editor");
        ASSERT_NE (editor, nullptr) << "the editor writes its element";

        // The editor writes what it understood: its scale, skin and browsers, nothing stray.
        EXPECT_TRUE (editor->hasAttribute ("systemScale"));
        EXPECT_NE (editor->getChildByName ("Skin"), nullptr);
        EXPECT_NE (editor->getChildByName ("Browsers"), nullptr);

        if (c.strayContent != nullptr)
        {
            // The leading ">" ties the search to content right after a tag: a plain "t" would
            // already match inside systemScale, while ">t" matches only text there. Single-line
            // output keeps line breaks from coming between the two.
            EXPECT_FALSE (editor->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                              .contains (juce::String (">") + c.strayContent))
                << editor->toString();
        }

        // The saved chunk reads back to itself in a new instance.
        auto next = makeInstance();
        // The new instance never had Dynamics set to 50%, so equal chunks mean that the saved one
        // carries that value too.
        setState (*next, saved, "the saved chunk");
        EXPECT_TRUE (chunkOf (*next) == saved);
    }
}

TEST_F (HostileInput, TheSourcesListKeepsItsPinsAndDropsTheText)
{
    auto instance = makeInstance();
    setState (*instance, hostileBytes ("state-text-in-sources-list.chunk"), "the chunk");

    const auto saved = chunkOf (*instance);
    const auto written = SafeXml::parseBinary (saved.getData(), saved.getSize());
    ASSERT_TRUE (written) << written.error;

    auto* sources = written.element->getChildByName ("Editor")
                        ->getChildByName ("Browsers")
                        ->getChildByName ("ContentBrowser")
                        ->getChildByName ("SourcesManager")
                        ->getChildByName ("Sources");
    ASSERT_NE (sources, nullptr);
    // Without this the loop below would pass on an empty list.
    EXPECT_GT (sources->getNumChildElements(), 0);

    // JUCE keeps text as a child element with an empty tag name, so comparing tag names finds text
    // too.
    for (auto* child = sources->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        EXPECT_EQ (child->getTagName(), "ContentSource") << "no text beside the pins";
}

TEST_F (HostileInput, SettingsFilesNeverReadAnotherFile)
{
    // The temporary instance only tells the path; it is gone before the file is written, and later
    // instances use the same folder.
    const auto settings = makeInstance()->getPlugin().getSettingsFile();
    ASSERT_NE (settings, juce::File());
    settings.getParentDirectory().createDirectory();
    // The neighbour has to exist, or a relative reference to it would fail by itself and the test
    // would prove nothing.
    ASSERT_TRUE (hostileInput ("values.dtd").copyFileTo (settings.getSiblingFile ("values.dtd")));

    // A plain settings file is the next instance's start, so a value read from the other
    // file would show.
    ASSERT_TRUE (settings.replaceWithText (
        R"(<PluginState application="Skorvath 2"><ParametersState><Preset><Parameters><param name="Dynamics" value="0.123"/></Parameters></Preset></ParametersState></PluginState>)"));
    // 0.123 shows as 88%, in line with 1 - 0.123 = 0.877 rounded. That is far from the default's
    // 28%, which proves that settings in this place are read.
    EXPECT_EQ (display (*makeInstance(), "Dynamics"), "88%");

    for (const auto* name : {"settings-external-dtd.ini", "settings-dtd-dev-zero.ini"})
    {
        SCOPED_TRACE (name);
        settings.deleteFile();
        ASSERT_TRUE (hostileInput (name).copyFileTo (settings));

        std::unique_ptr<PluginAudioProcessor> instance;
        {
            // The settings are read while the instance is built, so the limit covers just that and
            // ends before the display is checked.
            ScopedTimeLimit limit (std::string ("an instance with ") + name);
            instance = makeInstance();
        }

        EXPECT_EQ (display (*instance, "Dynamics"), "28%")
            << "the embedded default state, as without the file";
    }
}

TEST_F (HostileInput, ControllerMapsThatDoNotReadKeepTheAssignments)
{
    auto instance = makeInstance();
    auto& plugin = instance->getPlugin();
    auto* dynamics = plugin.parameterManager->getParameterByName ("Dynamics");
    plugin.midiCcMap.assign (dynamics, 21);

    for (const auto* name : {"ccmap-entity-recursion.skccmap", "ccmap-invalid-utf8.skccmap",
                             "ccmap-unknown-entity-reparsed.skccmap"})
    {
        SCOPED_TRACE (name);
        // The same map goes through the three files, so an assignment lost to one of them would
        // also be missing in the later passes.
        EXPECT_FALSE (plugin.midiCcMap.loadFile (hostileInput (name)));
        EXPECT_EQ (plugin.midiCcMap.getParameterForController (21), dynamics);
    }
}
