#include "HostFixture.h"

#include "cli/HostSession.h"

// The command-line host's classes, by their short names.
using namespace host;

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using HostReadme = HostFixture;

juce::String readmeSection()
{
    const auto text = juce::File (SKORVATH_README).loadFileAsString();
    return text.fromFirstOccurrenceOf ("## The command-line program", false, false)
        .upToFirstOccurrenceOf ("\n## ", false, false);
}

// The lines of the section's shell block of examples, the one that runs the program.
juce::StringArray readmeExamples()
{
    juce::StringArray block, lines;
    bool inShell = false, runsProgram = false;
    for (const auto& line : juce::StringArray::fromLines (readmeSection()))
    {
        if (line.startsWith ("```"))
        {
            if (inShell && runsProgram)
                return block;
            inShell = !inShell && line == "```sh";
            block.clear();
        }
        else if (inShell)
        {
            block.add (line);
            runsProgram = runsProgram || line.startsWith ("skorvath-host ");
        }
    }
    return {};
}

// The examples' MIDI file, shipped beside the README.
juce::File shippedMoves()
{
    return juce::File (SKORVATH_EXAMPLES).getChildFile ("moves.mid");
}

// A command line cut into words as the shell does: blanks apart, quotes kept together.
juce::StringArray shellWords (const juce::String& line)
{
    juce::StringArray words;
    juce::String word;
    bool inWord = false;
    juce::juce_wchar quote = 0;
    for (auto p = line.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            else
                word << juce::String::charToString (c);
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
            inWord = true;
        }
        else if (c == ' ')
        {
            if (inWord)
                words.add (word);
            word.clear();
            inWord = false;
        }
        else
        {
            word << juce::String::charToString (c);
            inWord = true;
        }
    }
    if (inWord)
        words.add (word);
    return words;
}

TEST_F (HostReadme, ExamplesRunAsWritten)
{
    installFactoryPresets();

    // The test folder stands for the source folder, with the shipped files the examples use.
    const auto examples = file ("docs/examples");
    ASSERT_TRUE (examples.createDirectory());
    ASSERT_TRUE (shippedMoves().copyFileTo (examples.getChildFile ("moves.mid")));

    const auto lines = readmeExamples();
    ASSERT_GE (lines.size(), 10) << "the README's examples were not found";

    // The block starts in an empty folder of its own, then runs the program there.
    const auto first = shellWords (lines[0]);
    ASSERT_EQ (first.joinIntoString (" "), "mkdir " + first[1] + " && cd " + first[1]) << lines[0];
    const auto folder = file (first[1]);
    ASSERT_FALSE (folder.exists());
    ASSERT_TRUE (folder.createDirectory());

    for (int i = 1; i < lines.size(); ++i)
    {
        SCOPED_TRACE (lines[i]);
        auto args = shellWords (lines[i]);
        ASSERT_EQ (args[0], "skorvath-host") << "a line the test does not know how to run";
        args.remove (0);
        const auto run = HostProcess::run (hostArgs (args), folder, home);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.err, "") << "no warnings either";
        EXPECT_FALSE (run.out.isEmpty());
    }

    // What the examples promise to write is there and is audio.
    for (const auto* written :
         {"in.wav", "in.flac", "out-bypass.wav", "out-tube.flac", "out-ultra.wav", "out-song.ogg"})
        EXPECT_GT (readAudio (folder.getChildFile (written)).getNumSamples(), 48000) << written;
    EXPECT_TRUE (folder.getChildFile ("song.state").existsAsFile());

    // The state the example saves maps the file's controller, so the MIDI example moves it.
    const auto state = HostProcess::run (hostArgs ({"params", "--state", "song.state"}), folder, home);
    EXPECT_TRUE (state.out.fromFirstOccurrenceOf ("\nDynamics ", false, false)
                     .upToFirstOccurrenceOf ("\n", false, false)
                     .contains ("CC 1"))
        << state.out;
    const auto still = HostProcess::run (
        hostArgs ({"render", "in.wav", "still.wav", "--state", "song.state"}), folder, home);
    const auto moved = HostProcess::run (hostArgs ({"render", "in.wav", "moved.wav", "--state", "song.state",
                                                    "--midi", path ("docs/examples/moves.mid")}),
                                         folder, home);
    ASSERT_EQ (still.exitCode, 0) << still.output;
    ASSERT_EQ (moved.exitCode, 0) << moved.output;
    EXPECT_NE (firstDifference (readAudio (folder.getChildFile ("still.wav")),
                                readAudio (folder.getChildFile ("moved.wav"))),
               -1)
        << "the shipped MIDI file moves nothing";
}

// The shipped MIDI file is the fixture's controller moves; SKORVATH_WRITE_EXAMPLES=1 writes
// it again after the fixture changed.
TEST_F (HostReadme, ShippedMidiFileIsTheFixtures)
{
    writeControllerMoves (file ("moves.mid"), 1, 480.0);
    if (juce::SystemStats::getEnvironmentVariable ("SKORVATH_WRITE_EXAMPLES", {}) == "1")
    {
        ASSERT_TRUE (file ("moves.mid").copyFileTo (shippedMoves()));
    }
    juce::MemoryBlock made, shipped;
    ASSERT_TRUE (file ("moves.mid").loadFileAsData (made));
    ASSERT_TRUE (shippedMoves().loadFileAsData (shipped)) << shippedMoves().getFullPathName();
    EXPECT_TRUE (made == shipped) << "run this test with SKORVATH_WRITE_EXAMPLES=1 to write it again";
}

TEST_F (HostReadme, FoldersItNamesAreWhereThePluginLooks)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto& plugin = *HostSession::pluginOf (*processor);
    const auto section = readmeSection();

    const auto userPresets =
        plugin.getUserContentFolder (0).getRelativePathFrom (root.getChildFile ("data/user"));
    EXPECT_TRUE (section.contains ("`~/.config/" + userPresets + "`")) << userPresets;

    const auto factory = plugin.getFolderByAlias ("AppData").getChildFile ("Presets");
    const auto factoryPath = factory.getRelativePathFrom (root.getChildFile ("data/shared"));
    EXPECT_TRUE (section.contains ("`/opt/" + factoryPath + "`")) << factoryPath;

    EXPECT_TRUE (section.contains ("`~/.local/bin`"));
    EXPECT_TRUE (section.contains ("PATH"));
}
} // namespace
