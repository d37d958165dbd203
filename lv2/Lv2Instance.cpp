/*
 * Wraps JUCE's LV2 plug-in in descriptor functions of its own, so that parameter values pass
 * through this code while the other ports and the processing stay with JUCE. connect keeps the
 * control ports' pointers; run compares each port with the value last seen there, passes the
 * host's moves to the parameters and then lets JUCE process the block. In the other direction, the
 * processor's listener callbacks collect change bits for each control, which takeChanges hands out
 * and clears. The last seen values, written values and change bits are kept in atomics.
 */
#include "lv2/Lv2Instance.h"

#include <cmath>
#include <cstring>

#include <lv2/state/state.h>

#include "lv2/Lv2MessageLoop.h"
#include "lv2/Lv2Turtle.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"

Lv2Instance::Lv2Instance (LV2_Handle inner, PluginAudioProcessor& owner)
    : juceInstance (inner)
    , processor (owner)
    , controlPortBase (firstControlPort (owner))
{
    for (auto* parameter : processor.getParameters())
    {
        parameters.push_back (parameter);
        ranges.push_back (processor.getPlugin().getHostParameterRange (parameter->getParameterIndex()));
        defaults.push_back (ranges.back().toPlain (parameter->getDefaultValue()));
    }

    const auto count = parameters.size();
    ports.assign (count, nullptr);
    lastSeen = std::make_unique<std::atomic<float>[]> (count);
    written = std::make_unique<std::atomic<float>[]> (count * writtenKept);
    nextWritten = std::make_unique<std::atomic<uint32_t>[]> (count);
    changes = std::make_unique<std::atomic<uint32_t>[]> (count);

    for (size_t i = 0; i < count; ++i)
    {
        // NaN is unequal to every value, so the first block looks at each connected port. In
        // written it marks an empty slot for the same reason.
        lastSeen[i].store (std::nanf (""));
        nextWritten[i].store (0);
        forgetWritten (i);
        changes[i].store (0);
    }

    // Registered last, because a callback may come at once and needs the changes array.
    processor.addListener (this);
}

Lv2Instance::~Lv2Instance()
{
    processor.removeListener (this);
}

uint32_t Lv2Instance::firstControlPort (const juce::AudioProcessor& owner)
{
    constexpr int juceOwnPorts = 5; // events in and out, latency, free-wheeling, enabled
    // With two inputs and two outputs this is 2 + 2 + 5 = 9, so control 0 is port 9.
    return (uint32_t)(owner.getTotalNumInputChannels() + owner.getTotalNumOutputChannels() + juceOwnPorts);
}

void Lv2Instance::connect (uint32_t port, void* data)
{
    if (port < controlPortBase)
        juce().connect_port (juceInstance, port, data);
    else if (port - controlPortBase < ports.size())
        ports[port - controlPortBase] = static_cast<float*> (data);
}

void Lv2Instance::run (uint32_t frames)
{
    // The request is used up by this one block. While it is set, connected ports are examined even
    // if their values have not changed.
    const auto start = baseline.exchange (Baseline::none);

    for (size_t i = 0; i < ports.size(); ++i)
    {
        if (ports[i] == nullptr)
            continue;

        const float value = *ports[i];

        if (value != lastSeen[i].load (std::memory_order_relaxed) || start != Baseline::none)
            takePortValue (i, value, start == Baseline::keepDefaults);
    }

    juce().run (juceInstance, frames);
}

uint32_t Lv2Instance::takeChanges (int control) noexcept
{
    // Reading and clearing are one step, so a bit set by another thread at the same moment is not
    // lost.
    return juce::isPositiveAndBelow (control, getNumControls()) ? changes[(size_t)control].exchange (0) : 0;
}

void Lv2Instance::markAllChanged() noexcept
{
    for (int i = 0; i < getNumControls(); ++i)
        mark (i, valueChanged);
}

float Lv2Instance::getPortValue (int control) const
{
    return ranges[(size_t)control].toPlain (parameters[(size_t)control]->getValue());
}

void Lv2Instance::noteValueWritten (int control, float value) noexcept
{
    if (juce::isPositiveAndBelow (control, getNumControls()))
    {
        // Each control has a ring of writtenKept values, in which the newest replaces the oldest.
        const auto slot = nextWritten[(size_t)control].fetch_add (1) % writtenKept;
        written[(size_t)control * writtenKept + slot].store (value, std::memory_order_relaxed);
    }
}

bool Lv2Instance::isNear (size_t control, double a, double b) const noexcept
{
    const auto& range = ranges[control];
    // Integer values match within half a step, others within a hundred-thousandth of the span:
    // 0.001 for a range of 0 to 100.
    const double tolerance = range.integer ? 0.5 : 1.0e-5 * (range.maximum - range.minimum);
    return std::abs (a - b) <= tolerance;
}

void Lv2Instance::takeHostChoice (int control) noexcept
{
    const auto i = (size_t)control;

    if (!juce::isPositiveAndBelow (control, getNumControls()) || ports[i] == nullptr)
        return;

    const float value = *ports[i];

    // The same test as in run, but the baseline is read without being cleared, so the next block
    // still acts on it.
    if (value != lastSeen[i].load (std::memory_order_relaxed))
        takePortValue (i, value, baseline.load() == Baseline::keepDefaults);
}

