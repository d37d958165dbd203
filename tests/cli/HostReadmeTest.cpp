#include "HostFixture.h"

#include "cli/HostSession.h"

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

// The command lines of the section's shell blocks that run the program.
juce::StringArray readmeExamples()
{
    juce::StringArray examples;
    bool inShell = false;
    for (const auto& line : juce::StringArray::fromLines (readmeSection()))
    {
        if (line.startsWith ("```"))
            inShell = !inShell && line == "```sh";
        else if (inShell && line.startsWith ("skorvath-host "))
            examples.add (line);
    }
    return examples;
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

    // The user's own MIDI file: a controller moving up and down.
    writeControllerMoves (file ("moves.mid"), 1, 480.0);

    const auto examples = readmeExamples();
    ASSERT_GE (examples.size(), 10) << "the README's examples were not found";

    for (const auto& example : examples)
    {
        SCOPED_TRACE (example);
        auto args = shellWords (example);
        args.remove (0);
        const auto run = runHost (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.err, "") << "no warnings either";
        EXPECT_FALSE (run.out.isEmpty());
    }

    // What the examples promise to write is there and is audio.
    for (const auto* written :
         {"in.wav", "in.flac", "out-bypass.wav", "out-tube.flac", "out-ultra.wav", "out-song.ogg"})
        EXPECT_GT (readAudio (file (written)).getNumSamples(), 48000) << written;
    EXPECT_TRUE (file ("song.state").existsAsFile());

    // The state the example saves maps the file's controller, so the MIDI example moves it.
    const auto state = runHost ({"params", "--state", "song.state"});
    EXPECT_TRUE (state.out.fromFirstOccurrenceOf ("\nDynamics ", false, false)
                     .upToFirstOccurrenceOf ("\n", false, false)
                     .contains ("CC 1"))
        << state.out;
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
