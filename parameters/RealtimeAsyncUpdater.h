#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

class RealtimeUpdatePoller;

/** A juce::AsyncUpdater that may be triggered from the audio thread.

    Posting a message locks the message queue and may grow it, so off the message thread
    an updater attached to a poller only raises a flag; the poller's next tick, on the
    message thread, turns the flag into the ordinary trigger. On the message thread, and
    for an updater without a poller, the trigger happens at once.
*/
class RealtimeAsyncUpdater : public juce::AsyncUpdater
{
public:
    RealtimeAsyncUpdater() = default;
    ~RealtimeAsyncUpdater() override;

    /** Any thread. Takes no lock and allocates nothing off the message thread while
        attached to a poller. */
    void triggerFromAnyThread();

    /** True while a trigger raised off the message thread waits for the next poll. */
    bool isTriggerDeferred() const noexcept { return deferred.load() != 0; }

    RealtimeUpdatePoller* getPoller() const noexcept { return poller.load(); }

    /** Whether the calling thread is the message thread; lock-free while attached. */
    bool isMessageThread() const noexcept;

private:
    friend class RealtimeUpdatePoller;

    std::atomic<RealtimeUpdatePoller*> poller{nullptr};
    std::atomic<int> deferred{0};

    JUCE_DECLARE_NON_COPYABLE (RealtimeAsyncUpdater)
};

/** Turns the deferred triggers of its updaters into real ones on the message thread. It polls
    only when asked: a trigger off the message thread wakes one thread shared by every poller
    of the process (a semaphore post, which neither locks nor allocates), and that thread posts
    the poll to the message thread. Nothing runs while nothing is triggered. Attach and detach
    updaters, and create and destroy the poller, on the message thread (or while no other
    thread triggers); the audio thread only ever sets flags and wakes.
*/
class RealtimeUpdatePoller : private juce::AsyncUpdater
{
public:
    /** How long a deferred trigger may take at most to be delivered on a running message
        thread, for code that waits for one. */
    static constexpr int intervalMs = 20;

    RealtimeUpdatePoller();
    /** Detaches every updater still attached. */
    ~RealtimeUpdatePoller() override;

    void attach (RealtimeAsyncUpdater& updater);
    void detach (RealtimeAsyncUpdater& updater);

    /** Any thread, lock-free: some updater has a deferred trigger. */
    void requestPoll() noexcept;

    /** Any thread, lock-free (JUCE's own test locks a mutex): whether the calling thread is
        the message thread as last seen here. */
    bool isMessageThread() const noexcept
    {
        return juce::Thread::getCurrentThreadId() == messageThread.load();
    }

    /** Message thread: triggers every deferred updater now. */
    void poll();

    /** The waking thread: posts a poll when one was requested. */
    void postPollIfRequested();

private:
    void handleAsyncUpdate() override;
    void noteMessageThread();

    juce::CriticalSection lock; // the updater list; never taken by the audio thread
    juce::Array<RealtimeAsyncUpdater*> updaters;
    std::atomic<int> requested{0};
    std::atomic<juce::Thread::ThreadID> messageThread{nullptr};

    JUCE_DECLARE_NON_COPYABLE (RealtimeUpdatePoller)
};
