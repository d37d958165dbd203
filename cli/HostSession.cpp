#include "cli/HostSession.h"

#include "cli/AudioFileFormats.h"
#include "cli/NearestName.h"
#include "cli/OutputFile.h"
#include "cli/ParameterText.h"
#include "content/ContentItem.h"
#include "content/ContentSource.h"
#include "content/DirectoryContent.h"
#include "content/FileReplacement.h"
#include "content/OutsideFile.h"
#include "content/PackageContent.h"
#include "content/Preset.h"
#include "content/SafeXml.h"
#include "parameters/BoolParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/NumberText.h"
#include "parameters/StringParameter.h"
#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"

#include <set>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
juce::StringArray parameterNames (juce::AudioProcessor& processor)
{
    juce::StringArray names;
    for (auto* p : processor.getParameters())
        names.add (p->getName (1024));
    return names;
}

juce::StringArray presetNames (BasePlugin& plugin)
{
    juce::StringArray names;
    for (auto* source : {plugin.getFactoryContentSource (0), plugin.getUserContentSource (0)})
        if (source != nullptr)
            for (auto* item : source->getItems())
                names.add (item->name);
    return names;
}

juce::String capitalised (const juce::String& text)
{
    return text.substring (0, 1).toUpperCase() + text.substring (1);
}

// A file the command reads ("state file", "preset file"): there, and a regular file (a
// pipe or a device would block or never end).
HostError checkReadable (const juce::File& file, const juce::String& kind)
{
    if (file.isDirectory())
        return HostError::failure (quotedPath (file) + " is a folder, not a " + kind + ".");
    if (!file.exists())
        return HostError::failure (capitalised (kind) + " " + quotedPath (file) + " not found.");
    if (const auto reason = OutsideFile::checkRegularFile (file); reason.isNotEmpty())
        return HostError::failure ("Cannot read the " + kind + " " + quotedPath (file) + ": " + reason + ".");
    return {};
}

