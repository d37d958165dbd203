#pragma once

#include <functional>

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own single-step dispatcher (the modal loop that wraps it is compiled out here).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Delivers every message already posted to the message thread (the test thread).
inline void runMessageLoop()
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Runs the message thread until done() holds or a generous limit passes; false when
// the limit passed. Deliveries that wait for a timer need this rather than one run.
inline bool runMessageLoopUntil (const std::function<bool()>& done)
{
    const auto limit = juce::Time::getMillisecondCounter() + 5000;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > limit)
            return false;
        runMessageLoop();
        juce::Thread::sleep (1);
    }
    return true;
}

// As runMessageLoopUntil, with done() asked after every single message: for a state that
// lasts only between two messages which one run of the loop could deliver together.
inline bool runMessagesOneByOneUntil (const std::function<bool()>& done)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto limit = juce::Time::getMillisecondCounter() + 5000;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > limit)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Keeps the message thread running for a while, so that a late delivery would show.
inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    runMessageLoopUntil ([end] { return juce::Time::getMillisecondCounter() >= end; });
}
