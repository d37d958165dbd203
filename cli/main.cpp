#include <csignal>

#include "cli/HostProgram.h"
#include "cli/SignalStop.h"

int main (int argc, char* argv[])
{
    // Ctrl-C, a kill or a closed terminal ends the program within moments; a render it
    // stops between two blocks, so that what it was writing is removed and the user's
    // files stay as they were.
    host::SignalStop::install();

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (juce::CharPointer_UTF8 (argv[i]));
        status = host::HostProgram::run (args, &host::SignalStop::requested());
    }

    // Stopped by a signal: end by it as well, so that the shell and scripts see why.
    if (const int signal = host::SignalStop::requested().load(); signal != 0)
    {
        std::signal (signal, SIG_DFL);
        std::raise (signal);
    }
    return status == host::HostProgram::interruptedStatus ? 1 : status;
}
