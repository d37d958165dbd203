/*
 * Takes one audio input through a processor into an output file: checks first, then blocks, then a
 * commit. A single RenderResult is filled along the way; the channel counts, rate, format and
 * latency stored in it steer processBlocks, which adds the peak, the clipped samples and the
 * written length to it. The order of the steps matters: the layout is settled before the writer is
 * made, which needs the output channel count, and the processor is prepared before its latency is
 * read. A failure returns that same RenderResult with its error set, and the output is put in
 * place by the commit at the very end.
 */
#include "cli/HostRender.h"

#include "cli/AudioFileFormats.h"
#include "cli/OutputFile.h"
#include "cli/RenderInput.h"
#include "cli/RenderMidi.h"
#include "cli/SignalStop.h"
#include "plugin/BasePlugin.h"

namespace host
{

namespace
{
// Mono files try mono out first, then mono to stereo; stereo stays stereo.
HostError chooseLayout (juce::AudioProcessor& processor, int inputChannels)
{
    // Any channel count other than 1 is asked for as stereo.
    const auto inSet = inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inSet);
    layout.outputBuses.add (inSet);

    if (!processor.setBusesLayout (layout))
    {
        // Only a mono input gets something new to try here; for a stereo one this is the same
        // layout again.
        layout.outputBuses.set (0, juce::AudioChannelSet::stereo());
        if (!processor.setBusesLayout (layout))
            return HostError::failure ("The plug-in refuses this channel layout.");
    }

    return {};
}

// The peak and, for a fixed-point output, the samples beyond full scale, which it clips.
void measure (const juce::AudioBuffer<float>& buffer, int start, int count, int channels, bool fixedPoint,
              RenderResult& result)
{
    // Samples are counted per channel and strictly above 1.0: a frame at 1.2 on both channels adds
    // 2, one at exactly 1.0 adds nothing. Peak and count carry on from the earlier blocks, as
    // result outlives the call.
    for (int c = 0; c < channels; ++c)
    {
        const auto* samples = buffer.getReadPointer (c, start);
        for (int i = 0; i < count; ++i)
        {
            const float magnitude = std::abs (samples[i]);
            result.peak = juce::jmax (result.peak, magnitude);
            if (fixedPoint && magnitude > 1.0f)
                ++result.clippedSamples;
        }
    }
}

// How the loop ended. With nothing set, the whole input and tail went through. The caller turns
// what is set into an error, looking at the interruption first, then the input, then the writer.
struct BlockRun
{
    bool writeFailed = false, interrupted = false;
    HostError inputError; // the input gave fewer samples than it promised
};

// The input and its latency's worth of tail through the prepared processor, block by block,
// into the writer; the latency is left out of the output when it is trimmed.
BlockRun processBlocks (juce::AudioProcessor& processor, const HostOptions& options, const RenderInput& input,
                        const juce::MidiMessageSequence& midi, juce::AudioFormatWriter& writer,
                        RenderResult& result, const std::function<void (double)>& progress,
                        const std::atomic<int>* stop)
{
    const int blockSize = options.blockSize;
    // The processor works in place, so the buffer must hold the wider side: mono in and stereo out
    // needs two channels.
    const int channels = juce::jmax (result.inputChannels, result.outputChannels);
    const bool fixedPoint = result.format->isFixedPoint (result.bits);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midiBlock;
    // Room taken up front, so that filling it inside the loop rarely has to allocate.
    midiBlock.ensureSize (4096);

    // The tail carries the last input samples out through the latency.
    const juce::int64 total = input.length + result.latencySamples;
    // With 1000 input samples and a latency of 200, total is 1200. Trimmed, the first 200 are
    // dropped and 1000 are written; untrimmed, all 1200 are.
    const juce::int64 skip = options.trimLatency ? result.latencySamples : 0;
    int nextEvent = 0;
    BlockRun run;

    for (juce::int64 pos = 0; pos < total; pos += blockSize)
    {
        if (stop != nullptr && stop->load() != 0)
        {
            run.interrupted = true;
            return run;
        }

        // The last block is shorter when total is no multiple of the block size: 1200 samples in
        // blocks of 512 run as 512, 512 and 176.
        const int n = (int)juce::jmin ((juce::int64)blockSize, total - pos);
        buffer.setSize (channels, n, false, false, true);
        // The buffer still holds the previous block's output. Without this it would be fed back in
        // during the tail, after the input's end within a block, and on channels the input does
        // not fill.
        buffer.clear();

        // The file may be cut short while it is read: checked again block by block.
        if (pos < input.length)
        {
            run.inputError =
                input.readChecked (buffer, pos, (int)juce::jmin ((juce::int64)n, input.length - pos),
                                   result.inputChannels, options.input);
            if (run.inputError.failed())
                return run;
        }

        // nextEvent lives outside the loop so that each block can go on in the sequence where the
        // one before it stopped.
        RenderMidi::collect (midi, nextEvent, pos, n, result.sampleRate, midiBlock);
        processor.processBlock (buffer, midiBlock);

        // The first sample of this block to keep. With 700 samples to skip and blocks of 512, the
        // first block ends before 700 and writes nothing; the second starts writing at offset 188
        // and gives 324 samples.
        const juce::int64 from = juce::jmax (pos, skip);
        if (from < pos + n)
        {
            const int count = (int)(pos + n - from);
            measure (buffer, (int)(from - pos), count, result.outputChannels, fixedPoint, result);
            if (!writer.writeFromAudioSampleBuffer (buffer, (int)(from - pos), count))
            {
                run.writeFailed = true;
                return run;
            }
            result.samplesWritten += count;
        }

        if (progress)
            progress ((double)(pos + n) / (double)total);
    }

    return run;
}
} // namespace

