#include "cli/SignalStop.h"

#include <csignal>
#include <initializer_list>

namespace host
{

namespace
{
// Lock-free, so that the handler may touch them.
std::atomic<int> stopSignal{0};
std::atomic<int> writers{0};
static_assert (std::atomic<int>::is_always_lock_free);

extern "C" void onSignal (int signal)
{
    stopSignal.store (signal);
    // Nothing to clean up: end by the signal now, whatever the program is busy with.
    if (writers.load() == 0)
    {
        std::signal (signal, SIG_DFL);
        std::raise (signal);
    }
}
} // namespace

void SignalStop::install()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal (signal, onSignal);
}

const std::atomic<int>& SignalStop::requested()
{
    return stopSignal;
}

SignalStop::WritingScope::WritingScope()
{
    writers.fetch_add (1);
}

SignalStop::WritingScope::~WritingScope()
{
    writers.fetch_sub (1);
}

} // namespace host
