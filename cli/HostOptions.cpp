#include "cli/HostOptions.h"

namespace
{
bool takeValue (const juce::StringArray& args, int& i, juce::String& value)
{
    if (i + 1 >= args.size())
        return false;
    value = args[++i];
    return true;
}

// Files named on the command line are relative to the folder the program runs in.
juce::File fromWorkingFolder (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

juce::String HostOptions::getUsage()
{
    return "Usage:\n"
           "  skorvath-host render [IN] OUT [options]   process IN (or a built-in test signal) into OUT\n"
           "  skorvath-host params [options]            list the host parameters with their texts\n"
           "  skorvath-host presets                     list the factory and user presets with their tags\n"
           "  skorvath-host state save FILE [options]   write the plug-in state after the options\n"
           "  skorvath-host state load FILE             read a state and list the parameters it sets\n"
           "\n"
           "Options:\n"
           "  --preset NAME|FILE.skprs2   load a factory or user preset, or a preset file\n"
           "  --set NAME=TEXT             set a parameter to a text as it shows it (\"40%\", \"-3dB\", "
           "\"1200Hz\",\n"
           "                              \"SIDE / PRE / POST\")\n"
           "  --value NAME=X              set a parameter to a host value from 0 to 1\n"
           "  --offline                   render as a host does offline (uses the offline quality)\n"
           "  --quality Draft|Normal|High|Ultra\n"
           "                              the quality of the chosen mode (real-time unless --offline)\n"
           "  --block N                   block size in samples (default 512)\n"
           "  --midi FILE.mid             play the file's MIDI through the plug-in (CC map)\n"
           "  --trim-latency              drop the latency so OUT lines up with IN\n"
           "  --state FILE                load a saved state before everything else\n"
           "  --bits 16|24|32             output sample format (default 32-bit float)\n"
           "  --quiet                     no progress or report\n"
           "  --data-root DIR             use DIR/user and DIR/shared instead of the user's and the\n"
           "                              system's data folders (presets, settings)\n";
}

juce::String HostOptions::parse (const juce::StringArray& args)
{
    int first = 1;
    if (auto error = parseCommand (args, first); error.isNotEmpty() || command == Command::help)
        return error;

    juce::StringArray positional;
    for (int i = first; i < args.size(); ++i)
    {
        if (!args[i].startsWith ("--"))
            positional.add (args[i]);
        else if (auto error = parseOption (args, i); error.isNotEmpty())
            return error;
    }

    return takeFiles (positional);
}

juce::String HostOptions::parseCommand (const juce::StringArray& args, int& firstOption)
{
    if (args.isEmpty())
        return "No command given.\n\n" + getUsage();

    const auto& verb = args[0];
    firstOption = 1;

    if (verb == "render")
        command = Command::render;
    else if (verb == "params")
        command = Command::params;
    else if (verb == "presets")
        command = Command::presets;
    else if (verb == "help" || verb == "--help" || verb == "-h")
        command = Command::help;
    else if (verb == "state")
    {
        if (args.size() < 2 || (args[1] != "save" && args[1] != "load"))
            return "\"state\" needs \"save FILE\" or \"load FILE\".";
        command = args[1] == "save" ? Command::stateSave : Command::stateLoad;
        firstOption = 2;
    }
    else
        return "Unknown command \"" + verb + "\".\n\n" + getUsage();

    return {};
}

juce::String HostOptions::parseOption (const juce::StringArray& args, int& i)
{
    const auto& arg = args[i];
    juce::String value;

    if (arg == "--offline")
        offline = true;
    else if (arg == "--trim-latency")
        trimLatency = true;
    else if (arg == "--quiet")
        quiet = true;
    else if (!takeValue (args, i, value))
        return "Option " + arg + " needs a value.";
    else if (arg == "--preset")
        preset = value;
    else if (arg == "--set" || arg == "--value")
    {
        const auto name = value.upToFirstOccurrenceOf ("=", false, false).trim();
        if (!value.contains ("=") || name.isEmpty())
            return arg + " needs NAME=VALUE, got \"" + value + "\".";
        settings.add ({name, value.fromFirstOccurrenceOf ("=", false, false).trim(), arg == "--value"});
    }
    else if (arg == "--quality")
        quality = value;
    else if (arg == "--block")
    {
        blockSize = value.getIntValue();
        if (!value.containsOnly ("0123456789") || blockSize < 1 || blockSize > 65536)
            return "--block needs a whole number from 1 to 65536, got \"" + value + "\".";
    }
    else if (arg == "--midi")
        midiFile = fromWorkingFolder (value);
    else if (arg == "--state")
        stateToLoad = fromWorkingFolder (value);
    else if (arg == "--data-root")
        dataRoot = fromWorkingFolder (value);
    else if (arg == "--bits")
    {
        bitsPerSample = value.getIntValue();
        if (bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32)
            return "--bits takes 16, 24 or 32.";
    }
    else
        return "Unknown option " + arg + ".";

    return {};
}

juce::String HostOptions::takeFiles (const juce::StringArray& positional)
{
    switch (command)
    {
    case Command::render:
        if (positional.size() == 1)
            output = fromWorkingFolder (positional[0]);
        else if (positional.size() == 2)
        {
            input = fromWorkingFolder (positional[0]);
            output = fromWorkingFolder (positional[1]);
        }
        else
            return "render needs [IN] OUT.";
        break;

    case Command::stateSave:
    case Command::stateLoad:
        if (positional.size() != 1)
            return "state " + juce::String (command == Command::stateSave ? "save" : "load") + " needs FILE.";
        stateFile = fromWorkingFolder (positional[0]);
        break;

    case Command::params:
    case Command::presets:
        if (!positional.isEmpty())
            return "Unexpected argument \"" + positional[0] + "\".";
        break;

    case Command::none:
    case Command::help:
        break;
    }

    return {};
}