RenderResult HostRender::render (juce::AudioProcessor& processor, BasePlugin* plugin,
                                 const HostOptions& options, const std::function<void (double)>& progress,
                                 const std::atomic<int>* stop, juce::StringArray& warnings)
{
    RenderResult result;
    juce::AudioFormatManager formats;
    registerReadableFormats (formats);

    // Hands back result as far as it is filled, so a failed render still carries what was found
    // out before the error.
    auto fail = [&result] (HostError error)
    {
        result.error = std::move (error);
        return result;
    };

    RenderInput input;
    // The sample rate and input channel count used below are not set in this function; open has to
    // supply them through result.
    if (auto error = input.open (options, formats, result); error.failed())
        return fail (error);
    result.inputLength = input.length;

    // Nothing is written, not even beside the output, before every check has passed.
    if (auto error =
            OutputFile::resolve (options.output, options.overwrite,
                                 {options.input, options.midiFile, options.stateToLoad}, result.target);
        error.failed())
    {
        error.helpTopic = "render";
        return fail (error);
    }

    result.format = OutputFormat::forFile (options.output);
    if (result.format == nullptr)
        return fail (HostError::usage (OutputFormat::checkBits (options.output, 0), "render"));
    // 0 bits stands for "not chosen" and takes the format's default.
    result.bits = options.bitsPerSample != 0 ? options.bitsPerSample : result.format->defaultBits;

    if (input.reader != nullptr)
        if (auto error = input.checkWhole (options.input); error.failed())
            return fail (error);

    juce::MidiMessageSequence midi;
    if (auto error = RenderMidi::read (options.midiFile, midi); error.failed())
        return fail (error);
    if (plugin != nullptr && options.midiFile != juce::File())
        if (auto unmapped =
                RenderMidi::describeUnmappedControllers (options.midiFile, midi, plugin->midiCcMap);
            unmapped.isNotEmpty())
            warnings.add (unmapped);

    if (auto error = chooseLayout (processor, result.inputChannels); error.failed())
        return fail (error);
    // Read after the layout is accepted, since a mono input may have ended up with a stereo
    // output.
    result.outputChannels = processor.getTotalNumOutputChannels();

    // From here a signal is read between blocks: what is written beside the output is removed.
    SignalStop::WritingScope writing;
    // Declared after the writing scope and so destroyed before it: on every return the output is
    // cleaned up while the scope is still in force.
    OutputFile output (result.target, options.overwrite);
    if (output.getOpenError().failed())
        return fail (output.getOpenError());

    // Made before the processor is prepared, so a channel count or rate the format cannot hold
    // fails before any audio is processed.
    auto writer = result.format->createWriter (output.getStream(), result.sampleRate, result.outputChannels,
                                               result.bits);
    if (writer == nullptr)
        return fail (HostError::failure (result.format->name + " cannot hold " +
                                         juce::String (result.outputChannels) + " channels at " +
                                         juce::String (result.sampleRate, 0) + " Hz" +
                                         (result.format->name == "WAV" ? "." : "; WAV takes every rate.")));

    processor.setNonRealtime (options.offline);
    processor.setRateAndBufferSizeDetails (result.sampleRate, options.blockSize);
    processor.prepareToPlay (result.sampleRate, options.blockSize);
    // Asked only after prepareToPlay, as a plug-in may settle its latency there from the rate, the
    // block size and the offline mode.
    result.latencySamples = processor.getLatencySamples();

    const auto run = processBlocks (processor, options, input, midi, *writer, result, progress, stop);
    processor.releaseResources();

    writer.reset(); // writes the header, flushes and closes the file
    // Asked after the writer is gone, because its last flush can still fail.
    const auto writeProblem = output.getWriteError();

    // Worded before the commit, so an existing target is still the old file.
    const auto unchanged = result.target.exists() ? quotedPath (result.target) + " is as it was."
                                                  : juce::String ("Nothing was written.");
    // stop is looked at once more for a signal that came during the last block, after the loop's
    // own check. Up to here the target can still be left alone.
    if (run.interrupted || (stop != nullptr && stop->load() != 0))
        return fail ({HostError::Kind::interrupted, "Interrupted. " + unchanged, {}});
    if (run.inputError.failed())
        return fail (run.inputError);
    if (run.writeFailed)
        return fail (HostError::failure ("Writing " + quotedPath (options.output) + " failed" +
                                         (writeProblem.isNotEmpty() ? ": " + writeProblem : juce::String()) +
                                         ". " + unchanged));

    if (auto error = output.commit(); error.failed())
        return fail (error);

    return result;
}

} // namespace host