// The entries of a "Preset" element as the reader takes them: the "Parameters" list (its
// name in any letter case), or else the "param" children.
juce::Array<const juce::XmlElement*> presetEntries (const juce::XmlElement& preset)
{
    juce::Array<const juce::XmlElement*> entries;

    for (auto* child : preset.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Parameters"))
        {
            for (auto* entry : child->getChildIterator())
                entries.add (entry);
            return entries;
        }

    for (auto* entry : preset.getChildWithTagNameIterator ("param"))
        entries.add (entry);
    return entries;
}

bool hasNumber (const juce::String& text)
{
    const auto t = text.trimStart().trimCharactersAtStart ("+-");
    return juce::CharacterFunctions::isDigit (t[0]) ||
           (t[0] == '.' && juce::CharacterFunctions::isDigit (t[1]));
}

// Whether a parameter reading text ends up where the text says: its own text back, the same
// number, a normalised number for a choice or switch, or one of a switch's words.
bool takesAsItIs (const Parameter& model, const juce::String& text)
{
    std::unique_ptr<Parameter> probe (model.clone (model.getId(), model.getName()));
    probe->setValueFromText (text, false);
    const auto shown = probe->getText();

    if (shown == text)
        return true;

    if (hasNumber (text))
    {
        const auto wanted = NumberText::readDecimal (text);

        if (!hasNumber (shown))
            return wanted >= 0.0 && wanted <= 1.0;

        const auto got = NumberText::readDecimal (shown);
        return std::abs (wanted - got) <= 1.0e-5 * juce::jmax (1.0, std::abs (wanted));
    }

    if (dynamic_cast<const BoolParameter*> (&model) != nullptr)
        for (const char* word : {"true", "false", "on", "off", "yes", "no"})
            if (text == word)
                return true;

    return false;
}

// The presets a source lists that cannot be loaded, with the reason.
juce::String whyNotLoadable (ContentSource& source, const ContentItem& item)
{
    SafeXml::Result parsed;

    if (auto* folder = dynamic_cast<DirectoryContent*> (&source))
        parsed = SafeXml::parseFile (folder->getItemFile (item.name), OutsideFile::preset);
    else if (const auto text = source.readItemText (item.name); text.isEmpty())
        return "its entry cannot be read";
    else
        parsed = SafeXml::parse (text);

    if (!parsed)
        return parsed.error;
    if (!parsed.element->getTagName().equalsIgnoreCase ("Preset"))
        return "it holds no preset";
    return {};
}

juce::String padded (const juce::String& text, int width)
{
    return text.length() >= width ? text + "  " : text.paddedRight (' ', width);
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

HostError HostSession::applyOptions (const HostOptions& options)
{
    if (options.stateToLoad != juce::File())
        if (auto error = loadState (options.stateToLoad); error.failed())
            return error;

    if (options.preset.isNotEmpty())
        if (auto error = loadPreset (options.preset); error.failed())
            return error;

    for (const auto& controller : options.controllers)
        if (auto error = mapController (controller.cc, controller.name); error.failed())
            return error;

    for (const auto& setting : options.settings)
        if (auto error = setParameter (setting.name, setting.value, setting.normalised); error.isNotEmpty())
            return HostError::usage (error, "params");

    if (options.quality.isNotEmpty())
        if (auto error = setQuality (options.quality, options.offline); error.failed())
            return error;

    return {};
}

HostError HostSession::loadPreset (const juce::String& nameOrFile)
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return HostError::failure ("This plug-in has no presets.");

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);

    if (nameOrFile.endsWithIgnoreCase (plugin->getPresetFileExtension()) || file.existsAsFile())
    {
        if (auto error = checkReadable (file, "preset file"); error.failed())
            return error;

        const auto parsed = SafeXml::parseFile (file, OutsideFile::preset);
        Preset preset;
        if (!parsed || !preset.readXml (parsed.element.get(), *plugin->parameterManager, false))
            return HostError::failure (quotedPath (file) + " is not a preset file, or it is damaged" +
                                       (parsed ? juce::String (".") : " (" + parsed.error + ")."));

        preset.name = file.getFileNameWithoutExtension();
        plugin->loadPreset (&preset, 0, true);
        checkStateValues (*parsed.element, file);
        return {};
    }

    auto* source = plugin->findContentSourceOfItem (nameOrFile, 0);
    if (source == nullptr || source->findItem (nameOrFile) == nullptr)
    {
        juce::String text = "Unknown preset \"" + nameOrFile + "\".";
        if (auto near = findNearestName (nameOrFile, presetNames (*plugin)); near.isNotEmpty())
            text << " Did you mean \"" << near << "\"?";
        return HostError::usage (text + " \"skorvath-host presets\" lists them.", "presets");
    }

    if (!plugin->loadContentItem (nameOrFile, 0))
    {
        const auto reason = whyNotLoadable (*source, *source->findItem (nameOrFile));
        return HostError::failure ("The preset \"" + nameOrFile + "\" could not be loaded: " +
                                   (reason.isNotEmpty() ? reason : juce::String ("it is damaged")) + ".");
    }

    return {};
}

HostError HostSession::mapController (int cc, const juce::String& parameterName)
{
    auto* plugin = getPlugin();
    auto* parameter = findParameter (*processor, parameterName);
    auto* model = plugin != nullptr && parameter != nullptr
                      ? plugin->getHostSlotParameter (parameter->getParameterIndex())
                      : nullptr;

    if (model == nullptr)
    {
        juce::String text = "Unknown parameter \"" + parameterName + "\" in --cc.";
        if (auto near = findNearestName (parameterName, parameterNames (*processor)); near.isNotEmpty())
            text << " Did you mean \"" << near << "\"?";
        return HostError::usage (text + " \"skorvath-host params\" lists them.", "params");
    }

    if (!plugin->parameterManager->isMidiLearnable (*model))
        return HostError::usage (
            "\"" + parameter->getName (1024) + "\" cannot be moved by a MIDI controller.", "render");

    plugin->midiCcMap.assign (model, cc);
    return {};
}

juce::StringArray HostSession::takeWarnings()
{
    auto taken = warnings;
    warnings.clear();
    return taken;
}

juce::String HostSession::displayTextOf (const Parameter& model) const
{
    if (auto* plugin = getPlugin())
        for (auto* p : processor->getParameters())
            if (plugin->getHostSlotParameter (p->getParameterIndex()) == &model)
                return p->getCurrentValueAsText();
    return model.getText();
}

