/*
 * Supplies a render with its samples, from an audio file or from a generated signal, and detects a
 * file that holds less than its header claims. Opening refuses unusable input, then puts a
 * counting stream between the file and the format reader. A checked read clears the counters, lets
 * the reader pull bytes through that stream, and judges the block by what was counted as well as
 * by the reader's own result. Opening has to come first, because it sets the length and the stream
 * pointer the checks use.
 */
#include "cli/RenderInput.h"

#include "cli/AudioFileFormats.h"
#include "cli/TestSignal.h"
#include "content/OutsideFile.h"

namespace host
{

bool WatchedStream::isExhausted()
{
    // A file cut short while it is read still claims the length it had: its reads say where
    // it ends (a FLAC decoder would otherwise ask for bytes that never come, for ever).
    const bool exhausted = ended || in->isExhausted();
    if (exhausted)
        ++emptyReads;
    return exhausted;
}

int WatchedStream::read (void* dest, int bytes)
{
    const int got = in->read (dest, bytes);
    if (got < bytes)
    {
        // A failed read may return a negative count, which must not inflate the sum: 4096 bytes
        // asked with 1000 delivered adds 3096, and with -1 returned adds 4096.
        missingBytes += bytes - juce::jmax (0, got);
        // Stays set until setPosition clears it, so a reader that seeks back can read on.
        ended = true;
    }
    // A partly filled read is not an empty one, and a request for 0 bytes says nothing about the
    // end.
    if (got <= 0 && bytes > 0)
        ++emptyReads;
    return got;
}

bool RenderInput::read (juce::AudioBuffer<float>& buffer, juce::int64 pos, int count, int channels) const
{
    if (reader != nullptr)
        return reader->read (&buffer, 0, count, pos, true, channels > 1);
    // The casts are safe in range because the generated buffer's length is itself an int. The
    // caller keeps pos + count within length and channels within the two generated ones: copyFrom
    // checks them only by assertion.
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, generated, c, (int)pos, count);
    return true;
}

namespace
{
juce::String secondsText (juce::int64 samples, double rate)
{
    return juce::String ((double)samples / rate, 2) + " s";
}
} // namespace

HostError RenderInput::readChecked (juce::AudioBuffer<float>& buffer, juce::int64 pos, int count,
                                    int channels, const juce::File& file) const
{
    // The test signal has neither reader nor stream, so this must return before either is
    // dereferenced below.
    if (reader == nullptr)
        return read (buffer, pos, count, channels) ? HostError()
                                                   : HostError::failure ("The input cannot be read.");

    auto& in = *reader;
    const auto format = in.getFormatName();
    // Uncompressed files read exactly what their samples take: the bytes that were not
    // there count the missing samples. A FLAC decoder asks for more bytes at the end of
    // the file only when the file ends before its last frame.
    const bool uncompressed = format.startsWith ("WAV") || format.startsWith ("AIFF");
    const bool flac = format.startsWith ("FLAC");
    const int frameBytes = (int)in.numChannels * juce::jmax (1, (int)in.bitsPerSample / 8);
    // Cleared for each call, so that the counts describe this block alone and not what opening the
    // file or an earlier block asked for.
    stream->missingBytes = 0;
    stream->emptyReads = 0;

    const bool ok = read (buffer, pos, count, channels);
    const auto missing = stream->missingBytes;
    // In the block that reaches the promised length, touching the end is normal, so only earlier
    // blocks count as cut short.
    const bool flacEnded = flac && stream->emptyReads > 0 && pos + count < length;

    if (ok && !(uncompressed && missing > 0) && !flacEnded)
        return {};

    // Missing bytes are rounded up to whole frames, as a partly read frame is no usable sample.
    // With 16-bit stereo a frame is 4 bytes: 10 missing bytes cost (10 + 3) / 4 = 3 samples, so a
    // block of 65536 from 0 gives 65533. Other formats give no such count, and the block's start
    // stands in for it.
    const auto readable =
        uncompressed ? juce::jmax ((juce::int64)0, pos + count - (missing + frameBytes - 1) / frameBytes)
                     : pos;
    return HostError::failure (quotedPath (file) + " is cut short or damaged: it should hold " +
                               juce::String (length) + " samples (" + secondsText (length, in.sampleRate) +
                               "), but " + (uncompressed ? "only " : "only about ") +
                               juce::String (readable) + " (" + secondsText (readable, in.sampleRate) +
                               ") could be read. Nothing was written.");
}

