// What the host's audio thread runs through the plug-in must not touch the heap nor wait
// on any lock but the plug-in lock: this program counts the heap calls and the mutex
// locks of a thread while it is marked.

#include "parameters/ParameterManager.h"
#include "plugin/PluginAudioProcessor.h"
#include "plugin/Skorvath.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_cryptography/juce_cryptography.h>

#include "plugin/PluginFixtures.h"
#include "support/HostedPlugin.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>
#include <functional>
#include <mutex>
#include <thread>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
thread_local bool countingHere = false;
std::atomic<int> heapCalls{0};
std::atomic<int> foreignLocks{0};
std::atomic<const void*> allowedLock{nullptr};

inline void noteHeapCall() noexcept
{
    if (countingHere)
        heapCalls.fetch_add (1);
}

using MutexFunction = int (*) (pthread_mutex_t*);
// Looked up before any thread is counted.
const MutexFunction realMutexLock = (MutexFunction)dlsym (RTLD_NEXT, "pthread_mutex_lock");
const MutexFunction realMutexTryLock = (MutexFunction)dlsym (RTLD_NEXT, "pthread_mutex_trylock");

inline void noteLock (const pthread_mutex_t* mutex) noexcept
{
    if (countingHere && mutex != allowedLock.load())
        foreignLocks.fetch_add (1);
}
} // namespace

// juce::CriticalSection and std::mutex both lock through here.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    noteLock (mutex);
    return realMutexLock (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    noteLock (mutex);
    return realMutexTryLock (mutex);
}

// operator new and delete of the C++ library end here as well. A sanitizer brings its own heap,
// and blocks its interceptors hand out (realpath, strdup) must go back to it, so these stay out
// of sanitized builds, where the heap counts are skipped.
#if !(defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
extern "C" void* malloc (size_t size)
{
    noteHeapCall();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size)
{
    noteHeapCall();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* block, size_t size)
{
    noteHeapCall();
    return __libc_realloc (block, size);
}

extern "C" void free (void* block)
{
    if (block != nullptr)
        noteHeapCall();
    __libc_free (block);
}

extern "C" void* memalign (size_t alignment, size_t size)
{
    noteHeapCall();
    return __libc_memalign (alignment, size);
}

extern "C" void* aligned_alloc (size_t alignment, size_t size)
{
    noteHeapCall();
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteHeapCall();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}
#endif

namespace
{
struct Counts
{
    int heapCalls = -1;
    int foreignLocks = -1; // locks other than the allowed one
};

// Runs work on a thread of its own, standing in for the host's audio thread, and
// counts what it did.
Counts countOnAnotherThread (const std::function<void()>& work, const void* allowed = nullptr)
{
    Counts counts;
    allowedLock.store (allowed);
    std::thread audio (
        [&]
        {
            const int heapBefore = heapCalls.load();
            const int locksBefore = foreignLocks.load();
            countingHere = true;
            work();
            countingHere = false;
            counts.heapCalls = heapCalls.load() - heapBefore;
            counts.foreignLocks = foreignLocks.load() - locksBefore;
        });
    audio.join();
    return counts;
}

struct CountingListener : Parameter::Listener
{
    void parameterValueChanged (Parameter*) override
    {
        ++calls;
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }

    int calls = 0;
    bool onMessageThread = true;
};

struct AudioThread : ::testing::Test
{
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // The sanitizers own malloc, so the counting replacements never see a call.
        GTEST_SKIP() << "heap counting does not work under a sanitizer";
#endif
    }

    AudioThread()
    {
        base.createDirectory();
        auto owned = std::make_unique<plugintest::TestSkorvath> (base);
        plugin = owned.get();
        processor = std::make_unique<PluginAudioProcessor> (std::move (owned));
        processor->prepareToPlay (44100.0, blockSize);

        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (0, i, 0.5f * std::sin ((float)i * 0.05f));
        buffer.copyFrom (1, 0, buffer, 0, 0, blockSize);
    }

    ~AudioThread() override
    {
        processor.reset();
        base.deleteRecursively (false);
    }

