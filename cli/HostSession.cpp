/*
 * Holds one plug-in instance and carries out the command line's requests on it: loading sounds,
 * mapping controllers, setting values, saving state, listing and rendering. applyOptions runs the
 * loading and setting steps in a fixed order and stops at the first error. Names typed by the user
 * are matched without regard to case, and an unknown parameter or preset gets the nearest known
 * name suggested. Loads check a file before the plug-in sees it and compare afterwards what the
 * plug-in made of it; differences gather in warnings, which render adds to as well, until
 * takeWarnings empties it.
 */
#include "cli/HostSession.h"

#include "cli/HostRender.h"
#include "cli/HostTables.h"
#include "cli/NearestName.h"
#include "cli/OutputFile.h"
#include "cli/ParameterText.h"
#include "cli/SignalStop.h"
#include "cli/StateCheck.h"
#include "content/ContentSource.h"
#include "content/FileReplacement.h"
#include "content/OutsideFile.h"
#include "content/Preset.h"
#include "content/SafeXml.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace host
{

namespace
{
// The candidates for a "Did you mean" hint. They are read with the same length limit as in
// findParameter, so a suggested name is one that it will find.
juce::StringArray parameterNames (juce::AudioProcessor& processor)
{
    juce::StringArray names;
    for (auto* p : processor.getParameters())
        names.add (p->getName (1024));
    return names;
}

// Factory names come first, then the user's; a plug-in may lack either source. A name present in
// both is listed twice, which does no harm to a nearest-name search.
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
    // A folder also exists, so it is told apart first to get its own message. The regular-file
    // check comes last, when something is known to be there.
    if (file.isDirectory())
        return HostError::failure (quotedPath (file) + " is a folder, not a " + kind + ".");
    if (!file.exists())
        return HostError::failure (capitalised (kind) + " " + quotedPath (file) + " not found.");
    if (const auto reason = OutsideFile::checkRegularFile (file); reason.isNotEmpty())
        return HostError::failure ("Cannot read the " + kind + " " + quotedPath (file) + ": " + reason + ".");
    return {};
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

// Null means a processor that is not a PluginAudioProcessor. Callers then report that there are no
// presets or no quality, or leave the plug-in's part out.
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
    // Only the name searched for is trimmed, not the parameter's own. If two parameters share a
    // name, the first one wins.
    for (auto* p : processor.getParameters())
        if (p->getName (1024).equalsIgnoreCase (name.trim()))
            return p;
    return nullptr;
}

HostError HostSession::applyOptions (const HostOptions& options)
{
    // Each step builds on the one before: a preset is loaded over the state, and single settings
    // then change the loaded sound, where the other way round a load could overwrite them. An
    // error leaves the earlier steps applied; nothing is rolled back.
    if (options.stateToLoad != juce::File())
        if (auto error = loadState (options.stateToLoad); error.failed())
            return error;

    if (options.preset.isNotEmpty())
        if (auto error = loadPreset (options.preset); error.failed())
            return error;

    for (const auto& controller : options.controllers)
        if (auto error = mapController (controller.cc, controller.name); error.failed())
            return error;

    // setParameter reports by text, not by HostError, so an empty string is success here and any
    // text becomes a usage error.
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

    // An absolute path is taken as it is; a relative one counts from the working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);

    // The extension alone is enough, so a mistyped file path is reported as not found, not as an
    // unknown preset. A name without the extension that matches a file in the working directory is
    // read as that file, even if a preset has the same name.
    if (nameOrFile.endsWithIgnoreCase (plugin->getPresetFileExtension()) || file.existsAsFile())
    {
        if (auto error = checkReadable (file, "preset file"); error.failed())
            return error;

        const auto parsed = SafeXml::parseFile (file, OutsideFile::preset);
        Preset preset;
        if (!parsed || !preset.readXml (parsed.element.get(), *plugin->parameterManager, false))
            return HostError::failure (quotedPath (file) + " is not a preset file, or it is damaged" +
                                       (parsed ? juce::String (".") : " (" + parsed.error + ")."));

        // The file's name replaces whatever name the document gave, so the sound is called what
        // the user sees on disk.
        preset.name = file.getFileNameWithoutExtension();
        plugin->loadPreset (&preset, 0, true);
        // Compares the document with the values now in the processor, so it must follow the load.
        checkStateValues (*parsed.element, file);
        return {};
    }

    auto* source = plugin->findContentSourceOfItem (nameOrFile, 0);
    if (source == nullptr || source->findItem (nameOrFile) == nullptr)
    {
        // The start sound is in no folder: it is what a new instance holds.
        std::unique_ptr<juce::AudioProcessor> fresh (createPluginFilter());
        // The second instance lives only to the end of this block; its sound is carried over as
        // XML, so nothing here keeps pointing into it.
        auto* start = pluginOf (*fresh);
        const auto startName = start != nullptr ? start->getCurrentPresetName (0) : juce::String();
        if (startName.isNotEmpty() && startName.equalsIgnoreCase (nameOrFile.trim()))
        {
            plugin->applyParametersStateXml (start->createParametersStateXml().get());
            return {};
        }

        // The start sound is added to the candidates because --preset accepts its name although no
        // preset source lists it.
        auto names = presetNames (*plugin);
        names.addIfNotAlreadyThere (startName);
        juce::String text = "Unknown preset \"" + nameOrFile + "\".";
        if (auto near = findNearestName (nameOrFile, names); near.isNotEmpty())
            text << " Did you mean \"" << near << "\"?";
        return HostError::usage (text + " \"skorvath-host presets\" lists them.", "presets");
    }

    // The item is known to exist by now, so a failure is about its content. The source is asked
    // for a reason, and without one the preset is called damaged.
    if (!plugin->loadContentItem (nameOrFile, 0))
    {
        const auto reason = HostTables::whyNotLoadable (*source, *source->findItem (nameOrFile));
        return HostError::failure ("The preset \"" + nameOrFile + "\" could not be loaded: " +
                                   (reason.isNotEmpty() ? reason : juce::String ("it is damaged")) + ".");
    }

    return {};
}

HostError HostSession::mapController (int cc, const juce::String& parameterName)
{
    auto* plugin = getPlugin();
    auto* parameter = findParameter (*processor, parameterName);
    // Null in three cases: no plug-in object, no host parameter of that name, or a host slot with
    // no model parameter behind it. All three are reported as an unknown parameter.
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

    // plugin and parameter need no check of their own from here on: a model was found, which takes
    // both.
    if (!plugin->parameterManager->isMidiLearnable (*model))
        return HostError::usage (
            "\"" + parameter->getName (1024) + "\" cannot be moved by a MIDI controller.", "render");

    plugin->midiCcMap.assign (model, cc);
    return {};
}

juce::StringArray HostSession::takeWarnings()
{
    // Copied before clearing, so each warning is handed out once and a second call returns an
    // empty list until something new is added.
    auto taken = warnings;
    warnings.clear();
    return taken;
}

// Called after the document was applied: a value the plug-in changed is reported with the
// value it took instead.
void HostSession::checkStateValues (const juce::XmlElement& document, const juce::File& file)
{
    if (auto* plugin = getPlugin())
        warnings.addArray (StateCheck::check (*processor, *plugin, document, file));
}

juce::String HostSession::listPresets() const
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return {};

    // The name is taken from a new instance because this session's own may have loaded another
    // sound since it was created.
    std::unique_ptr<juce::AudioProcessor> fresh (createPluginFilter());
    const auto startName = pluginOf (*fresh)->getCurrentPresetName (0);
    return (startName.isEmpty() ? juce::String()
                                : "Start sound: \"" + startName +
                                      "\" (a new instance starts with it; --preset takes its name)\n") +
           HostTables::listPresets (*plugin);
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

    // Turns the text into a host value for this parameter. On an error the parameter has not been
    // touched, and the reader's text goes to the user as it is.
    const auto reading = ParameterText::read (processor, *parameter, value, normalised);
    if (reading.error.isNotEmpty())
        return reading.error;

    // The gesture brackets the change the way a user's edit would, so listeners see one complete
    // edit. setValueNotifyingHost expects the normalised value, 0 to 1, not the displayed one.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (reading.value);
    parameter->endChangeGesture();
    return {};
}

