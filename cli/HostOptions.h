#pragma once

#include <juce_core/juce_core.h>

#include <map>

#include "cli/HostError.h"

namespace host
{

/** What the command line asked for. Parsing never exits and never touches a file: errors
    come back as usage errors. */
struct HostOptions
{
    enum class Command
    {
        none,
        render,
        params,
        presets,
        stateSave,
        stateLoad,
        help,
        version
    };

    Command command = Command::none;
    juce::String helpTopic; // for help: the command asked about ("render", "state"), or empty

    juce::File input;        // empty with testSignal
    bool testSignal = false; // render the built-in test signal instead of a file
    juce::File output;
    juce::String preset; // a preset name or a ".skprs2" file
    struct Setting
    {
        juce::String name, value;
        bool normalised = false; // --value: a host value 0..1; --set: a display text
    };
    juce::Array<Setting> settings; // in the order given
    struct Controller
    {
        int cc = 0;
        juce::String name; // the parameter the controller moves
    };
    juce::Array<Controller> controllers; // --cc, in the order given
    juce::String quality;                // a quality text for the chosen mode, or empty
    bool offline = false;
    int blockSize = 512;
    juce::File midiFile;
    bool trimLatency = false;
    juce::File stateToLoad;
    juce::File stateFile;  // the FILE of "state save" / "state load"
    int bitsPerSample = 0; // 0: the output type's own default
    bool overwrite = false;
    bool quiet = false;
    juce::File dataRoot; // empty: the usual user and shared data folders

    /** What the command line asked for that does no harm but is worth saying: an option
        given twice with the same value. */
    juce::StringArray warnings;

    /** Reads the arguments after the program's name. */
    HostError parse (const juce::StringArray& args);

    /** The command's word(s) as typed: "render", "state save". */
    static juce::String getCommandName (Command command);

    /** The general help: every command, the exit statuses. Every help fits 80 columns. */
    static juce::String getUsage();
    /** The help of one command ("render", "state", "state save", ...), or empty when there
        is no such command. */
    static juce::String getHelp (const juce::String& topic);

    /** The text's paragraphs (apart at blank lines) wrapped at words into lines that end by
        column width when each starts at column indent: every line but the first gets the
        indent (the caller has written as much before the first). */
    static juce::String wrap (const juce::String& text, int width, int indent = 0);

private:
    HostError parseCommand (const juce::StringArray& args, int& firstOption);
    HostError parseOption (const juce::StringArray& args, int& i);
    /** Takes the value of an option known to take one into its field. */
    HostError storeValue (const juce::String& name, const juce::String& value);
    HostError takeFiles (const juce::StringArray& positional);
    HostError usageError (const juce::String& text) const;
    HostError takeOnce (const juce::String& option, const juce::String& value);

    std::map<juce::String, juce::String> givenOnce; // options that take one value: what they got
};

} // namespace host