    Parameter* parameter (const juce::String& name) const
    {
        return plugin->parameterManager->getParameterByName (name);
    }

    static constexpr int blockSize = 512;
    TempFolder temp;
    const juce::File base = temp.folder;
    plugintest::TestSkorvath* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;
};

struct Controller
{
    int position, cc, value;
};

struct Case
{
    const char* name;
    // On the message thread, before the block: names the parameter the block moves
    // (empty when it moves none).
    std::function<juce::String (AudioThread&)> setUp;
    std::vector<Controller> controllers;
    bool movesLatency;
    // The host hears of the change at once, through JUCE's parameter, which locks its own
    // listener list: the one lock besides the plug-in lock this path takes.
    bool toldToHost;
    // On the audio thread, before the block: the host's automation (slot, value), if any.
    int automatedSlot = -1;
    float automatedValue = 0.0f;
    // The block is the host's bypassed call.
    bool bypassedBlock = false;
};
} // namespace

TEST_F (AudioThread, CountingSeesHeapCallsAndLocks)
{
    // Without this the other tests could not fail.
    EXPECT_GT (countOnAnotherThread ([] { juce::String text ("made on the heap: ", 123); }).heapCalls, 0);

    juce::CriticalSection allowed, other;
    std::mutex standard;
    const auto counts = countOnAnotherThread (
        [&]
        {
            const juce::ScopedLock a (allowed);
            const juce::ScopedLock b (other);
            const std::lock_guard<std::mutex> c (standard);
        },
        &allowed);
    EXPECT_EQ (counts.foreignLocks, 2);
    EXPECT_EQ (counts.heapCalls, 0);
}

TEST_F (AudioThread, BlocksTouchNoHeapAndLeaveTheNotificationsToTheMessageThread)
{
    const Case cases[] = {
        {"an ordinary block", [] (AudioThread&) { return juce::String(); }, {}, false, false},
        {"controllers moving a mapped parameter",
         [] (AudioThread& t)
         {
             t.plugin->midiCcMap.assign (t.parameter ("Preamp"), 20);
             return juce::String ("Preamp");
         },
         {{0, 20, 100}, {100, 20, 30}, {300, 20, 64}},
         false,
         true},
        {"a controller switching the limiter on",
         [] (AudioThread& t)
         {
             t.plugin->midiCcMap.assign (t.parameter ("Limiter"), 21);
             return juce::String ("Limiter");
         },
         {{10, 21, 127}},
         true,
         true},
        {"a controller learned inside the block",
         [] (AudioThread& t)
         {
             t.plugin->midiCcMap.startLearn (t.parameter ("Shape"));
             return juce::String ("Shape");
         },
         {{50, 22, 90}, {51, 22, 91}},
         false,
         true},
        {"the host switching to offline rendering",
         [] (AudioThread& t)
         {
             t.parameter ("Offline Processing Quality")->setValueFromText ("Ultra", true);
             t.processor->setNonRealtime (true);
             return juce::String ("Processing Quality");
         },
         {},
         true,
         false},
        {"a controller moving the processing quality, which has no host slot",
         [] (AudioThread& t)
         {
             t.plugin->midiCcMap.assign (t.parameter ("Processing Quality"), 23);
             return juce::String ("Processing Quality");
         },
         {{0, 23, 0}},
         true,
         false},
        {"the first block after a bypassed one, crossing over from it",
         [] (AudioThread& t)
         {
             juce::MidiBuffer none;
             t.processor->processBlockBypassed (t.buffer, none);
             return juce::String();
         },
         {},
         false,
         false},
        {"a bypassed block after a processed one, crossing into bypass",
         [] (AudioThread& t)
         {
             juce::MidiBuffer none;
             t.processor->processBlock (t.buffer, none);
             return juce::String();
         },
         {},
         false,
         false,
         -1,
         0.0f,
         true},
        {"the host automating a parameter before the block",
         [] (AudioThread& t)
         {
             EXPECT_EQ (t.plugin->getHostSlotOfParameter (t.parameter ("Threshold")->getId()), 2);
             return juce::String ("Threshold");
         },
         {},
         false,
         false, // its own writes are not reported back to the host
         2,
         0.25f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        midi.clear();
        for (const auto& controller : c.controllers)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, controller.cc, controller.value),
                           controller.position);

        CountingListener listener;
        const auto movedName = c.setUp (*this);
        auto* moved = movedName.isEmpty() ? nullptr : parameter (movedName);
        if (moved != nullptr)
            moved->addAsyncListener (&listener);
        runMessageLoopFor (2 * RealtimeUpdatePoller::intervalMs); // nothing left over
        listener.calls = 0;

        const float before = moved != nullptr ? moved->getNormalisedValue() : 0.0f;
        const int announcedLatency = processor->getLatencySamples();

        const auto counts = countOnAnotherThread (
            [&]
            {
                if (c.automatedSlot >= 0)
                    processor->getParameters()[c.automatedSlot]->setValue (c.automatedValue);
                if (c.bypassedBlock)
                    processor->processBlockBypassed (buffer, midi);
                else
                    processor->processBlock (buffer, midi);
            },
            &plugin->pluginLock);
        EXPECT_EQ (counts.heapCalls, 0);
        plugin->midiCcMap.stopLearn (true);
        if (!c.toldToHost)
        {
            EXPECT_EQ (counts.foreignLocks, 0);
        }
        const int latencyAfterBlock = processor->getLatencySamples();

        if (moved == nullptr)
            continue;

        EXPECT_NE (moved->getNormalisedValue(), before) << "the block moved it";
        EXPECT_FALSE (moved->isUpdatePending()) << "no message posted from the audio thread";

        ASSERT_TRUE (runMessageLoopUntil ([&] { return listener.calls > 0; }));
        runMessageLoopFor (4 * RealtimeUpdatePoller::intervalMs);
        EXPECT_EQ (listener.calls, 1) << "a burst is heard once";
        EXPECT_TRUE (listener.onMessageThread);
        moved->removeAsyncListener (&listener);

        if (c.movesLatency)
        {
            EXPECT_NE (plugin->getLatencySamples(), announcedLatency);
            EXPECT_EQ (latencyAfterBlock, announcedLatency) << "not announced from the audio thread";
            EXPECT_TRUE (runMessageLoopUntil (
                [&] { return processor->getLatencySamples() == plugin->getLatencySamples(); }))
                << "re-announced on the message thread";
        }
    }
}

