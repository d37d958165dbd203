// The preset bar, the editor's mouse roles on the skin's controls and the preset browser's
// hooks.

#include "editor/PresetBar.h"

#include "browser/ContentBrowser.h"
#include "editor/BasePluginEditor.h"
#include "editor/SkinWidgets.h"
#include "skin/Skin.h"
#include "lookandfeel/dialogs/AboutWindow.h"
#include "parameters/FloatParameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"
#include "plugin/BasePlugin.h"
#include "widgets/base/ImageStripComponent.h"
#include "widgets/containers/Panel.h"

// Zero is free to mean "no action" because the action values start at 1, so callers can test the
// result like a flag.
int PresetAction::forCommandParameter (int parameterId) noexcept
{
    switch (parameterId)
    {
    case CommonParameterId::presetPrevious:
        return previous;
    case CommonParameterId::presetNext:
        return next;
    case CommonParameterId::presetBrowse:
        return browse;
    case CommonParameterId::presetInit:
        return init;
    case CommonParameterId::presetReload:
        return reload;
    case CommonParameterId::presetSave:
        return save;
    default:
        return 0;
    }
}

//==============================================================================
void BasePluginEditor::showPresetSearch()
{
    if (auto* display = getPresetNameDisplay())
    {
        // Only an existing browser is asked for its search text. Showing the note must not build
        // one, so without a browser the display gets an empty string.
        auto* browser = findContentBrowser (0);
        display->setSearchNote (browser != nullptr ? browser->getSearchInput().getText().trim()
                                                   : juce::String());
    }
}

void BasePluginEditor::presetActionRequested (PresetNameDisplay* display, int action)
{
    // Only the editor's current display may ask for actions. A null display also passes when the
    // editor has none.
    if (display != getPresetNameDisplay())
        return;

    // Init needs no browser; the other actions make it when it is not made yet.
    auto* browser = action == PresetAction::init || action == PresetAction::reload ? findContentBrowser (0)
                                                                                   : getContentBrowser (0);
    // Both tests are needed: the lookups return null when no browser exists, and an existing
    // browser is of no use to a plug-in without presets.
    const bool browsable = plugin.hasPresets() && browser != nullptr;

    switch (action)
    {
    case PresetAction::previous:
    case PresetAction::next:
        if (browsable)
            browser->getResultsList().moveSelection (false, action == PresetAction::previous ? -1 : 1, false);
        break;

    case PresetAction::browse:
        if (!browsable)
            break;

        if (browser->isOpen())
            browser->close (true);
        else
            browser->open (true, this);
        break;

    case PresetAction::save:
        if (browsable)
            browser->showSaveDialog (plugin.getCurrentPresetName (0));
        break;

    case PresetAction::init:
        // The list selection is cleared only after the item has loaded, so a failed init leaves it
        // as it was. A browser that was never made has no selection to clear.
        if (auto* factory = plugin.getFactoryContentSource (0))
            if (factory->loadItem (plugin.getBypassPresetName()))
                if (auto* made = findContentBrowser (0))
                    made->getResultsList().deselectAll();
        break;

    case PresetAction::reload:
        plugin.revertToLoadedPreset (0);
        break;

    default:
        break;
    }
}

//==============================================================================
juce::Component* BasePluginEditor::findControl (const juce::MouseEvent& e) const
{
    // The widget that was clicked: the component the press went to, or the widget it is part of.
    for (auto* c = e.originalComponent; c != nullptr && c != this; c = c->getParentComponent())
    {
        // The settings widget is matched by identity, so it is found even if it is neither kind of
        // controller. Climbing through the parents makes a press on an inner label or image count
        // for the widget around it.
        if (c == settingsWidget.getComponent() || dynamic_cast<GUIController*> (c) != nullptr ||
            dynamic_cast<ParameterController*> (c) != nullptr)
            return c;

        // The root panel has had its own test by now; the search ends here so that nothing above
        // the skin is taken for a control.
        if (c == rootPanel.get())
            break;
    }

    // With no controller on the way up, the pressed component itself is returned, so a non-null
    // result does not prove that there is a parameter behind it.
    return e.originalComponent;
}

Parameter* BasePluginEditor::getParameterOfControl (juce::Component* control) const
{
    // A component that is both kinds of controller is answered by this branch alone, even when its
    // parameter is null.
    if (auto* controller = dynamic_cast<GUIController*> (control))
        return controller->getParameter();

    // A ParameterController can be asked by index; the mouse roles use the parameter at index 0.
    if (auto* controller = dynamic_cast<ParameterController*> (control))
        return controller->getParameter (0);

    return nullptr;
}

