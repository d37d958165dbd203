#include "plugin/BasePlugin.h"

#include "parameters/DisplayTextReader.h"
#include "parameters/ParameterManager.h"
#include "plugin/PluginAudioProcessor.h"

// The host parameter slots: what the host's parameter list answers and sets, and how
// changes and gestures made inside the plug-in reach the host.

namespace
{
// A detached copy renders or reads any value without touching the live parameter.
std::unique_ptr<Parameter> makeProbe (const Parameter& parameter)
{
    return std::unique_ptr<Parameter> (parameter.clone (parameter.getId(), parameter.getName()));
}
} // namespace

juce::Array<juce::Range<int>> BasePlugin::getHostParameterRanges() const
{
    juce::Array<juce::Range<int>> ranges;

    if (hasPresets())
    {
        const int count = juce::jmax (0, getNumPresetParameters());

        if (count > 0)
            ranges.add ({0, count});
    }

    return ranges;
}

void BasePlugin::fillHostSlots (const juce::Array<juce::Range<int>>& ranges)
{
    if (parameterManager == nullptr)
        return;

    for (const auto& range : ranges)
    {
        for (int id = range.getStart(); id < range.getEnd(); ++id)
        {
            auto* parameter = parameterManager->getParameterById (id);

            if (parameter == nullptr || !parameter->isAutomatable())
                continue;

            const int slot = hostSlots.addSlot();

            if (slot < 0)
                continue;

            acceptsHostParameter (slot, parameter, false);
            assignHostSlot (slot, parameter, false);
        }
    }
}

Parameter* BasePlugin::getHostSlotParameter (int slot) const
{
    return hostSlots.get (slot);
}

int BasePlugin::getHostSlotOfParameter (int id) const
{
    return hostSlots.slotOfId (id);
}

juce::String BasePlugin::getHostParameterName (int slot) const
{
    if (!slotIsUsed (slot))
        return {};

    if (auto* parameter = getHostSlotParameter (slot))
        return getParameterNameForHost (parameter->getId());

    return "Parameter " + juce::String (slot + 1);
}

juce::String BasePlugin::getHostParameterText (int slot) const
{
    if (!slotIsUsed (slot))
        return {};

    if (auto* parameter = getHostSlotParameter (slot))
        return parameter->getDisplayText();

    return juce::String (hostSlots.getStoredValue (slot), 8);
}

juce::String BasePlugin::getHostParameterTextForValue (int slot, float normalisedValue) const
{
    if (!slotIsUsed (slot))
        return {};

    auto* parameter = getHostSlotParameter (slot);

    if (parameter == nullptr)
        return juce::String (normalisedValue, 8);

    auto probe = makeProbe (*parameter);
    probe->setNormalisedValue (normalisedValue, false);
    return probe->getDisplayText();
}

float BasePlugin::getHostParameterValueForText (int slot, const juce::String& text) const
{
    if (!slotIsUsed (slot))
        return 0.0f;

    // What the host sets next: a text that reads as nothing keeps the value as it is.
    if (auto* parameter = getHostSlotParameter (slot))
        return parameter->getNormalisedValueForDisplayText (text).value_or (parameter->getNormalisedValue());

    // An empty slot shows its stored value as a plain number.
    const auto number = DisplayTextReader::readNumberWithUnit (text, {}, false);
    return number ? juce::jlimit (0.0f, 1.0f, (float)number->value) : hostSlots.getStoredValue (slot);
}

float BasePlugin::getHostParameterValue (int slot) const
{
    if (!slotIsUsed (slot))
        return 0.0f;

    if (auto* parameter = getHostSlotParameter (slot))
        return parameter->getNormalisedValue();

    return hostSlots.getStoredValue (slot);
}

float BasePlugin::getHostParameterDefault (int slot) const
{
    if (!slotIsUsed (slot) || parameterManager == nullptr)
        return 0.0f;

    if (auto* parameter = getHostSlotParameter (slot))
        return parameterManager->getDefaultValue (parameter->getId());

    return 0.0f;
}

HostRange BasePlugin::getHostParameterRange (int slot) const
{
    if (slotIsUsed (slot) && parameterManager != nullptr)
        if (auto* parameter = getHostSlotParameter (slot))
            return parameterManager->getHostRange (*parameter);

    return {};
}

