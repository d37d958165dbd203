// The built VST3 and LV2 loaded through JUCE's plug-in hosting and timed as a host runs them,
// side by side with another plug-in (a peer) given on the command line, so that the figures
// are ratios that hold on any machine; each format pays its own host's work per block. Each
// round times every configuration of ours and then the peer at the same block size, one
// after the other; the best round of each counts. Pin the program to one core
// (taskset -c N) so that all run on the same one.

#include <juce_audio_processors/juce_audio_processors.h>

#include "ProcessorInfo.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Used for preparing the instances as well as for the signal's length, so seconds and samples
// convert by the same rate everywhere.
constexpr double sampleRate = 48000.0;
const char* const qualityNames[] = {"Draft", "Normal", "High", "Ultra"};

// The defaults stand for options not given; parse overwrites them and then removes values that the
// later steps could not use.
struct Options
{
    juce::StringArray plugins;
    juce::String peer;
    int rounds = 9;
    double seconds = 2.0;
    std::vector<int> blockSizes{512, 64};
    std::vector<int> qualities{0, 1, 2, 3};
};

void printUsage()
{
    std::printf (
        "usage: skorvath_hosted_bench [--plugin BUNDLE.vst3|LV2-URI ...] [--peer LV2-URI|BUNDLE.vst3]\n"
        "                             [--rounds N] [--seconds S] [--blocks 512,64] "
        "[--qualities 0,1,2,3]\n"
        "Times the plug-in (by default this build's VST3 and LV2) at 48 kHz in stereo on\n"
        "noise, from the state it starts with,\n"
        "at each processing quality (0 Draft .. 3 Ultra) and block size; with a peer,\n"
        "the peer at each block size as well, interleaved, and the ratios of the two.\n"
        "Run it on one core: taskset -c 3 skorvath_hosted_bench --peer URI\n");
}

// Tokens that are not purely digits are dropped without an error: "512, x,-1,64" gives 512 and 64.
// Text with no usable number gives an empty list, which parse later turns into a failure.
std::vector<int> numberList (const juce::String& text)
{
    std::vector<int> values;
    for (const auto& item : juce::StringArray::fromTokens (text, ",", {}))
        if (item.trim().containsOnly ("0123456789") && item.trim().isNotEmpty())
            values.push_back (item.trim().getIntValue());
    return values;
}

// Returns false for an unknown option and for a known one whose value is missing at the end of the
// line. Rounds and seconds are clamped instead of refused, so "--rounds abc" reads as 0 and
// becomes 1.
bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugin" && hasValue)
            options.plugins.add (argv[++i]);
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
    // Sizes out of range are removed, not clamped: "0,512,9000" leaves just 512.
    options.blockSizes.erase (std::remove_if (options.blockSizes.begin(), options.blockSizes.end(),
                                              [] (int b) { return b < 1 || b > 8192; }),
                              options.blockSizes.end());
    // The numbers that remain serve as indices into qualityNames, so they must stay within 0 to 3.
    options.qualities.erase (std::remove_if (options.qualities.begin(), options.qualities.end(),
                                             [] (int q) { return q < 0 || q > 3; }),
                             options.qualities.end());
    // The build's own plug-ins are added only when the command line names none; a single --plugin
    // replaces both.
    if (options.plugins.isEmpty())
    {
#if defined(SKORVATH_VST3_BUNDLE)
        options.plugins.add (SKORVATH_VST3_BUNDLE);
#endif
#if defined(SKORVATH_LV2_URI)
        options.plugins.add (SKORVATH_LV2_URI);
#endif
    }
    // Later code relies on none of these lists being empty: loadRuns reads blockSizes[0] for its
    // trial load of the peer.
    return !options.plugins.isEmpty() && !options.blockSizes.empty() && !options.qualities.empty();
}