// Called after the document was applied: a value the plug-in changed is reported with the
// value it took instead.
void HostSession::checkStateValues (const juce::XmlElement& document, const juce::File& file)
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return;

    auto& manager = *plugin->parameterManager;
    juce::Array<const juce::XmlElement*> presets;

    if (document.getTagName().equalsIgnoreCase ("Preset"))
        presets.add (&document);
    else
        for (const char* section : {"ProcessingQuality", "ParametersState", "NotPresetableParams"})
            if (auto* element = document.getChildByName (section))
                if (auto* preset = element->getChildByName ("Preset"))
                    presets.add (preset);

    for (auto* preset : presets)
    {
        for (auto* entry : presetEntries (*preset))
        {
            const auto name = entry->getStringAttribute ("name");
            const auto value = entry->getStringAttribute ("value");
            auto* model = manager.getParameterByName (name);

            if (model == nullptr)
                warnings.add (quotedPath (file) + " sets \"" + name +
                              "\", which Skorvath 2 does not have: it is left out.");
            else if (NumberText::isBeyondDouble (value))
                warnings.add (quotedPath (file) + " sets \"" + name + "\" to \"" + value.substring (0, 40) +
                              (value.length() > 40 ? "..." : "") +
                              "\", a number beyond any value: it is left out, and \"" + name +
                              "\" keeps its value.");
            else if (dynamic_cast<StringParameter*> (model) == nullptr && !takesAsItIs (*model, value))
                warnings.add (quotedPath (file) + " sets \"" + name + "\" to \"" + value +
                              "\", which it cannot take as it is: it is set to " + displayTextOf (*model) +
                              ".");
        }
    }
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
            text << ": none installed\n";
            continue;
        }

        // A package there that cannot be read lists nothing: why is said instead.
        if (auto* package = dynamic_cast<PackageContent*> (source);
            package != nullptr && !package->getPackage().isValid())
        {
            text << ": the package cannot be read (" << package->getPackage().getOpenError() << ")\n";
            continue;
        }

        const auto items = source->getItems();
        text << " (" << items.size() << ")";
        if (source == plugin->getUserContentSource (0))
            text << " in " << plugin->getUserContentFolder (0).getFullPathName();
        text << "\n";

        for (auto* item : items)
        {
            text << "  " << item->name;
            if (!item->tags.isEmpty())
                text << "  [" << item->tags.joinIntoString (", ") << "]";
            if (const auto reason = whyNotLoadable (*source, *item); reason.isNotEmpty())
                text << "  (cannot be loaded: " << reason << ")";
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
    {
        juce::String text = "Unknown parameter \"" + name + "\".";
        if (auto near = findNearestName (name, parameterNames (processor)); near.isNotEmpty())
            text << " Did you mean \"" << near << "\"?";
        return text + " \"skorvath-host params\" lists them.";
    }

    const auto reading = ParameterText::read (processor, *parameter, value, normalised);
    if (reading.error.isNotEmpty())
        return reading.error;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (reading.value);
    parameter->endChangeGesture();
    return {};
}

HostError HostSession::setQuality (const juce::String& qualityText, bool offline)
{
    auto* plugin = getPlugin();
    EnumParameter* quality = nullptr;

    if (plugin != nullptr)
        quality = offline ? plugin->getOfflineQuality() : plugin->getRealtimeQuality();
    if (quality == nullptr)
        return HostError::failure ("This plug-in has no processing quality.");

    for (const auto& item : quality->getItems())
        if (item.trim().equalsIgnoreCase (qualityText.trim()))
        {
            quality->setValueFromText (item, true);
            return {};
        }

    juce::StringArray items;
    for (const auto& item : quality->getItems())
        items.add (item.trim());
    return HostError::usage ("Unknown quality \"" + qualityText + "\": --quality takes " +
                                 items.joinIntoString (", ", 0, items.size() - 1) + " or " +
                                 items[items.size() - 1] + " (in any letter case).",
                             "render");
}

juce::String HostSession::getQuality (bool offline) const
{
    auto* plugin = getPlugin();
    auto* quality =
        plugin == nullptr ? nullptr : (offline ? plugin->getOfflineQuality() : plugin->getRealtimeQuality());
    return quality == nullptr ? juce::String() : quality->getText();
}

