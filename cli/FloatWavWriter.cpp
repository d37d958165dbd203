/*
 * Streams interleaved float frames behind a header of fixed size at the start of the output. The
 * constructor writes the header with zero lengths to reserve its place, write() appends frames and
 * counts them, and flush(), which the destructor also calls, rewrites the header from that count.
 * A failed header or stream write sets failed for good, and write() then refuses further samples.
 */
#include "cli/FloatWavWriter.h"

namespace host
{

namespace
{
// A RIFF file counts its bytes in 32 bits.
constexpr juce::uint64 largestData = 0xffffffffu - FloatWavWriter::headerSize;
} // namespace

FloatWavWriter::FloatWavWriter (juce::OutputStream* stream, double rate, int channels)
    : juce::AudioFormatWriter (stream, "WAV file", rate, (unsigned int)channels, 32)
{
    // Makes the base class pass float samples through write()'s int pointers unconverted.
    usesFloatingPointData = true;
    failed = !writeHeader();
}

FloatWavWriter::~FloatWavWriter()
{
    // The base class deletes the stream in its own destructor, which runs after this one, so the
    // header can still be completed here.
    flush();
}

bool FloatWavWriter::writeHeader()
{
    const int channels = (int)numChannels;
    const juce::uint64 dataBytes = framesWritten * (juce::uint64)channels * 4;
    const auto position = output->getPosition();

    if (!output->setPosition (0))
        return false;

    juce::MemoryOutputStream header;
    auto chunk = [&header] (const char* id, juce::uint32 size)
    {
        header.write (id, 4);
        header.writeInt ((int)size);
    };

    // The RIFF size leaves out its own id and size fields: 100 stereo frames are 800 data bytes,
    // giving 58 - 8 + 800 = 850.
    chunk ("RIFF", (juce::uint32) (headerSize - 8 + dataBytes + (dataBytes & 1)));
    header.write ("WAVE", 4);

    chunk ("fmt ", 18);
    header.writeShort (3); // WAVE_FORMAT_IEEE_FLOAT
    header.writeShort ((short)channels);
    header.writeInt ((int)juce::roundToInt (sampleRate));
    header.writeInt ((int)juce::roundToInt (sampleRate) * channels * 4); // bytes per second
    header.writeShort ((short)(channels * 4));                           // bytes per frame
    header.writeShort (32);
    header.writeShort (0); // no further extension

    chunk ("fact", 4);
    // Counts frames, not single samples: 100 for 100 stereo frames.
    header.writeInt ((int)(juce::uint32)framesWritten);

    chunk ("data", (juce::uint32)dataBytes);
    jassert (header.getDataSize() == (size_t)headerSize);

    if (!output->write (header.getData(), header.getDataSize()))
        return false;
    // Returns to the end of the audio so that the next write() appends; on the first call the
    // stream already stands right after the header.
    return position <= headerSize || output->setPosition (position);
}

bool FloatWavWriter::write (const int** samples, int numSamples)
{
    if (failed || numSamples <= 0)
        return !failed;

    const int channels = (int)numChannels;
    // The sum is done in 64 bits so it cannot wrap; stereo takes at most 536870904 frames.
    if ((framesWritten + (juce::uint64)numSamples) * (juce::uint64)channels * 4 > largestData)
        return false; // larger than a WAV file can be

    if (numSamples > interleavedCapacity)
    {
        interleaved.realloc ((size_t)numSamples * (size_t)channels);
        interleavedCapacity = numSamples;
    }

    // Floats come in as int pointers, little-endian bytes go out.
    for (int c = 0; c < channels; ++c)
    {
        const auto* source = reinterpret_cast<const float*> (samples[c]);
        for (int i = 0; i < numSamples; ++i)
        {
            // A null channel pointer is written as silence.
            float value = source != nullptr ? source[i] : 0.0f;
            juce::uint32 bits;
            std::memcpy (&bits, &value, 4);
            bits = juce::ByteOrder::swapIfBigEndian (bits);
            std::memcpy (&value, &bits, 4);
            interleaved[(size_t)i * (size_t)channels + (size_t)c] = value;
        }
    }

    if (!output->write (interleaved.getData(), (size_t)numSamples * (size_t)channels * 4))
    {
        failed = true;
        return false;
    }
    // Counted only after a successful write, so the header does not claim frames that failed.
    framesWritten += (juce::uint64)numSamples;
    return true;
}

bool FloatWavWriter::flush()
{
    if (output == nullptr)
        return false;

    // A RIFF chunk ends on an even byte; float frames always do.
    if (!writeHeader())
        failed = true;
    output->flush();
    return !failed;
}

} // namespace host
