/*
 * Marks a preset name as changed in two steps: parameterValueChanged raises pending and triggers
 * an update, and handleAsyncUpdate then turns a name such as "Init" into "*Init". Marking leaves
 * pending at 1, so further changes trigger nothing. Only resetFlags arms the detector again.
 */
#include "content/PresetChangeDetector.h"

#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"

PresetChangeDetector::PresetChangeDetector (const ContentType& type, ParameterManager& parameterManager)
    : manager (parameterManager)
{
    manager.getUpdatePoller().attach (*this);
    nameParameter = dynamic_cast<StringParameter*> (manager.getParameterById (type.baseId));
    manager.addListenerToRanges (type.getIdRanges(), this, true);
}

PresetChangeDetector::~PresetChangeDetector()
{
    // Listening ends first, so no later change can queue an update after the cancel.
    manager.removeListenerFromAll (this);
    cancelPendingUpdate();
}

void PresetChangeDetector::parameterValueChanged (Parameter* parameter)
{
    if (parameter == nullptr || manager.isExcludedFromPresets (parameter->getId()))
        return;

    if (suspended.load() != 0)
        return;

    if (pending.exchange (1) == 0)
        triggerFromAnyThread();
}

void PresetChangeDetector::handleAsyncUpdate()
{
    // A preset applied after the change was queued has cleared it: its fresh
    // name must not get the mark.
    if (nameParameter == nullptr || pending.load() == 0 || suspended.load() != 0)
        return;

    auto text = nameParameter->getText();

    if (!text.startsWith ("*"))
        nameParameter->setValueFromText ("*" + text, true);
}

void PresetChangeDetector::resetFlags()
{
    // With suspended released last, a change arriving between the two steps is still ignored.
    pending.exchange (0);
    suspended.exchange (0);
}