HostError HostSession::saveState (const juce::File& file, bool overwrite)
{
    juce::File target;
    if (auto error = OutputFile::resolve (file, overwrite, {}, target); error.failed())
        return error;

    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    // What an earlier save of this file that was killed left beside it goes first.
    removeStaleTemporaryFiles (target);

    if (!replaceFileWithData (target, chunk.getData(), chunk.getSize()))
    {
        // The writer says only that it failed; a file of our own there says why.
        OutputFile probe (target, overwrite);
        return HostError::failure (
            "Cannot write the state file " + quotedPath (file) +
            (probe.getOpenError().failed() ? ": " + probe.getOpenError().message : juce::String (".")));
    }
    return {};
}

HostError HostSession::loadState (const juce::File& file)
{
    if (auto error = checkReadable (file, "state file"); error.failed())
        return error;

    const auto contents = OutsideFile::read (file, OutsideFile::settings);
    if (!contents)
        return HostError::failure ("Cannot read the state file " + quotedPath (file) + ": " + contents.error +
                                   ".");
    const auto& chunk = contents.data;
    if (chunk.isEmpty())
        return HostError::failure ("The state file " + quotedPath (file) + " is empty.");

    const auto parsed = SafeXml::parseBinary (chunk.getData(), chunk.getSize());
    const auto* xml = parsed.element.get();
    if (xml == nullptr || !xml->hasTagName ("PluginState"))
        return HostError::failure (
            quotedPath (file) + " is not a plug-in state, or it is damaged (\"state save\" writes one)" +
            (parsed.error.isNotEmpty() ? ": " + parsed.error + "." : juce::String (".")));

    // A state of another product is ignored whole by the plug-in: nothing would be loaded.
    if (auto* plugin = getPlugin(); plugin != nullptr && !plugin->isPluginStateXml (xml))
        return HostError::failure (quotedPath (file) + " is a state of \"" +
                                   xml->getStringAttribute ("application") + "\", not of " +
                                   plugin->getProductName() + ": nothing in it can be loaded.");

    processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    checkStateValues (*xml, file);
    return {};
}

juce::String HostSession::listParameters (int width) const
{
    auto* plugin = getPlugin();
    const int nameWidth = 26, valueWidth = 18, unitWidth = 6, midiWidth = 8;

    struct Row
    {
        juce::String name, value, defaultValue, unit, midi, range;
    };
    std::vector<Row> rows;

    for (auto* p : processor->getParameters())
    {
        const auto d = ParameterText::describe (*processor, *p);
        juce::String midi = "-";
        if (plugin != nullptr)
            if (auto* model = plugin->getHostSlotParameter (p->getParameterIndex()))
                if (const int cc = plugin->midiCcMap.ccOfParameter (model); cc >= 0)
                    midi = "CC " + juce::String (cc);

        juce::StringArray quotedChoices;
        for (const auto& choice : d.choices)
            quotedChoices.add ("\"" + choice + "\"");

        rows.push_back ({d.name, d.value, d.defaultValue, d.unit.isEmpty() ? juce::String ("-") : d.unit,
                         midi, d.choices.isEmpty() ? d.range : quotedChoices.joinIntoString (", ")});
    }

    auto columns = [&] (const Row& row)
    {
        return padded (row.name, nameWidth) + padded (row.value, valueWidth) +
               padded (row.defaultValue, valueWidth) + padded (row.unit, unitWidth) +
               padded (row.midi, midiWidth);
    };

    // Beside the rest when every range fits there; otherwise each on lines of its own.
    const bool beside =
        std::all_of (rows.begin(), rows.end(),
                     [&] (const Row& row) { return (columns (row) + row.range).length() <= width; });
    const auto indent = juce::String ("    ");

    juce::String text;
    const Row header{"Parameter", "Value", "Default", "Unit", "MIDI", "Range or choices"};
    text << (beside ? columns (header) + header.range
                    : columns (header).trimEnd() + "\n" + indent + header.range)
         << "\n";

    for (const auto& row : rows)
    {
        if (beside)
            text << columns (row) << row.range << "\n";
        else
            text << columns (row).trimEnd() << "\n"
                 << indent << HostOptions::wrap (row.range, width, indent.length()) << "\n";
    }

    if (plugin != nullptr && plugin->getRealtimeQuality() != nullptr &&
        plugin->getOfflineQuality() != nullptr)
    {
        const int qualityWidth = 10;
        text << "\n"
             << padded ("Quality", nameWidth) << padded ("Value", qualityWidth)
             << padded ("Default", qualityWidth) << "Choices\n";
        const std::pair<const char*, EnumParameter*> qualities[] = {
            {"Real-time (--quality)", plugin->getRealtimeQuality()},
            {"Offline (with --offline)", plugin->getOfflineQuality()}};

        for (const auto& [title, quality] : qualities)
        {
            juce::StringArray items;
            for (const auto& item : quality->getItems())
                items.add (item.trim());
            const auto defaultIndex =
                juce::roundToInt (plugin->parameterManager->getDefaultValue (quality->getId()) *
                                  (float)juce::jmax (1, items.size() - 1));
            const auto head = padded (title, nameWidth) + padded (quality->getText(), qualityWidth) +
                              padded (items[defaultIndex], qualityWidth);
            text << head << HostOptions::wrap (items.joinIntoString (", "), width, head.length()) << "\n";
        }
    }

    return text;
}

