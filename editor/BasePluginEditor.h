#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

class BasePlugin;

/** The plug-in's persistent editor component. It belongs to the plug-in object and
    outlives every host window: each window only borrows it. Message thread. */
class BasePluginEditor : public juce::Component, public juce::Timer
{
public:
    explicit BasePluginEditor (BasePlugin& plugin);
    ~BasePluginEditor() override;

    /** Called once by the plug-in object after creation. */
    virtual void initSkin();
    /** A host window is about to show the editor. */
    virtual void loadPendingSkinNow();

    bool isSystemScaleApplied() const noexcept { return true; }
    float getSystemScaleFactor() const noexcept { return systemScaleFactor; }

    void paint (juce::Graphics& g) override;
    void timerCallback() override {}

    BasePlugin& getPlugin() noexcept { return plugin; }

    /** Tells the host that parameter information changed; set by the plug-in object. */
    std::function<void()> hostNotifier;

protected:
    BasePlugin& plugin;
    float systemScaleFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasePluginEditor)
};
