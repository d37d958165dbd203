#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "cli/HostError.h"
#include "cli/HostOptions.h"
#include "cli/RenderResult.h"

namespace host
{

/** The input file's stream, counting the bytes a reader asked for that were not there and
    its questions about the end: JUCE's readers fill a file cut short with silence without
    saying so. */
class WatchedStream final : public juce::InputStream
{
public:
    explicit WatchedStream (std::unique_ptr<juce::InputStream> source)
        : in (std::move (source))
    {
    }

    juce::int64 getTotalLength() override { return in->getTotalLength(); }
    bool isExhausted() override;
    juce::int64 getPosition() override { return in->getPosition(); }
    bool setPosition (juce::int64 position) override
    {
        ended = false;
        return in->setPosition (position);
    }
    int read (void* dest, int bytes) override;

    juce::int64 missingBytes = 0;
    int emptyReads = 0; // reads at (or asks about) the end of the file

private:
    bool ended = false; // a read found the end
    std::unique_ptr<juce::InputStream> in;
};

/** Where a render's samples come from: an audio file, or the built-in test signal. */
struct RenderInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    WatchedStream* stream = nullptr; // owned by the reader
    juce::AudioBuffer<float> generated;
    juce::int64 length = 0;

    /** The count samples from pos into the buffer's first channels. */
    bool read (juce::AudioBuffer<float>& buffer, juce::int64 pos, int count, int channels) const;

    /** The same, checked against the length the file promised: a file that gives fewer
        samples (cut short, also while it is read, or damaged) is an error that says how
        much of it could be read. */
    HostError readChecked (juce::AudioBuffer<float>& buffer, juce::int64 pos, int count, int channels,
                           const juce::File& file) const;

    /** Opens options.input (or makes the test signal), refusing what cannot be rendered;
        fills in the result's rate and channels. */
    HostError open (const HostOptions& options, juce::AudioFormatManager& formats, RenderResult& result);

    /** Reads the whole file once before rendering: a file cut short or damaged is reported
        with how much of it could be read, rather than rendered with silence in place of
        the rest. */
    HostError checkWhole (const juce::File& file);
};

} // namespace host