juce::String HostSession::describeSound (const HostOptions& options) const
{
    juce::StringArray steps;
    if (options.stateToLoad != juce::File())
        steps.add ("state " + quotedPath (options.stateToLoad));
    if (options.preset.isNotEmpty())
        steps.add ("preset \"" + options.preset + "\"");
    if (steps.isEmpty())
    {
        auto* plugin = getPlugin();
        const auto name = plugin != nullptr ? plugin->getCurrentPresetName (0) : juce::String();
        steps.add ("the plug-in's start sound" + (name.isNotEmpty() ? " \"" + name + "\"" : juce::String()));
    }
    if (!options.settings.isEmpty())
    {
        juce::StringArray settings;
        for (const auto& s : options.settings)
            settings.add (s.name + (s.normalised ? " = host value " : " = ") + s.value);
        steps.add (settings.joinIntoString (", "));
    }
    return steps.joinIntoString (", then ");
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
// The input file's stream, counting the bytes a reader asked for that were not there and
// its questions about the end: JUCE's readers fill a file cut short with silence without
// saying so.
class WatchedStream final : public juce::InputStream
{
public:
    explicit WatchedStream (std::unique_ptr<juce::InputStream> source)
        : in (std::move (source))
    {
    }

    juce::int64 getTotalLength() override { return in->getTotalLength(); }
    bool isExhausted() override
    {
        const bool exhausted = in->isExhausted();
        if (exhausted)
            ++emptyReads;
        return exhausted;
    }
    juce::int64 getPosition() override { return in->getPosition(); }
    bool setPosition (juce::int64 position) override { return in->setPosition (position); }

    int read (void* dest, int bytes) override
    {
        const int got = in->read (dest, bytes);
        if (got < bytes)
            missingBytes += bytes - juce::jmax (0, got);
        if (got <= 0 && bytes > 0)
            ++emptyReads;
        return got;
    }

    juce::int64 missingBytes = 0;
    int emptyReads = 0; // reads at (or asks about) the end of the file

private:
    std::unique_ptr<juce::InputStream> in;
};

// Where a render's samples come from: an audio file, or the built-in test signal.
struct RenderInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    WatchedStream* stream = nullptr; // owned by the reader
    juce::AudioBuffer<float> generated;
    juce::int64 length = 0;

    // The count samples from pos into the buffer's first channels.
    bool read (juce::AudioBuffer<float>& buffer, juce::int64 pos, int count, int channels) const
    {
        if (reader != nullptr)
            return reader->read (&buffer, 0, count, pos, true, channels > 1);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, generated, c, (int)pos, count);
        return true;
    }
};

juce::String secondsText (juce::int64 samples, double rate)
{
    return juce::String ((double)samples / rate, 2) + " s";
}