// The plug-in reads and writes its user folders below HOME: the bench gives it a fresh one,
// so that it never touches the user's settings.
struct TemporaryHome
{
    // The variables change for the whole process and are not put back, so this must run before a
    // plug-in is loaded that looks them up.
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

// Owns the two hosting formats and turns an identifier into an instance that is ready to process.
struct Formats
{
    Formats()
    {
        // The format has loaded the system's plug-ins; this build's LV2 bundle joins them.
#if defined(SKORVATH_LV2_FOLDER)
        lv2.searchPathsForPlugins (juce::FileSearchPath (SKORVATH_LV2_FOLDER), false, false);
#endif
    }

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;

    // Gives back an instance prepared at sampleRate for blocks of up to blockSize, or null with
    // the reason in error. The ending .vst3 selects the VST3 format; any other identifier is
    // handed to the LV2 one.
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
        // A bundle may describe several plug-ins; the first description is the one used.
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        if (instance == nullptr)
            return {};
        // All buses are switched on first, then the main input and output are asked to be stereo.
        // The answer of setBusesLayout is not used; the channel counts checked below decide
        // whether the instance will do. Further buses stay on, so the totals can exceed two.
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

// Where the plug-in's own state sits in what a host saves: the VST3 wrapping is a document
// whose "IComponent" holds it in base 64; the LV2 one a Turtle text whose longest quoted
// string does.
struct HostState
{
    // Tries the JUCE XML form first and falls back to text when the data is not that. A document
    // without "IComponent" leaves encoded empty, which makes document() return null.
    explicit HostState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock outer;
        instance.getStateInformation (outer);
        if (auto head = juce::AudioProcessor::getXmlFromBinary (outer.getData(), (int)outer.getSize()))
        {
            if (auto* component = head->getChildByName ("IComponent"))
            {
                // Moving head transfers ownership without moving the element itself, so component
                // stays valid for the next line.
                vst3 = std::move (head);
                encoded = component->getAllSubText().trim();
            }
            return;
        }
        turtle = outer.toString();
        // Walks from one pair of quotes to the next and keeps the longest content with its
        // position. In the text a "bc" "defg" it first takes bc at 3, then defg at 8, since 4 is
        // more than 2. On equal lengths the earlier string stays.
        for (int open = turtle.indexOfChar ('"'); open >= 0;)
        {
            const int close = turtle.indexOfChar (open + 1, '"');
            if (close < 0)
                break;
            if (close - open - 1 > encoded.length())
            {
                encoded = turtle.substring (open + 1, close);
                start = open + 1;
            }
            open = turtle.indexOfChar (close + 1, '"');
        }
    }

    // Null when nothing was found, when the text is not in the base 64 form of juce::MemoryBlock
    // (a byte count, a dot, then the data), or when the decoded bytes hold no JUCE XML.
    std::unique_ptr<juce::XmlElement> document() const
    {
        juce::MemoryBlock inner;
        if (encoded.isEmpty() || !inner.fromBase64Encoding (encoded))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int)inner.getSize());
    }

    // Wraps the edited document the way this object found it and hands it to the instance. The
    // Turtle text and offset come from the constructor's snapshot, so the document should come
    // from the same snapshot.
    void restore (juce::AudioPluginInstance& instance, const juce::XmlElement& document) const
    {
        juce::MemoryBlock inner;
        juce::AudioProcessor::copyXmlToBinary (document, inner);
        const auto text = inner.toBase64Encoding();
        juce::MemoryBlock outer;
        if (vst3 != nullptr)
        {
            // A new wrapper is built with the component's state as its only child, so nothing else
            // from the saved wrapper is passed on.
            juce::XmlElement head ("VST3PluginState");
            head.createNewChildElement ("IComponent")->addTextElement (text);
            juce::AudioProcessor::copyXmlToBinary (head, outer);
        }
        else
        {
            // Only the characters between the quotes are exchanged: start is the first of them and
            // start + encoded.length() the closing quote. The new text may therefore be longer or
            // shorter than the old.
            const auto changed =
                turtle.substring (0, start) + text + turtle.substring (start + encoded.length());
            outer.append (changed.toRawUTF8(), changed.getNumBytesAsUTF8());
        }
        instance.setStateInformation (outer.getData(), (int)outer.getSize());
    }

    std::unique_ptr<juce::XmlElement> vst3;
    juce::String turtle, encoded;
    int start = 0;
};

