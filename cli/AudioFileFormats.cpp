#include "cli/AudioFileFormats.h"

#include "cli/FloatWavWriter.h"

namespace
{
// Ogg Vorbis quality: the writer's option index of about 256 kbps, transparent for music.
constexpr int vorbisQualityIndex = 8;

std::unique_ptr<juce::AudioFormat> makeFormat (const juce::String& name)
{
    if (name == "WAV")
        return std::make_unique<juce::WavAudioFormat>();
    if (name == "AIFF")
        return std::make_unique<juce::AiffAudioFormat>();
    if (name == "FLAC")
        return std::make_unique<juce::FlacAudioFormat>();
    return std::make_unique<juce::OggVorbisAudioFormat>();
}
} // namespace

const std::vector<OutputFormat>& OutputFormat::getAll()
{
    auto make = [] (const char* name, juce::StringArray extensions, juce::Array<int> bits, int defaultBits,
                    const char* bitsHelp)
    {
        OutputFormat format;
        format.name = name;
        format.extensions = std::move (extensions);
        format.bitDepths = std::move (bits);
        format.defaultBits = defaultBits;
        format.bitsHelp = bitsHelp;
        return format;
    };

    static const std::vector<OutputFormat> formats{
        make ("WAV", {".wav"}, {16, 24, 32}, 32, "16 or 24 (integer) or 32 (float)"),
        make ("AIFF", {".aiff", ".aif"}, {16, 24}, 24, "16 or 24"),
        make ("FLAC", {".flac"}, {16, 24}, 24, "16 or 24"),
        make ("Ogg Vorbis", {".ogg"}, {}, 0, ""),
    };
    return formats;
}

const OutputFormat* OutputFormat::forFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    for (const auto& format : getAll())
        if (format.extensions.contains (extension))
            return &format;
    return nullptr;
}

juce::String OutputFormat::describe (int bits) const
{
    if (bitDepths.isEmpty())
        return name + ", about 256 kbps";
    return name + ", " + juce::String (bits) + "-bit" + (isFixedPoint (bits) ? "" : " float");
}

juce::String OutputFormat::checkBits (const juce::File& output, int bits)
{
    const auto* format = forFile (output);
    if (format == nullptr)
        return "Cannot tell which type of audio file to write from the name \"" + output.getFileName() +
               "\": end it in .wav, .aiff (or .aif), .flac or .ogg.";
    if (bits == 0 || format->bitDepths.contains (bits))
        return {};
    if (format->bitDepths.isEmpty())
        return format->name + " has no bit depth to choose: leave out --bits.";
    return format->name + " takes --bits " + format->bitsHelp + ", not " + juce::String (bits) +
           (bits == 32 ? "; 32-bit float is written as WAV (.wav)." : ".");
}

juce::String OutputFormat::describeAll()
{
    juce::String text;
    for (const auto& format : getAll())
    {
        const auto names = format.extensions.joinIntoString (", ");
        text << "  " << names.paddedRight (' ', 14);
        if (format.bitDepths.isEmpty())
            text << format.name << ", lossy, about 256 kbps (no --bits)\n";
        else
            text << format.name << ", --bits " << format.bitsHelp << " (default " << format.defaultBits
                 << (format.isFixedPoint (format.defaultBits) ? "" : ", float") << ")\n";
    }
    return text;
}

std::unique_ptr<juce::AudioFormatWriter>
OutputFormat::createWriter (std::unique_ptr<juce::OutputStream>& stream, double sampleRate, int channels,
                            int bits) const
{
    auto format = makeFormat (name);
    const auto options = bitDepths.isEmpty() ? vorbisQualityIndex : 0;
    const auto writtenBits = bitDepths.isEmpty() ? 32 : bits;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    // JUCE writes float WAV without the extended header that other programs expect.
    if (name == "WAV" && bits == 32)
        writer = std::make_unique<FloatWavWriter> (stream.get(), sampleRate, channels);
    else
        writer.reset (format->createWriterFor (stream.get(), sampleRate, (unsigned int)channels, writtenBits,
                                               {}, options));

    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

juce::String getReadableFormatsText()
{
    return "WAV, AIFF, FLAC or Ogg Vorbis";
}

void registerReadableFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
}

int getDeclaredWavChannels (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    int channels = 0;
    char id[4] = {};

    const auto isId = [&id] (const char* name) { return std::memcmp (id, name, 4) == 0; };
    const auto readId = [&stream, &id] { return stream.read (id, 4) == 4; };

    // "RIFF" (or the 64-bit forms "RF64" and "BW64"), a size, "WAVE", then chunks of an id,
    // a size and as many bytes (and one more when the size is odd).
    if (readId() && (isId ("RIFF") || isId ("RF64") || isId ("BW64")) && stream.setPosition (start + 8) &&
        readId() && isId ("WAVE"))
    {
        for (int chunk = 0; chunk < 4096 && readId(); ++chunk)
        {
            const auto size = (juce::int64) (juce::uint32)stream.readInt();

            if (isId ("fmt "))
            {
                stream.readShort(); // the format tag
                channels = (int)(juce::uint16)stream.readShort();
                break;
            }

            const auto next = stream.getPosition() + size + (size & 1);

            if (next > stream.getTotalLength() || !stream.setPosition (next))
                break;
        }
    }

    stream.setPosition (start);
    return channels;
}

juce::String getAiffChunkFault (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    juce::String fault;
    char id[4] = {};

    const auto isId = [&id] (const char* name) { return std::memcmp (id, name, 4) == 0; };
    const auto readId = [&stream, &id] { return stream.read (id, 4) == 4; };

    // "FORM", a size, "AIFF" or "AIFC", then chunks of an id, a big-endian size and as many
    // bytes (and one more when the size is odd).
    if (readId() && isId ("FORM") && stream.setPosition (start + 8) && readId() &&
        (isId ("AIFF") || isId ("AIFC")))
    {
        while (fault.isEmpty() && readId())
        {
            const auto size = (juce::int64) (juce::uint32)stream.readIntBigEndian();
            const auto body = stream.getPosition();

            // Each marker takes at least an id, a position and a one-byte name with its pad;
            // each comment a time, a marker id and a length. What counts is what the chunk
            // really holds, within the file.
            const auto held = juce::jmin (size, stream.getTotalLength() - body);

            if ((isId ("MARK") || isId ("COMT")) && held >= 2)
            {
                const auto count = (juce::int64) (juce::uint16)stream.readShortBigEndian();

                if (count * 8 > held - 2)
                    fault =
                        juce::String (isId ("MARK") ? "a MARK chunk announces " : "a COMT chunk announces ") +
                        juce::String (count) + (isId ("MARK") ? " markers" : " comments") + " in " +
                        juce::String (held) + " bytes";
            }

            const auto next = body + size + (size & 1);

            if (next > stream.getTotalLength() || !stream.setPosition (next))
                break;
        }
    }

    stream.setPosition (start);
    return fault;
}
