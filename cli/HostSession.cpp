#include "cli/HostSession.h"

#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "content/ContentItem.h"
#include "content/ContentSource.h"
#include "content/Preset.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
bool looksNumeric (const juce::String& text)
{
    auto t = text.trimStart();
    if (t.startsWithChar ('+') || t.startsWithChar ('-'))
        t = t.substring (1);
    return t.isNotEmpty() && (juce::CharacterFunctions::isDigit (t[0]) ||
                              (t[0] == '.' && juce::CharacterFunctions::isDigit (t[1])));
}

// The number at the start of a display text, when it has one.
std::optional<double> leadingNumber (const juce::String& text)
{
    if (!looksNumeric (text))
        return std::nullopt;
    return text.trim().getDoubleValue();
}

// Every number in a display text, in order ("30/70% (Dry/Wet)" gives 30 and 70).
std::vector<double> numbersIn (const juce::String& text)
{
    std::vector<double> numbers;
    auto rest = text;
    while (rest.isNotEmpty())
    {
        if (auto n = leadingNumber (rest))
        {
            numbers.push_back (*n);
            auto t = rest.trimStart();
            int i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
            while (i < t.length() && (juce::CharacterFunctions::isDigit (t[i]) || t[i] == '.'))
                ++i;
            rest = t.substring (i);
        }
        else
            rest = rest.substring (1);
    }
    return numbers;
}
// The host value whose text is this one, ignoring letter case ("all post", "1-SIDE / 2-PRE").
std::optional<float> findShownText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const auto wanted = text.trim();
    const auto direct = parameter.getValueForText (wanted);
    if (parameter.getText (direct, 1024).equalsIgnoreCase (wanted))
        return direct;

    const int probes = 1024;
    for (int i = 0; i <= probes; ++i)
        if (parameter.getText ((float)i / probes, 1024).equalsIgnoreCase (wanted))
            return (float)i / probes;

    return std::nullopt;
}
} // namespace

HostSession::HostSession()
    : processor (createPluginFilter())
{
}

HostSession::~HostSession()
{
    processor.reset();
}

BasePlugin* HostSession::pluginOf (juce::AudioProcessor& processor)
{
    if (auto* p = dynamic_cast<PluginAudioProcessor*> (&processor))
        return &p->getPlugin();
    return nullptr;
}

BasePlugin* HostSession::getPlugin() const
{
    return pluginOf (*processor);
}

juce::AudioProcessorParameter* HostSession::findParameter (juce::AudioProcessor& processor,
                                                           const juce::String& name)
{
    for (auto* p : processor.getParameters())
        if (p->getName (1024).equalsIgnoreCase (name.trim()))
            return p;
    return nullptr;
}

juce::String HostSession::applyOptions (const HostOptions& options)
{
    if (options.stateToLoad != juce::File())
        if (auto error = loadState (options.stateToLoad); error.isNotEmpty())
            return error;

    if (options.preset.isNotEmpty())
        if (auto error = loadPreset (options.preset); error.isNotEmpty())
            return error;

    for (const auto& setting : options.settings)
        if (auto error = setParameter (setting.name, setting.value, setting.normalised); error.isNotEmpty())
            return error;

    if (options.quality.isNotEmpty())
        if (auto error = setQuality (options.quality, options.offline); error.isNotEmpty())
            return error;

    return {};
}

juce::String HostSession::loadPreset (const juce::String& nameOrFile)
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return "This plug-in has no presets.";

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);

    if (nameOrFile.endsWithIgnoreCase (plugin->getPresetFileExtension()) || file.existsAsFile())
    {
        if (!file.existsAsFile())
            return "Preset file not found: " + file.getFullPathName();

        Preset preset (file, *plugin->parameterManager, false);
        if (!preset.wasParsed())
            return "Not a preset file: " + file.getFullPathName();

        plugin->loadPreset (&preset, 0, true);
        return {};
    }

    auto* source = plugin->findContentSourceOfItem (nameOrFile, 0);
    if (source == nullptr || source->findItem (nameOrFile) == nullptr)
        return "Unknown preset \"" + nameOrFile + "\". \"presets\" lists them.";

    if (!plugin->loadContentItem (nameOrFile, 0))
        return "The preset \"" + nameOrFile + "\" could not be loaded.";

    return {};
}

