// The built VST3 loaded through JUCE's plug-in hosting and timed as a host runs it, side by
// side with another plug-in (a peer) given on the command line, so that the figures are
// ratios that hold on any machine. Each round times every configuration of ours and then
// the peer at the same block size, one after the other; the best round of each counts.
// Pin the program to one core (taskset -c N) so that both run on the same one.

#include <juce_audio_processors/juce_audio_processors.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
const char* const qualityNames[] = {"Draft", "Normal", "High", "Ultra"};

struct Options
{
    juce::String plugin =
#if defined(SKORVATH_VST3_BUNDLE)
        SKORVATH_VST3_BUNDLE;
#else
        {};
#endif
    juce::String peer;
    int rounds = 9;
    double seconds = 2.0;
    std::vector<int> blockSizes{512, 64};
    std::vector<int> qualities{0, 1, 2, 3};
};

void printUsage()
{
    std::printf ("usage: skorvath_hosted_bench [--plugin BUNDLE.vst3] [--peer LV2-URI|BUNDLE.vst3]\n"
                 "                             [--rounds N] [--seconds S] [--blocks 512,64] "
                 "[--qualities 0,1,2,3]\n"
                 "Times the plug-in at 48 kHz in stereo on noise, from the state it starts with,\n"
                 "at each processing quality (0 Draft .. 3 Ultra) and block size; with a peer,\n"
                 "the peer at each block size as well, interleaved, and the ratios of the two.\n"
                 "Run it on one core: taskset -c 3 skorvath_hosted_bench --peer URI\n");
}

std::vector<int> numberList (const juce::String& text)
{
    std::vector<int> values;
    for (const auto& item : juce::StringArray::fromTokens (text, ",", {}))
        if (item.trim().containsOnly ("0123456789") && item.trim().isNotEmpty())
            values.push_back (item.trim().getIntValue());
    return values;
}

bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugin" && hasValue)
            options.plugin = argv[++i];
        else if (arg == "--peer" && hasValue)
            options.peer = argv[++i];
        else if (arg == "--rounds" && hasValue)
            options.rounds = juce::jlimit (1, 1000, juce::String (argv[++i]).getIntValue());
        else if (arg == "--seconds" && hasValue)
            options.seconds = juce::jlimit (0.1, 600.0, juce::String (argv[++i]).getDoubleValue());
        else if (arg == "--blocks" && hasValue)
            options.blockSizes = numberList (argv[++i]);
        else if (arg == "--qualities" && hasValue)
            options.qualities = numberList (argv[++i]);
        else
            return false;
    }
    options.blockSizes.erase (std::remove_if (options.blockSizes.begin(), options.blockSizes.end(),
                                              [] (int b) { return b < 1 || b > 8192; }),
                              options.blockSizes.end());
    options.qualities.erase (std::remove_if (options.qualities.begin(), options.qualities.end(),
                                             [] (int q) { return q < 0 || q > 3; }),
                             options.qualities.end());
    return options.plugin.isNotEmpty() && !options.blockSizes.empty() && !options.qualities.empty();
}

// The plug-in reads and writes its user folders below HOME: the bench gives it a fresh one,
// so that it never touches the user's settings.
struct TemporaryHome
{
    TemporaryHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }
    ~TemporaryHome() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("skorvath-bench-" + juce::Uuid().toString());
};

struct Formats
{
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;

    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& identifier, int blockSize,
                                                     juce::String& error)
    {
        const bool isVst3 = identifier.endsWithIgnoreCase (".vst3");
        juce::AudioPluginFormat& format =
            isVst3 ? (juce::AudioPluginFormat&)vst3 : (juce::AudioPluginFormat&)lv2;
        if (isVst3 && !juce::File (identifier).exists())
        {
            error = "no such bundle";
            return {};
        }
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, identifier);
        if (types.isEmpty())
        {
            error = "not installed";
            return {};
        }
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        if (instance == nullptr)
            return {};
        instance->enableAllBuses();
        auto layout = instance->getBusesLayout();
        if (layout.inputBuses.size() > 0 && layout.outputBuses.size() > 0)
        {
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            instance->setBusesLayout (layout);
        }
        if (instance->getTotalNumInputChannels() < 2 || instance->getTotalNumOutputChannels() < 2)
        {
            error = "no stereo input and output";
            return {};
        }
        instance->setNonRealtime (false);
        instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }
};

