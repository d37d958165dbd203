#include "editor/BasePluginEditor.h"

#include "browser/ContentBrowser.h"
#include "skin/Skin.h"
#include "lookandfeel/dialogs/AboutWindow.h"
#include "parameters/ParameterManager.h"
#include "plugin/BasePlugin.h"
#include "widgets/containers/Panel.h"

namespace
{
// The content type whose parameter-id ranges hold the id.
bool liesInContentType (const BasePlugin& plugin, int id, int contentType)
{
    return plugin.getContentTypeRanges (contentType).contains (id);
}

bool isCommandParameter (int id)
{
    return id == CommonParameterId::about || PresetAction::forCommandParameter (id) != 0;
}
} // namespace

//==============================================================================
BasePluginEditor::BasePluginEditor (BasePlugin& pluginObject)
    : FrontWindow (static_cast<juce::Component&> (*this))
    , plugin (pluginObject)
    , parameterManager (pluginObject.parameterManager.get())
    , hostType ((int)juce::PluginHostType().type)
{
    tooltipWindow.setOpaque (false);
    setLookAndFeel (&lookAndFeel);

    if (parameterManager != nullptr)
        parameterManager->addAsyncListenerToAll (this);

    setSize (defaultWidth, defaultHeight);
}

BasePluginEditor::~BasePluginEditor()
{
    stopTimer();
    cancelPendingUpdate();
    closeAll();
    removeAllChildren();

    if (parameterManager != nullptr)
        parameterManager->removeAsyncListenerFromAll (this);

    presetBrowser.reset();
    setLookAndFeel (nullptr);
}

//==============================================================================
void BasePluginEditor::notifyHost()
{
    const bool ableton = hostType >= (int)juce::PluginHostType::AbletonLive6 &&
                         hostType <= (int)juce::PluginHostType::AbletonLiveGeneric;

    if (!ableton && hostNotifier)
        hostNotifier();
}

juce::String BasePluginEditor::getParameterText (Parameter* parameter)
{
    return parameter != nullptr ? parameter->getDisplayText() : juce::String();
}

juce::String BasePluginEditor::getTooltipText (Parameter* parameter)
{
    return parameter != nullptr ? parameter->getDisplayText() : juce::String();
}

//==============================================================================
void BasePluginEditor::parameterValueChanged (Parameter* parameter)
{
    if (parameter == nullptr)
        return;

    if (skinLoader.isStarted())
    {
        // Commands are acted on once the load finished; every other change is dropped.
        if (isCommandParameter (parameter->getId()) && parameter->getBoolValue())
            deferredCommands.push_back (parameter->getId());

        return;
    }

    handleParameterChange (parameter);
}

void BasePluginEditor::handleParameterChange (Parameter* p)
{
    const int id = p->getId();

    if (!p->isAutomatable() && liesInContentType (plugin, id, 0))
        notifyHost();

    if (liesInContentType (plugin, id, 13))
        notifyHost();
    else if (liesInContentType (plugin, id, 14))
        notifyHost();

    if (id == BasePlugin::realtimeQualityId || id == BasePlugin::offlineQualityId)
    {
        notifyHost();
    }
    else if (id == CommonParameterId::about && p->getBoolValue())
    {
        p->setBoolValue (false, true);
        showAboutWindow();
    }

    if (p->getBoolValue())
        if (const int action = PresetAction::forCommandParameter (id))
            presetActionRequested (getPresetNameDisplay(), action);
}

void BasePluginEditor::performDeferredCommands()
{
    const auto commands = std::move (deferredCommands);
    deferredCommands.clear();

    for (const int id : commands)
    {
        if (id == CommonParameterId::about)
        {
            if (parameterManager != nullptr)
                if (auto* about = parameterManager->getParameterById (id))
                    about->setBoolValue (false, true);

            showAboutWindow();
        }
        else if (const int action = PresetAction::forCommandParameter (id))
        {
            presetActionRequested (getPresetNameDisplay(), action);
        }
    }
}

void BasePluginEditor::timerCallback()
{
    if (skinLoader.isStarted())
        return;

    refreshGui (isVisible());
}

void BasePluginEditor::visibilityChanged()
{
    startTimerWhileShown();
    refreshGui (isVisible());
}

void BasePluginEditor::startTimerWhileShown()
{
    // Many instances play a whole song with their editors closed: they cost nothing then.
    if (!isVisible())
        stopTimer();
    else if (!isTimerRunning())
        startTimer (refreshIntervalMs);
}

void BasePluginEditor::resized()
{
    repaint();
}

void BasePluginEditor::paint (juce::Graphics& g)
{
    // Behind the skin, and the whole editor while no skin could be loaded.
    g.fillAll (lookAndFeel.findColour (DefaultLookAndFeel::windowBackgroundColourId));
}

//==============================================================================
void BasePluginEditor::alertWindowClosed (Kelvra::AlertWindow* window, int buttonId)
{
    const auto take = [window] (auto& member)
    {
        if (member.get() != window)
            return false;

        member.reset();
        return true;
    };

    if (take (sizeChangedAlert))
    {
        if (buttonId == Kelvra::AlertWindow::okId)
            notifyHost();
        else if (buttonId == Kelvra::AlertWindow::cancelId)
            requestSkin (previousSkin, false, true);
    }
    else if (take (scaleChangedAlert))
    {
        if (buttonId == Kelvra::AlertWindow::okId)
            notifyHost();
        else if (buttonId == Kelvra::AlertWindow::cancelId)
            setSystemScale (previousSystemScale, true, false);
    }
    else if (take (restoreDefaultConfirmation))
    {
        if (buttonId == Kelvra::AlertWindow::okId)
            plugin.restoreFactoryDefaultState();
    }
    else if (take (saveDefaultConfirmation))
    {
        // A default that could not be written must not pass for saved.
        if (buttonId == Kelvra::AlertWindow::okId && !plugin.saveCurrentStateAsDefault())
            showErrorAlert ("Save default state", "The default state could not be saved to:\n" +
                                                      plugin.getSettingsFile().getFullPathName());
    }
}

//==============================================================================
AboutWindow* BasePluginEditor::createAboutWindow()
{
    return new AboutWindow (plugin, createLogoDrawable());
}

void BasePluginEditor::showAboutWindow()
{
    aboutWindow.reset();
    aboutWindow.reset (createAboutWindow());

    if (aboutWindow == nullptr)
        return;

    aboutWindow->sendLookAndFeelChange();
    addChildComponent (*aboutWindow);
    ScaledGUI::setScaledBounds (*aboutWindow, getDefaultPanelBounds(), this);
    showCentred (this, *aboutWindow, FrontWindow::modal);
}
