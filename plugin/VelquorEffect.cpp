/*
 * Runs audio through the effect core in stretches that end at MIDI events, so a controller takes
 * hold at its own sample. MidiEventBuffer merges the host's events with those carried over, hands
 * them out in time order and shifts late ones into the next block; it swaps two buffers, reading
 * one while writing the other. The calls have to come in that order: addEvents, the walk, then
 * endBlock. Parameter changes, tempo updates and each stretch of audio take pluginLock, so these
 * calls into the core take turns.
 */
#include "plugin/VelquorEffect.h"

#include <cmath>

#include "dsp/VelquorEffectCore.h"
#include "plugin/MidiBufferAppend.h"
#include "parameters/ParameterManager.h"

//==============================================================================
MidiEventBuffer::MidiEventBuffer()
    : iterator (bufferA.cbegin())
{
}

// Growing a buffer may move the bytes the iterator points at, hence the restart.
void MidiEventBuffer::reserve (size_t numBytes)
{
    bufferA.ensureSize (numBytes);
    bufferB.ensureSize (numBytes);
    restartReading();
}

// Has to follow each change to readBuffer, since clearing or swapping leaves the iterator and the
// peeked event referring to old contents.
void MidiEventBuffer::restartReading()
{
    iterator = readBuffer->cbegin();
    peeked = false;
    peekedPosition = -1;
    hasMore = !readBuffer->isEmpty();
}

void MidiEventBuffer::reset()
{
    bufferA.clear();
    bufferB.clear();
    restartReading();
    hasMore = false;
}

void MidiEventBuffer::addEvents (const juce::MidiBuffer& midi)
{
    // The carried events and the host's, both in time order, merged in one pass; at one
    // time the carried ones come first. An event before the block's start is due now: it
    // goes to position 0 rather than holding back the events after it.
    if (midi.isEmpty())
    {
        restartReading();
        return;
    }

    carryBuffer->clear();
    auto carried = readBuffer->cbegin();
    const auto carriedEnd = readBuffer->cend();

    for (const auto metadata : midi)
    {
        const int position = juce::jmax (0, metadata.samplePosition);
        // With carried events at 5 and 40 and host events at 5 and 20, the result is carried 5,
        // host 5, host 20, carried 40. The <= puts the carried event first at a tie.
        for (; carried != carriedEnd && (*carried).samplePosition <= position; ++carried)
            MidiBufferAppend::append (*carryBuffer, (*carried).data, (*carried).numBytes,
                                      (*carried).samplePosition);
        MidiBufferAppend::append (*carryBuffer, metadata.data, metadata.numBytes, position);
    }
    for (; carried != carriedEnd; ++carried)
        MidiBufferAppend::append (*carryBuffer, (*carried).data, (*carried).numBytes,
                                  (*carried).samplePosition);

    readBuffer->clear();
    std::swap (readBuffer, carryBuffer);
    restartReading();
}

// Looks one event ahead. The iterator has already passed the peeked event, so repeated calls
// return the same position until nextEventAt takes it. noEvent is the largest int, which ends the
// loop in processCore without a separate test.
int MidiEventBuffer::nextEventPosition()
{
    if (!hasMore)
        return noEvent;

    if (!peeked)
    {
        if (iterator == readBuffer->cend())
        {
            hasMore = false;
            return noEvent;
        }

        peekedEvent = *iterator;
        ++iterator;
        peekedPosition = peekedEvent.samplePosition;
        peeked = true;
    }

    return peekedPosition;
}

bool MidiEventBuffer::nextEventAt (juce::MidiMessageMetadata& out, int position)
{
    if (nextEventPosition() != position)
        return false;

    peeked = false;
    out = peekedEvent;
    return true;
}

void MidiEventBuffer::endBlock (int numSamples)
{
    // Most blocks carry no MIDI at all.
    if (readBuffer->isEmpty())
    {
        restartReading();
        return;
    }

    carryBuffer->clear();

    // With 512 samples, an event at 512 moves to 0 and one at 520 to 8. Events already played lie
    // below numSamples, so they drop out here.
    for (const auto metadata : *readBuffer)
        if (metadata.samplePosition >= numSamples)
            MidiBufferAppend::append (*carryBuffer, metadata.data, metadata.numBytes,
                                      metadata.samplePosition - numSamples);

    readBuffer->clear();
    std::swap (readBuffer, carryBuffer);
    restartReading();
}

//==============================================================================
VelquorEffect::VelquorEffect (ParameterManager* manager)
    : BasePlugin (manager)
{
}

VelquorEffect::~VelquorEffect()
{
    // effectCore points to the object core owns, so it is cleared before that object goes.
    effectCore = nullptr;
    core.reset();
}

void VelquorEffect::parameterValueChanged (Parameter* parameter)
{
    // Before createCore has run there is no core, and the value goes to the base class alone. The
    // lock is released before the base call.
    if (auto* current = core.get())
    {
        const juce::ScopedLock sl (pluginLock);
        current->parameterChanged (parameter);
    }

    BasePlugin::parameterValueChanged (parameter);
}