// The plug-in's own state document, inside the hosted VST3's chunk.
std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock outer;
    instance.getStateInformation (outer);
    const auto head = juce::AudioProcessor::getXmlFromBinary (outer.getData(), (int)outer.getSize());
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return nullptr;
    juce::MemoryBlock inner;
    inner.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int)inner.getSize());
}

juce::XmlElement* valueElement (juce::XmlElement& state, const juce::String& section,
                                const juce::String& name)
{
    if (auto* part = state.getChildByName (section))
        if (auto* preset = part->getChildByName ("Preset"))
            if (auto* values = preset->getChildByName ("Parameters"))
                return values->getChildByAttribute ("name", name);
    return nullptr;
}

// The quality for real-time and offline rendering, set as a saved song sets it; the rest of
// the state stays the one the instance started with.
bool setQuality (juce::AudioPluginInstance& instance, int quality)
{
    auto state = pluginState (instance);
    if (state == nullptr)
        return false;
    for (auto* which : {"Real-time Processing Quality", "Offline Processing Quality"})
    {
        auto* element = valueElement (*state, "ProcessingQuality", which);
        if (element == nullptr)
            return false;
        element->setAttribute ("value", qualityNames[quality]);
    }
    juce::MemoryBlock inner;
    juce::AudioProcessor::copyXmlToBinary (*state, inner);
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (inner.toBase64Encoding());
    juce::MemoryBlock outer;
    juce::AudioProcessor::copyXmlToBinary (head, outer);
    instance.setStateInformation (outer.getData(), (int)outer.getSize());
    const auto after = pluginState (instance);
    return after != nullptr && valueElement (*after, "ProcessingQuality", "Real-time Processing Quality")
                                       ->getStringAttribute ("value") == qualityNames[quality];
}

// What the state holds, for the report: the preset's name and its filters.
juce::String describeState (juce::AudioPluginInstance& instance)
{
    auto state = pluginState (instance);
    if (state == nullptr)
        return "(no state)";
    juce::String text;
    if (auto* part = state->getChildByName ("ParametersState"))
        if (auto* preset = part->getChildByName ("Preset"))
            text << "\"" << preset->getStringAttribute ("name") << "\"";
    for (int f = 1; f <= 3; ++f)
        if (auto* type = valueElement (*state, "ParametersState", "Filter " + juce::String (f) + " Type"))
            text << (f == 1 ? ", filters " : " ") << type->getStringAttribute ("value");
    if (auto* routing = valueElement (*state, "ParametersState", "Signal Routing"))
        text << ", " << routing->getStringAttribute ("value");
    if (auto* function = valueElement (*state, "ParametersState", "Distortion Function"))
        text << ", " << function->getStringAttribute ("value");
    if (auto* limiter = valueElement (*state, "ParametersState", "Limiter"))
        text << ", limiter " << limiter->getStringAttribute ("value");
    return text;
}

struct Run
{
    juce::AudioPluginInstance* instance;
    int blockSize;
    double best = 0.0; // seconds for the signal
};

// One pass of the signal through the instance, block by block, as a host's audio thread
// does (denormals flushed, an empty MIDI buffer); the seconds it took.
double timeOnce (Run& run, const std::vector<float>& left, const std::vector<float>& right)
{
    const juce::ScopedNoDenormals noDenormals;
    auto& instance = *run.instance;
    const int channels = std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, run.blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    const int length = (int)left.size();
    const auto start = std::chrono::steady_clock::now();
    for (int pos = 0; pos < length; pos += run.blockSize)
    {
        const int n = std::min (run.blockSize, length - pos);
        if (n != buffer.getNumSamples())
            buffer.setSize (channels, n, false, false, true);
        buffer.copyFrom (0, 0, left.data() + pos, n);
        buffer.copyFrom (1, 0, right.data() + pos, n);
        instance.processBlock (buffer, midi);
        midi.clear();
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double> (end - start).count();
}

juce::String loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false) + " " +
           juce::File ("/proc/loadavg")
               .loadFileAsString()
               .fromFirstOccurrenceOf (" ", false, false)
               .upToFirstOccurrenceOf (" ", false, false);
}

int coresAllowed()
{
    cpu_set_t set;
    CPU_ZERO (&set);
    return sched_getaffinity (0, sizeof (set), &set) == 0 ? CPU_COUNT (&set) : -1;
}

