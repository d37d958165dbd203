#include "parameters/RealtimeAsyncUpdater.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include <semaphore.h>

RealtimeAsyncUpdater::~RealtimeAsyncUpdater()
{
    if (auto* current = poller.load())
        current->detach (*this);
}

void RealtimeAsyncUpdater::triggerFromAnyThread()
{
    auto* current = poller.load();

    if (current == nullptr || current->isMessageThread())
    {
        triggerAsyncUpdate();
        return;
    }

    // The flag first: a poll that sees the request then also sees the flag.
    deferred.exchange (1);
    current->requestPoll();
}

bool RealtimeAsyncUpdater::isMessageThread() const noexcept
{
    if (auto* current = poller.load())
        return current->isMessageThread();

    return juce::MessageManager::existsAndIsCurrentThread();
}

//==============================================================================
namespace
{
// The one thread that turns wake-ups from other threads into posted polls. It sleeps on a
// semaphore, so an idle process spends nothing on it.
class PollWaker
{
public:
    static PollWaker& get()
    {
        static PollWaker waker;
        return waker;
    }

    void add (RealtimeUpdatePoller& poller)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        pollers.push_back (&poller);
    }

    // Waits for a scan that is under way, so the poller is never used after it goes.
    void remove (RealtimeUpdatePoller& poller)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        pollers.erase (std::remove (pollers.begin(), pollers.end(), &poller), pollers.end());
    }

    // Any thread: neither locks nor allocates.
    void wake() noexcept
    {
        if (!awake.exchange (true))
            ::sem_post (&semaphore);
    }

private:
    PollWaker()
    {
        ::sem_init (&semaphore, 0, 0);
        thread = std::thread ([this] { run(); });
    }

    ~PollWaker()
    {
        stopping.store (true);
        ::sem_post (&semaphore);
        thread.join();
        ::sem_destroy (&semaphore);
    }

    void run()
    {
        for (;;)
        {
            while (::sem_wait (&semaphore) != 0 && errno == EINTR)
            {
            }

            if (stopping.load())
                return;

            // A wake-up after this point posts the semaphore again.
            awake.store (false);

            const std::lock_guard<std::mutex> guard (mutex);

            for (auto* poller : pollers)
                poller->postPollIfRequested();
        }
    }

    std::mutex mutex; // the poller list; never taken by the audio thread
    std::vector<RealtimeUpdatePoller*> pollers;
    sem_t semaphore;
    std::atomic<bool> awake{false}, stopping{false};
    std::thread thread;
};
} // namespace

RealtimeUpdatePoller::RealtimeUpdatePoller()
{
    noteMessageThread();
    PollWaker::get().add (*this);
}

void RealtimeUpdatePoller::noteMessageThread()
{
    // Never called on the audio thread: JUCE's test locks.
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread.store (juce::Thread::getCurrentThreadId());
}

void RealtimeUpdatePoller::requestPoll() noexcept
{
    requested.store (1);
    PollWaker::get().wake();
}

void RealtimeUpdatePoller::postPollIfRequested()
{
    if (requested.load() != 0)
        triggerAsyncUpdate();
}

void RealtimeUpdatePoller::handleAsyncUpdate()
{
    noteMessageThread();
    poll();
}

RealtimeUpdatePoller::~RealtimeUpdatePoller()
{
    PollWaker::get().remove (*this);
    cancelPendingUpdate();

    const juce::ScopedLock sl (lock);

    for (auto* updater : updaters)
        updater->poller.store (nullptr);

    updaters.clear();
}

void RealtimeUpdatePoller::attach (RealtimeAsyncUpdater& updater)
{
    auto* previous = updater.poller.load();

    if (previous == this)
        return;

    if (previous != nullptr)
        previous->detach (updater);

    noteMessageThread();

    const juce::ScopedLock sl (lock);
    updaters.add (&updater);
    updater.poller.store (this);

    // A trigger deferred while it belonged elsewhere is not lost.
    if (updater.deferred.load() != 0)
        requestPoll();
}

void RealtimeUpdatePoller::detach (RealtimeAsyncUpdater& updater)
{
    const juce::ScopedLock sl (lock);

    if (updater.poller.load() != this)
        return;

    updaters.removeFirstMatchingValue (&updater);
    updater.poller.store (nullptr);
}

void RealtimeUpdatePoller::poll()
{
    if (requested.exchange (0) == 0)
        return;

    const juce::ScopedLock sl (lock);

    // Only triggers: no listener runs while the list is locked.
    for (auto* updater : updaters)
        if (updater->deferred.exchange (0) != 0)
            updater->triggerAsyncUpdate();
}