juce::String HostSession::listPresets() const
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return {};

    juce::String text;
    const std::pair<const char*, ContentSource*> sources[] = {
        {"Factory", plugin->getFactoryContentSource (0)}, {"User", plugin->getUserContentSource (0)}};

    for (const auto& [title, source] : sources)
    {
        text << title << " presets";
        if (source == nullptr)
        {
            text << ": none\n";
            continue;
        }

        const auto items = source->getItems();
        text << " (" << items.size() << ")\n";

        for (auto* item : items)
        {
            text << "  " << item->name;
            if (!item->tags.isEmpty())
                text << "  [" << item->tags.joinIntoString (", ") << "]";
            text << "\n";
        }
    }

    return text;
}

juce::String HostSession::setParameter (juce::AudioProcessor& processor, const juce::String& name,
                                        const juce::String& value, bool normalised)
{
    auto* parameter = findParameter (processor, name);

    if (parameter == nullptr)
        return "Unknown parameter \"" + name + "\". \"params\" lists them.";

    const auto parameterName = parameter->getName (1024);
    float target = 0.0f;

    if (normalised)
    {
        if (!looksNumeric (value))
            return "--value needs a number from 0 to 1 for \"" + parameterName + "\", got \"" + value + "\".";
        const auto number = value.getDoubleValue();
        if (number < 0.0 || number > 1.0)
            return "Value " + value + " is out of range for \"" + parameterName + "\" (0 to 1).";
        target = (float)number;
    }
    else if (auto shown = findShownText (*parameter, value))
        target = *shown;
    else if (auto number = leadingNumber (value))
    {
        // Display texts are one-way, so find the host value whose text shows this number:
        // the texts rise or fall monotonically with the value, which a bisection needs.
        // A text with several numbers ("30/70% (Dry/Wet)") is matched by the one that rises
        // with the value, unless as many numbers were given, then by the first.
        const auto givenCount = numbersIn (value).size();
        const auto shownAtLow = numbersIn (parameter->getText (0.0f, 1024));
        const auto shownAtHigh = numbersIn (parameter->getText (1.0f, 1024));
        size_t index = 0;
        if (givenCount < shownAtLow.size() && shownAtLow.size() == shownAtHigh.size())
            for (size_t i = 0; i < shownAtLow.size(); ++i)
                if (shownAtHigh[i] > shownAtLow[i])
                {
                    index = i;
                    break;
                }
        const double wanted = *number;

        auto numberAt = [parameter, index] (float v)
        {
            const auto numbers = numbersIn (parameter->getText (v, 1024));
            // No number at all ("-Inf.") sits below every number.
            return index < numbers.size() ? numbers[index] : -HUGE_VAL;
        };
        const auto atLow = numberAt (0.0f), atHigh = numberAt (1.0f);
        const auto lowest = juce::jmin (atLow, atHigh), highest = juce::jmax (atLow, atHigh);
        const auto slack = 1.0e-6 * juce::jmax (1.0, std::abs (wanted));

        if (wanted < lowest - slack || wanted > highest + slack || lowest == highest)
            return "Value \"" + value + "\" is out of range for \"" + parameterName + "\" (" +
                   parameter->getText (atLow <= atHigh ? 0.0f : 1.0f, 1024) + " to " +
                   parameter->getText (atLow <= atHigh ? 1.0f : 0.0f, 1024) + ").";

        const bool rising = atHigh > atLow;
        float lo = 0.0f, hi = 1.0f;
        for (int i = 0; i < 40; ++i)
        {
            const float mid = 0.5f * (lo + hi);
            if ((numberAt (mid) < wanted) == rising)
                lo = mid;
            else
                hi = mid;
        }
        // Of the two ends, the one whose text is closer to what was asked for.
        target = std::abs (numberAt (lo) - wanted) <= std::abs (numberAt (hi) - wanted) ? lo : hi;
    }
    else
        return "\"" + value + "\" is not a value of \"" + parameterName + "\".";
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (target);
    parameter->endChangeGesture();
    return {};
}

