/*
 * Provides the plug-in the state tests run: a BasePlugin over an inline parameter document, with a
 * core that records its calls and data folders below a directory the test chooses. A changed value
 * arrives at parameterValueChanged, which tells the core first and the base class second. After
 * construction start() has to be called before the plug-in is used, and a test can clear the
 * core's events just before the step it examines.
 */
#pragma once

#include "dsp/BasePluginCore.h"
#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A small product over a handful of parameters: ids 0 to 4 are its presets, id 5
// is the processing quality (outside the presets, as in the real product).
namespace statetest
{
// The index is the id used by the tests and value the initial text. Tests expect these defaults,
// such as 0.5 for Dynamics, so a change here has to be made there too.
inline const char* const definitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<PluginParameters application="Skorvath 2">
  <param index="0" name="Dynamics" value="0.5" auto="1"/>
  <param index="1" name="Preamp" value="0" auto="1"/>
  <param index="2" name="Filter 1 Type" type="enum" enum="Off;LP;BP;HP;BR" value="Off" auto="1"/>
  <param index="3" name="Limiter" type="state" value="Off" auto="1"/>
  <param index="4" name="Output Volume" value="0.3" auto="1"/>
  <param index="5" name="Processing Quality" type="enum" enum="Draft;Normal;High;Ultra" value="Draft"/>
</PluginParameters>
)";

// Records what reaches the core, in order.
struct RecordingCore : BasePluginCore
{
    RecordingCore()
        : BasePluginCore (nullptr)
    {
    }

    void parameterChanged (Parameter* p) override { events.push_back (p->getName().toStdString()); }
    void presetLoadStarting (int type) override { events.push_back ("start " + std::to_string (type)); }
    void presetLoadFinished (int type) override { events.push_back ("finish " + std::to_string (type)); }

    std::vector<std::string> events;
};

class TestPlugin : public BasePlugin
{
public:
    TestPlugin (const juce::File& baseFolder, juce::String defaultStateText = {})
        : BasePlugin (new ParameterManager (definitions, (int)std::strlen (definitions)))
        , base (baseFolder)
        , defaultState (defaultStateText.toStdString())
    {
    }

    // The editor goes while this object is still whole: in the base destructor the overrides no
    // longer apply and core is already destroyed.
    ~TestPlugin() override { deleteEditor(); }

    // Kept out of the constructor, since virtual calls made while the base is being constructed
    // would not reach the overrides below.
    void start()
    {
        initialise();
        setUp();
    }

    juce::String getDescription() const override { return "test"; }
    juce::String getVersion() const override { return "1"; }
    juce::String getWebPage() const override { return {}; }
    juce::String getYear() const override { return {}; }
    juce::String getBuildDate() const override { return {}; }

    juce::String getProductName() const override { return "Skorvath 2"; }
    bool hasPresets() const override { return true; }
    // Matches ids 0 to 4 in the definitions; the two have to change together.
    int getNumPresetParameters() const override { return 5; }
    BasePluginCore* getCore() const override { return &core; }
    PluginEditor* createEditor() override { return nullptr; }

    const char* getDefaultStateData() const override
    {
        // Without a default text this gives null and a size of 0, not a pointer to an empty
        // string.
        return defaultState.empty() ? nullptr : defaultState.data();
    }
    int getDefaultStateSize() const override { return (int)defaultState.size(); }

    juce::File getUserDataBaseFolder (const juce::String& name) const override
    {
        return base.getChildFile ("user").getChildFile (name);
    }

    juce::File getCommonDataBaseFolder (const juce::String& name) const override
    {
        return base.getChildFile ("shared").getChildFile (name);
    }

    // As the effect layer does: every change reaches the core under the plug-in lock.
    void parameterValueChanged (Parameter* parameter) override
    {
        {
            // The inner block ends this lock before the base class is called, so the base's own
            // handling does not run under it.
            const juce::ScopedLock sl (pluginLock);
            core.parameterChanged (parameter);
        }
        BasePlugin::parameterValueChanged (parameter);
    }

    // An unknown name fails the test and gives null. text() and setText() use the result directly,
    // so pass them only names from the definitions.
    Parameter* param (const char* name) const
    {
        auto* p = parameterManager->getParameterByName (name);
        EXPECT_NE (p, nullptr) << name;
        return p;
    }

    juce::String text (const char* name) const { return param (name)->getText(); }
    void setText (const char* name, const juce::String& value)
    {
        param (name)->setValueFromText (value, true);
    }

    // Mutable because getCore() is const but hands out a non-const pointer.
    mutable RecordingCore core;

private:
    juce::File base;
    // Owns the bytes getDefaultStateData() points to, so it stays unchanged after construction.
    std::string defaultState;
};
} // namespace statetest