// Needs a file opened by open(): with the test signal there is no reader to ask for its format.
HostError RenderInput::checkWhole (const juce::File& file)
{
    const bool uncompressed =
        reader->getFormatName().startsWith ("WAV") || reader->getFormatName().startsWith ("AIFF");
    // Compressed files are reported by the start of the failing block, so smaller blocks keep that
    // figure close: trouble in the block from 49152 is reported as about 49152 samples.
    // Uncompressed files are counted by bytes and can take larger blocks.
    const int blockLength = uncompressed ? 65536 : 4096;
    juce::AudioBuffer<float> scratch ((int)reader->numChannels, blockLength);

    for (juce::int64 pos = 0; pos < length; pos += blockLength)
    {
        const int n = (int)juce::jmin ((juce::int64)blockLength, length - pos);

        if (auto error = readChecked (scratch, pos, n, (int)reader->numChannels, file); error.failed())
            return error;
    }
    return {};
}

HostError RenderInput::open (const HostOptions& options, juce::AudioFormatManager& formats,
                             RenderResult& result)
{
    if (options.testSignal)
    {
        result.sampleRate = TestSignal::sampleRate;
        generated = TestSignal::make (TestSignal::sampleRate);
        result.inputChannels = generated.getNumChannels();
        length = generated.getNumSamples();
        return {};
    }

    const auto& file = options.input;
    if (file.isDirectory())
        return HostError::failure (quotedPath (file) + " is a folder, not an audio file.");
    if (!file.exists())
        return HostError::failure ("Input file " + quotedPath (file) + " not found.");

    // Opened as every outside file is: a pipe or a device is refused, never waited on.
    juce::String reason;
    auto fileStream = OutsideFile::openStream (file, reason);
    if (fileStream == nullptr)
        return HostError::failure ("Cannot read " + quotedPath (file) + ": " + reason + ".");
    if (fileStream->getTotalLength() == 0)
        return HostError::failure (quotedPath (file) +
                                   " is empty (0 bytes): there is no audio in it to render.");

    if (const int declared = getDeclaredWavChannels (*fileStream); declared > maxReadableChannels)
        return HostError::failure (quotedPath (file) + " has " + juce::String (declared) +
                                   " channels; Skorvath 2 takes mono or stereo.");

    if (const auto fault = getHeaderFault (*fileStream); fault.isNotEmpty())
        return HostError::failure (quotedPath (file) + " is damaged (" + fault + "): nothing was written.");

    auto watched = std::make_unique<WatchedStream> (std::move (fileStream));
    // Taken before the move: the object keeps its address while its ownership passes on to the
    // reader.
    stream = watched.get();
    reader.reset (formats.createReaderFor (std::move (watched)));
    if (reader == nullptr)
    {
        // The stream went with the failed attempt, so the pointer would dangle.
        stream = nullptr;
        return HostError::failure (quotedPath (file) +
                                   " is not an audio file that can be read, or it is damaged: " +
                                   getReadableFormatsText() + " files are read.");
    }

    result.sampleRate = reader->sampleRate;
    result.inputChannels = (int)reader->numChannels;
    // This is the length the header claims; readChecked measures the file against it.
    length = reader->lengthInSamples;

    if (result.inputChannels < 1 || result.inputChannels > maxReadableChannels)
        return HostError::failure (quotedPath (file) + " has " + juce::String (result.inputChannels) +
                                   " channels; Skorvath 2 takes mono or stereo.");
    // Written as a negated range so that a NaN rate, which fails both comparisons, is refused too.
    if (!(result.sampleRate >= 1000.0 && result.sampleRate <= 768000.0))
        return HostError::failure (quotedPath (file) + " has no usable sample rate (" +
                                   juce::String (result.sampleRate) + " Hz).");
    if (length <= 0)
        return HostError::failure (quotedPath (file) +
                                   " holds no audio (0 samples): there is nothing to render.");

    return {};
}

} // namespace host
