#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** Runs a signal through a prepared processor block by block, as a host does, and gives
    back what the output buses carried. */
struct BlockRender
{
    /** Hands one block to the processor; index counts the blocks from 0. */
    using BlockCall = std::function<void (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block,
                                          juce::MidiBuffer& midi, int index)>;

    /** The lengths of the blocks, used in turn. */
    std::vector<int> blockLengths{512};

    /** Samples processed after the input has ended, with silence in: a latency's worth
        brings the input's last samples out. */
    int tail = 0;

    /** What the channels past the processor's inputs hold when a block is handed over, as
        a host may leave them there. */
    float spareChannelValue = 0.0f;

    /** Empty: processBlock with an empty MIDI buffer, a fresh one for every block. */
    BlockCall call;

    /** The input's length plus the tail, in the processor's output channels. A processor
        input past the input's last channel reads the last one (a mono signal feeds both
        sides). */
    juce::AudioBuffer<float> run (juce::AudioProcessor& processor,
                                  const juce::AudioBuffer<float>& input) const;
};