int runBench (const Options& options)
{
    const TemporaryHome home;
    Formats formats;

    juce::Random random (25);
    const int length = (int)(options.seconds * sampleRate);
    std::vector<float> left ((size_t)length), right ((size_t)length);
    for (int i = 0; i < length; ++i)
    {
        // Uniform noise at -6 dBFS peak, a different signal per channel.
        left[(size_t)i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
        right[(size_t)i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
    }

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<Run> ours, peers; // ours: block size major, then quality
    juce::String error, stateText, peerName;
    // A peer that is not there is left out, not an error: the bench still times ours.
    bool withPeer = options.peer.isNotEmpty();
    if (withPeer && formats.load (options.peer, options.blockSizes[0], error) == nullptr)
    {
        std::printf ("peer %s: %s; timing Skorvath 2 alone\n", options.peer.toRawUTF8(), error.toRawUTF8());
        withPeer = false;
    }
    for (int blockSize : options.blockSizes)
    {
        for (int quality : options.qualities)
        {
            auto instance = formats.load (options.plugin, blockSize, error);
            if (instance == nullptr)
            {
                std::fprintf (stderr, "cannot load %s: %s\n", options.plugin.toRawUTF8(), error.toRawUTF8());
                return 1;
            }
            if (stateText.isEmpty())
                stateText = describeState (*instance);
            if (!setQuality (*instance, quality))
            {
                std::fprintf (stderr, "cannot set the quality %s\n", qualityNames[quality]);
                return 1;
            }
            ours.push_back ({instance.get(), blockSize});
            instances.push_back (std::move (instance));
        }
        if (withPeer)
        {
            auto peer = formats.load (options.peer, blockSize, error);
            if (peer == nullptr)
            {
                std::fprintf (stderr, "cannot load the peer %s: %s\n", options.peer.toRawUTF8(),
                              error.toRawUTF8());
                return 1;
            }
            peerName = peer->getName();
            peers.push_back ({peer.get(), blockSize});
            instances.push_back (std::move (peer));
        }
    }

    std::printf ("Skorvath 2 (%s) with its starting state: %s\n", options.plugin.toRawUTF8(),
                 stateText.toRawUTF8());
    if (!peers.empty())
        std::printf ("peer: %s (%s), its default settings\n", peerName.toRawUTF8(), options.peer.toRawUTF8());
    std::printf ("48 kHz stereo noise, %.1f s per pass, best of %d interleaved rounds, %d core(s) allowed, "
                 "load average %s at the start\n",
                 options.seconds, options.rounds, coresAllowed(), loadAverage().toRawUTF8());
    if (coresAllowed() != 1)
        std::printf ("(not pinned: run it under taskset -c N for figures that compare)\n");
    std::fflush (stdout);

    // One untimed pass of each fills caches and lines.
    for (auto* list : {&ours, &peers})
        for (auto& run : *list)
            timeOnce (run, left, right);

    const size_t qualities = options.qualities.size();
    for (int round = 0; round < options.rounds; ++round)
        for (size_t b = 0; b < options.blockSizes.size(); ++b)
            for (size_t q = 0; q < qualities; ++q)
            {
                for (Run* run : {&ours[b * qualities + q], peers.empty() ? nullptr : &peers[b]})
                {
                    if (run == nullptr)
                        continue;
                    const double t = timeOnce (*run, left, right);
                    run->best = run->best > 0.0 ? std::min (run->best, t) : t;
                }
            }

    std::printf ("\n| block | quality | Skorvath 2 | %s | ratio |\n|---|---|---|---|---|\n",
                 peers.empty() ? "peer" : peerName.toRawUTF8());
    for (size_t b = 0; b < options.blockSizes.size(); ++b)
        for (size_t q = 0; q < qualities; ++q)
        {
            const Run& run = ours[b * qualities + q];
            const double factor = options.seconds / run.best;
            if (peers.empty())
                std::printf ("| %d | %s | %.0fx | - | - |\n", run.blockSize,
                             qualityNames[options.qualities[q]], factor);
            else
            {
                // The peer's best over every round at this block size.
                const double peerFactor = options.seconds / peers[b].best;
                std::printf ("| %d | %s | %.0fx | %.0fx | %.2f |\n", run.blockSize,
                             qualityNames[options.qualities[q]], factor, peerFactor, factor / peerFactor);
            }
        }
    std::printf ("\nreal-time factors (seconds of audio per second); load average %s at the end\n",
                 loadAverage().toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (!parse (argc, argv, options))
    {
        printUsage();
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    return runBench (options);
}
