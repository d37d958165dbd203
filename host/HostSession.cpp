/*
 * Drives one instance of the plug-in from the command line: loads state and presets, sets
 * parameters by the texts they show, and renders audio offline into a file. The processor made in
 * the constructor serves all of these calls, so what applyOptions sets is still in force when
 * render runs, and render itself applies no preset or setting. The setters and loaders report
 * failure as a message and success as an empty string, while render carries its message in the
 * result. Parameter values are found by asking the parameter for its display text and searching
 * for the host position that shows the wanted one.
 */
#include "host/HostSession.h"

#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "content/ContentItem.h"
#include "content/ContentSource.h"
#include "content/Preset.h"
#include "content/SafeXml.h"

// The entry point a JUCE plug-in defines to make its processor. It hands over a new object, which
// the session then owns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// True when the text begins, after spaces and one optional sign, with a digit or with a point and
// a digit. "-3 dB" and ".5" pass; "-Inf." does not, and numberAt counts on that.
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
    // getDoubleValue stops at the first character that is not part of the number, so "3.5 dB"
    // gives 3.5.
    return text.trim().getDoubleValue();
}

// Every number in a display text, in order ("30/70% (Dry/Wet)" gives 30 and 70).
std::vector<double> numbersIn (const juce::String& text)
{
    std::vector<double> numbers;
    auto rest = text;
    // Each round shortens the rest, either by a whole number or by one character, so the loop
    // ends. With "30/70%", 30 is taken, "/" is dropped, 70 is taken and "%" is dropped.
    while (rest.isNotEmpty())
    {
        if (auto n = leadingNumber (rest))
        {
            numbers.push_back (*n);
            auto t = rest.trimStart();
            // Steps over the sign, digits and points just read, so that the same number is not
            // found again from its second digit.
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
    // The parameter's own reading of the text counts only if that position shows the same text
    // again. Without this round trip, a text it cannot read would still pass as some value.
    const auto direct = parameter.getValueForText (wanted);
    if (parameter.getText (direct, 1024).equalsIgnoreCase (wanted))
        return direct;

    // Tries 1025 evenly spaced positions, both ends included, and returns the lowest that matches.
    // A text shown over less than one step can fall between two probes; setParameter then goes on
    // to treat it as a number.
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
    // Destroys the processor while the session's other members still exist, whatever order they
    // are declared in.
    processor.reset();
}

// Null for a processor that is not a PluginAudioProcessor. Callers of getPlugin have to test for
// this before they use presets or qualities.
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

// Compares whole names without regard to case or outer spaces; if two parameters share a name, the
// first in the processor's order is taken. The 1024 is a length limit, large enough that names are
// not shortened.
juce::AudioProcessorParameter* HostSession::findParameter (juce::AudioProcessor& processor,
                                                           const juce::String& name)
{
    for (auto* p : processor.getParameters())
        if (p->getName (1024).equalsIgnoreCase (name.trim()))
            return p;
    return nullptr;
}

// The order decides who wins: the state first, then the preset, then single settings, then the
// quality, so the more specific choice is made over the broader one. The first error stops the
// run, and the steps before it stay applied.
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

    // A relative name is resolved against the working directory, and a full path is kept as it is.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);

    // An existing file is taken before a library preset of the same name. A name with the preset
    // extension is treated as a file even when none exists, so the user is told about the missing
    // file and not about an unknown preset.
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
    // Both the source and the item are tested, so an unknown name gets its own message, apart from
    // a known preset that fails to load.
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

    // A missing source still gets its heading, with "none", so that it can be told from a source
    // that is there but holds no presets, which shows "(0)".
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

// Turns the value into a host position from 0 to 1 in one of three ways: directly when normalised,
// by matching a shown text, or by searching for the position that shows the number. Each error
// returns before the change gesture, so a refused value leaves the parameter as it was.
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
        // The range is checked in double, before the cast to float could round a number just above
        // 1 down to it.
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
        // The texts at both ends show which number rises. If they are "100/0%" and "0/100%" and
        // the user gives 70, the first number falls and the second rises, so index becomes 1 and
        // the search looks for 30/70. Given "30/70", the counts are equal, index stays 0 and 30 is
        // matched against the first number.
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

        // Reads the chosen number from the text at a position. Returning minus infinity for a text
        // without it keeps the order intact, so a level that starts at "-Inf." can still be
        // searched.
        auto numberAt = [parameter, index] (float v)
        {
            const auto numbers = numbersIn (parameter->getText (v, 1024));
            // No number at all ("-Inf.") sits below every number.
            return index < numbers.size() ? numbers[index] : -HUGE_VAL;
        };
        const auto atLow = numberAt (0.0f), atHigh = numberAt (1.0f);
        const auto lowest = juce::jmin (atLow, atHigh), highest = juce::jmax (atLow, atHigh);
        // Leaves room for rounding at the ends of the range: one millionth of the wanted number,
        // but at least 0.000001. For 20000 that is 0.02.
        const auto slack = 1.0e-6 * juce::jmax (1.0, std::abs (wanted));

        // Equal ends mean the text does not change between them, so there is nothing to search.
        // The message names the end with the smaller number first, also for a parameter whose
        // numbers fall.
        if (wanted < lowest - slack || wanted > highest + slack || lowest == highest)
            return "Value \"" + value + "\" is out of range for \"" + parameterName + "\" (" +
                   parameter->getText (atLow <= atHigh ? 0.0f : 1.0f, 1024) + " to " +
                   parameter->getText (atLow <= atHigh ? 1.0f : 0.0f, 1024) + ").";

        const bool rising = atHigh > atLow;
        float lo = 0.0f, hi = 1.0f;
        // Forty halvings narrow the interval to about the resolution of a float, and the fixed
        // count ends the search even where the text moves in steps and the number is not met
        // exactly.
        for (int i = 0; i < 40; ++i)
        {
            const float mid = 0.5f * (lo + hi);
            // One test serves both directions. If the text falls from 100 to 0 and 30 is wanted,
            // 0.5 shows 50, which is not below 30, so lo moves up to 0.5; then 0.75 shows 25, so
            // hi moves down to 0.75.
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
    // The gesture calls must enclose the change, so that listeners see one complete edit, as if a
    // control had been moved.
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
        // render passes the same offline flag to setNonRealtime, so the quality set here belongs
        // to the mode the render runs in.
        if (offline)
            quality = plugin->getOfflineQuality();
        else
            quality = plugin->getRealtimeQuality();
    }
    if (quality == nullptr)
        return "This plug-in has no processing quality.";

    quality->setValueFromText (qualityText, true);

    // The text is judged by reading the parameter back after the change. On an error the parameter
    // therefore keeps whatever value the text gave it.
    if (!quality->getText().equalsIgnoreCase (qualityText.trim()))
        return "Unknown quality \"" + qualityText + "\": use Draft, Normal, High or Ultra.";

    return {};
}

juce::String HostSession::saveState (const juce::File& file)
{
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    // Writes to a temporary file first and then puts it in place of the target, so a failed write
    // does not leave a half-written state where a good one was.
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

    // setStateInformation returns nothing, so the chunk is parsed here first, in order to report a
    // file that holds no plug-in state.
    auto xml = SafeXml::parseBinary (chunk.getData(), chunk.getSize()).element;
    if (xml == nullptr || !xml->hasTagName ("PluginState"))
        return "Not a plug-in state: " + file.getFullPathName();

    processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    return {};
}

juce::String HostSession::listParameters() const
{
    juce::String text;
    const auto& parameters = processor->getParameters();

    // Prints the names that findParameter matches and the texts that findShownText looks for, so a
    // line of the list can be given back as a setting.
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
    // At 48000 Hz this makes 192000 samples: eight beats of half a second, one for each bass note.
    const int length = (int)std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> out (2, length);
    out.clear();

    // The fixed seed repeats the same noise on every run, so renders of the test signal can be
    // compared with each other.
    juce::Random random (20261218);
    const double beat = 0.5;
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double bassNotes[] = {55.0, 55.0, 73.42, 65.41, 55.0, 82.41, 73.42, 61.74};

    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const int beatIndex = (int)(t / beat);
        // Runs from 0 up to 0.5 s and restarts the kick and the bass on each beat. The kick's sine
        // takes the integral of its frequency as phase: 45 + 75 * exp(-30 * inBeat), falling from
        // 120 Hz towards 45 Hz.
        const double inBeat = t - beatIndex * beat;

        // Kick: a falling sine with a fast decay.
        const double kick =
            std::sin (twoPi * (45.0 * inBeat + 75.0 * (1.0 - std::exp (-inBeat * 30.0)) / 30.0)) *
            std::exp (-inBeat * 9.0);

        // Hats on the off-beats: short noise bursts.
        const double offBeat = inBeat - beat * 0.5;
        // Noise is drawn in the second half of the beat. In the first half offBeat is negative,
        // and the decay would turn into a gain of up to exp(15).
        const double hat =
            offBeat >= 0.0 ? (random.nextDouble() * 2.0 - 1.0) * std::exp (-offBeat * 60.0) : 0.0;

        // Bass: a bright pluck, one note per beat.
        const double f = bassNotes[beatIndex % 8];
        double bass = 0.0;
        // Six harmonics, each weakened by its number, approach a sawtooth. The phase counts from
        // the start of the beat, so each note begins at zero and does not click.
        for (int h = 1; h <= 6; ++h)
            bass += std::sin (twoPi * f * h * inBeat) / h;
        bass *= std::exp (-inBeat * 5.0);

        // Chord: three soft sines, a little apart between the channels.
        const double chordL =
            std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.18 * t) + std::sin (twoPi * 329.63 * t);
        // Each sine lies less than 1 Hz from its partner on the left, so the channels drift apart
        // slowly. The phase runs on t, so the chord is not restarted by the beat.
        const double chordR =
            std::sin (twoPi * 220.7 * t) + std::sin (twoPi * 276.5 * t) + std::sin (twoPi * 330.4 * t);

        const double common = 0.55 * kick + 0.3 * bass;
        out.setSample (0, i, (float)(common + 0.10 * hat * 0.8 + 0.04 * chordL));
        out.setSample (1, i, (float)(common + 0.10 * hat * 1.2 + 0.04 * chordR));
    }

    // The peak is taken over both channels and one gain is applied to both, which keeps their
    // balance; a peak of 0.8 gives a gain of 0.625. The test avoids dividing by zero on silence.
    const auto peak = out.getMagnitude (0, length);
    if (peak > 0.0f)
        out.applyGain (0.5f / peak); // -6 dBFS

    return out;
}

