/*
 * Turns the argument list into the fields of HostOptions and writes the help texts. One table of
 * option rows drives both: parsing looks an option up there to learn whether the command takes it
 * and whether it needs a value, and the help prints the same rows. parse settles the command
 * first, then walks the remaining arguments, handing options to parseOption and collecting the
 * rest as file names. takeFiles assigns those last, because their meaning depends on the command
 * and on --test-signal. The first step that returns a failed HostError ends the parse, and the
 * fields set until then keep their values.
 */
#include "cli/HostOptions.h"

#include "cli/AudioFileFormats.h"
#include "cli/NearestName.h"

namespace host
{

namespace
{
using Command = HostOptions::Command;

// Which commands an option belongs to.
enum CommandSet
{
    // Each command has a bit of its own, so a set of commands is a sum: forSound is 1 + 2 + 8 =
    // 11, and forEvery, 31, is all five bits. A further command needs the bit 32 and a larger
    // forEvery, or --data-root would be refused for it.
    forRender = 1,
    forParams = 2,
    forPresets = 4,
    forStateSave = 8,
    forStateLoad = 16,
    forSound = forRender | forParams | forStateSave, // the options that set up the sound
    forEvery = 31
};

// none, help and version give 0, which shares no bit with any row, so no option counts as theirs.
// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new command without a bit.
int bitOf (Command command)
{
    switch (command)
    {
    case Command::render:
        return forRender;
    case Command::params:
        return forParams;
    case Command::presets:
        return forPresets;
    case Command::stateSave:
        return forStateSave;
    case Command::stateLoad:
        return forStateLoad;
    case Command::none:
    case Command::help:
    case Command::version:
        break;
    }
    return 0;
}

struct OptionSpec
{
    // With the leading dashes, since findSpec compares it with the argument as typed.
    const char* name;
    const char* value; // what it takes, or null for a switch
    // A sum of CommandSet bits. An option whose sum lacks the current command's bit is refused by
    // parseOption and left out of that command's help.
    int commands;
    const char* help;
};

// The one list of options: parsing and every help text come from it. The help texts are
// wrapped to the help's width.
const OptionSpec optionSpecs[] = {
    {"--state", "FILE", forSound, "start from a saved plug-in state (see \"state save\")"},
    {"--preset", "NAME|FILE", forSound,
     "load a factory or user preset by name (\"skorvath-host presets\" lists them), the start sound a new "
     "instance has by its name, or a .skprs2 file"},
    {"--cc", "N=NAME", forSound,
     "let MIDI controller N (0 to 127) move the parameter NAME, as MIDI learn in the plug-in does; "
     "kept in the state (repeatable)"},
    {"--set", "NAME=TEXT", forSound,
     "set a parameter as it shows its value, with the unit: \"Dynamics=40%\", \"Preamp=+6dB\", "
     "\"Filter 1 Cutoff=1200Hz\", \"Signal Routing=All POST\" (repeatable, applied in order)"},
    {"--value", "NAME=X", forSound, "set a parameter to a host value from 0 to 1 (repeatable)"},
    {"--quality", "Q", forSound,
     "processing quality Draft, Normal, High or Ultra: the real-time one, or with --offline the offline one"},
    {"--offline", nullptr, forSound, "render as a host does offline, with the offline quality"},
    {"--test-signal", nullptr, forRender,
     "render a built-in test signal (4 s of drums, bass and chords, 48 kHz stereo) instead of IN"},
    {"--overwrite", nullptr, forRender | forStateSave,
     "replace the output file when it exists, keeping its permissions; a read-only one is left. "
     "The new file is a new one: other hard links to the old one keep the old content"},
    {"--bits", "N", forRender, "sample format of OUT: see the file types below"},
    {"--trim-latency", nullptr, forRender, "leave the plug-in's latency out, so OUT lines up with IN"},
    {"--midi", "FILE.mid", forRender,
     "play the MIDI file's controllers through the plug-in's MIDI CC map (kept in its state, or made "
     "with --cc)"},
    {"--block", "N", forRender, "block size in samples, 1 to 65536 (default 512)"},
    {"--quiet", nullptr, forRender | forStateSave, "print no progress and no report (warnings still show)"},
    {"--data-root", "DIR", forEvery,
     "read and write presets and settings in DIR/user and DIR/shared instead of the user's and the "
     "system's data folders; DIR must exist"},
};

// The help's width, as a terminal shows it without wrapping.
constexpr int helpWidth = 80;

// Looks for an exact, case-sensitive match, so "--bits=16" finds nothing until the part from "="
// on is cut off. The pointer leads into the static table and stays valid for the whole run.
const OptionSpec* findSpec (const juce::String& name)
{
    for (const auto& spec : optionSpecs)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

// Gives the candidates for a "did you mean" guess. --help is added by hand because it has no row
// in the table: parseOption deals with it before the lookup.
juce::StringArray optionNamesFor (int commands)
{
    juce::StringArray names;
    for (const auto& spec : optionSpecs)
        if ((spec.commands & commands) != 0)
            names.add (spec.name);
    names.add ("--help");
    return names;
}

// Builds the option rows of a help text from the table, for the commands whose bits are in
// command. The --help row is written separately at the end, as it is not in the table.
juce::String describeOptions (int command)
{
    // Two blanks and a head of 20 characters put the help text at column 22. "--bits N" has 8
    // characters and is padded with 12 blanks.
    constexpr int headWidth = 20, helpColumn = 2 + headWidth;
    juce::String text;
    for (const auto& spec : optionSpecs)
    {
        if ((spec.commands & command) == 0)
            continue;
        auto head = juce::String (spec.name) + (spec.value != nullptr ? " " + juce::String (spec.value) : "");
        text << "  " << head.paddedRight (' ', headWidth);
        // paddedRight does not shorten, so a head of 21 characters or more would push its help
        // text out of the column. Such a head keeps a line to itself and the help starts on the
        // next one.
        if (head.length() > headWidth)
            text << "\n" << juce::String::repeatedString (" ", helpColumn);
        text << HostOptions::wrap (spec.help, helpWidth, helpColumn) << "\n";
    }
    text << "  " << juce::String ("--help").paddedRight (' ', headWidth) << "show this help\n";
    return text;
}

// Used only to guess what a mistyped command meant. The comparisons in parseCommand decide what is
// accepted, so a new command has to be added in both places.
const char* const commandNames[] = {"render", "params", "presets", "state", "help"};

juce::String exitStatusText()
{
    // wrap ends its last line without a line break, so one is added for the callers that print
    // this as the end of a text.
    return HostOptions::wrap (
               "Exit status: 0 done; 1 the work failed (a file missing, unreadable, damaged or in the way, "
               "a write that failed); 2 the command line is wrong (an unknown command, option, parameter, "
               "preset or value). Interrupted (Ctrl-C), it removes what it was writing and leaves every "
               "existing file as it was.",
               helpWidth) +
           "\n";
}

// Files named on the command line are relative to the folder the program runs in.
juce::File fromWorkingFolder (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// A whole number from text with nothing else in it, or nullopt.
std::optional<int> wholeNumber (const juce::String& text, int lowest, int highest)
{
    // Nine digits at most keep getIntValue from overflowing: 999999999 is below the int limit of
    // 2147483647. Since only digits pass, "-1", "+5" and "1.5" are refused, while "007" gives 7.
    if (text.isEmpty() || text.length() > 9 || !text.containsOnly ("0123456789"))
        return std::nullopt;
    const int n = text.getIntValue();
    if (n < lowest || n > highest)
        return std::nullopt;
    return n;
}
} // namespace

// Besides appearing in messages, this text is the help topic that usageError and parseOption pass
// on, so a word changed here has to be changed in getHelp too. none gives an empty string, which
// stands for the general help.
juce::String HostOptions::getCommandName (Command command)
{
    switch (command)
    {
    case Command::render:
        return "render";
    case Command::params:
        return "params";
    case Command::presets:
        return "presets";
    case Command::stateSave:
        return "state save";
    case Command::stateLoad:
        return "state load";
    case Command::help:
        return "help";
    case Command::version:
        return "--version";
    case Command::none:
        break;
    }
    return {};
}

// The lines here are broken by hand and do not pass through wrap, so whoever lengthens a
// description has to keep it within the help's width. Only the exit statuses are wrapped.
juce::String HostOptions::getUsage()
{
    return "Usage: skorvath-host COMMAND [FILES] [OPTIONS]\n"
           "\n"
           "Renders audio files through Skorvath 2, lists its parameters and presets, and\n"
           "writes or reads its state, as a plug-in host does.\n"
           "\n"
           "Commands:\n"
           "  render IN OUT         process the audio file IN into the new audio file OUT\n"
           "  render --test-signal OUT\n"
           "                        process a built-in test signal into OUT\n"
           "  params                list the parameters: value, default, range or choices\n"
           "  presets               list the factory and user presets\n"
           "  state save FILE       write the plug-in's state after the options to FILE\n"
           "  state load FILE       read a state file and list the parameters it sets\n"
           "  help [COMMAND]        show this help, or a command's (also COMMAND --help)\n"
           "  --version             show the program's version\n"
           "\n"
           "Examples:\n"
           "  skorvath-host render song.wav song-driven.wav --preset \"Tube Drive\"\n"
           "  skorvath-host help render\n"
           "\n" +
           exitStatusText();
}

// An empty result means that there is no such topic, and parseCommand relies on it to refuse "help
// foo". An empty topic gives an empty result as well, so HostProgram::run chooses getUsage for it
// instead of calling this.
juce::String HostOptions::getHelp (const juce::String& topic)
{
    // This makes "help Render" work, although the command itself has to be typed in lower case.
    const auto t = topic.trim().toLowerCase();

    // The text on readable formats is inserted before wrapping, so the line breaks adapt to its
    // length.
    if (t == "render")
        return "Usage: skorvath-host render IN OUT [OPTIONS]\n"
               "       skorvath-host render --test-signal OUT [OPTIONS]\n"
               "\n" +
               wrap ("Processes the audio file IN through Skorvath 2 into OUT, block by block as a host "
                     "does, with the latency's worth of tail. IN is " +
                         getReadableFormatsText() +
                         ", mono or stereo. OUT must not exist unless --overwrite is given, is never IN, "
                         "is only ever a regular file, and appears only once it is complete. The options "
                         "set up the sound in this order: --state, --preset, --cc, then --set and --value "
                         "as given, then --quality.",
                     helpWidth) +
               "\n"
               "\n"
               "Options:\n" +
               describeOptions (forRender) +
               "\n"
               "OUT's type follows its name:\n" +
               OutputFormat::describeAll() +
               "\n"
               "Examples:\n"
               "  skorvath-host render song.wav song-tube.flac --preset \"Tube Drive\" --bits 16\n"
               "  skorvath-host render song.wav song-hot.wav --set \"Preamp=+12dB\" --trim-latency\n"
               "  skorvath-host render --test-signal demo.wav --overwrite\n";

    if (t == "params")
        return "Usage: skorvath-host params [OPTIONS]\n"
               "\n" +
               wrap (
                   "Lists every parameter a host sees, with its value after the options, its default, its "
                   "unit, the MIDI controller that moves it and its range or choices, then the processing "
                   "qualities. --set takes a value as the Value column shows it. The table fits 80 columns; "
                   "on a terminal of 112 columns or more the ranges and choices stand beside the values.",
                   helpWidth) +
               "\n\n"
               "Options:\n" +
               describeOptions (forParams);

    if (t == "presets")
        return "Usage: skorvath-host presets [OPTIONS]\n"
               "\n" +
               wrap ("Lists the start sound (what a new instance holds), then the factory presets and the "
                     "user's own presets with their tags; a preset that cannot be loaded is marked with the "
                     "reason. --preset takes their names, the start sound's too.",
                     helpWidth) +
               "\n"
               "\n"
               "Options:\n" +
               describeOptions (forPresets);

    // The three topics share one text, so usageError can name plain "state" for both commands. The
    // options are listed separately, because state load takes far fewer than state save.
    if (t == "state" || t == "state save" || t == "state load")
        return "Usage: skorvath-host state save FILE [OPTIONS]\n"
               "       skorvath-host state load FILE [OPTIONS]\n"
               "\n" +
               wrap (
                   "A state file holds the plug-in's whole state as a host stores it in a project: every "
                   "parameter, the processing qualities and the MIDI CC map. \"state save\" writes the state "
                   "that the options set up (FILE must not exist unless --overwrite is given); \"state "
                   "load\" "
                   "reads FILE and lists the parameters and qualities it sets, with a warning for each value "
                   "in it that the plug-in cannot take as it is. \"render --state FILE\" renders with it.",
                   helpWidth) +
               "\n"
               "\n"
               "Options of state save:\n" +
               describeOptions (forStateSave) + "\nOptions of state load:\n" + describeOptions (forStateLoad);

    if (t == "help")
        return "Usage: skorvath-host help [COMMAND]\n\nShows the general help, or a command's.\n";

    return {};
}

// Fills each line with as many words as fit and starts a new one when the next word would pass
// width. The result has no line break at its end, so the caller decides what follows.
juce::String HostOptions::wrap (const juce::String& text, int width, int indent)
{
    const auto margin = juce::String::repeatedString (" ", indent);
    // fromTokens splits at single characters, so a blank line is first turned into one "\r" to
    // split at. A "\r" already in the text would therefore start a new paragraph too.
    const auto paragraphs = juce::StringArray::fromTokens (text.replace ("\n\n", "\r"), "\r", "");
    juce::String result;
    // Lives outside the loop on purpose: only the very first line of the whole text goes without
    // the margin, not the first line of each paragraph.
    bool firstLine = true;

    for (int p = 0; p < paragraphs.size(); ++p)
    {
        // Holds the words without the margin, so the width test has to add indent itself. With
        // width 80 and indent 22, a line of 50 characters still takes a word of 7 (22 + 50 + 1 + 7
        // = 80), while a word of 8 starts the next line.
        juce::String line;

        for (const auto& word : juce::StringArray::fromTokens (paragraphs[p], " \n", ""))
        {
            // Two separators in a row give an empty token. Skipping it makes runs of blanks and
            // single line breaks in the text collapse into one blank.
            if (word.isEmpty())
                continue;

            // A word longer than a line gets a line of its own.
            if (line.isNotEmpty() && indent + line.length() + 1 + word.length() > width)
            {
                result << (firstLine ? juce::String() : margin) << line << "\n";
                firstLine = false;
                line.clear();
            }

            line << (line.isEmpty() ? juce::String() : juce::String (" ")) << word;
        }

        // The loop writes a line only when the next word does not fit, so the paragraph's last
        // line is still waiting here.
        result << (firstLine ? juce::String() : margin) << line;
        firstLine = false;

        if (p + 1 < paragraphs.size())
            result << "\n\n";
    }

    return result;
}

// Remembers the first text given for an option. The same text again only adds a warning, and a
// different one fails. The texts are compared as typed, so "--block 512" and "--block 0512" count
// as different although both mean 512.
HostError HostOptions::takeOnce (const juce::String& option, const juce::String& value)
{
    // A second, different value would leave the result to a guess.
    const auto earlier = givenOnce.find (option);

    if (earlier == givenOnce.end())
    {
        givenOnce[option] = value;
        return {};
    }

    if (earlier->second != value)
        return usageError (option + " was given twice, as \"" + earlier->second + "\" and as \"" + value +
                           "\": give it once.");

    warnings.add (option + " \"" + value + "\" was given twice; once is enough.");
    return {};
}

// Adds the help topic that the "Try ..." hint shows, taken from the current command. parseCommand
// calls HostError::usage itself, because the command is not settled while it runs.
HostError HostOptions::usageError (const juce::String& text) const
{
    return HostError::usage (text, command == Command::stateSave || command == Command::stateLoad
                                       ? juce::String ("state")
                                       : getCommandName (command));
}

// Expects a fresh HostOptions: settings, controllers, warnings and givenOnce are only added to, so
// a second call on the same object would mix two command lines.
HostError HostOptions::parse (const juce::StringArray& args)
{
    int first = 1;
    // Help and version need no files or options, so the parse ends here and whatever follows them
    // is not looked at.
    if (auto error = parseCommand (args, first);
        error.failed() || command == Command::help || command == Command::version)
        return error;

    juce::StringArray positional;
    for (int i = first; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // After "--" every argument is a file name, which makes names with a leading dash
        // possible: "render -- -in.wav out.wav". The inner loop uses up the remaining arguments.
        if (arg == "--")
        {
            for (++i; i < args.size(); ++i)
                positional.add (args[i]);
            break;
        }

        // A lone "-" is too short to be an option and is collected as a file name. Options and
        // file names may be mixed in any order.
        if (arg.length() > 1 && arg.startsWithChar ('-'))
        {
            if (auto error = parseOption (args, i); error.failed())
                return error;
            // parseOption turns the command into help when it meets --help. Stopping here keeps
            // takeFiles from complaining, so "render --help" works without IN and OUT.
            if (command == Command::help)
                return {};
        }
        else
            positional.add (arg);
    }

    // Has to wait until all options are read, since they may follow the names: in "render demo.wav
    // --test-signal --bits 16" the single name is OUT only because of the switch after it.
    return takeFiles (positional);
}

// Sets command from the first word, or from the first two for state, and firstOption to the index
// of the argument after them.
HostError HostOptions::parseCommand (const juce::StringArray& args, int& firstOption)
{
    if (args.isEmpty())
        return HostError::usage ("No command given.");

    const auto& verb = args[0];
    firstOption = 1;

    if (verb == "render")
        command = Command::render;
    else if (verb == "params")
        command = Command::params;
    else if (verb == "presets")
        command = Command::presets;
    else if (verb == "--version" || verb == "-V" || verb == "version")
        command = Command::version;
    else if (verb == "help" || verb == "--help" || verb == "-h")
    {
        command = Command::help;
        // Only the word "help" takes a topic; "--help" and "-h" in its place lead to the general
        // help. A next argument with a leading dash is not taken as a topic either.
        if (verb == "help" && args.size() > 1 && !args[1].startsWith ("-"))
        {
            helpTopic = args[1];
            // "help state save" arrives as two arguments and is joined to "state save", one of the
            // topics getHelp knows.
            if (args.size() > 2 && args[1] == "state" && !args[2].startsWith ("-"))
                helpTopic << " " << args[2];
            // Checked while an error can still be reported, so that run never prints an empty help
            // text.
            if (getHelp (helpTopic).isEmpty())
                return HostError::usage ("There is no command \"" + helpTopic + "\".");
        }
    }
    else if (verb == "state")
    {
        if (args.size() < 2 || (args[1] != "save" && args[1] != "load"))
        {
            // The second word may be a request for help instead of save or load, and it is then
            // answered with the help of state.
            if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h"))
            {
                command = Command::help;
                helpTopic = "state";
                return {};
            }
            return HostError::usage ("\"state\" needs \"save FILE\" or \"load FILE\".", "state");
        }
        command = args[1] == "save" ? Command::stateSave : Command::stateLoad;
        // The second word is used up as well: in "state save FILE --quiet" the file is args[2].
        firstOption = 2;
    }
    else if (verb.startsWith ("-"))
        return HostError::usage ("The command comes first, then the options: \"" + verb +
                                 "\" is not a command.");
    else
    {
        juce::String text = "Unknown command \"" + verb + "\".";
        juce::StringArray commands (commandNames, (int)std::size (commandNames));
        if (auto near = findNearestName (verb, commands); near.isNotEmpty())
            text << " Did you mean \"" << near << "\"?";
        return HostError::usage (text);
    }

    return {};
}

// On entry args[i] is the option. When its value is the next argument, i is moved onto that value,
// so that the loop in parse steps past both: for "render a.wav b.wav --block 256" i goes from 3 to
// 4.
HostError HostOptions::parseOption (const juce::StringArray& args, int& i)
{
    const auto& arg = args[i];
    // Cut at the first "=" only, so later ones stay in the value: "--set=Preamp=+6dB" gives the
    // name "--set" and the value "Preamp=+6dB".
    const auto name = arg.upToFirstOccurrenceOf ("=", false, false);
    const bool inlineValue = arg.contains ("=");
    const auto self = getCommandName (command);
    const int commandBit = bitOf (command);

    if (name == "--help" || name == "-h")
    {
        // Worked out before command becomes help, because the test needs the command that was
        // typed.
        helpTopic =
            command == Command::stateSave || command == Command::stateLoad ? juce::String ("state") : self;
        command = Command::help;
        return {};
    }

    const auto* spec = findSpec (name);
    if (spec == nullptr)
    {
        juce::String text = "Unknown option " + name + ".";
        // Only the options of this command are candidates, so the guess is never one that the next
        // check would refuse.
        if (auto near = findNearestName (name, optionNamesFor (commandBit)); near.isNotEmpty())
            text << " Did you mean " << near << "?";
        return usageError (text);
    }
    if ((spec->commands & commandBit) == 0)
        return usageError ("The option " + name + " is not one of \"" + self + "\".");

    // Text after "=" is used first, else the next argument. An argument that is exactly an
    // option's name is not taken: "--preset --quiet" reports a missing value instead of looking
    // for a preset called "--quiet".
    juce::String value;
    if (spec->value == nullptr)
    {
        // Without this "--quiet=no" would turn quiet on.
        if (inlineValue)
            return usageError (name + " takes no value.");
    }
    else if (inlineValue)
        value = arg.fromFirstOccurrenceOf ("=", false, false);
    else if (i + 1 < args.size() && !(args[i + 1].startsWith ("--") && findSpec (args[i + 1]) != nullptr))
        value = args[++i];
    else
        return usageError (name + " needs a value: " + name + " " + spec->value + ".");

    // An empty value is what a script's unset variable gives: never the same as no option.
    if (spec->value != nullptr && value.trim().isEmpty())
        return usageError (name + " was given an empty value: it needs " + name + " " + spec->value + ".");

    // --set, --value and --cc are repeatable and keep every occurrence, so they skip this check.
    // The others pass it before storeValue, so a second, different value never replaces the first.
    if (spec->value != nullptr && name != "--set" && name != "--value" && name != "--cc")
        if (auto error = takeOnce (name, value); error.failed())
            return error;

    // Switches are handled here and options with a value in storeValue, both by name. A row added
    // to the table alone would be accepted and have no effect, as storeValue returns no error for
    // a name it does not know.
    if (name == "--offline")
        offline = true;
    else if (name == "--trim-latency")
        trimLatency = true;
    else if (name == "--quiet")
        quiet = true;
    else if (name == "--overwrite")
        overwrite = true;
    else if (name == "--test-signal")
        testSignal = true;
    else
        return storeValue (name, value);

    return {};
}

// Checks the form of a value and stores it. Whether a preset, parameter or quality of that name
// exists is not checked here.
HostError HostOptions::storeValue (const juce::String& name, const juce::String& value)
{
    if (name == "--preset")
        preset = value;
    else if (name == "--set" || name == "--value")
    {
        // Both sides are trimmed, so "Filter 1 Cutoff = 1200Hz" gives "Filter 1 Cutoff" and
        // "1200Hz", with the blanks inside the name kept.
        const auto parameterName = value.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = value.fromFirstOccurrenceOf ("=", false, false).trim();
        if (!value.contains ("=") || parameterName.isEmpty() || text.isEmpty())
            return usageError (name + " needs NAME=" + (name == "--set" ? "TEXT" : "X") + ", got \"" + value +
                               "\".");
        // Both options share one list, which keeps the order in which they were mixed on the
        // command line. The last member tells them apart.
        settings.add ({parameterName, text, name == "--value"});
    }
    else if (name == "--cc")
    {
        const auto number = value.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto parameterName = value.fromFirstOccurrenceOf ("=", false, false).trim();
        // The result is empty for "128=Dynamics" or "x=Dynamics", so it is tested before *cc is
        // read below.
        const auto cc = wholeNumber (number, 0, 127);
        if (!value.contains ("=") || !cc || parameterName.isEmpty())
            return usageError ("--cc needs N=NAME, a controller number from 0 to 127 and a parameter, as in "
                               "--cc \"1=Dynamics\"; got \"" +
                               value + "\".");
        controllers.add ({*cc, parameterName});
    }
    else if (name == "--quality")
        quality = value;
    else if (name == "--block")
    {
        const auto n = wholeNumber (value, 1, 65536);
        if (!n)
            return usageError ("--block needs a whole number from 1 to 65536, got \"" + value + "\".");
        blockSize = *n;
    }
    else if (name == "--bits")
    {
        // The range is only a coarse bound; the list of three sizes decides. Whether OUT's type
        // can hold that size is left to takeFiles, as OUT may not be known yet.
        const auto n = wholeNumber (value, 1, 64);
        if (!n || (*n != 16 && *n != 24 && *n != 32))
            return usageError ("--bits takes 16, 24 or 32, got \"" + value + "\".");
        bitsPerSample = *n;
    }
    else if (name == "--midi")
        midiFile = fromWorkingFolder (value);
    else if (name == "--state")
        stateToLoad = fromWorkingFolder (value);
    else if (name == "--data-root")
        dataRoot = fromWorkingFolder (value);

    return {};
}

// Checks the number of names against what the command takes, then stores them as files relative to
// the working folder.
HostError HostOptions::takeFiles (const juce::StringArray& positional)
{
    auto quotedList = [&positional]
    {
        juce::StringArray quoted;
        for (const auto& p : positional)
            quoted.add ("\"" + p + "\"");
        return quoted.joinIntoString (", ");
    };

    switch (command)
    {
    case Command::render:
        // With the test signal the only name is OUT, and input stays empty.
        if (testSignal)
        {
            if (positional.size() != 1)
                return usageError (positional.isEmpty()
                                       ? juce::String ("render --test-signal needs OUT, the file to write.")
                                       : "With --test-signal, render takes only OUT, got " + quotedList() +
                                             ".");
            output = fromWorkingFolder (positional[0]);
        }
        else if (positional.size() == 2)
        {
            input = fromWorkingFolder (positional[0]);
            output = fromWorkingFolder (positional[1]);
        }
        else if (positional.size() == 1)
            return usageError ("render needs IN and OUT, got only \"" + positional[0] +
                               "\". Name the file to write as well (skorvath-host render " +
                               positional[0].quoted() +
                               " OUT.wav), or render the built-in test signal with --test-signal OUT.");
        else if (positional.isEmpty())
            return usageError ("render needs IN and OUT: skorvath-host render IN OUT.");
        else
            return usageError ("render takes IN and OUT, got " + juce::String (positional.size()) +
                               " files: " + quotedList() + ".");

        // This needs both OUT and --bits, so it comes after the names are assigned. bitsPerSample
        // is 0 when --bits was not given, and an empty text means that there is nothing to object
        // to.
        if (auto bits = OutputFormat::checkBits (output, bitsPerSample); bits.isNotEmpty())
            return usageError (bits);
        break;

    case Command::stateSave:
    case Command::stateLoad:
        if (positional.size() != 1)
            return usageError (getCommandName (command) + " needs one FILE, got " +
                               (positional.isEmpty() ? juce::String ("none") : quotedList()) + ".");
        stateFile = fromWorkingFolder (positional[0]);
        break;

    case Command::params:
    case Command::presets:
        if (!positional.isEmpty())
            return usageError (getCommandName (command) + " takes no files, got " + quotedList() + ".");
        break;

    // Not reached from parse: it returns earlier for help and version, and parseCommand fails
    // instead of leaving none.
    case Command::none:
    case Command::help:
    case Command::version:
        break;
    }

    return {};
}

} // namespace host