// Reads the whole file once before rendering: a file cut short or damaged is reported with
// how much of it could be read, rather than rendered with silence in place of the rest.
HostError checkInputIsWhole (const juce::File& file, RenderInput& input)
{
    auto& reader = *input.reader;
    const auto format = reader.getFormatName();
    // Uncompressed files read exactly what their samples take: the bytes that were not
    // there count the missing samples. A FLAC decoder asks for more bytes at the end of
    // the file only when the file ends before its last frame.
    const bool uncompressed = format.startsWith ("WAV") || format.startsWith ("AIFF");
    const bool flac = format.startsWith ("FLAC");
    const int frameBytes = (int)reader.numChannels * juce::jmax (1, (int)reader.bitsPerSample / 8);
    const int blockLength = uncompressed ? 65536 : 4096;
    juce::AudioBuffer<float> scratch ((int)reader.numChannels, blockLength);
    input.stream->missingBytes = 0;
    input.stream->emptyReads = 0;

    for (juce::int64 pos = 0; pos < input.length; pos += blockLength)
    {
        const int n = (int)juce::jmin ((juce::int64)blockLength, input.length - pos);
        const bool ok = reader.read (&scratch, 0, n, pos, true, reader.numChannels > 1);
        const auto missing = input.stream->missingBytes;
        const bool flacEnded = flac && input.stream->emptyReads > 0 && pos + n < input.length;

        if (ok && !(uncompressed && missing > 0) && !flacEnded)
            continue;

        const auto readable =
            uncompressed ? juce::jmax ((juce::int64)0, pos + n - (missing + frameBytes - 1) / frameBytes)
                         : pos;
        return HostError::failure (
            quotedPath (file) + " is cut short or damaged: it should hold " + juce::String (input.length) +
            " samples (" + secondsText (input.length, reader.sampleRate) + "), but " +
            (uncompressed ? "only " : "only about ") + juce::String (readable) + " (" +
            secondsText (readable, reader.sampleRate) + ") could be read. Nothing was written.");
    }
    return {};
}

HostError openInput (const HostOptions& options, juce::AudioFormatManager& formats, RenderInput& input,
                     HostSession::RenderResult& result)
{
    if (options.testSignal)
    {
        result.sampleRate = HostSession::testSignalRate;
        input.generated = HostSession::makeTestSignal (HostSession::testSignalRate);
        result.inputChannels = input.generated.getNumChannels();
        input.length = input.generated.getNumSamples();
        return {};
    }

    const auto& file = options.input;
    if (file.isDirectory())
        return HostError::failure (quotedPath (file) + " is a folder, not an audio file.");
    if (!file.exists())
        return HostError::failure ("Input file " + quotedPath (file) + " not found.");

    // Opened as every outside file is: a pipe or a device is refused, never waited on.
    juce::String reason;
    auto fileStream = OutsideFile::openStream (file, reason);
    if (fileStream == nullptr)
        return HostError::failure ("Cannot read " + quotedPath (file) + ": " + reason + ".");
    if (fileStream->getTotalLength() == 0)
        return HostError::failure (quotedPath (file) +
                                   " is empty (0 bytes): there is no audio in it to render.");

    if (const int declared = getDeclaredWavChannels (*fileStream); declared > maxReadableChannels)
        return HostError::failure (quotedPath (file) + " has " + juce::String (declared) +
                                   " channels; Skorvath 2 takes mono or stereo.");

    if (const auto fault = getHeaderFault (*fileStream); fault.isNotEmpty())
        return HostError::failure (quotedPath (file) + " is damaged (" + fault + "): nothing was written.");

    auto watched = std::make_unique<WatchedStream> (std::move (fileStream));
    input.stream = watched.get();
    input.reader.reset (formats.createReaderFor (std::move (watched)));
    if (input.reader == nullptr)
    {
        input.stream = nullptr;
        return HostError::failure (quotedPath (file) +
                                   " is not an audio file that can be read, or it is damaged: " +
                                   getReadableFormatsText() + " files are read.");
    }

    result.sampleRate = input.reader->sampleRate;
    result.inputChannels = (int)input.reader->numChannels;
    input.length = input.reader->lengthInSamples;

    if (result.inputChannels < 1 || result.inputChannels > maxReadableChannels)
        return HostError::failure (quotedPath (file) + " has " + juce::String (result.inputChannels) +
                                   " channels; Skorvath 2 takes mono or stereo.");
    if (!(result.sampleRate >= 1000.0 && result.sampleRate <= 768000.0))
        return HostError::failure (quotedPath (file) + " has no usable sample rate (" +
                                   juce::String (result.sampleRate) + " Hz).");
    if (input.length <= 0)
        return HostError::failure (quotedPath (file) +
                                   " holds no audio (0 samples): there is nothing to render.");

    return {};
}

