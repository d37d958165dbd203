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

// A control port as an LV2 description gives it to hosts.
struct Lv2ControlPort
{
    int index = -1;
    juce::String symbol, name, group, unit;
    double minimum = 0.0, maximum = 0.0, defaultValue = 0.0;
    juce::StringArray properties;
    std::map<double, juce::String> scalePoints;
};

// The control input ports of an LV2 description that stand for host parameters, by the
// parameter's id ("p000004"): the ports from firstIndex on (JUCE's own ports come first).
inline std::map<juce::String, Lv2ControlPort> lv2ControlPorts (const juce::File& description,
                                                               int firstIndex = 9)
{
    std::map<juce::String, Lv2ControlPort> ports;
    const auto text = description.loadFileAsString().fromFirstOccurrenceOf ("\tlv2:port [\n", false, false);
    const auto objectOf = [] (const juce::String& line, const juce::String& property)
    {
        return line.fromFirstOccurrenceOf (property + " ", false, false)
            .upToLastOccurrenceOf (" ;", false, false)
            .trim();
    };
    const auto unquoted = [] (const juce::String& t)
    { return t.trimCharactersAtStart ("\"").trimCharactersAtEnd ("\""); };

    for (const auto& block :
         juce::StringArray::fromTokens (text.replace ("\n\t] , [\n", "\n\x01"), "\x01", ""))
    {
        if (!block.contains ("lv2:ControlPort") || !block.contains ("lv2:InputPort"))
            continue;

        Lv2ControlPort port;
        juce::String label;

        for (auto line : juce::StringArray::fromLines (block))
        {
            line = line.trim();

            if (line.startsWith ("lv2:index "))
                port.index = objectOf (line, "lv2:index").getIntValue();
            else if (line.startsWith ("lv2:symbol "))
                port.symbol = unquoted (objectOf (line, "lv2:symbol"));
            else if (line.startsWith ("lv2:name "))
                port.name = unquoted (objectOf (line, "lv2:name"));
            else if (line.startsWith ("pg:group "))
                port.group = objectOf (line, "pg:group");
            else if (line.startsWith ("units:unit "))
                port.unit = objectOf (line, "units:unit");
            else if (line.startsWith ("lv2:minimum "))
                port.minimum = objectOf (line, "lv2:minimum").getDoubleValue();
            else if (line.startsWith ("lv2:maximum "))
                port.maximum = objectOf (line, "lv2:maximum").getDoubleValue();
            else if (line.startsWith ("lv2:default "))
                port.defaultValue = objectOf (line, "lv2:default").getDoubleValue();
            else if (line.startsWith ("lv2:portProperty "))
                port.properties =
                    juce::StringArray::fromTokens (objectOf (line, "lv2:portProperty"), " ,", "");
            else if (line.startsWith ("rdfs:label "))
                label = unquoted (objectOf (line, "rdfs:label"));
            else if (line.startsWith ("rdf:value "))
                port.scalePoints[objectOf (line, "rdf:value").getDoubleValue()] = label;
        }

        port.properties.removeEmptyStrings();

        if (port.index >= firstIndex)
            ports["p" + juce::String (port.index - firstIndex).paddedLeft ('0', 6)] = port;
    }

    return ports;
}

// The "lv2:default" of every parameter's control port ("p000004"), in the port's own units.
inline std::map<juce::String, double> lv2Defaults (const juce::File& description)
{
    std::map<juce::String, double> defaults;

    for (const auto& [id, port] : lv2ControlPorts (description))
        defaults[id] = port.defaultValue;

    return defaults;
}
} // namespace hosted
