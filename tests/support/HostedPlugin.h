#pragma once

// Loading the built bundles through JUCE's own plug-in hosting, in a home folder of
// the test's own, and reading or writing the plug-in's state document through the
// host's chunk.

#include <cstdlib>
#include <map>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/TempFolder.h"

namespace juce
{
// JUCE's single-step dispatcher; the modal loop around it is compiled out here.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace hosted
{
// The bundle reads and writes the user's folders below HOME: every test gets a fresh
// one, so parallel test processes never share or leave anything.
struct TemporaryHome
{
    TemporaryHome()
        : oldHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        , oldConfig (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
    {
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        restore ("HOME", oldHome);
        restore ("XDG_CONFIG_HOME", oldConfig);
    }

    static void restore (const char* name, const juce::String& value)
    {
        if (value.isEmpty())
            unsetenv (name);
        else
            setenv (name, value.toRawUTF8(), 1);
    }

    // JUCE's user data folder is ~/.config, whatever XDG_CONFIG_HOME says.
    juce::File userDataFolder() const { return folder.getChildFile (".config/Kelvra Group/Skorvath 2"); }

    TempFolder temp;
    const juce::File folder = temp.folder;
    juce::String oldHome, oldConfig;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

// A settings file in the home's user data folder that maps one controller to a
// parameter, so every instance made afterwards starts with that assignment.
inline bool writeControllerMap (const TemporaryHome& home, int controller, const juce::String& parameter)
{
    juce::XmlElement state ("PluginState");
    state.setAttribute ("application", "Skorvath 2");
    auto* map = state.createNewChildElement ("MidiControlMap");
    map->setAttribute ("name", "Skorvath 2");
    auto* assign = map->createNewChildElement ("assign");
    assign->setAttribute ("CC", controller);
    assign->setAttribute ("param", parameter);

    const auto folder = home.userDataFolder();
    return folder.createDirectory() && state.writeTo (folder.getChildFile ("Skorvath 2.ini"));
}

inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::String& bundle, juce::String& error,
                                                            double sampleRate = 44100.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle);

    if (types.size() != 1)
    {
        error = juce::String (types.size()) + " plug-ins in the bundle";
        return {};
    }

    return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}

// The format must outlive the instance.
inline std::unique_ptr<juce::AudioPluginInstance> loadLv2 (juce::LV2PluginFormat& format,
                                                           const juce::String& bundle,
                                                           const juce::String& uri, juce::String& error,
                                                           double sampleRate = 44100.0, int blockSize = 512)
{
    const auto folder = juce::File (bundle).getParentDirectory();
    format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false);

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, uri);

    if (types.isEmpty())
    {
        error = "plug-in URI not found";
        return {};
    }

    return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}

// The plug-in's own parameters: automatable ones other than the wrapper's bypass.
inline juce::Array<juce::AudioProcessorParameter*> productParameters (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> result;

    for (auto* p : instance.getParameters())
        if (p->isAutomatable() && p != instance.getBypassParameter())
            result.add (p);

    return result;
}

inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance,
                                                     const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

// Sets a parameter the way a host's text field does; false when the name is unknown or
// the text does not read back.
inline bool setParameterText (juce::AudioPluginInstance& instance, const juce::String& name,
                              const juce::String& text)
{
    auto* p = findParameter (instance, name);

    if (p == nullptr)
        return false;

    p->setValue (p->getValueForText (text));
    return p->getCurrentValueAsText() == text;
}

// The plug-in's own state document inside a hosted VST3's chunk ("IComponent").
inline std::unique_ptr<juce::XmlElement> vst3PluginState (juce::AudioPluginInstance& instance)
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

inline void setVst3PluginChunk (juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock outer;
    juce::AudioProcessor::copyXmlToBinary (head, outer);
    instance.setStateInformation (outer.getData(), (int)outer.getSize());
}

inline juce::MemoryBlock encodeState (const juce::XmlElement& state)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

// A value's text in one section ("ParametersState" or "ProcessingQuality") of the document.
inline juce::XmlElement* parameterElement (const juce::XmlElement& state, const juce::String& name,
                                           const juce::String& section = "ParametersState")
{
    if (auto* part = state.getChildByName (section))
        if (auto* preset = part->getChildByName ("Preset"))
            if (auto* values = preset->getChildByName ("Parameters"))
                return values->getChildByAttribute ("name", name);

    return nullptr;
}

inline juce::String valueInState (const juce::XmlElement& state, const juce::String& name,
                                  const juce::String& section = "ParametersState")
{
    auto* element = parameterElement (state, name, section);
    return element != nullptr ? element->getStringAttribute ("value") : juce::String();
}

inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// The "lv2:default" of every parameter ("p000004") in an LV2 description.
inline std::map<juce::String, double> lv2Defaults (const juce::File& description)
{
    std::map<juce::String, double> defaults;
    juce::String symbol;

    for (auto line : juce::StringArray::fromLines (description.loadFileAsString()))
    {
        line = line.trim();

        if (line.startsWith ("plug:p") && line.length() == 12)
            symbol = line.substring (5);
        else if (line.isEmpty())
            symbol.clear();
        else if (symbol.isNotEmpty() && line.startsWith ("lv2:default "))
            defaults[symbol] = line.substring (12).upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    }

    return defaults;
}
} // namespace hosted
