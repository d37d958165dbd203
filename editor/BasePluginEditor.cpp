/*
 * Runs the editor's life around its skin: listening to parameters, acting on commands, the refresh
 * timer, and the answers to its alerts. A command parameter is heard twice: commandPresses counts
 * its presses on the writing thread, and the editor's asynchronous notification later takes that
 * count and acts on it. While a skin loads, notifications are held back or dropped, and
 * performDeferredCommands catches up on the commands. Showing or hiding the editor starts or stops
 * the timer that drives the refresh.
 */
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

// A plug-in format whose host embeds the editor's window; not the Standalone nor a program of ours.
bool isLoadedIntoHost()
{
    const auto format = juce::PluginHostType::getPluginLoadedAs();
    return format != juce::AudioProcessor::wrapperType_Standalone &&
           format != juce::AudioProcessor::wrapperType_Undefined;
}
} // namespace

//==============================================================================
void BasePluginEditor::CommandPresses::parameterValueChanged (Parameter* parameter)
{
    // Any thread: counted without a lock or an allocation.
    if (parameter != nullptr && isCommand (parameter->getId()) && parameter->getBoolValue())
        presses[(size_t)(parameter->getId() - firstId)].fetch_add (1);
}

// The exchange reads and clears in one step, so a press counted at the same moment by another
// thread lands either in this result or in the next one, and is neither lost nor taken twice.
int BasePluginEditor::CommandPresses::take (int parameterId) noexcept
{
    return isCommand (parameterId) ? presses[(size_t)(parameterId - firstId)].exchange (0) : 0;
}

//==============================================================================
BasePluginEditor::BasePluginEditor (BasePlugin& pluginObject)
    : FrontWindow (static_cast<juce::Component&> (*this))
    , plugin (pluginObject)
    , parameterManager (pluginObject.parameterManager.get())
    , hostType ((int)juce::PluginHostType().type)
    , embeddedSize (*this, isLoadedIntoHost())
{
    setLookAndFeel (&lookAndFeel);

    if (parameterManager != nullptr)
    {
        parameterManager->addAsyncListenerToAll (this);

        // Still in the plug-in's set-up, before any other thread writes a parameter.
        for (int id = CommandPresses::firstId; id < CommandPresses::firstId + CommandPresses::count; ++id)
            if (auto* command = parameterManager->getParameterById (id))
                command->addListener (&commandPresses);
    }

    setSize (defaultWidth, defaultHeight);
    sharedTheme->addListener (this);
}

BasePluginEditor::~BasePluginEditor()
{
    // The sources of callbacks are cut off first, since a theme change, timer tick or pending
    // update must not reach an editor that is half taken down.
    sharedTheme->removeListener (this);
    stopTimer();
    cancelPendingUpdate();
    closeAll();
    removeAllChildren();

    if (parameterManager != nullptr)
    {
        parameterManager->removeAsyncListenerFromAll (this);

        // The parameters hold a pointer to commandPresses, a member of this editor, so it must be
        // removed before the members go.
        for (int id = CommandPresses::firstId; id < CommandPresses::firstId + CommandPresses::count; ++id)
            if (auto* command = parameterManager->getParameterById (id))
                command->removeListener (&commandPresses);
    }

    // Declared before lookAndFeel, the browser would otherwise be destroyed after it; resetting it
    // here lets it go while the look-and-feel still exists.
    presetBrowser.reset();
    // The member lookAndFeel is destroyed before the Component base, which must not keep pointing
    // at it.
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

    // Commands wait for the end of the load; every other change is dropped.
    if (skinLoader.isStarted())
    {
        // A flag is enough: the number of presses stays in commandPresses until
        // performDeferredCommands takes it.
        if (CommandPresses::isCommand (parameter->getId()) && parameter->getBoolValue())
            deferredCommands[(size_t)(parameter->getId() - CommandPresses::firstId)] = true;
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

    // A command whose value is still on stands for at least one press, even if the counter holds
    // none.
    if (id == BasePlugin::realtimeQualityId || id == BasePlugin::offlineQualityId)
        notifyHost();
    else if (CommandPresses::isCommand (id))
        performCommand (*p, p->getBoolValue() ? 1 : 0);
}

// Works from the larger of the counted presses and leastPresses: 3 counted with a least of 1 gives
// 3, none counted with a least of 1 gives 1. Taking the count clears it, so a later notification
// for the same presses does not repeat them.
void BasePluginEditor::performCommand (Parameter& p, int leastPresses)
{
    const int id = p.getId();
    // A momentary button may already be up again: the presses counted are what happened.
    const int presses = juce::jmax (commandPresses.take (id), leastPresses);

    // Reached with 0 by the notification of a button's release when its press has already been
    // acted on.
    if (presses == 0)
        return;

    if (id == CommonParameterId::about)
    {
        // The window opens once however many presses were counted, and the parameter is switched
        // off again if it is still on.
        if (p.getBoolValue())
            p.setBoolValue (false, true);
        showAboutWindow();
        return;
    }

    // An action of 0 means that the id has no preset action, and its presses are dropped.
    // Otherwise the action runs once per press.
    if (const int action = PresetAction::forCommandParameter (id))
        for (int i = 0; i < presses; ++i)
            presetActionRequested (getPresetNameDisplay(), action);
}

void BasePluginEditor::performDeferredCommands()
{
    if (parameterManager == nullptr)
        return;

    // Goes through all commands, not just the flagged ones: a button pressed and released before
    // its notification arrived set no flag, but its press is still in the counter.
    for (int id = CommandPresses::firstId; id < CommandPresses::firstId + CommandPresses::count; ++id)
    {
        auto& deferred = deferredCommands[(size_t)(id - CommandPresses::firstId)];
        const int least = deferred ? 1 : 0;
        // Cleared before the command runs, so that a deferral made while it runs is kept for the
        // next time.
        deferred = false;
        if (auto* command = parameterManager->getParameterById (id))
            performCommand (*command, least);
    }
}

void BasePluginEditor::timerCallback()
{
    // Ticks before the check below, so that the size is still followed while a skin loads.
    embeddedSize.tick();

    if (skinLoader.isStarted())
        return;

    refreshGui (isVisible());
    showPresetSearch();
}

void BasePluginEditor::focusOfChildComponentChanged (FocusChangeType)
{
    // A window that gets the keyboard back hands it to whatever held it last, which may lie
    // behind an alert.
    keepKeyboardInFront();
}

void BasePluginEditor::visibilityChanged()
{
    if (isVisible())
        embeddedSize.arm();
    startTimerWhileShown();
    refreshGui (isVisible());
}

BasePluginEditor* BasePluginEditor::of (const BasePlugin& owner) noexcept
{
    // The cast gives null both when the plug-in has no editor yet and when its editor is of
    // another kind.
    return dynamic_cast<BasePluginEditor*> (owner.editor.get());
}

void BasePluginEditor::startTimerWhileShown()
{
    // Many instances play a whole song with their editors closed: they cost nothing then.
    embeddedFocus.watchPointer (isVisible());
    if (!isVisible())
    {
        stopTimer();
        tooltipWindow.reset();
        return;
    }

    // Starting a running timer again would restart its period, so repeated calls leave it alone.
    if (!isTimerRunning())
        startTimer (refreshIntervalMs);

    if (tooltipWindow == nullptr)
    {
        // A child of the editor, not a desktop window; a tip appears after the pointer has rested
        // for 850 ms.
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 850);
        tooltipWindow->setOpaque (false);
    }
}