juce::String HostSession::setQuality (const juce::String& qualityText, bool offline)
{
    auto* plugin = getPlugin();
    Parameter* quality = nullptr;

    if (plugin != nullptr)
    {
        if (offline)
            quality = plugin->getOfflineQuality();
        else
            quality = plugin->getRealtimeQuality();
    }
    if (quality == nullptr)
        return "This plug-in has no processing quality.";

    quality->setValueFromText (qualityText, true);

    if (!quality->getText().equalsIgnoreCase (qualityText.trim()))
        return "Unknown quality \"" + qualityText + "\": use Draft, Normal, High or Ultra.";

    return {};
}

juce::String HostSession::saveState (const juce::File& file)
{
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    juce::TemporaryFile temp (file);
    if (!temp.getFile().replaceWithData (chunk.getData(), chunk.getSize()) ||
        !temp.overwriteTargetFileWithTemporary())
        return "Cannot write the state file " + file.getFullPathName() + ".";
    return {};
}

juce::String HostSession::loadState (const juce::File& file)
{
    juce::MemoryBlock chunk;

    if (!file.existsAsFile())
        return "State file not found: " + file.getFullPathName();
    if (!file.loadFileAsData (chunk))
        return "Cannot read the state file " + file.getFullPathName() + ".";

    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
    if (xml == nullptr || !xml->hasTagName ("PluginState"))
        return "Not a plug-in state: " + file.getFullPathName();

    processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    return {};
}

juce::String HostSession::listParameters() const
{
    juce::String text;
    const auto& parameters = processor->getParameters();

    for (auto* p : parameters)
        text << juce::String (p->getParameterIndex()).paddedLeft (' ', 3) << "  "
             << p->getName (1024).paddedRight (' ', 26) << p->getCurrentValueAsText() << "\n";

    return text;
}

juce::AudioBuffer<float> HostSession::makeTestSignal (double sampleRate)
{
    // Four bars of 120 BPM: kick on the beats, hats between, a plucked bass line and a quiet
    // chord, so every band of the effect has something to work on.
    const double seconds = 4.0;
    const int length = (int)std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> out (2, length);
    out.clear();

    juce::Random random (20261218);
    const double beat = 0.5;
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double bassNotes[] = {55.0, 55.0, 73.42, 65.41, 55.0, 82.41, 73.42, 61.74};

    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const int beatIndex = (int)(t / beat);
        const double inBeat = t - beatIndex * beat;

        // Kick: a falling sine with a fast decay.
        const double kick =
            std::sin (twoPi * (45.0 * inBeat + 75.0 * (1.0 - std::exp (-inBeat * 30.0)) / 30.0)) *
            std::exp (-inBeat * 9.0);

        // Hats on the off-beats: short noise bursts.
        const double offBeat = inBeat - beat * 0.5;
        const double hat =
            offBeat >= 0.0 ? (random.nextDouble() * 2.0 - 1.0) * std::exp (-offBeat * 60.0) : 0.0;

        // Bass: a bright pluck, one note per beat.
        const double f = bassNotes[beatIndex % 8];
        double bass = 0.0;
        for (int h = 1; h <= 6; ++h)
            bass += std::sin (twoPi * f * h * inBeat) / h;
        bass *= std::exp (-inBeat * 5.0);

        // Chord: three soft sines, a little apart between the channels.
        const double chordL =
            std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.18 * t) + std::sin (twoPi * 329.63 * t);
        const double chordR =
            std::sin (twoPi * 220.7 * t) + std::sin (twoPi * 276.5 * t) + std::sin (twoPi * 330.4 * t);

        const double common = 0.55 * kick + 0.3 * bass;
        out.setSample (0, i, (float)(common + 0.10 * hat * 0.8 + 0.04 * chordL));
        out.setSample (1, i, (float)(common + 0.10 * hat * 1.2 + 0.04 * chordR));
    }

    const auto peak = out.getMagnitude (0, length);
    if (peak > 0.0f)
        out.applyGain (0.5f / peak); // -6 dBFS

    return out;
}