void Lv2Instance::takePortValue (size_t i, float value, bool keepDefaults) noexcept
{
    // Before a state's first block, a port at its default is no choice of the host's.
    if (keepDefaults && isNear (i, value, defaults[i]))
    {
        // Recording the value makes it the reference for later blocks: with a default of 0.5 and a
        // restored 0.8, a port at 0.5 leaves the 0.8 alone, and a later move to 0.6 is taken.
        lastSeen[i].store (value, std::memory_order_relaxed);
        return;
    }

    if (std::isnan (value))
        return;

    lastSeen[i].store (value, std::memory_order_relaxed);

    // What the editor's side wrote coming back: the parameter may have moved on since.
    if (wasWritten (i, value))
        return;

    // The host's own move: a value written before is no longer one coming back.
    forgetWritten (i);

    // The tolerance keeps small conversion errors from replacing a parameter value that already
    // matches the port.
    if (!isNear (i, value, ranges[i].toPlain (parameters[i]->getValue())))
        parameters[i]->setValue (ranges[i].toNormalised (value));
}

// The comparison is exact, so a value counts as coming back only if the same float returns. After
// 0.2 and then 0.3 were written, a port that still shows 0.2 must not pull the parameter back from
// 0.3.
bool Lv2Instance::wasWritten (size_t control, float value) const noexcept
{
    for (size_t k = 0; k < writtenKept; ++k)
        if (written[control * writtenKept + k].load (std::memory_order_relaxed) == value)
            return true;

    return false;
}

void Lv2Instance::forgetWritten (size_t control) noexcept
{
    for (size_t k = 0; k < writtenKept; ++k)
        written[control * writtenKept + k].store (std::nanf (""), std::memory_order_relaxed);
}

void Lv2Instance::mark (int index, uint32_t bits) noexcept
{
    // Bits add up until they are taken, so a gesture that begins and ends between two reads shows
    // both.
    if (juce::isPositiveAndBelow (index, getNumControls()))
        changes[(size_t)index].fetch_or (bits);
}

void Lv2Instance::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    mark (index, valueChanged);
}

void Lv2Instance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    mark (index, gestureBegan);
}

void Lv2Instance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    mark (index, gestureEnded);
}

//==============================================================================
namespace
{
const LV2_State_Interface* juceStateInterface()
{
    return static_cast<const LV2_State_Interface*> (
        juce_lv2_descriptor (0)->extension_data (LV2_STATE__interface));
}

Lv2Instance* self (LV2_Handle handle)
{
    return static_cast<Lv2Instance*> (handle);
}

LV2_State_Status storeState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                             uint32_t flags, const LV2_Feature* const* features)
{
    // The host's handle is the Lv2Instance, while JUCE's functions need the inner handle.
    return juceStateInterface()->save (self (handle)->getJuceInstance(), store, state, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                               LV2_State_Handle state, uint32_t flags, const LV2_Feature* const* features)
{
    auto* instance = self (handle);
    const auto status =
        juceStateInterface()->restore (instance->getJuceInstance(), retrieve, state, flags, features);

    // The host's ports may still show the values before this state; the editor's side
    // tells it the new ones. A state without ours (a host's default one) changed nothing.
    if (status == LV2_STATE_SUCCESS)
    {
        instance->takeBaselineAtNextBlock();
        instance->markAllChanged();
    }

    return status;
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const auto& juceDescriptor = *juce_lv2_descriptor (0);
    auto* inner = juceDescriptor.instantiate (&juceDescriptor, sampleRate, bundlePath, features);

    if (inner == nullptr)
        return nullptr;

    // The LV2 handle is opaque, so the processor is found through the thread that made it. This
    // must directly follow the instantiate call above, before this thread makes another one.
    auto* processor = lastPluginFilterMadeOnThisThread();

    if (processor == nullptr)
    {
        juceDescriptor.cleanup (inner);
        return nullptr;
    }

    auto* instance = new Lv2Instance (inner, *processor);
    Lv2MessageLoop::instanceMade();
    return instance;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    self (handle)->connect (port, data);
}

void activate (LV2_Handle handle)
{
    if (auto* fn = self (handle)->juce().activate)
        fn (self (handle)->getJuceInstance());
}

void run (LV2_Handle handle, uint32_t frames)
{
    self (handle)->run (frames);
}

void deactivate (LV2_Handle handle)
{
    if (auto* fn = self (handle)->juce().deactivate)
        fn (self (handle)->getJuceInstance());
}

void cleanup (LV2_Handle handle)
{
    // Both the handle and the descriptor are fetched before the delete, since they are reached
    // through the instance.
    auto* instance = self (handle);
    auto* inner = instance->getJuceInstance();
    const auto& juceDescriptor = instance->juce();

    // The listener goes before the processor it listens to.
    delete instance;
    juceDescriptor.cleanup (inner);
    Lv2MessageLoop::instanceGone();
}

const void* extensionData (const char* uri)
{
    // Static, because the host keeps using the returned pointer after this call.
    static const LV2_State_Interface state{storeState, restoreState};

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;

    if (std::strcmp (uri, Lv2Turtle::recallUri) == 0)
        return Lv2Turtle::recallFeature();

    return nullptr;
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    // LV2 hosts count up from 0 until they get null, so this announces a single plug-in.
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor{juce_lv2_descriptor (0)->URI,
                                           instantiate,
                                           connectPort,
                                           activate,
                                           run,
                                           deactivate,
                                           cleanup,
                                           extensionData};
    return &descriptor;
}
