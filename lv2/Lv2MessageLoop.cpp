// JUCE's message thread classes need the X window system's declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "lv2/Lv2MessageLoop.h"

#include <memory>
#include <mutex>

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

namespace
{
// Dispatches messages as they come, asleep in between.
class WaitingMessageThread : public juce::Thread
{
public:
    WaitingMessageThread()
        : juce::Thread ("Skorvath LV2 messages")
    {
    }

    void start()
    {
        // Clears a signal left from an earlier start whose wait had already run out, which would
        // end the wait below too soon.
        started.reset();
        startThread (juce::Thread::Priority::high);
        // Returns once run() has taken the message thread's role and signalled, or after ten
        // seconds without a signal.
        started.wait (10000);
    }

    void stop()
    {
        // The flag has to be set before the message is posted: a loop woken first would find no
        // reason to end and go back to sleep, until stopThread runs out of time and ends the
        // thread by force.
        signalThreadShouldExit();
        // a message wakes the loop to see it should end
        juce::MessageManager::callAsync ([] {});
        stopThread (10000);
    }

    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        juce::XWindowSystem::getInstance();
        started.signal();

        // With false the call sleeps until there is a message, so the exit flag is only looked at
        // between messages.
        while (!threadShouldExit())
            juce::dispatchNextMessageOnSystemQueue (false);
    }

private:
    juce::WaitableEvent started;
};

// The state shared by all instances in the process. Our thread is wanted while there is at least
// one instance and no open editor; the lock guards the counts and each change between the two
// states.
struct Loop
{
    std::mutex lock;
    int instances = 0;
    int editors = 0;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialised;
    // Holding the host-driven loop keeps JUCE's own thread stopped.
    std::unique_ptr<juce::SharedResourcePointer<juce::HostDrivenEventLoop>> juceThreadStopped;
    WaitingMessageThread thread;

    void startOurs()
    {
        if (instances > 0 && editors == 0 && !thread.isThreadRunning())
            thread.start();
    }

    void stopOurs()
    {
        if (thread.isThreadRunning())
            thread.stop();
    }
};

Loop& loop()
{
    static Loop instance;
    return instance;
}
} // namespace

void Lv2MessageLoop::instanceMade()
{
    auto& l = loop();
    const std::lock_guard<std::mutex> guard (l.lock);

    if (l.instances++ == 0)
    {
        l.juceInitialised = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        l.juceThreadStopped = std::make_unique<juce::SharedResourcePointer<juce::HostDrivenEventLoop>>();
    }

    l.startOurs();
}

void Lv2MessageLoop::instanceGone()
{
    auto& l = loop();
    const std::lock_guard<std::mutex> guard (l.lock);

    if (--l.instances > 0)
        return;

    // Ours stops first: letting go of the host-driven loop lets JUCE's own thread run again, and
    // two threads must not dispatch at once. The rest goes in the reverse order of its making.
    l.stopOurs();
    l.juceThreadStopped.reset();
    l.juceInitialised.reset();
}

void Lv2MessageLoop::editorOpening()
{
    auto& l = loop();
    const std::lock_guard<std::mutex> guard (l.lock);
    ++l.editors;
    // Our thread has to be finished with dispatching before the calling thread takes its role. For
    // a second editor there is nothing left to stop.
    l.stopOurs();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void Lv2MessageLoop::editorClosed()
{
    auto& l = loop();
    const std::lock_guard<std::mutex> guard (l.lock);

    if (l.editors > 0)
        --l.editors;

    // Does nothing while another editor is open or when no instance is left.
    l.startOurs();
}