bool BasePluginEditor::isInsideRoot (juce::Component* control) const
{
    // The root panel itself counts as inside, and so does a descendant at whatever depth. Without
    // a skin the answer is false.
    return rootPanel != nullptr && control != nullptr &&
           (control == rootPanel.get() || rootPanel->isParentOf (control));
}

void BasePluginEditor::mouseEnter (const juce::MouseEvent& e)
{
    // The null test matters: once the settings widget is gone its pointer is null too, and two
    // nulls would compare equal.
    if (e.originalComponent != nullptr && e.originalComponent == settingsWidget.getComponent())
        if (auto* frames = SkinWidgets::framesOf (settingsWidget.getComponent()))
            frames->setFrame (1);
}

void BasePluginEditor::mouseExit (const juce::MouseEvent& e)
{
    if (e.originalComponent != nullptr && e.originalComponent == settingsWidget.getComponent())
        if (auto* frames = SkinWidgets::framesOf (settingsWidget.getComponent()))
            frames->setFrame (0);
}

void BasePluginEditor::mouseDown (const juce::MouseEvent& e)
{
    auto* control = findControl (e);

    // Tested before the root panel and the mouse buttons, so the menu opens with either button and
    // wherever the widget sits.
    if (control != nullptr && control == settingsWidget.getComponent())
    {
        showSettingsMenu();
        return;
    }

    if (!isInsideRoot (control))
        return;

    if (e.mods.isLeftButtonDown())
    {
        if (e.mods.isShiftDown())
        {
            // Forced, so Shift-click also resets controls whose own double-click reset is switched
            // off.
            resetParameterUnderMouse (e, true);
            return;
        }

        auto* parameter = getParameterOfControl (control);

        // Float parameters get a tooltip without further question; other types need
        // showsValueTooltip to agree for their id.
        if (parameter == nullptr ||
            (dynamic_cast<FloatParameter*> (parameter) == nullptr && !showsValueTooltip (parameter->getId())))
            return;

        popupAnchor = control;
        // Deletes the old tooltip before the new one is constructed. The assignment alone would
        // build the new one first, leaving both alive for a moment.
        valueTooltip.reset();
        valueTooltip = std::make_unique<ParameterTooltip> (*this, parameter, control);
        auto* tooltip = valueTooltip.get();
        valueTooltip->onDismiss = [this, tooltip]
        {
            // The captured pointer is only compared, never followed, so a late call from an
            // earlier tooltip cannot delete its successor. The reset destroys this lambda along
            // with the tooltip, so no capture may be used after it.
            if (valueTooltip.get() == tooltip)
                valueTooltip.reset();
        };
    }
    else if (e.mods.isRightButtonDown())
    {
        auto* parameter = getParameterOfControl (control);

        // A second right-click on the parameter whose pop-up is already shown is ignored;
        // rebuilding it would stop a learn in progress.
        if (parameter == nullptr || (parameterInfo != nullptr && parameterInfo->isBoundTo (parameter)) ||
            dynamic_cast<StringParameter*> (parameter) != nullptr || parameterManager == nullptr ||
            !parameterManager->isMidiLearnable (*parameter))
            return;

        showParameterInfo (parameter, control);
    }
}

void BasePluginEditor::mouseUp (const juce::MouseEvent&)
{
    // Covers a click that never changed the value, where no change gesture need come to an end and
    // close the tooltip.
    valueTooltip.reset();
}

void BasePluginEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* control = findControl (e);

    if (e.mods.isLeftButtonDown() && isInsideRoot (control) && SkinWidgets::resetsOnDoubleClick (*control))
        resetParameterUnderMouse (e, false);
}

// Finds the controller again from the event, because the flag that permits a reset sits on the
// controller and not on the parameter. Double-clicks respect that flag, while force skips it.
void BasePluginEditor::resetParameterUnderMouse (const juce::MouseEvent& e, bool force)
{
    auto* control = findControl (e);
    Parameter* parameter = nullptr;

    if (auto* controller = dynamic_cast<GUIController*> (control))
    {
        if (force || controller->resetOnDoubleClick)
            parameter = controller->getParameter();
    }
    else if (auto* bound = dynamic_cast<ParameterController*> (control))
    {
        if (force || bound->resettable)
            parameter = bound->getParameter (0);
    }

    if (parameter == nullptr)
        return;

    // The value returns to that of the loaded preset, and parameterWasReset is told after the
    // revert has been requested.
    plugin.revertParameterToLoadedPreset (parameter->getId());
    parameterWasReset (parameter);
}