// The plug-in's own state document, inside what the host saves.
std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& instance)
{
    return HostState (instance).document();
}

// Follows section, "Preset" and "Parameters" down to the child whose name attribute matches. The
// result points into state and lives only as long as it does; a missing level gives null.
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
    // Kept for the whole function, because restore needs the wrapper that this document came out
    // of.
    const HostState saved (instance);
    auto state = saved.document();
    if (state == nullptr)
        return false;
    for (auto* which : {"Real-time Processing Quality", "Offline Processing Quality"})
    {
        auto* element = valueElement (*state, "ProcessingQuality", which);
        if (element == nullptr)
            return false;
        element->setAttribute ("value", qualityNames[quality]);
    }
    // The instance is first changed here, so the early returns above leave it as it was loaded.
    saved.restore (instance, *state);
    // setStateInformation returns nothing, so the state is saved once more and the real-time value
    // compared with the one written.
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

// The instance is borrowed from Runs::instances, which has to outlive this. A best of 0 means that
// no pass has been timed yet.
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
    // JUCE processes in place, so one buffer must hold the larger of the two counts: 4 inputs and
    // 2 outputs need 4 channels. Only the first two receive noise.
    const int channels = std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, run.blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    const int length = (int)left.size();
    // The clock starts after the buffer has been allocated, so that cost stays out of the figure.
    const auto start = std::chrono::steady_clock::now();
    for (int pos = 0; pos < length; pos += run.blockSize)
    {
        // Two seconds are 96000 samples, which makes 187 blocks of 512 and a last one of 256. The
        // final argument of setSize keeps the existing memory, so shrinking does not allocate
        // inside the timed part.
        const int n = std::min (run.blockSize, length - pos);
        if (n != buffer.getNumSamples())
            buffer.setSize (channels, n, false, false, true);
        // The previous call left its output in the buffer, so the input is copied in afresh for
        // each block; the copying is part of the time for every plug-in alike.
        buffer.copyFrom (0, 0, left.data() + pos, n);
        buffer.copyFrom (1, 0, right.data() + pos, n);
        instance.processBlock (buffer, midi);
        // A plug-in may add events of its own, and those would otherwise be fed back to it with
        // the next block.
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

// Counts the cores in the calling thread's affinity mask. The -1 for a failed query differs from
// 1, so printSetting reports it as not pinned.
int coresAllowed()
{
    cpu_set_t set;
    CPU_ZERO (&set);
    return sched_getaffinity (0, sizeof (set), &set) == 0 ? CPU_COUNT (&set) : -1;
}

const char* formatName (const juce::String& plugin)
{
    return plugin.endsWithIgnoreCase (".vst3") ? "VST3" : "LV2";
}

// Uniform noise at -6 dBFS peak, a different signal per channel.
void makeNoise (const Options& options, std::vector<float>& left, std::vector<float>& right)
{
    // A fixed seed gives the same samples on every run, and all instances are fed from the same
    // two vectors.
    juce::Random random (25);
    const int length = (int)(options.seconds * sampleRate);
    left.resize ((size_t)length);
    right.resize ((size_t)length);
    for (int i = 0; i < length; ++i)
    {
        left[(size_t)i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
        right[(size_t)i] = 0.5f * (2.0f * random.nextFloat() - 1.0f);
    }
}

// What a bench times: ours (plug-in major, then block size, then quality) and the peer's, one
// per block size.
struct Runs
{
    // Owns every instance of both kinds, while ours and peers point into it.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<Run> ours, peers;
    juce::String stateText, peerName;

    // Maps three indices to the flat list, which loadRuns must have filled in this same nesting
    // order. With two block sizes and four qualities, p = 1, b = 0, q = 2 gives (1 * 2 + 0) * 4 +
    // 2 = 10.
    Run& ourRun (const Options& options, size_t p, size_t b, size_t q)
    {
        return ours[(p * options.blockSizes.size() + b) * options.qualities.size() + q];
    }
};

// False when one could not be loaded or set up, which it says.
bool loadRuns (const Options& options, Formats& formats, Runs& runs)
{
    juce::String error;
    // A peer that is not there is left out, not an error: the bench still times ours.
    bool withPeer = options.peer.isNotEmpty();
    // This instance is a trial and is destroyed at once. After it has succeeded, a failure to load
    // the peer further down does end the run.
    if (withPeer && formats.load (options.peer, options.blockSizes[0], error) == nullptr)
    {
        std::printf ("peer %s: %s; timing Skorvath 2 alone\n", options.peer.toRawUTF8(), error.toRawUTF8());
        withPeer = false;
    }
    for (const auto& plugin : options.plugins)
        for (int blockSize : options.blockSizes)
            for (int quality : options.qualities)
            {
                // Every combination gets its own instance, so block size and quality stay fixed
                // during timing. Two plug-ins, two block sizes and four qualities make 16.
                auto instance = formats.load (plugin, blockSize, error);
                if (instance == nullptr)
                {
                    std::fprintf (stderr, "cannot load %s: %s\n", plugin.toRawUTF8(), error.toRawUTF8());
                    return false;
                }
                // Read before setQuality touches the instance, and only from the first one loaded.
                if (runs.stateText.isEmpty())
                    runs.stateText = describeState (*instance);
                if (!setQuality (*instance, quality))
                {
                    std::fprintf (stderr, "cannot set the quality %s in %s\n", qualityNames[quality],
                                  plugin.toRawUTF8());
                    return false;
                }
                // The pointer is stored before the move; the object keeps its address when the
                // unique_ptr changes hands.
                runs.ours.push_back ({instance.get(), blockSize});
                runs.instances.push_back (std::move (instance));
            }
    if (withPeer)
        for (int blockSize : options.blockSizes)
        {
            auto peer = formats.load (options.peer, blockSize, error);
            if (peer == nullptr)
            {
                std::fprintf (stderr, "cannot load the peer %s: %s\n", options.peer.toRawUTF8(),
                              error.toRawUTF8());
                return false;
            }
            runs.peerName = peer->getName();
            runs.peers.push_back ({peer.get(), blockSize});
            runs.instances.push_back (std::move (peer));
        }
    return true;
}

void printSetting (const Options& options, const Runs& runs)
{
    for (const auto& plugin : options.plugins)
        std::printf ("Skorvath 2 %s: %s\n", formatName (plugin), plugin.toRawUTF8());
    std::printf ("its starting state: %s\n", runs.stateText.toRawUTF8());
    if (!runs.peers.empty())
        std::printf ("peer: %s (%s), its default settings\n", runs.peerName.toRawUTF8(),
                     options.peer.toRawUTF8());
    std::printf ("48 kHz stereo noise, %.1f s per pass, best of %d interleaved rounds, %d core(s) allowed, "
                 "load average %s at the start\n",
                 options.seconds, options.rounds, coresAllowed(), loadAverage().toRawUTF8());
    if (coresAllowed() != 1)
        std::printf ("(not pinned: run it under taskset -c N for figures that compare)\n");
    std::printf ("processor: %s\n", processorinfo::describe().c_str());
    // Timing can take long, and a piped stdout would hold these lines back until its buffer fills.
    std::fflush (stdout);
}

void timeRounds (const Options& options, Runs& runs, const std::vector<float>& left,
                 const std::vector<float>& right)
{
    // One untimed pass of each fills caches and lines.
    for (auto* list : {&runs.ours, &runs.peers})
        for (auto& run : *list)
            timeOnce (run, left, right);

    const auto keepBest = [&] (Run& run)
    {
        const double t = timeOnce (run, left, right);
        // The initial 0 would win every comparison, so the first time is taken as it is.
        run.best = run.best > 0.0 ? std::min (run.best, t) : t;
    };
    for (int round = 0; round < options.rounds; ++round)
        for (size_t b = 0; b < options.blockSizes.size(); ++b)
            for (size_t q = 0; q < options.qualities.size(); ++q)
            {
                for (int p = 0; p < options.plugins.size(); ++p)
                    keepBest (runs.ourRun (options, (size_t)p, b, q));
                // The peer has no quality setting here but is timed once per quality, right after
                // ours. With 9 rounds and 4 qualities its best comes from 36 passes.
                if (!runs.peers.empty())
                    keepBest (runs.peers[b]);
            }
}

// One column of figures and one of ratios per format of ours.
void printTable (const Options& options, Runs& runs)
{
    // Real-time factors come first, then ratios; without a peer its columns remain and hold
    // dashes, so the table keeps its shape.
    const auto& peers = runs.peers;
    juce::String head = "| block | quality |", rule = "|---|---|";
    for (const auto& plugin : options.plugins)
    {
        head << " Skorvath 2 " << formatName (plugin) << " |";
        rule << "---|";
    }
    head << " " << (peers.empty() ? juce::String ("peer") : runs.peerName) << " |";
    rule << "---|";
    for (const auto& plugin : options.plugins)
    {
        head << " ratio " << formatName (plugin) << " |";
        rule << "---|";
    }
    std::printf ("\n%s\n%s\n", head.toRawUTF8(), rule.toRawUTF8());
    for (size_t b = 0; b < options.blockSizes.size(); ++b)
        for (size_t q = 0; q < options.qualities.size(); ++q)
        {
            juce::String line;
            line << "| " << options.blockSizes[b] << " | " << qualityNames[options.qualities[q]] << " |";
            // The peer's best over every round at this block size.
            const double peerFactor = peers.empty() ? 0.0 : options.seconds / peers[b].best;
            // The factor is audio seconds over the best time: 2 s processed in 0.004 s prints as
            // 500x.
            for (int p = 0; p < options.plugins.size(); ++p)
                line << " "
                     << juce::String::formatted ("%.0fx |", options.seconds /
                                                                runs.ourRun (options, (size_t)p, b, q).best);
            line << (peers.empty() ? juce::String (" - |")
                                   : juce::String::formatted (" %.0fx |", peerFactor));
            // Our factor divided by the peer's, so above 1 means ours is faster: 500x against 400x
            // gives 1.25.
            for (int p = 0; p < options.plugins.size(); ++p)
                line << (peers.empty()
                             ? juce::String (" - |")
                             : juce::String::formatted (
                                   " %.2f |", options.seconds / runs.ourRun (options, (size_t)p, b, q).best /
                                                  peerFactor));
            std::printf ("%s\n", line.toRawUTF8());
        }
}

int runBench (const Options& options)
{
    // Declared first, so HOME is switched before the formats exist and the folder is deleted last,
    // after the instances and formats are gone.
    const TemporaryHome home;
    Formats formats;
    std::vector<float> left, right;
    makeNoise (options, left, right);

    // Declared after formats, so the instances are destroyed before the formats that created them.
    Runs runs;
    if (!loadRuns (options, formats, runs))
        return 1;

    printSetting (options, runs);
    timeRounds (options, runs, left, right);
    printTable (options, runs);
    std::printf ("\nreal-time factors (seconds of audio per second); load average %s at the end\n",
                 loadAverage().toRawUTF8());
    std::printf ("measured on %s\n", processorinfo::describe().c_str());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // The exit code is 2 for bad arguments, 1 when loading or setting up fails, and 0 after a
    // complete table.
    Options options;
    if (!parse (argc, argv, options))
    {
        printUsage();
        return 2;
    }
    // Created after parsing, so printing the usage does not start JUCE, and kept until runBench
    // has released every plug-in.
    const juce::ScopedJuceInitialiser_GUI juce;
    return runBench (options);
}
