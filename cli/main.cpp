#include <atomic>
#include <csignal>

#include "cli/HostProgram.h"

namespace
{
// The signal that asked the program to stop, or 0. Lock-free, so the handler may write it.
std::atomic<int> stopSignal{0};
static_assert (std::atomic<int>::is_always_lock_free);

extern "C" void requestStop (int signal)
{
    stopSignal.store (signal);
}
} // namespace

int main (int argc, char* argv[])
{
    // Ctrl-C, a kill or a closed terminal stops a render between two blocks, so that what
    // it was writing is removed and the user's files stay as they were.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal (signal, requestStop);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (juce::CharPointer_UTF8 (argv[i]));
        status = HostProgram::run (args, &stopSignal);
    }

    // Stopped by a signal: end by it as well, so that the shell and scripts see why.
    if (const int signal = stopSignal.load(); signal != 0)
    {
        std::signal (signal, SIG_DFL);
        std::raise (signal);
    }
    return status == HostProgram::interruptedStatus ? 1 : status;
}
