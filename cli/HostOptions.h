#pragma once

#include <juce_core/juce_core.h>

/** What the command line asked for. Parsing never exits: errors come back as text. */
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
        help
    };

    Command command = Command::none;
    juce::File input; // empty: the built-in test signal
    juce::File output;
    juce::String preset; // a preset name or a ".skprs2" file
    struct Setting
    {
        juce::String name, value;
        bool normalised = false; // --value: a host value 0..1; --set: a display text
    };
    juce::Array<Setting> settings; // in the order given
    juce::String quality;          // a quality text for the chosen mode, or empty
    bool offline = false;
    int blockSize = 512;
    juce::File midiFile;
    bool trimLatency = false;
    juce::File stateToLoad;
    juce::File stateFile; // the FILE of "state save" / "state load"
    int bitsPerSample = 32;
    bool quiet = false;
    juce::File dataRoot; // empty: the usual user and shared data folders

    /** Returns an empty string on success, else the message to show. */
    juce::String parse (const juce::StringArray& args);

    static juce::String getUsage();

private:
    /** The steps of parse, each empty on success: the command word(s), setting where the
        options start; the option at i, moving i past its value; the files that the
        command names. */
    juce::String parseCommand (const juce::StringArray& args, int& firstOption);
    juce::String parseOption (const juce::StringArray& args, int& i);
    juce::String takeFiles (const juce::StringArray& positional);
};