//==============================================================================
void BasePluginEditor::showParameterInfo (Parameter* parameter, juce::Component* anchor)
{
    if (anchor == nullptr)
        return;

    popupAnchor = anchor;
    // The old pop-up does not stop its learn when destroyed, so it is stopped here, before another
    // parameter's pop-up takes over.
    plugin.midiCcMap.stopLearn (false);

    // Read before the old pop-up is deleted, so that the new one opens with its MIDI part in the
    // same state.
    if (parameterInfo != nullptr)
        parameterInfoToggle = parameterInfo->getToggleState();

    parameterInfo.reset();
    parameterInfo = std::make_unique<ParameterInfo> (plugin, parameter, parameterInfoToggle);
    // The scale has to be set before placing, since the choice of side depends on the scaled
    // width.
    ScaledGUI::applyScale (*parameterInfo, this);
    parameterInfo->addListener (static_cast<ParameterInfo::Listener*> (this));
    // The first placement uses the same path as a later change of size, so both follow one rule.
    parameterInfoLayoutChanged (parameterInfo.get());
}

void BasePluginEditor::parameterInfoLayoutChanged (ParameterInfo* pane)
{
    if (pane == nullptr || popupAnchor == nullptr)
        return;

    const int limit = rootPanel != nullptr ? rootPanel->getWidth() : getWidth();
    const auto anchorArea = getLocalArea (popupAnchor.getComponent(), popupAnchor->getLocalBounds());
    // Decides the side. With a limit of 600 and a scaled width of 164, a control ending at 400
    // gets the pop-up on its right (564), one ending at 450 on its left (614).
    const bool room = anchorArea.getRight() + ScaledGUI::getScaledWidth (*pane, this) < limit;

    if (room)
        show (this, pane, popupAnchor.getComponent(), juce::Justification::centredLeft,
              juce::Justification::centredRight, {5, 0}, FrontWindow::popup);
    else
        show (this, pane, popupAnchor.getComponent(), juce::Justification::centredRight,
              juce::Justification::centredLeft, {-5, 0}, FrontWindow::popup);
}

bool BasePluginEditor::parameterInfoDismissed (ParameterInfo* pane)
{
    // Only closes the pane; the object itself is released in frontComponentClosed. A null pane
    // gives false.
    return pane != nullptr && close (*pane);
}

void BasePluginEditor::frontComponentClosed (juce::Component* closed, juce::Component*)
{
    if (closed != nullptr && closed == parameterInfo.get())
    {
        // The toggle must be read before the reset deletes the pop-up. Learning is stopped here
        // because the pop-up's destructor leaves it running.
        parameterInfoToggle = parameterInfo->getToggleState();
        parameterInfo.reset();
        plugin.midiCcMap.stopLearn (false);
    }
    else if (closed != nullptr && closed == static_cast<juce::Component*> (aboutWindow.get()))
    {
        aboutWindow.reset();
    }
}

//==============================================================================
ContentBrowser* BasePluginEditor::getContentBrowser (int)
{
    // The browser is made at the first request. The result stays null when there is none and the
    // plug-in has no presets, so callers must test it.
    if (presetBrowser == nullptr && plugin.hasPresets())
        createGenericPresetBrowser();

    return presetBrowser.get();
}

ContentBrowser* BasePluginEditor::findContentBrowser (int) const
{
    return presetBrowser.get();
}

void BasePluginEditor::createGenericPresetBrowser()
{
    presetBrowser.reset();
    presetBrowser =
        std::make_unique<ContentBrowser> (plugin, 0, ContentBrowser::Resources{"main", "preset", "presets"});

    // Added without being made visible; opening it is a separate step.
    addChildComponent (*presetBrowser);
    presetBrowser->setSize ((int)(getWidth() * 0.9), (int)(getHeight() * 0.9));

    presetBrowser->onOpen = [this] (ContentBrowser&)
    {
        // The sound at opening is kept so that a cancelled visit can bring it back.
        presetSnapshot = Preset();
        plugin.capturePreset (&presetSnapshot, 0);
    };

    presetBrowser->onClose = [this] (ContentBrowser&, bool accepted)
    {
        // An accepted close keeps what is loaded now. The old snapshot may stay, as the next
        // opening replaces it.
        if (accepted)
            return;

        plugin.loadPreset (&presetSnapshot, 0, true);
        presetSnapshot = Preset();
    };

    presetBrowser->onStateChanged = [this] (ContentBrowser&)
    {
        plugin.updateHostDisplay();
        plugin.editorStateChanged();
    };

    if (unbuiltBrowserState.isValid())
    {
        // The stored state is emptied as it is taken, so it is applied to one browser only.
        const auto state = std::exchange (unbuiltBrowserState, {});
        presetBrowser->readState (state);
    }

    // Comes last so that an override can replace the size and callbacks set above, as
    // VelquorEffectEditor does.
    browserCreated (*presetBrowser);
}