bool BasePlugin::isHostParameterMeta (int slot) const
{
    if (!slotIsUsed (slot))
        return false;

    if (auto* parameter = getHostSlotParameter (slot))
        return parameter->isMetaParameter();

    return false;
}

void BasePlugin::setHostParameterValue (int slot, float value)
{
    if (!slotIsUsed (slot))
        return;

    hostSlots.storeValue (slot, value);

    if (auto* parameter = getHostSlotParameter (slot))
    {
        hostSlots.setHostWriting (slot, true);
        parameter->setNormalisedValue (value, true);
        hostSlots.setHostWriting (slot, false);
    }
}

void BasePlugin::assignHostSlot (int slot, Parameter* parameter, bool notify)
{
    if (parameter == nullptr)
    {
        clearHostSlot (slot);
        return;
    }

    const int previousSlot = getHostSlotOfParameter (parameter->getId());

    if (previousSlot >= 0 && previousSlot != slot)
        clearHostSlot (previousSlot);

    if (!parameter->isAutomatable() || !slotIsUsed (slot))
        return;

    auto* current = getHostSlotParameter (slot);

    if (current == parameter)
        return;

    if (current != nullptr)
        hostSlots.unmapId (current->getId());

    hostSlots.place (slot, parameter);

    if (notify)
    {
        updateHostDisplay();
        hostSlotChanges.sendChangeMessage();
    }
}

void BasePlugin::clearHostSlot (int slot)
{
    if (!slotIsUsed (slot))
        return;

    if (hostSlots.clear (slot) == nullptr)
        return;

    hostSlotChanges.sendChangeMessage();
}

juce::AudioProcessorParameter* BasePlugin::getHostParameterAt (int slot) const
{
    if (owningProcessor == nullptr)
        return nullptr;

    const auto& hostParameters = owningProcessor->getParameters();
    return slot >= 0 && slot < hostParameters.size() ? hostParameters[slot] : nullptr;
}

void BasePlugin::tellHostParameterChanged (Parameter* parameter)
{
    // One look-up: a parameter that lost its slot meanwhile is not reported at all. The
    // table is searched rather than the id map, whose lock the audio thread must not take.
    const int slot = hostSlots.find (parameter);

    if (slot < 0 || slot >= maxHostSlots)
        return;

    if (hostSlots.isHostWriting (slot))
        return;

    auto* hostParameter = getHostParameterAt (slot);

    if (hostParameter == nullptr)
        return;

    const float value = parameter->getNormalisedValue();
    hostParameter->sendValueChangedMessageToListeners (value);

    // A change the processing made (a MIDI controller's): told once more from the message
    // thread to a VST3 host, whose controller takes it from there only. Other changes off it
    // (a state a host sets on a thread of its own) are not, so an old value told late never
    // overrides a newer one. An LV2 host has it with the next block already, and the LV2
    // wrapper's listener of it may go at any time with its instance, unannounced.
    if (owningProcessor != nullptr &&
        owningProcessor->wrapperType == juce::AudioProcessor::wrapperType_VST3 &&
        processingThread.load() == juce::Thread::getCurrentThreadId() &&
        !hostValueAnnouncer.isMessageThread())
        hostValueAnnouncer.announce (slot, value);
}

void BasePlugin::announceAllHostValues() noexcept
{
    if (owningProcessor != nullptr && owningProcessor->wrapperType == juce::AudioProcessor::wrapperType_LV2)
        hostValuesToAnnounce.exchange (1);
}

void BasePlugin::tellHostAllValues()
{
    for (int slot = 0; slot < hostSlots.getNumUsed(); ++slot)
        if (auto* parameter = getHostSlotParameter (slot))
            if (auto* hostParameter = getHostParameterAt (slot))
                hostParameter->sendValueChangedMessageToListeners (parameter->getNormalisedValue());
}

void BasePlugin::parameterGestureBegan (Parameter* parameter)
{
    if (parameter == nullptr)
        return;

    if (auto* hostParameter = getHostParameterAt (hostSlots.find (parameter)))
        hostParameter->beginChangeGesture();
}

void BasePlugin::parameterGestureEnded (Parameter* parameter)
{
    if (parameter == nullptr)
        return;

    if (auto* hostParameter = getHostParameterAt (hostSlots.find (parameter)))
        hostParameter->endChangeGesture();
}
