#pragma once

#include "plugin/PluginFixtures.h"
#include "support/MessageLoop.h"

#include <string>
#include <vector>

namespace WidgetTest
{
/** What the host hears from the processor: gestures and value changes, in order, as
    "begin 0", "value 0 0.500", "end 0". */
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ("value " + std::to_string (index) + " " + juce::String (value, 3).toStdString());
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + std::to_string (index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + std::to_string (index));
    }

    /** The events without the values: the gesture brackets and how many writes they hold. */
    std::vector<std::string> shape() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            out.push_back (e.rfind ("value", 0) == 0 ? e.substr (0, e.rfind (' ')) : e);
        return out;
    }

    int count (const std::string& prefix) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.rfind (prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::vector<std::string> events;
};

/** The real plug-in object behind its processor, with base folders in a temporary folder and a
    recording host listener. */
struct PluginHost
{
    PluginHost()
    {
        processor = plugintest::makeProcessor (plugin, tree.folder);
        processor->addListener (&host);
        runMessageLoop();
        host.events.clear();
    }

    ~PluginHost() { processor->removeListener (&host); }

    ParameterManager& manager() { return *plugin->parameterManager; }
    Parameter* parameter (const char* name) { return manager().getParameterByName (name); }
    int slotOf (const char* name) { return plugin->getHostSlotOfParameter (parameter (name)->getId()); }

    TempFolder tree;
    plugintest::TestSkorvath* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
    HostRecorder host;
};

} // namespace WidgetTest
