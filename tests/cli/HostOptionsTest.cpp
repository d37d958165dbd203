#include <gtest/gtest.h>

#include "cli/HostOptions.h"

namespace
{
HostOptions parsed (const juce::StringArray& args, juce::String& error)
{
    HostOptions options;
    error = options.parse (args);
    return options;
}

juce::File inCwd (const juce::String& name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (name);
}
} // namespace

TEST (HostOptions, CommandsAndTheirFiles)
{
    juce::String error;

    auto render = parsed ({"render", "out.wav"}, error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (render.command, HostOptions::Command::render);
    EXPECT_EQ (render.input, juce::File());
    EXPECT_EQ (render.output, inCwd ("out.wav"));

    render = parsed ({"render", "in.wav", "out.flac"}, error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (render.input, inCwd ("in.wav"));
    EXPECT_EQ (render.output, inCwd ("out.flac"));

    const auto save = parsed ({"state", "save", "song.state", "--set", "FX=50%"}, error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (save.command, HostOptions::Command::stateSave);
    EXPECT_EQ (save.stateFile, inCwd ("song.state"));

    const auto load = parsed ({"state", "load", "song.state"}, error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (load.command, HostOptions::Command::stateLoad);

    EXPECT_EQ (parsed ({"params"}, error).command, HostOptions::Command::params);
    EXPECT_EQ (parsed ({"presets"}, error).command, HostOptions::Command::presets);

    for (const char* help : {"help", "--help", "-h"})
    {
        EXPECT_EQ (parsed ({help, "--bogus"}, error).command, HostOptions::Command::help) << help;
        EXPECT_EQ (error, "") << "help ignores what follows it";
    }
}

TEST (HostOptions, EveryOptionLandsInItsField)
{
    juce::String error;
    const auto options =
        parsed ({"render",           "in.wav",  "out.wav", "--preset",  "Tube Drive",     "--set",
                 " Dynamics = 40% ", "--value", "FX=0.25", "--offline", "--quality",      "Ultra",
                 "--block",          "97",      "--midi",  "moves.mid", "--trim-latency", "--state",
                 "a.state",          "--bits",  "24",      "--quiet",   "--data-root",    "root"},
                error);
    ASSERT_EQ (error, "");
    EXPECT_EQ (options.preset, "Tube Drive");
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
}

TEST (HostOptions, MistakesAreReported)
{
    struct Case
    {
        juce::StringArray args;
        const char* error; // the message, or its start when it ends in the usage text
    };

    const Case cases[] = {
        {{}, "No command given.\n\nUsage:"},
        {{"mix"}, "Unknown command \"mix\".\n\nUsage:"},
        {{"state"}, "\"state\" needs \"save FILE\" or \"load FILE\"."},
        {{"state", "keep", "a"}, "\"state\" needs \"save FILE\" or \"load FILE\"."},
        {{"render"}, "render needs [IN] OUT."},
        {{"render", "a", "b", "c"}, "render needs [IN] OUT."},
        {{"state", "save"}, "state save needs FILE."},
        {{"state", "load", "a", "b"}, "state load needs FILE."},
        {{"params", "extra"}, "Unexpected argument \"extra\"."},
        {{"render", "out.wav", "--preset"}, "Option --preset needs a value."},
        {{"render", "out.wav", "--set", "Dynamics"}, "--set needs NAME=VALUE, got \"Dynamics\"."},
        {{"render", "out.wav", "--value", "=0.5"}, "--value needs NAME=VALUE, got \"=0.5\"."},
        {{"render", "out.wav", "--block", "0"}, "--block needs a whole number from 1 to 65536, got \"0\"."},
        {{"render", "out.wav", "--block", "65537"},
         "--block needs a whole number from 1 to 65536, got \"65537\"."},
        {{"render", "out.wav", "--block", "12x"},
         "--block needs a whole number from 1 to 65536, got \"12x\"."},
        {{"render", "out.wav", "--bits", "20"}, "--bits takes 16, 24 or 32."},
        {{"render", "out.wav", "--loud", "x"}, "Unknown option --loud."},
    };

    for (const auto& c : cases)
    {
        juce::String error;
        parsed (c.args, error);
        const juce::String expected (c.error);
        if (expected.endsWith ("Usage:"))
            EXPECT_TRUE (error.startsWith (expected) && error.endsWith (HostOptions::getUsage()))
                << c.args.joinIntoString (" ") << ": " << error;
        else
            EXPECT_EQ (error, expected) << c.args.joinIntoString (" ");
    }
}
