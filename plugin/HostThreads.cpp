#include "plugin/HostThreads.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace HostThreads
{
bool isOwnMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    // JUCE knows the threads it started; a host's threads and a program's main thread are
    // not among them.
    return manager != nullptr && manager->isThisTheMessageThread() &&
           juce::Thread::getCurrentThread() != nullptr;
}

MessageThreadHold::MessageThreadHold (int limitMilliseconds)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return;

    if (manager->currentThreadHasLockedMessageManager())
    {
        held = true;
        return;
    }

    // The lock waits until the message thread takes its request; a watchdog calls the wait
    // off when the limit passes.
    std::mutex mutex;
    std::condition_variable finishedWaiting;
    bool finished = false;

    std::thread watchdog (
        [&]
        {
            std::unique_lock<std::mutex> guard (mutex);

            if (!finishedWaiting.wait_for (guard, std::chrono::milliseconds (limitMilliseconds),
                                           [&] { return finished; }))
                lock.abort();
        });

    held = lock.tryEnter();

    {
        const std::lock_guard<std::mutex> guard (mutex);
        finished = true;
    }

    finishedWaiting.notify_one();
    watchdog.join();
}

MessageThreadHold::~MessageThreadHold()
{
    if (held)
        lock.exit();
}
} // namespace HostThreads
