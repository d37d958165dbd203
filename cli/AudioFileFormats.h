#pragma once

#include <memory>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>

namespace host
{

/** An audio file type that renders write, chosen by the output's name: which sample
    formats it takes and how its writer is made. */
struct OutputFormat
{
    juce::String name;            // "WAV", "FLAC", ...
    juce::StringArray extensions; // ".wav", ...
    juce::Array<int> bitDepths;   // empty: the format has no bit depth to choose (Ogg Vorbis)
    int defaultBits = 0;
    juce::String bitsHelp; // what --bits takes, for help and errors

    bool isFixedPoint (int bits) const { return !bitDepths.isEmpty() && !(name == "WAV" && bits == 32); }
    /** "WAV, 32-bit float", "FLAC, 24-bit", "Ogg Vorbis, about 256 kbps". */
    juce::String describe (int bits) const;

    /** The writer into stream (taken over only on success), or null. */
    std::unique_ptr<juce::AudioFormatWriter> createWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                           double sampleRate, int channels, int bits) const;

    /** The format a file name asks for, or null. */
    static const OutputFormat* forFile (const juce::File& file);
    static const std::vector<OutputFormat>& getAll();

    /** Checks --bits (0: not given) against the output's format. Empty when fine. */
    static juce::String checkBits (const juce::File& output, int bits);

    /** The lines of help that list the written types and their sample formats. */
    static juce::String describeAll();
};

/** The file types that renders read. */
juce::String getReadableFormatsText();
void registerReadableFormats (juce::AudioFormatManager& formats);

/** The most channels any of a WAV file's format chunks declares, read from the stream's
    position (which is where it is left); 0 for a stream that is no WAV file or holds no
    format chunk. JUCE's WAV reader makes a channel type of each channel beyond what a layout
    names, and past 64 of them those are no channel types at all: such a file is refused
    before that reader sees it. */
int getDeclaredWavChannels (juce::InputStream& stream);

/** Why a WAV or AIFF file is refused as damaged before JUCE's readers see it, or empty (also
    for a stream that is neither); the stream is left where it was. Their headers are walked
    as JUCE's readers walk them, and refused are: a sample of more bits than a reader reads
    a frame of at a time (it would then read no frame, for ever), an AIFF sample size its
    reader does not read (of 0 bits it divides by zero), and an AIFF "MARK" or
    "COMT" chunk that announces more markers or comments than it holds (the reader makes
    four texts of each one announced: a small file of many such chunks kept it busy for
    half a minute). */
juce::String getHeaderFault (juce::InputStream& stream);

/** The most channels a render reads. */
constexpr int maxReadableChannels = 2;

} // namespace host
