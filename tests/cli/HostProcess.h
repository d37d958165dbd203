#pragma once

#include <juce_core/juce_core.h>

/** How a run of the host program ended and what it printed. */
struct HostRun
{
    int exitCode = -1;     // the status it exited with, or -1 when a signal ended it
    int signal = 0;        // the signal that ended it, or 0
    bool timedOut = false; // it ran past the time it was given and was killed
    juce::String out, err;
    juce::String output; // out and err together, for checks that do not care which
};

/** The built host program run as a user runs it: its own process, in a working folder,
    with HOME pointed at a test folder, its standard output and error apart. */
class HostProcess
{
public:
    HostProcess (const juce::StringArray& args, const juce::File& workingFolder, const juce::File& home);
    /** Kills the program if it still runs. */
    ~HostProcess();

    bool started() const { return pid > 0; }
    void sendSignal (int signal);
    /** Whether the program has its own handler for the signal (it has set up its handlers). */
    bool handlesSignal (int signal) const;
    /** Reads its output to the end and waits for it to end; past timeoutMs (when not
        negative) it is killed, and the run says so. */
    HostRun wait (int timeoutMs = -1);

    static HostRun run (const juce::StringArray& args, const juce::File& workingFolder,
                        const juce::File& home);

private:
    int pid = -1;
    int outPipe = -1, errPipe = -1;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE (HostProcess)
};