void BasePluginEditor::resized()
{
    embeddedSize.arm();
    repaint();
}

void BasePluginEditor::paint (juce::Graphics& g)
{
    // Behind the skin, and the whole editor while no skin could be loaded.
    g.fillAll (lookAndFeel.findColour (DefaultLookAndFeel::windowBackgroundColourId));

    // Before the first showing, or while the loader is busy, a skin may still come, so just the
    // background is drawn.
    if (rootPanel == nullptr && shown && !skinLoader.isBusy())
        paintWithoutSkin (g);
}

//==============================================================================
void BasePluginEditor::alertWindowClosed (Kelvra::AlertWindow* window, int buttonId)
{
    // Claims the closed window by address and destroys it if the member holds it. After a match
    // the window pointer is dangling, so the branches below use only buttonId.
    const auto take = [window] (auto& member)
    {
        if (member.get() != window)
            return false;

        member.reset();
        return true;
    };

    // The chain stops at the first member that matches, so one closing triggers one answer.
    if (take (sizeChangedAlert))
    {
        // The host hears of the new size only once it is accepted. Cancelling requests the
        // previous skin with confirmSize false, so that going back does not ask again.
        if (buttonId == Kelvra::AlertWindow::okId)
            notifyHost();
        else if (buttonId == Kelvra::AlertWindow::cancelId)
            requestSkin (previousSkin, false, true);
    }
    else if (take (scaleChangedAlert))
    {
        // Cancelling passes quiet as true, so restoring the old scale raises no further question.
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
    else
    {
        // An error alert has no answer to act on and is just released; a window that no member
        // holds is ignored.
        take (errorAlert);
    }
}

//==============================================================================
AboutWindow* BasePluginEditor::createAboutWindow()
{
    // Ownership passes to the caller, which keeps the window in aboutWindow.
    return new AboutWindow (plugin, createLogoDrawable());
}

void BasePluginEditor::showAboutWindow()
{
    // The old window goes before the new one is made, so two never exist together.
    aboutWindow.reset();
    aboutWindow.reset (createAboutWindow());

    // A subclass may override createAboutWindow and return null to have no such window.
    if (aboutWindow == nullptr)
        return;

    aboutWindow->sendLookAndFeelChange();
    // Added without being made visible, so that its bounds are set before showCentred brings it
    // up.
    addChildComponent (*aboutWindow);
    ScaledGUI::setScaledBounds (*aboutWindow, getDefaultPanelBounds(), this);
    showCentred (this, *aboutWindow, FrontWindow::modal);
}