// Reads or generates the input, settles the bus layout, then runs the plug-in block by block into
// a temporary file that replaces the output at the end. The early returns use the comma operator:
// the message is stored in the result, then the result is returned.
HostSession::RenderResult HostSession::render (const HostOptions& options,
                                               std::function<void (double)> progress)
{
    RenderResult result;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> generated;
    juce::int64 length = 0;

    if (options.input == juce::File())
    {
        result.sampleRate = testSignalRate;
        generated = makeTestSignal (testSignalRate);
        result.inputChannels = generated.getNumChannels();
        length = generated.getNumSamples();
    }
    else
    {
        if (!options.input.existsAsFile())
            return result.error = "Input file not found: " + options.input.getFullPathName(), result;

        reader.reset (formats.createReaderFor (options.input));
        if (reader == nullptr)
            return result.error = "Cannot read audio from " + options.input.getFullPathName() +
                                  " (WAV, FLAC, AIFF and Ogg Vorbis are read).",
                   result;

        result.sampleRate = reader->sampleRate;
        result.inputChannels = (int)reader->numChannels;
        length = reader->lengthInSamples;

        // Checked before the layout is chosen, because the choice below knows mono and treats
        // everything else as stereo.
        if (result.inputChannels < 1 || result.inputChannels > 2)
            return result.error = "The input has " + juce::String (result.inputChannels) +
                                  " channels; Skorvath 2 takes mono or stereo.",
                   result;
        if (result.sampleRate <= 0.0)
            return result.error = "The input has no valid sample rate.", result;
    }

    juce::MidiMessageSequence midi;
    if (options.midiFile != juce::File())
    {
        juce::FileInputStream stream (options.midiFile);
        juce::MidiFile file;
        // Opening a missing file above merely leaves the stream unopened, so this test can still
        // give the clearer message.
        if (!options.midiFile.existsAsFile())
            return result.error = "MIDI file not found: " + options.midiFile.getFullPathName(), result;
        if (!stream.openedOk() || !file.readFrom (stream))
            return result.error = "Cannot read MIDI from " + options.midiFile.getFullPathName() + ".", result;

        // Ticks become seconds while the tracks are still together in the file, since the tempo
        // events that set the conversion may sit in another track than the notes.
        file.convertTimestampTicksToSeconds();
        for (int t = 0; t < file.getNumTracks(); ++t)
            midi.addSequence (*file.getTrack (t), 0.0);
        // The event loop stops at the first event beyond the block, so the merged tracks must be
        // in time order or earlier events would come late.
        midi.sort();
    }

    // Mono files try mono out first, then mono to stereo; stereo stays stereo.
    const auto inSet =
        result.inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inSet);
    layout.outputBuses.add (inSet);

    if (!processor->setBusesLayout (layout))
    {
        layout.outputBuses.set (0, juce::AudioChannelSet::stereo());
        if (!processor->setBusesLayout (layout))
            return result.error = "The plug-in refuses this channel layout.", result;
    }

    result.outputChannels = processor->getTotalNumOutputChannels();

    auto* format = formats.findFormatForFileExtension (options.output.getFileExtension());
    if (format == nullptr)
        return result.error = "Cannot write \"" + options.output.getFileName() +
                              "\": use a .wav, .aiff or .flac name at a rate that format takes.",
               result;

    // A depth the format does not offer falls back to 24: FLAC takes 16 and 24, so a request for
    // 32 writes 24.
    const int bits =
        format->getPossibleBitDepths().contains (options.bitsPerSample) ? options.bitsPerSample : 24;
    // Declared before the writer so that it is destroyed after it: on an early return the file is
    // closed first and can then be deleted. The output itself is not touched until the end.
    juce::TemporaryFile temp (options.output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        if (!stream->openedOk())
            return result.error = "Cannot write " + options.output.getFullPathName() + ".", result;
        // The writer takes over the stream only if it is created. On null the unique_ptr still
        // holds the stream and closes it.
        writer.reset (format->createWriterFor (stream.get(), result.sampleRate,
                                               (unsigned int)result.outputChannels, bits, {}, 0));
        if (writer == nullptr)
            return result.error = "Cannot write this format at " + juce::String (bits) + " bits.", result;
        stream.release(); // the writer owns it now
    }

    const int blockSize = options.blockSize;
    // The mode, rate and block size are set before prepareToPlay, so the plug-in can prepare for
    // them. The latency is read afterwards, because preparing may change it. The block size must
    // be above zero, since the loop advances by it.
    processor->setNonRealtime (options.offline);
    processor->setRateAndBufferSizeDetails (result.sampleRate, blockSize);
    processor->prepareToPlay (result.sampleRate, blockSize);
    result.latencySamples = processor->getLatencySamples();

    // processBlock works in place, so the buffer needs the larger of the two counts: a mono input
    // with a stereo output needs two channels.
    const int channels = juce::jmax (result.inputChannels, result.outputChannels);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midiBlock;
    midiBlock.ensureSize (4096);

    // The tail carries the last input samples out through the latency.
    const juce::int64 total = length + result.latencySamples;
    // Trimming drops the leading samples but not the tail. With 1000 input samples and a latency
    // of 100, 1100 are processed; 1000 are written when trimming, 1100 otherwise.
    const juce::int64 skip = options.trimLatency ? result.latencySamples : 0;
    int nextEvent = 0;
    bool writeOk = true;

    for (juce::int64 pos = 0; pos < total; pos += blockSize)
    {
        const int n = (int)juce::jmin ((juce::int64)blockSize, total - pos);
        // Shrinks the buffer for a short last block without allocating again. The clearing gives
        // silence to the tail and to what the input does not fill.
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();

        if (pos < length)
        {
            // The input can end inside a block. With 1000 samples and blocks of 512, the second
            // block reads 488 and its last 24 samples stay silent.
            const int m = (int)juce::jmin ((juce::int64)n, length - pos);
            if (reader != nullptr)
                reader->read (&buffer, 0, m, pos, true, result.inputChannels > 1);
            else
                for (int c = 0; c < result.inputChannels; ++c)
                    buffer.copyFrom (c, 0, generated, c, (int)pos, m);
        }

        midiBlock.clear();
        while (nextEvent < midi.getNumEvents())
        {
            const auto& message = midi.getEventPointer (nextEvent)->message;
            // Seconds become a sample position in the whole render. At 48000 Hz an event at 0.5 s
            // falls on 24000, which in the block starting at 23552 is offset 448.
            const auto at = (juce::int64)std::llround (message.getTimeStamp() * result.sampleRate);
            if (at >= pos + n)
                break;
            // Meta events such as tempo and track names describe the file and are not played, but
            // they are still counted so that the loop moves past them.
            if (!message.isMetaEvent())
                midiBlock.addEvent (message, (int)juce::jmax ((juce::int64)0, at - pos));
            ++nextEvent;
        }

        processor->processBlock (buffer, midiBlock);

        // With a skip of 100 and blocks of 512, the first block is written from offset 100, which
        // is 412 samples, and later blocks whole. A block that lies entirely within the skip
        // writes nothing.
        const juce::int64 from = juce::jmax (pos, skip);
        if (from < pos + n)
        {
            const int count = (int)(pos + n - from);
            // After a failed write no further one is tried; the loop runs on to its end, and the
            // failure is reported below.
            writeOk = writeOk && writer->writeFromAudioSampleBuffer (buffer, (int)(from - pos), count);
            result.samplesWritten += count;
        }

        if (progress)
            progress ((double)(pos + n) / (double)total);
    }

    processor->releaseResources();
    // Destroying the writer completes the file's header and closes it, which has to happen before
    // the temporary file replaces the output.
    writer.reset();

    // After a failed write the replacement is not attempted, so an earlier output stays as it was
    // and the temporary file is deleted on return.
    if (!writeOk || !temp.overwriteTargetFileWithTemporary())
        return result.error = "Writing " + options.output.getFullPathName() + " failed.", result;

    return result;
}