HostError HostSession::setQuality (const juce::String& qualityText, bool offline)
{
    auto* plugin = getPlugin();
    EnumParameter* quality = nullptr;

    // The two modes have separate parameters; only the one for the requested mode is changed, and
    // the other keeps its value.
    if (plugin != nullptr)
        quality = offline ? plugin->getOfflineQuality() : plugin->getRealtimeQuality();
    if (quality == nullptr)
        return HostError::failure ("This plug-in has no processing quality.");

    for (const auto& item : quality->getItems())
        if (item.trim().equalsIgnoreCase (qualityText.trim()))
        {
            // The item's own text is passed on, not the user's, so letter case and outer spaces no
            // longer matter: " normal" finds "Normal".
            quality->setValueFromText (item, true);
            return {};
        }

    // Trimmed as in the comparison above. Items A, B and C read "A, B or C": all but the last are
    // joined by commas, and the last follows "or".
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
    // Settled before the state is asked for, so a refused target costs nothing. The resolved path
    // in target, not the one given, is what gets written.
    if (auto error = OutputFile::resolve (file, overwrite, {}, target); error.failed())
        return error;

    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    // Written as a render's output is: without overwrite, several saves started together
    // on a new file leave one file, and every other one says it was not written. A signal
    // now waits for the save to end, which leaves no temporary behind.
    SignalStop::WritingScope writing;
    OutputFile output (target, overwrite);
    if (auto error = output.writeAll (chunk.getData(), chunk.getSize()); error.failed())
        return error;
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
    // Refers into contents, which must stay alive until the plug-in has taken the bytes below.
    const auto& chunk = contents.data;
    if (chunk.isEmpty())
        return HostError::failure ("The state file " + quotedPath (file) + " is empty.");

    // setStateInformation returns nothing, so a bad file would go unnoticed. The bytes are
    // therefore parsed here first, and the plug-in gets them only when the root tag and the
    // product fit.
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

    // The plug-in receives the original bytes, not the parsed document; that one is kept for the
    // comparison that follows.
    processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    checkStateValues (*xml, file);
    return {};
}

juce::String HostSession::listParameters (int width) const
{
    return HostTables::listParameters (*processor, getPlugin(), width);
}

// Reads as one sentence part, for example: preset "Warm", then Mix = 40 %, Drive = host value 0.5.
// The start sound is named only when neither a state nor a preset was given. Controllers and
// quality are left out.
juce::String HostSession::describeSound (const HostOptions& options) const
{
    juce::StringArray steps;
    if (options.stateToLoad != juce::File())
        steps.add ("state " + quotedPath (options.stateToLoad));
    if (options.preset.isNotEmpty())
        steps.add ("preset \"" + options.preset + "\"");
    if (steps.isEmpty())
    {
        // Asks the live instance for its name, unlike listPresets, which asks a new one.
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

HostSession::RenderResult HostSession::render (const HostOptions& options,
                                               std::function<void (double)> progress,
                                               const std::atomic<int>* stop)
{
    // The session's own list is passed in, so warnings from the render join those from loading and
    // come out together through takeWarnings.
    return HostRender::render (*processor, getPlugin(), options, progress, stop, warnings);
}

} // namespace host
