#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace host
{

/** Writes 32-bit float WAV with the extended format header that a file which is not plain
    PCM must have: the format chunk with its extension size (WAVEFORMATEX) and a fact chunk
    with the length. JUCE's writer leaves both out for mono and stereo, and other programs
    warn about such files. The sizes in the header are written again when the writer goes;
    the stream must be able to seek. */
class FloatWavWriter final : public juce::AudioFormatWriter
{
public:
    /** Takes over the stream. channels is 1 or 2. */
    FloatWavWriter (juce::OutputStream* stream, double sampleRate, int channels);
    ~FloatWavWriter() override;

    bool write (const int** samples, int numSamples) override;
    bool flush() override;

    static constexpr int headerSize = 58;

private:
    bool writeHeader();

    juce::HeapBlock<float> interleaved;
    int interleavedCapacity = 0;
    juce::uint64 framesWritten = 0;
    bool failed = false;
};

} // namespace host