// Every track of the file merged into one sequence, timed in seconds.
HostError readMidi (const juce::File& file, juce::MidiMessageSequence& midi)
{
    if (file == juce::File())
        return {};

    if (file.isDirectory())
        return HostError::failure (quotedPath (file) + " is a folder, not a MIDI file.");
    if (!file.exists())
        return HostError::failure ("MIDI file " + quotedPath (file) + " not found.");

    const auto contents = OutsideFile::read (file, OutsideFile::midi);
    if (!contents)
        return HostError::failure ("Cannot read the MIDI file " + quotedPath (file) + ": " + contents.error +
                                   ".");

    juce::MemoryInputStream stream (contents.data, false);
    juce::MidiFile midiFile;
    if (!midiFile.readFrom (stream))
        return HostError::failure (quotedPath (file) + " is not a MIDI file, or it is damaged.");

    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        midi.addSequence (*midiFile.getTrack (t), 0.0);
    midi.sort();
    return {};
}

// What the file's controllers will do, when that is nothing: said, since a render that
// ignores them looks like any other.
juce::String describeUnmappedControllers (const juce::File& file, const juce::MidiMessageSequence& midi,
                                          const MidiCcMap& map)
{
    std::set<int> inFile;
    for (int i = 0; i < midi.getNumEvents(); ++i)
        if (const auto& message = midi.getEventPointer (i)->message; message.isController())
            inFile.insert (message.getControllerNumber());

    if (inFile.empty())
        return quotedPath (file) + " holds no controller messages: it moves no parameter.";

    bool anyMapped = false, fileMapped = false;
    for (int cc = 0; cc < 128; ++cc)
        if (map.getParameterForController (cc) != nullptr)
        {
            anyMapped = true;
            fileMapped = fileMapped || inFile.count (cc) > 0;
        }

    if (fileMapped)
        return {};

    juce::StringArray numbers;
    for (const int cc : inFile)
        numbers.add ("CC " + juce::String (cc));

    return juce::String (anyMapped ? "None of the controllers in "
                                   : "No MIDI controller is mapped to a parameter, "
                                     "so the controllers in ") +
           quotedPath (file) + " (" + numbers.joinIntoString (", ") + ") " +
           (anyMapped ? "is mapped to a parameter" : "move nothing") +
           ": map one with --cc N=NAME (as in --cc \"" + juce::String (*inFile.begin()) +
           "=Dynamics\"), or start from a state whose MIDI CC map has it.";
}

// Mono files try mono out first, then mono to stereo; stereo stays stereo.
HostError chooseLayout (juce::AudioProcessor& processor, int inputChannels)
{
    const auto inSet = inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inSet);
    layout.outputBuses.add (inSet);

    if (!processor.setBusesLayout (layout))
    {
        layout.outputBuses.set (0, juce::AudioChannelSet::stereo());
        if (!processor.setBusesLayout (layout))
            return HostError::failure ("The plug-in refuses this channel layout.");
    }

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

// The peak and, for a fixed-point output, the samples beyond full scale, which it clips.
void measure (const juce::AudioBuffer<float>& buffer, int start, int count, int channels, bool fixedPoint,
              HostSession::RenderResult& result)
{
    for (int c = 0; c < channels; ++c)
    {
        const auto* samples = buffer.getReadPointer (c, start);
        for (int i = 0; i < count; ++i)
        {
            const float magnitude = std::abs (samples[i]);
            result.peak = juce::jmax (result.peak, magnitude);
            if (fixedPoint && magnitude > 1.0f)
                ++result.clippedSamples;
        }
    }
}

struct BlockRun
{
    bool writeFailed = false, interrupted = false;
};

// The input and its latency's worth of tail through the prepared processor, block by block,
// into the writer; the latency is left out of the output when it is trimmed.
BlockRun processBlocks (juce::AudioProcessor& processor, const HostOptions& options, const RenderInput& input,
                        const juce::MidiMessageSequence& midi, juce::AudioFormatWriter& writer,
                        HostSession::RenderResult& result, const std::function<void (double)>& progress,
                        const std::atomic<int>* stop)
{
    const int blockSize = options.blockSize;
    const int channels = juce::jmax (result.inputChannels, result.outputChannels);
    const bool fixedPoint = result.format->isFixedPoint (result.bits);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midiBlock;
    midiBlock.ensureSize (4096);

    // The tail carries the last input samples out through the latency.
    const juce::int64 total = input.length + result.latencySamples;
    const juce::int64 skip = options.trimLatency ? result.latencySamples : 0;
    int nextEvent = 0;
    BlockRun run;

    for (juce::int64 pos = 0; pos < total; pos += blockSize)
    {
        if (stop != nullptr && stop->load() != 0)
        {
            run.interrupted = true;
            return run;
        }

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
            measure (buffer, (int)(from - pos), count, result.outputChannels, fixedPoint, result);
            if (!writer.writeFromAudioSampleBuffer (buffer, (int)(from - pos), count))
            {
                run.writeFailed = true;
                return run;
            }
            result.samplesWritten += count;
        }

        if (progress)
            progress ((double)(pos + n) / (double)total);
    }

    return run;
}
} // namespace