bool VelquorEffect::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const
{
    // A missing bus counts as zero channels, which is refused on either side.
    const auto input = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                    : layouts.inputBuses.getReference (0);
    const auto output = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                      : layouts.outputBuses.getReference (0);
    const int ins = input.size();
    const int outs = output.size();

    if (ins < 1)
        return false;

    if ((ins == 1 || ins == 2) && outs == 2)
        return true;

    return supportsMonoOutput() && ins == 1 && outs == 1;
}

BasePluginCore* VelquorEffect::createEffectCore()
{
    return new VelquorEffectCore (parameterManager.get(), sampleRateContext);
}

void VelquorEffect::createCore()
{
    std::unique_ptr<BasePluginCore> replacement (createEffectCore());
    // A core of another type leaves effectCore null: it is still prepared, but
    // processPendingSamples then leaves the audio untouched.
    auto* replacementEffect = dynamic_cast<VelquorEffectCore*> (replacement.get());

    // Install the new core first, then drop the old one.
    std::swap (core, replacement);
    effectCore = replacementEffect;
    replacement.reset();
}

void VelquorEffect::prepareCore (bool sampleRateChanged, bool blockSizeChanged)
{
    // Sized here so that blocks on the audio thread reuse the storage.
    midiEvents.reserve (reservedMidiBytes);

    // Comes before prepare, whose flags say that the size changed but not what it is.
    if (effectCore != nullptr)
        effectCore->setMaximumBlockSize (blockSize);

    if (core != nullptr)
        core->prepare (sampleRateChanged, blockSizeChanged);

    // Events carried over belong to the stream before the change. Clearing keeps the storage
    // reserved above.
    midiEvents.reset();
}

void VelquorEffect::processCore (BlockInfo& block)
{
    auto& buffer = *block.buffer;
    const int numSamples = buffer.getNumSamples();

    if (wantsHostTempo() && block.playHead != nullptr)
    {
        if (const auto position = block.playHead->getPosition())
        {
            const double bpm = position->getBpm().orFallback (120.0);
            const float newTempo = (float)bpm;
            const float oldTempo = tempo.exchange (newTempo);

            // tempo starts at 120, so a host that first reports 120 causes no tempoChanged call;
            // the core still gets setTempo below.
            if (newTempo != oldTempo || std::isnan (newTempo) || std::isnan (oldTempo))
                tempoChanged (newTempo, oldTempo);

            if (effectCore != nullptr)
            {
                const juce::ScopedLock sl (pluginLock);
                effectCore->setTempo (bpm);

                if (position->getIsPlaying())
                    effectCore->setPlayPosition (position->getPpqPosition().orFallback (0.0));
            }
        }
    }

    stereoInput = block.numInputChannels == 2;
    stereoOutput = block.numOutputChannels == 2;

    // Output channels without an input may hold old samples; mono to stereo clears channel 1. The
    // test has to precede getWritePointer, which resets the buffer's cleared flag.
    if (!buffer.hasBeenCleared())
        for (int channel = block.numInputChannels; channel < block.numOutputChannels; ++channel)
            if (channel < buffer.getNumChannels())
                buffer.clear (channel, 0, numSamples);

    channels[0] = buffer.getNumChannels() > 0 ? buffer.getWritePointer (0) : nullptr;
    channels[1] =
        (stereoInput || stereoOutput) && buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    if (block.midi != nullptr)
        midiEvents.addEvents (*block.midi);

    // The core runs from one event's position to the next, so a block without MIDI is
    // one run and no sample is visited here.
    pending = 0;
    int done = 0;
    juce::MidiMessageMetadata event;

    // With 512 samples and events at 100 and 300, the runs are 100, 200 and 212 samples. The audio
    // before an event is processed first, so the new value starts at the event's sample.
    for (int next = midiEvents.nextEventPosition(); next < numSamples; next = midiEvents.nextEventPosition())
    {
        pending = next - done;
        processPendingSamples (block.bypassed);
        done = next;

        // Events other than controllers are taken too and then ignored; left in the buffer, they
        // would hold next at this position and the outer loop would not end.
        while (midiEvents.nextEventAt (event, next))
        {
            // A controller message is three bytes, so the message needs no storage.
            if (event.numBytes == 3 && (event.data[0] & 0xf0) == 0xb0)
                handleMidiController (event.getMessage());
        }
    }

    pending = numSamples - done;
    processPendingSamples (block.bypassed);
    midiEvents.endBlock (numSamples);
}

void VelquorEffect::processPendingSamples (bool bypassed)
{
    // An event at position 0 gives an empty run.
    if (pending <= 0)
        return;

    if (effectCore != nullptr && channels[0] != nullptr)
    {
        const juce::ScopedLock sl (pluginLock);
        effectCore->processBlock (channels, pending, stereoInput, stereoOutput, bypassed);
    }

    // The pointers move on even when the core was skipped, which keeps them aligned with done in
    // processCore.
    if (channels[0] != nullptr)
        channels[0] += pending;

    if ((stereoInput || stereoOutput) && channels[1] != nullptr)
        channels[1] += pending;

    pending = 0;
}

PluginEditor* VelquorEffect::createEditor()
{
    return createVelquorEffectEditor (*this);
}
