#pragma once

#include <juce_events/juce_events.h>

/** Which thread the host is on, and holding the message thread off without waiting for ever.

    On Linux the plug-in formats run a message thread of their own (JUCE's plug-in message
    thread) until the host hands them its event loop, which in VST3 happens only when an
    editor is attached. While the plug-in's own thread is the message thread, the host
    calls the plug-in from threads of its own and sets up or takes down its side (a VST3
    edit controller) there, unsynchronised with that message thread. */
namespace HostThreads
{
/** Whether the calling thread is the message thread and one that the plug-in's JUCE
    started itself, rather than a thread of the host's (or an application's main thread). */
bool isOwnMessageThread();

/** Holds the message thread off, like juce::MessageManagerLock, but gives up after a time
    limit instead of waiting for ever when the message thread cannot answer (it is itself
    waiting for the calling thread, or its queue was stopped). Nothing is held when there
    is no message manager. */
class MessageThreadHold
{
public:
    explicit MessageThreadHold (int limitMilliseconds);
    ~MessageThreadHold();

    /** Whether the message thread is held off (or is the calling thread). */
    bool isHeld() const noexcept { return held; }

private:
    juce::MessageManager::Lock lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};

/** How long construction and destruction wait for the message thread before they go on
    without holding it. */
constexpr int holdLimitMilliseconds = 10000;
} // namespace HostThreads