HostSession::RenderResult HostSession::render (const HostOptions& options,
                                               std::function<void (double)> progress,
                                               const std::atomic<int>* stop)
{
    RenderResult result;
    juce::AudioFormatManager formats;
    registerReadableFormats (formats);

    auto fail = [&result] (HostError error)
    {
        result.error = std::move (error);
        return result;
    };

    RenderInput input;
    if (auto error = openInput (options, formats, input, result); error.failed())
        return fail (error);
    result.inputLength = input.length;

    // Nothing is written, not even beside the output, before every check has passed.
    if (auto error =
            OutputFile::resolve (options.output, options.overwrite,
                                 {options.input, options.midiFile, options.stateToLoad}, result.target);
        error.failed())
    {
        error.helpTopic = "render";
        return fail (error);
    }

    result.format = OutputFormat::forFile (options.output);
    if (result.format == nullptr)
        return fail (HostError::usage (OutputFormat::checkBits (options.output, 0), "render"));
    result.bits = options.bitsPerSample != 0 ? options.bitsPerSample : result.format->defaultBits;

    if (input.reader != nullptr)
        if (auto error = checkInputIsWhole (options.input, input); error.failed())
            return fail (error);

    juce::MidiMessageSequence midi;
    if (auto error = readMidi (options.midiFile, midi); error.failed())
        return fail (error);
    if (auto* plugin = getPlugin(); plugin != nullptr && options.midiFile != juce::File())
        if (auto unmapped = describeUnmappedControllers (options.midiFile, midi, plugin->midiCcMap);
            unmapped.isNotEmpty())
            warnings.add (unmapped);

    if (auto error = chooseLayout (*processor, result.inputChannels); error.failed())
        return fail (error);
    result.outputChannels = processor->getTotalNumOutputChannels();

    OutputFile output (result.target, options.overwrite);
    if (output.getOpenError().failed())
        return fail (output.getOpenError());

    auto* fileStream = dynamic_cast<juce::FileOutputStream*> (output.getStream().get());
    auto writer = result.format->createWriter (output.getStream(), result.sampleRate, result.outputChannels,
                                               result.bits);
    if (writer == nullptr)
        return fail (HostError::failure (result.format->name + " cannot hold " +
                                         juce::String (result.outputChannels) + " channels at " +
                                         juce::String (result.sampleRate, 0) + " Hz" +
                                         (result.format->name == "WAV" ? "." : "; WAV takes every rate.")));

    processor->setNonRealtime (options.offline);
    processor->setRateAndBufferSizeDetails (result.sampleRate, options.blockSize);
    processor->prepareToPlay (result.sampleRate, options.blockSize);
    result.latencySamples = processor->getLatencySamples();

    const auto run = processBlocks (*processor, options, input, midi, *writer, result, progress, stop);
    processor->releaseResources();

    juce::String writeProblem;
    if (run.writeFailed && fileStream != nullptr && fileStream->getStatus().failed())
        writeProblem = fileStream->getStatus().getErrorMessage();
    writer.reset(); // writes the header and closes the file

    const auto unchanged = result.target.exists() ? quotedPath (result.target) + " is as it was."
                                                  : juce::String ("Nothing was written.");
    if (run.interrupted || (stop != nullptr && stop->load() != 0))
        return fail ({HostError::Kind::interrupted, "Interrupted. " + unchanged, {}});
    if (run.writeFailed)
        return fail (HostError::failure ("Writing " + quotedPath (options.output) + " failed" +
                                         (writeProblem.isNotEmpty() ? ": " + writeProblem : juce::String()) +
                                         ". " + unchanged));

    if (auto error = output.commit(); error.failed())
        return fail (error);

    return result;
}
