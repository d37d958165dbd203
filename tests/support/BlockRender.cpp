/*
 * Cuts the input and its silent tail into blocks, has each processed in place and joins the output
 * channels into one buffer.
 */
#include "support/BlockRender.h"

#include <algorithm>

juce::AudioBuffer<float> BlockRender::run (juce::AudioProcessor& processor,
                                           const juce::AudioBuffer<float>& input) const
{
    const int ins = processor.getTotalNumInputChannels();
    const int outs = processor.getTotalNumOutputChannels();
    const int channels = std::max (ins, outs);
    const int length = input.getNumSamples();
    const int total = length + tail;
    const int longest = *std::max_element (blockLengths.begin(), blockLengths.end());

    // Sized for the larger channel count and the longest block, so the setSize calls below need
    // not allocate.
    juce::AudioBuffer<float> block (channels, longest);
    juce::AudioBuffer<float> output (outs, total);
    juce::MidiBuffer midi;

    for (int pos = 0, index = 0; pos < total; ++index)
    {
        // The lengths repeat in turn and the last block is cut to fit: 1000 samples at 512 give
        // 512 and 488.
        const int n = std::min (blockLengths[(size_t)index % blockLengths.size()], total - pos);
        block.setSize (channels, n, false, false, true);
        block.clear();

        for (int c = ins; c < channels && spareChannelValue != 0.0f; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), spareChannelValue, n);

        // For 1000 input samples, a block of 512 at 512 takes 488; the rest stays silent. Past the
        // end this is 0.
        const int fromInput = juce::jlimit (0, n, length - pos);
        for (int c = 0; c < ins && fromInput > 0 && input.getNumChannels() > 0; ++c)
            block.copyFrom (c, 0, input, std::min (c, input.getNumChannels() - 1), pos, fromInput);

        midi.clear();
        if (call)
            call (processor, block, midi, index);
        else
            processor.processBlock (block, midi);

        for (int c = 0; c < outs; ++c)
            output.copyFrom (c, pos, block, c, 0, n);

        pos += n;
    }

    return output;
}
