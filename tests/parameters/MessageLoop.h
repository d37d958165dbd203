#pragma once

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
