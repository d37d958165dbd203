#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

class BasePlugin;
class Skorvath;
class VelquorEffect;

/** The editor the plug-in object owns, as the plug-in sees it. The GUI implements it
    (BasePluginEditor) and makes it (the factories below), so the model includes nothing of
    the GUI. */
class PluginEditor
{
public:
    virtual ~PluginEditor() = default;

    /** Set by the plug-in object: tells the host that latency, parameter info and program may
        have changed. */
    std::function<void()> hostNotifier;

    /** The component the host's editor windows show. */
    virtual juce::Component& getEditorComponent() noexcept = 0;
    /** How much smaller than the component the host's window is (the system scale it applies). */
    virtual float getHostWindowScale() const noexcept = 0;

    /** Once, by the plug-in object after construction. */
    virtual void initSkin() = 0;
    /** The host window is about to show the editor. */
    virtual void loadPendingSkinNow() = 0;
    /** Starts the refresh timer when the editor is visible, stops it when it is not. */
    virtual void startTimerWhileShown() = 0;
    /** Before the plug-in deletes it. */
    virtual void stopRefreshing() = 0;

    /** The editor's part of the plug-in's state document. */
    virtual bool isStateElement (const juce::XmlElement& element) const = 0;
    virtual std::unique_ptr<juce::XmlElement> createStateXml (bool forDefaultState) = 0;
    virtual void loadStateXml (const juce::XmlElement& element) = 0;
};

/** The editors of the plug-in classes, for their createEditor (editor/ProductEditors.cpp). */
PluginEditor* createBasePluginEditor (BasePlugin& plugin);
PluginEditor* createVelquorEffectEditor (VelquorEffect& effect);
PluginEditor* createSkorvathEditor (Skorvath& product);
