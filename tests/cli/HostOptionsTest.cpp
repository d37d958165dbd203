/*
 * Checks the command-line parser and the near-name lookup in process, without starting the host.
 * Argument lists go into HostOptions::parse, which fills the object and returns a HostError; the
 * tests compare the resulting fields, or the error's kind, exit status, message and help topic.
 * Messages are matched word for word, so rewording one means changing its row here. One test reads
 * the help text itself to find the options it must try, which ties the help's layout to these
 * checks.
 */
#include <gtest/gtest.h>

#include "cli/HostOptions.h"
#include "cli/NearestName.h"

// The command-line host's classes, by their short names.
using namespace host;

namespace
{
// Overwrites error on every call, so a test can reuse one string; an empty message stands for
// success. Kind, exit status and help topic are dropped here, so tests that need them call parse
// directly.
HostOptions parsed (const juce::StringArray& args, juce::String& error)
{
    HostOptions options;
    error = options.parse (args).message;
    return options;
}

// Resolves against the test process's own working folder, so the expected files hold wherever the
// tests are started.
juce::File inCwd (const juce::String& name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (name);
}
} // namespace

TEST (HostOptions, CommandsAndTheirFiles)
{
    juce::String error;

    auto render = parsed ({"render", "--test-signal", "out.wav"}, error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (render.command, HostOptions::Command::render);
    EXPECT_TRUE (render.testSignal);
    // With --test-signal the single name is OUT, and the input stays a default File.
    EXPECT_EQ (render.input, juce::File());
    EXPECT_EQ (render.output, inCwd ("out.wav"));

    // Each call starts from a new HostOptions, so the test signal chosen above does not carry over
    // into this result.
    render = parsed ({"render", "in.wav", "out.flac"}, error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (render.input, inCwd ("in.wav"));
    EXPECT_EQ (render.output, inCwd ("out.flac"));

    // The trailing --set shows that options may follow the file names.
    const auto save = parsed ({"state", "save", "song.state", "--set", "FX=50%"}, error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (save.command, HostOptions::Command::stateSave);
    EXPECT_EQ (save.stateFile, inCwd ("song.state"));

    const auto load = parsed ({"state", "load", "song.state"}, error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (load.command, HostOptions::Command::stateLoad);

    EXPECT_EQ (parsed ({"params"}, error).command, HostOptions::Command::params);
    EXPECT_EQ (parsed ({"presets"}, error).command, HostOptions::Command::presets);

    for (const char* help : {"--help", "-h"})
    {
        EXPECT_EQ (parsed ({help, "--bogus"}, error).command, HostOptions::Command::help) << help;
        EXPECT_EQ (error, "") << "help ignores what follows it";
    }

    // Help on a command, asked either way, names it.
    struct HelpCase
    {
        juce::StringArray args;
        const char* topic;
    };
    // The topic keeps both words after "help state save", but is only "state" when --help comes
    // after a state command. In the fourth row -h wins over the unknown --bogus behind it, and in
    // that row and the sixth the missing or unused files raise no error.
    const HelpCase helpCases[] = {
        {{"help"}, ""},
        {{"help", "render"}, "render"},
        {{"render", "--help"}, "render"},
        {{"render", "a.wav", "-h", "--bogus"}, "render"},
        {{"help", "state", "save"}, "state save"},
        {{"state", "load", "x", "--help"}, "state"},
        {{"params", "--help"}, "params"},
    };
    for (const auto& c : helpCases)
    {
        const auto options = parsed (c.args, error);
        EXPECT_EQ (error, "") << c.args.joinIntoString (" ");
        EXPECT_EQ (options.command, HostOptions::Command::help) << c.args.joinIntoString (" ");
        EXPECT_EQ (options.helpTopic, c.topic) << c.args.joinIntoString (" ");
        // Each named topic must have help text of its own; the empty topic passes whatever getHelp
        // returns.
        EXPECT_TRUE (HostOptions::getHelp (c.topic).isNotEmpty() || juce::String (c.topic).isEmpty());
    }
    EXPECT_EQ (parsed ({"--version"}, error).command, HostOptions::Command::version);
}

TEST (HostOptions, EveryOptionLandsInItsField)
{
    juce::String error;
    const auto options =
        parsed ({"render",           "in.wav",  "out.wav", "--preset",  "Tube Drive",     "--set",
                 " Dynamics = 40% ", "--value", "FX=0.25", "--offline", "--quality",      "Ultra",
                 "--block",          "97",      "--midi",  "moves.mid", "--trim-latency", "--state",
                 "a.state",          "--bits",  "24",      "--quiet",   "--data-root",    "root",
                 "--overwrite"},
                error);
    // Stops the test at a parse error, as the field checks below would then only add noise.
    ASSERT_EQ (error, "");
    EXPECT_EQ (options.preset, "Tube Drive");
    // The size is asserted before the elements are indexed. Both --set and --value add to this one
    // list in command-line order; normalised tells them apart, false for "40%" and true for
    // "0.25". Blanks around the name and the value are gone: " Dynamics = 40% " becomes "Dynamics"
    // and "40%".
    ASSERT_EQ (options.settings.size(), 2);
    EXPECT_EQ (options.settings[0].name, "Dynamics");
    EXPECT_EQ (options.settings[0].value, "40%");
    EXPECT_FALSE (options.settings[0].normalised);
    EXPECT_EQ (options.settings[1].name, "FX");
    EXPECT_EQ (options.settings[1].value, "0.25");
    EXPECT_TRUE (options.settings[1].normalised);
    EXPECT_TRUE (options.offline);
    EXPECT_EQ (options.quality, "Ultra");
    EXPECT_EQ (options.blockSize, 97);
    EXPECT_EQ (options.midiFile, inCwd ("moves.mid"));
    EXPECT_TRUE (options.trimLatency);
    EXPECT_EQ (options.stateToLoad, inCwd ("a.state"));
    EXPECT_EQ (options.bitsPerSample, 24);
    EXPECT_TRUE (options.quiet);
    EXPECT_EQ (options.dataRoot, inCwd ("root"));
    EXPECT_TRUE (options.overwrite);
    EXPECT_FALSE (options.testSignal);

    // Values also after "=", and "--" ends the options so a file may start with dashes.
    const auto joined =
        parsed ({"render", "--bits=16", "--set=Preamp=+3dB", "--", "--in.wav", "-out.flac"}, error);
    ASSERT_EQ (error, "");
    EXPECT_EQ (joined.bitsPerSample, 16);
    // Two different equals signs are at work in "--set=Preamp=+3dB": the first ends the option's
    // name, the next splits the setting into "Preamp" and "+3dB".
    EXPECT_EQ (joined.settings[0].name, "Preamp");
    EXPECT_EQ (joined.settings[0].value, "+3dB");
    EXPECT_EQ (joined.input, inCwd ("--in.wav"));
    EXPECT_EQ (joined.output, inCwd ("-out.flac"));
    EXPECT_EQ (joined.bitsPerSample, 16);

    // Without --bits the output's type chooses.
    EXPECT_EQ (parsed ({"render", "a.wav", "b.flac"}, error).bitsPerSample, 0);
}

// Runs one table of faulty command lines through parse. Every row must be a usage error with exit
// status 2, so a row holds only what differs: the arguments, the whole message and the help topic.
TEST (HostOptions, MistakesAreReported)
{
    const auto usage = HostError::Kind::usage;
    struct Case
    {
        juce::StringArray args;
        const char* error;
        const char* topic; // the help the message points to
    };

    // The topic stays empty until a command is recognised, and is "state" for both state commands.
    // An option in the place of a value counts as a missing value, so "--preset --quiet" does not
    // name a preset "--quiet". Block sizes 0 and 65537 lie just outside the range, while "12x" and
    // "16.0" must be refused whole, not read up to the first odd character. "render out.wav
    // --trimlatency" also lacks a file, yet the unknown option is what gets reported. Messages
    // quote the argument as given, so "Preamp= " keeps its blank.
    const Case cases[] = {
        {{}, "No command given.", ""},
        {{"mix"}, "Unknown command \"mix\".", ""},
        {{"prams"}, "Unknown command \"prams\". Did you mean \"params\"?", ""},
        {{"--bits", "16"}, "The command comes first, then the options: \"--bits\" is not a command.", ""},
        {{"state"}, "\"state\" needs \"save FILE\" or \"load FILE\".", "state"},
        {{"state", "keep", "a"}, "\"state\" needs \"save FILE\" or \"load FILE\".", "state"},
        {{"help", "mix"}, "There is no command \"mix\".", ""},
        {{"render"}, "render needs IN and OUT: skorvath-host render IN OUT.", "render"},
        {{"render", "song.wav"},
         "render needs IN and OUT, got only \"song.wav\". Name the file to write as well (skorvath-host "
         "render "
         "\"song.wav\" OUT.wav), or render the built-in test signal with --test-signal OUT.",
         "render"},
        {{"render", "a", "b", "c"}, "render takes IN and OUT, got 3 files: \"a\", \"b\", \"c\".", "render"},
        {{"render", "--test-signal"}, "render --test-signal needs OUT, the file to write.", "render"},
        {{"render", "--test-signal", "a.wav", "b.wav"},
         "With --test-signal, render takes only OUT, got \"a.wav\", \"b.wav\".",
         "render"},
        {{"state", "save"}, "state save needs one FILE, got none.", "state"},
        {{"state", "load", "a", "b"}, "state load needs one FILE, got \"a\", \"b\".", "state"},
        {{"params", "extra"}, "params takes no files, got \"extra\".", "params"},
        {{"render", "a.wav", "out.wav", "--preset"}, "--preset needs a value: --preset NAME|FILE.", "render"},
        {{"render", "a.wav", "out.wav", "--preset", "--quiet"},
         "--preset needs a value: --preset NAME|FILE.",
         "render"},
        {{"render", "a.wav", "out.wav", "--set", "Dynamics"},
         "--set needs NAME=TEXT, got \"Dynamics\".",
         "render"},
        {{"render", "a.wav", "out.wav", "--value", "=0.5"}, "--value needs NAME=X, got \"=0.5\".", "render"},
        {{"render", "a.wav", "out.wav", "--set", "Preamp= "},
         "--set needs NAME=TEXT, got \"Preamp= \".",
         "render"},
        {{"render", "a.wav", "out.wav", "--block", "0"},
         "--block needs a whole number from 1 to 65536, got \"0\".",
         "render"},
        {{"render", "a.wav", "out.wav", "--block", "65537"},
         "--block needs a whole number from 1 to 65536, got \"65537\".",
         "render"},
        {{"render", "a.wav", "out.wav", "--block", "12x"},
         "--block needs a whole number from 1 to 65536, got \"12x\".",
         "render"},
        {{"render", "a.wav", "out.wav", "--bits", "20"}, "--bits takes 16, 24 or 32, got \"20\".", "render"},
        {{"render", "a.wav", "out.wav", "--bits", "16.0"},
         "--bits takes 16, 24 or 32, got \"16.0\".",
         "render"},
        {{"render", "a.wav", "out.flac", "--bits", "32"},
         "FLAC takes --bits 16 or 24, not 32; 32-bit float is written as WAV (.wav).",
         "render"},
        {{"render", "a.wav", "out.ogg", "--bits", "24"},
         "Ogg Vorbis has no bit depth to choose: leave out --bits.",
         "render"},
        {{"render", "a.wav", "out.mp3"},
         "Cannot tell which type of audio file to write from the name \"out.mp3\": end it in .wav, .aiff (or "
         ".aif), "
         ".flac or .ogg.",
         "render"},
        {{"render", "a.wav", "out.wav", "--loud", "x"}, "Unknown option --loud.", "render"},
        {{"render", "a.wav", "out.wav", "-x"}, "Unknown option -x.", "render"},
        {{"render", "out.wav", "--trimlatency"},
         "Unknown option --trimlatency. Did you mean --trim-latency?",
         "render"},
        {{"render", "a.wav", "out.wav", "--over-write"},
         "Unknown option --over-write. Did you mean --overwrite?",
         "render"},
        {{"render", "a.wav", "out.wav", "--offline=yes"}, "--offline takes no value.", "render"},
        {{"presets", "--preset", "x"}, "The option --preset is not one of \"presets\".", "presets"},
        {{"state", "load", "a", "--set", "FX=1%"}, "The option --set is not one of \"state load\".", "state"},
        {{"params", "--bits", "16"}, "The option --bits is not one of \"params\".", "params"},
    };

    for (const auto& c : cases)
    {
        // All rows share the checks below, so the trace tells which command line failed.
        SCOPED_TRACE (c.args.joinIntoString (" "));
        HostOptions options;
        const auto error = options.parse (c.args);
        EXPECT_EQ (error.kind, usage);
        EXPECT_EQ (error.getExitStatus(), 2);
        EXPECT_EQ (error.message, c.error);
        EXPECT_EQ (error.helpTopic, c.topic);
    }
}

// An unset variable in a script gives an empty value: refused by name, never taken as no
// option. Every option the help lists with a value, given apart and after "=".
TEST (HostOptions, EmptyValuesAreRefusedWithTheOptionsName)
{
    juce::StringArray checked;
    // Taking the options from the help text means that a newly listed one with a value is tried
    // without a change here.
    for (const auto& line : juce::StringArray::fromLines (HostOptions::getHelp ("render")))
    {
        const auto head = line.trim();
        // The first word is the option and the second its placeholder: a line starting "--preset
        // NAME|FILE" gives "--preset" and "NAME|FILE". An option followed by nothing, or by two
        // blanks, gives an empty form.
        const auto name = head.upToFirstOccurrenceOf (" ", false, false);
        const auto form =
            head.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
        // Option lines are indented by exactly two blanks, and a capital letter marks the
        // placeholder of a value. Lines of any other shape are skipped, flags without a value
        // among them.
        if (!line.startsWith ("  --") || form.isEmpty() || !juce::CharacterFunctions::isUpperCase (form[0]))
            continue;

        checked.add (name);
        const auto expected = name + " was given an empty value: it needs " + name + " " + form + ".";
        // Three ways to give nothing: an empty argument, one of blanks only, and nothing after
        // "=". All must lead to the same message.
        for (const auto& given :
             {juce::StringArray{name, ""}, juce::StringArray{name, "  "}, juce::StringArray{name + "="}})
        {
            juce::StringArray args{"render", "a.wav", "out.wav"};
            args.addArray (given);
            // The bar between arguments keeps an empty one visible in the trace.
            SCOPED_TRACE (args.joinIntoString (" | "));
            HostOptions options;
            const auto error = options.parse (args);
            EXPECT_EQ (error.kind, HostError::Kind::usage);
            EXPECT_EQ (error.message, expected);
        }
    }

    // Guards the loop above: if the help's layout changed and no line matched, it would pass
    // without having tested anything.
    for (const char* name : {"--quality", "--preset", "--data-root", "--state", "--set", "--cc", "--midi"})
        EXPECT_TRUE (checked.contains (name)) << name;
}

// The lookup returns the name it takes the input for, or an empty string when none is near enough.
TEST (HostOptions, NearestNameIsASlipOfAKnownName)
{
    // The two filter names differ in one digit, so "filter-1 cutof" must settle on the right one,
    // while "Filt" starts both and gets the first in the list. The escaped name holds a letter of
    // two UTF-8 bytes.
    const juce::StringArray names{"Dynamics",        "Preamp",
                                  "Filter 1 Cutoff", "Filter 2 Cutoff",
                                  "Output Volume",   juce::String::fromUTF8 ("R\xc3\xa9sonance")};
    // Far longer than any name, and expected to find none. The row with 100000 trailing blanks
    // must still find "Dynamics", so a limit on the raw length would break it.
    const auto longest = juce::String::repeatedString ("x", 100000);
    struct Case
    {
        juce::String given;
        const char* expected;
    };
    const Case cases[] = {
        {"Dynamic", "Dynamics"},               // a letter left out
        {"Dyanmics", "Dynamics"},              // two swapped
        {"dynamics!", "Dynamics"},             // one too many, in another case
        {"filter-1 cutof", "Filter 1 Cutoff"}, // blanks and dashes aside
        {"Filt", "Filter 1 Cutoff"},           // the start of a name
        {"Outpt Volme", "Output Volume"},      // two edits in eleven letters
        {juce::String::fromUTF8 ("r\xc3\xa9sonanse"), "R\xc3\xa9sonance"},
        {"Tempo", ""}, // no name is near
        {"Dy", ""},    // too short to guess from
        {"", ""},
        {"Dynamics" + juce::String::repeatedString ("s", 4), ""},              // more edits than allowed
        {longest, ""},                                                         // longer than any name
        {"Dynamics" + juce::String::repeatedString (" ", 100000), "Dynamics"}, // blanks do not count
    };
    for (const auto& c : cases)
    {
        // Cut to 40 characters, since two of the inputs run to 100000 or more.
        SCOPED_TRACE (c.given.substring (0, 40));
        // The expected text is decoded as UTF-8 because juce::String's plain char constructor is
        // meant for ASCII only.
        EXPECT_EQ (findNearestName (c.given, names), juce::String::fromUTF8 (c.expected));
    }
}