//==============================================================================
namespace
{
// Where a render's samples come from: an audio file, or the built-in test signal.
struct RenderInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> generated;
    juce::int64 length = 0;

    // The count samples from pos into the buffer's first channels.
    void read (juce::AudioBuffer<float>& buffer, juce::int64 pos, int count, int channels) const
    {
        if (reader != nullptr)
            reader->read (&buffer, 0, count, pos, true, channels > 1);
        else
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, generated, c, (int)pos, count);
    }
};

// Where its samples go: a temporary file beside the output, which replaces the output once
// everything is written.
struct RenderOutput
{
    std::unique_ptr<juce::TemporaryFile> temp;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

juce::String openInput (const juce::File& file, juce::AudioFormatManager& formats, RenderInput& input,
                        HostSession::RenderResult& result)
{
    if (file == juce::File())
    {
        result.sampleRate = HostSession::testSignalRate;
        input.generated = HostSession::makeTestSignal (HostSession::testSignalRate);
        result.inputChannels = input.generated.getNumChannels();
        input.length = input.generated.getNumSamples();
        return {};
    }

    if (!file.existsAsFile())
        return "Input file not found: " + file.getFullPathName();

    input.reader.reset (formats.createReaderFor (file));
    if (input.reader == nullptr)
        return "Cannot read audio from " + file.getFullPathName() +
               " (WAV, FLAC, AIFF and Ogg Vorbis are read).";

    result.sampleRate = input.reader->sampleRate;
    result.inputChannels = (int)input.reader->numChannels;
    input.length = input.reader->lengthInSamples;

    if (result.inputChannels < 1 || result.inputChannels > 2)
        return "The input has " + juce::String (result.inputChannels) +
               " channels; Skorvath 2 takes mono or stereo.";
    if (result.sampleRate <= 0.0)
        return "The input has no valid sample rate.";

    return {};
}

// Every track of the file merged into one sequence, timed in seconds.
juce::String readMidi (const juce::File& file, juce::MidiMessageSequence& midi)
{
    if (file == juce::File())
        return {};

    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (!file.existsAsFile())
        return "MIDI file not found: " + file.getFullPathName();
    if (!stream.openedOk() || !midiFile.readFrom (stream))
        return "Cannot read MIDI from " + file.getFullPathName() + ".";

    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        midi.addSequence (*midiFile.getTrack (t), 0.0);
    midi.sort();
    return {};
}

// Mono files try mono out first, then mono to stereo; stereo stays stereo.
juce::String chooseLayout (juce::AudioProcessor& processor, int inputChannels)
{
    const auto inSet = inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inSet);
    layout.outputBuses.add (inSet);

    if (!processor.setBusesLayout (layout))
    {
        layout.outputBuses.set (0, juce::AudioChannelSet::stereo());
        if (!processor.setBusesLayout (layout))
            return "The plug-in refuses this channel layout.";
    }

    return {};
}

juce::String openOutput (const HostOptions& options, juce::AudioFormatManager& formats,
                         const HostSession::RenderResult& result, RenderOutput& output)
{
    auto* format = formats.findFormatForFileExtension (options.output.getFileExtension());
    if (format == nullptr)
        return "Cannot write \"" + options.output.getFileName() +
               "\": use a .wav, .aiff or .flac name at a rate that format takes.";

    const int bits =
        format->getPossibleBitDepths().contains (options.bitsPerSample) ? options.bitsPerSample : 24;
    output.temp = std::make_unique<juce::TemporaryFile> (options.output);

    auto stream = std::make_unique<juce::FileOutputStream> (output.temp->getFile());
    if (!stream->openedOk())
        return "Cannot write " + options.output.getFullPathName() + ".";
    output.writer.reset (format->createWriterFor (stream.get(), result.sampleRate,
                                                  (unsigned int)result.outputChannels, bits, {}, 0));
    if (output.writer == nullptr)
        return "Cannot write this format at " + juce::String (bits) + " bits.";
    stream.release(); // the writer owns it now
    return {};
}

