// What many instances cost while a song plays through them: 16 instances of the built VST3 (or
// LV2) in one process, hosted by JUCE's plug-in hosting, first loaded and not playing, then
// playing silence in real time (blocks of 512 at 48 kHz, one audio thread, paced by the
// clock) with no editor open, and then with all 16 editors open in windows of their own.
// Printed: the process's CPU time per second of wall time over each stretch, in percent of one
// core, and what the host's own loop spends alone. The editors need a display: run it under
// xvfb-run.

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int instances = 16;

double cpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double)t.tv_sec + (double)t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// The host's message loop, as a host runs it between its callbacks, for the given time.
void runHostLoop (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        // Waits for the next message without spinning; a host timer wakes it at the end.
        juce::dispatchNextMessageOnSystemQueue (false);
    }
}

// Wakes the host's loop now and then, so that runHostLoop sees its end.
struct HostTick : juce::Timer
{
    HostTick() { startTimer (100); }
    void timerCallback() override {}
};

// One audio thread plays every instance, a block each per block period.
class Player
{
public:
    explicit Player (std::vector<std::unique_ptr<juce::AudioPluginInstance>>& toPlay)
        : played (toPlay)
    {
        for (auto& instance : played)
            instance->prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~Player()
    {
        playing = false;
        thread.join();
        for (auto& instance : played)
            instance->releaseResources();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> (blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();
        while (playing.load())
        {
            for (auto& instance : played)
            {
                buffer.clear();
                instance->processBlock (buffer, midi);
            }
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    std::vector<std::unique_ptr<juce::AudioPluginInstance>>& played;
    std::atomic<bool> playing{true};
    std::thread thread;
};

// A host's window around one instance's editor.
struct EditorWindow : juce::Component
{
    explicit EditorWindow (juce::AudioProcessor& processor, int index)
    {
        editor.reset (processor.createEditorIfNeeded());
        if (editor != nullptr)
        {
            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
        }
        setTopLeftPosition (40 * index, 30 * index);
        addToDesktop (0);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        if (editor != nullptr)
            if (auto* processor = editor->getAudioProcessor())
                processor->editorBeingDeleted (editor.get());
        editor.reset();
        removeFromDesktop();
    }

    void childBoundsChanged (juce::Component*) override
    {
        if (editor != nullptr)
            setSize (editor->getWidth(), editor->getHeight());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

double measure (double seconds)
{
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    const auto cpuStart = cpuSeconds();
    runHostLoop (seconds);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    return 100.0 * (cpuSeconds() - cpuStart) / wall;
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format,
                                                 const juce::String& identifier, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, identifier);
    if (types.isEmpty())
    {
        error = "no plug-in at " + identifier;
        return {};
    }
    return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}
} // namespace

int main (int argc, char** argv)
{
    bool lv2 = false;
    double seconds = 20.0;
    juce::String otherBundle;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--lv2")
            lv2 = true;
        else if (arg == "--vst3" && i + 1 < argc)
            otherBundle = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::jmax (1.0, juce::String (argv[++i]).getDoubleValue());
        else
        {
            std::printf ("usage: skorvath_idle_bench [--lv2 | --vst3 BUNDLE] [--seconds S]\n"
                         "16 instances of this build's VST3 (or LV2) play silence in real time, without\n"
                         "and then with their editors open; prints the CPU time per second of wall time.\n"
                         "Run it under xvfb-run for the editors.\n");
            return 2;
        }
    }

    // The bundles' own copies of JUCE set window properties that a display without a window
    // manager lacks; Xlib's default handler would end the program on the first such error.
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });

    const juce::ScopedJuceInitialiser_GUI juce;
    const HostTick tick;

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2Format;
    juce::AudioPluginFormat* format = &vst3;
    juce::String identifier;
#ifdef SKORVATH_VST3_BUNDLE
    identifier = SKORVATH_VST3_BUNDLE;
#endif
    if (otherBundle.isNotEmpty())
        identifier = otherBundle;
    if (lv2)
    {
#if defined(SKORVATH_LV2_URI) && defined(SKORVATH_LV2_FOLDER)
        lv2Format.searchPathsForPlugins (juce::FileSearchPath (SKORVATH_LV2_FOLDER), false, false);
        identifier = SKORVATH_LV2_URI;
#endif
        format = &lv2Format;
    }

    std::printf ("host loop alone: %.2f%% of a core\n", measure (juce::jmin (seconds, 5.0)));

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> loaded;
    for (int i = 0; i < instances; ++i)
    {
        juce::String error;
        auto instance = load (*format, identifier, error);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "cannot load %s: %s\n", identifier.toRawUTF8(), error.toRawUTF8());
            return 1;
        }
        loaded.push_back (std::move (instance));
    }

    runHostLoop (2.0); // the start's own work settles
    std::printf ("%d %s instances loaded, not playing, no editor: %.2f%% of a core\n", instances,
                 lv2 ? "LV2" : "VST3", measure (seconds));

    {
        const Player player (loaded);
        runHostLoop (2.0);
        std::printf ("%d %s instances playing silence, no editor: %.2f%% of a core\n", instances,
                     lv2 ? "LV2" : "VST3", measure (seconds));

        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::printf ("no display: the editors' figure needs xvfb-run\n");
            return 0;
        }

        std::vector<std::unique_ptr<EditorWindow>> windows;
        for (int i = 0; i < instances; ++i)
        {
            // Again for each window: the bundles put handlers of their own in place.
            XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
            windows.push_back (std::make_unique<EditorWindow> (*loaded[(size_t)i], i));
        }
        runHostLoop (5.0); // the skins load and draw once
        std::printf ("%d %s instances playing silence, all editors open: %.2f%% of a core\n", instances,
                     lv2 ? "LV2" : "VST3", measure (seconds));
    }

    loaded.clear();
    return 0;
}
