#include "cli/AudioFileFormats.h"

#include "cli/FloatWavWriter.h"

namespace host
{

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
    auto make = [] (const char* formatName, juce::StringArray formatExtensions, juce::Array<int> bits,
                    int defaultBitDepth, const char* help)
    {
        OutputFormat format;
        format.name = formatName;
        format.extensions = std::move (formatExtensions);
        format.bitDepths = std::move (bits);
        format.defaultBits = defaultBitDepth;
        format.bitsHelp = help;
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

namespace
{
int fourCC (const char* name)
{
    return (int)juce::ByteOrder::littleEndianInt (name);
}

// Calls visit (type, length) with the stream at the start of each chunk's data, for every
// chunk JUCE's WAV reader reads, walked as it walks them: "RIFF" and its size, or "RF64"
// whose sizes come from the "ds64" chunk; then "WAVE" and chunks of an id, a size and as
// many bytes (and one more when the size is odd). The stream is left where it was.
template <typename Visit> void walkWavChunks (juce::InputStream& stream, Visit&& visit)
{
    const auto start = stream.getPosition();
    juce::int64 end = 0, dataLength = 0;
    bool rf64 = false;

    if (const auto first = stream.readInt(); first == fourCC ("RIFF"))
    {
        end = (juce::int64) (juce::uint32)stream.readInt();
        end += stream.getPosition();
    }
    else if (first == fourCC ("RF64"))
    {
        stream.skipNextBytes (4);
        rf64 = true;
    }

    const auto startOfRiff = stream.getPosition();

    if (end > 0 || rf64)
    {
        if (stream.readInt() == fourCC ("WAVE"))
        {
            if (rf64 && stream.readInt() == fourCC ("ds64"))
            {
                const auto length = (juce::int64) (juce::uint32)stream.readInt();
                const auto chunkEnd = stream.getPosition() + length + (length & 1);
                end = length < 28 ? 0 : stream.readInt64() + startOfRiff;
                dataLength = length < 28 ? 0 : stream.readInt64();
                stream.setPosition (chunkEnd);
            }

            while (stream.getPosition() < end && !stream.isExhausted())
            {
                const auto type = stream.readInt();
                const auto length = (juce::int64) (juce::uint32)stream.readInt();
                const auto body = stream.getPosition();
                auto chunkEnd = body + length + (length & 1);

                if (!visit (type, length))
                    break;

                // (JUCE stops at an empty chunk of a kind it does not know; going on, as
                // here, sees every chunk it could read and perhaps a few more.)
                if (type == fourCC ("data") && rf64 && dataLength > 0)
                    chunkEnd = body + dataLength + (dataLength & 1);

                if (!stream.setPosition (chunkEnd))
                    break;
            }
        }
    }

    stream.setPosition (start);
}

// The same for an AIFF file, as JUCE's AIFF reader walks it: "FORM", a size, "AIFF" or
// "AIFC", then chunks of an id, a big-endian size and as many bytes (and one more when the
// size is odd), to the end of the stream.
template <typename Visit> void walkAiffChunks (juce::InputStream& stream, Visit&& visit)
{
    const auto start = stream.getPosition();

    if (stream.readInt() == fourCC ("FORM") && stream.setPosition (start + 8))
    {
        if (const auto form = stream.readInt(); form == fourCC ("AIFF") || form == fourCC ("AIFC"))
        {
            while (!stream.isExhausted())
            {
                const auto type = stream.readInt();
                const auto length = (juce::int64) (juce::uint32)stream.readIntBigEndian();
                const auto body = stream.getPosition();

                if (!visit (type, length) || !stream.setPosition (body + length + (length & 1)))
                    break;
            }
        }
    }

    stream.setPosition (start);
}

// A chunk's id as it stands in the file ("MARK").
juce::String describeChunk (int type)
{
    char name[5] = {};
    const auto bytes = juce::ByteOrder::swapIfBigEndian ((juce::uint32)type);
    std::memcpy (name, &bytes, 4);
    return name;
}
} // namespace

int getDeclaredWavChannels (juce::InputStream& stream)
{
    // JUCE reads every format chunk, and the last one wins: the most any of them declares.
    int channels = 0;

    walkWavChunks (stream,
                   [&] (int type, juce::int64)
                   {
                       if (type == fourCC ("fmt "))
                       {
                           stream.readShort(); // the format tag
                           channels = juce::jmax (channels, (int)(juce::uint16)stream.readShort());
                       }
                       return true;
                   });

    return channels;
}

juce::String getHeaderFault (juce::InputStream& stream)
{
    juce::String fault;
    const auto total = stream.getTotalLength();

    // A sample larger than JUCE's readers read a frame of at a time (beyond 64 bits in a
    // WAV file, whose reader then takes the byte rate for a frame's size; beyond 32 in an
    // AIFF file) makes them read no frame at all, for ever.
    // JUCE's readers make room for a chunk of metadata as long as its header claims, and
    // take the counts in it for what it holds: a chunk (other than the audio itself, which
    // is told as cut short) longer than the rest of the file is damage.
    const auto claimsTooMuch = [&] (int type, juce::int64 length)
    {
        if (length <= total - stream.getPosition())
            return false;

        fault = "a \"" + describeChunk (type) + "\" chunk claims " + juce::String (length) +
                " bytes, more than the file holds";
        return true;
    };

    walkWavChunks (stream,
                   [&] (int type, juce::int64 length)
                   {
                       if (type != fourCC ("data") && claimsTooMuch (type, length))
                           return false;

                       if (type == fourCC ("fmt ") && stream.getPosition() + 16 <= total)
                       {
                           stream.skipNextBytes (14);
                           if (const int bits = (juce::uint16)stream.readShort(); bits > 64)
                               fault = "a format chunk declares " + juce::String (bits) + " bits per sample";
                       }
                       return fault.isEmpty();
                   });

    walkAiffChunks (stream,
                    [&] (int type, juce::int64 length)
                    {
                        const auto body = stream.getPosition();

                        if (type != fourCC ("SSND") && claimsTooMuch (type, length))
                            return false;

                        // Its reader reads 8, 16, 24 and 32 bits; of no bits at all it would
                        // divide by zero.
                        if (type == fourCC ("COMM") && body + 8 <= total)
                        {
                            stream.skipNextBytes (6);
                            if (const int bits = (juce::uint16)stream.readShortBigEndian();
                                bits != 8 && bits != 16 && bits != 24 && bits != 32)
                                fault = "the COMM chunk declares " + juce::String (bits) + " bits per sample";
                        }

                        // JUCE's AIFF reader takes the counts of markers and comments as they
                        // are, even from a chunk too short to hold one, and makes four texts
                        // of each. Each marker takes at least an id, a position and a one-byte
                        // name with its pad; each comment a time, a marker id and a length.
                        if ((type == fourCC ("MARK") || type == fourCC ("COMT")) && body + 2 <= total)
                        {
                            const auto held = juce::jmin (length, total - body);
                            const auto count = (juce::int64) (juce::uint16)stream.readShortBigEndian();

                            if (count > 0 && count * 8 > held - 2)
                                fault = "a " + describeChunk (type) + " chunk announces " +
                                        juce::String (count) +
                                        (type == fourCC ("MARK") ? " markers" : " comments") + " in " +
                                        juce::String (held) + " bytes";
                        }

                        return fault.isEmpty();
                    });

    return fault;
}

} // namespace host