#if defined(SKORVATH_VST3_BUNDLE)
// The same through the built VST3 as a host runs it: JUCE's hosting hands the bundle its
// blocks, and the bundle's wrapper maps the host's buses onto the processor's buffer and
// back. The host's and the wrapper's own locks are theirs, so only the heap is counted, from
// the second block on: JUCE's hosting grows its own channel lists in its first.
TEST_F (AudioThread, TheBuiltVst3TouchesNoHeapInItsBlocks)
{
    struct BlockCase
    {
        const char* name;
        int prepared;
        std::vector<int> blocks;
    };
    const BlockCase cases[] = {
        {"full blocks of 512", 512, {512, 512, 512}},
        {"small blocks of 64", 64, {64, 64, 64, 64}},
        {"blocks shorter than the prepared size", 512, {300, 1, 37, 512}},
    };

    const hosted::TemporaryHome home;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        auto instance = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error, 48000.0, c.prepared);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (48000.0, c.prepared);

        juce::AudioBuffer<float> signal (2, c.prepared);
        for (int i = 0; i < c.prepared; ++i)
            signal.setSample (0, i, 0.5f * std::sin ((float)i * 0.05f));
        signal.copyFrom (1, 0, signal, 0, 0, c.prepared);
        std::vector<juce::AudioBuffer<float>> blocks;
        for (const int length : c.blocks)
            blocks.emplace_back (signal.getArrayOfWritePointers(), 2, length);
        juce::MidiBuffer none;
        instance->processBlock (blocks.front(), none);

        const auto counts = countOnAnotherThread (
            [&]
            {
                for (auto& block : blocks)
                    instance->processBlock (block, none);
            });
        EXPECT_EQ (counts.heapCalls, 0);
        instance->releaseResources();
    }
}
#endif
