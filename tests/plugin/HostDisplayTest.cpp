#include "PluginFixtures.h"

#include <juce_events/juce_events.h>

#include "support/MessageLoop.h"

using namespace plugintest;

namespace
{
// Counts the host-display updates that reach the processor's listeners (where the format's
// wrapper listens) and which thread made each.
struct DisplayListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
    {
        ++updates;
        lastThread = juce::Thread::getCurrentThreadId();
    }

    std::atomic<int> updates{0};
    std::atomic<juce::Thread::ThreadID> lastThread{nullptr};
};

// A processor as the given format's wrapper makes it.
std::unique_ptr<PluginAudioProcessor> makeForFormat (juce::AudioProcessor::WrapperType format,
                                                     TestSkorvath*& plugin, const juce::File& folder)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (format);
    auto processor = makeProcessor (plugin, folder);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Runs the call on a thread that JUCE started and that is the message thread meanwhile, as the
// plug-in formats' own message thread on Linux is until a host hands them its event loop.
void onOwnMessageThread (const std::function<void()>& call)
{
    struct OwnMessageThread : juce::Thread
    {
        explicit OwnMessageThread (const std::function<void()>& c)
            : juce::Thread ("own message thread")
            , call (c)
        {
        }
        void run() override
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            call();
        }
        const std::function<void()>& call;
    } thread (call);

    thread.startThread();
    thread.waitForThreadToExit (-1);
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}
} // namespace

// A VST3 controller takes host-display updates on the host's own thread only: one made on the
// plug-in's own message thread would reach it while the host sets it up or takes it down on
// its thread. The host's thread (here the test's) still tells it, and other formats are told
// from either thread.
TEST (HostDisplay, AVst3HostIsToldOnlyFromAThreadOfTheHosts)
{
    struct Case
    {
        const char* format;
        juce::AudioProcessor::WrapperType type;
        int fromOwnThread;
    };

    for (const auto& c : {Case{"VST3", juce::AudioProcessor::wrapperType_VST3, 0},
                          Case{"LV2", juce::AudioProcessor::wrapperType_LV2, 1},
                          Case{"Standalone", juce::AudioProcessor::wrapperType_Standalone, 1}})
    {
        SCOPED_TRACE (c.format);
        TempFolder tree;
        TestSkorvath* plugin = nullptr;
        auto processor = makeForFormat (c.type, plugin, tree.folder);
        ASSERT_EQ (processor->wrapperType, c.type);
        runMessageLoop();

        DisplayListener listener;
        processor->addListener (&listener);

        plugin->updateHostDisplay();
        EXPECT_EQ (listener.updates.load(), 1) << "from the host's thread";
        EXPECT_EQ (listener.lastThread.load(), juce::Thread::getCurrentThreadId());

        onOwnMessageThread ([&] { plugin->updateHostDisplay(); });
        EXPECT_EQ (listener.updates.load(), 1 + c.fromOwnThread) << "from the plug-in's own message thread";

        processor->removeListener (&listener);
    }
}