// The events of the sequence that fall into the block [pos, pos + n), from nextEvent on, at
// their sample positions in the block; meta events are dropped.
void collectMidi (const juce::MidiMessageSequence& midi, int& nextEvent, juce::int64 pos, int n,
                  double sampleRate, juce::MidiBuffer& block)
{
    block.clear();
    while (nextEvent < midi.getNumEvents())
    {
        const auto& message = midi.getEventPointer (nextEvent)->message;
        const auto at = (juce::int64)std::llround (message.getTimeStamp() * sampleRate);
        if (at >= pos + n)
            break;
        if (!message.isMetaEvent())
            block.addEvent (message, (int)juce::jmax ((juce::int64)0, at - pos));
        ++nextEvent;
    }
}

// The input and its latency's worth of tail through the prepared processor, block by block,
// into the writer; the latency is left out of the output when it is trimmed. False when a
// write failed.
bool processBlocks (juce::AudioProcessor& processor, const HostOptions& options, const RenderInput& input,
                    const juce::MidiMessageSequence& midi, juce::AudioFormatWriter& writer,
                    HostSession::RenderResult& result, const std::function<void (double)>& progress)
{
    const int blockSize = options.blockSize;
    const int channels = juce::jmax (result.inputChannels, result.outputChannels);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midiBlock;
    midiBlock.ensureSize (4096);

    // The tail carries the last input samples out through the latency.
    const juce::int64 total = input.length + result.latencySamples;
    const juce::int64 skip = options.trimLatency ? result.latencySamples : 0;
    int nextEvent = 0;
    bool writeOk = true;

    for (juce::int64 pos = 0; pos < total; pos += blockSize)
    {
        const int n = (int)juce::jmin ((juce::int64)blockSize, total - pos);
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();

        if (pos < input.length)
            input.read (buffer, pos, (int)juce::jmin ((juce::int64)n, input.length - pos),
                        result.inputChannels);

        collectMidi (midi, nextEvent, pos, n, result.sampleRate, midiBlock);
        processor.processBlock (buffer, midiBlock);

        const juce::int64 from = juce::jmax (pos, skip);
        if (from < pos + n)
        {
            const int count = (int)(pos + n - from);
            writeOk = writeOk && writer.writeFromAudioSampleBuffer (buffer, (int)(from - pos), count);
            result.samplesWritten += count;
        }

        if (progress)
            progress ((double)(pos + n) / (double)total);
    }

    return writeOk;
}
} // namespace

HostSession::RenderResult HostSession::render (const HostOptions& options,
                                               std::function<void (double)> progress)
{
    RenderResult result;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    RenderInput input;
    if (auto error = openInput (options.input, formats, input, result); error.isNotEmpty())
        return result.error = error, result;

    juce::MidiMessageSequence midi;
    if (auto error = readMidi (options.midiFile, midi); error.isNotEmpty())
        return result.error = error, result;

    if (auto error = chooseLayout (*processor, result.inputChannels); error.isNotEmpty())
        return result.error = error, result;

    result.outputChannels = processor->getTotalNumOutputChannels();

    RenderOutput output;
    if (auto error = openOutput (options, formats, result, output); error.isNotEmpty())
        return result.error = error, result;

    processor->setNonRealtime (options.offline);
    processor->setRateAndBufferSizeDetails (result.sampleRate, options.blockSize);
    processor->prepareToPlay (result.sampleRate, options.blockSize);
    result.latencySamples = processor->getLatencySamples();

    const bool writeOk = processBlocks (*processor, options, input, midi, *output.writer, result, progress);

    processor->releaseResources();
    output.writer.reset();

    if (!writeOk || !output.temp->overwriteTargetFileWithTemporary())
        return result.error = "Writing " + options.output.getFullPathName() + " failed.", result;

    return result;
}
