#include "parameters/RealtimeAsyncUpdater.h"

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
RealtimeUpdatePoller::RealtimeUpdatePoller()
{
    noteMessageThread();

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (intervalMs);
}

void RealtimeUpdatePoller::noteMessageThread()
{
    // Never called on the audio thread: JUCE's test locks.
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread.store (juce::Thread::getCurrentThreadId());
}

void RealtimeUpdatePoller::timerCallback()
{
    noteMessageThread();
    poll();
}

RealtimeUpdatePoller::~RealtimeUpdatePoller()
{
    stopTimer();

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
