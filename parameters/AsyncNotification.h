#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Turns any number of notifications, from any thread, into one call of the callback on
    the message thread. A notification that arrives while the callback runs is delivered
    again afterwards, so none is lost. */
class AsyncNotification : public juce::AsyncUpdater
{
public:
    AsyncNotification() = default;
    ~AsyncNotification() override;

    /** Callable from any thread. */
    void notify();

    void handleAsyncUpdate() override;

    std::function<void()> callback;
    std::atomic<int> pending{0};

private:
    JUCE_DECLARE_NON_COPYABLE (AsyncNotification)
};
