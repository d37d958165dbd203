// An audio file given to skorvath-host: opened as the program opens its input, checked as
// whole, rendered through the plug-in into a WAV file. A file the program takes is rendered
// whole, the input's length and the latency's tail, into a file that says so; one it
// refuses is refused as a failure of the input, and leaves neither an output nor the hidden
// file a render writes first.

#include "cli/AudioFileFormats.h"
#include "cli/HostOptions.h"
#include "cli/HostSession.h"
#include "fuzz/FuzzSupport.h"

// The command-line host's classes, by their short names.
using namespace host;

namespace
{
// A render's time grows with its length; longer files say nothing more about the reading.
constexpr juce::int64 longestRendered = 1 << 16;

struct Host
{
    Host()
    {
        // JUCE and the base folders first: the session's instance keeps its data there.
        fuzz::processor();
        session = std::make_unique<HostSession>();

        HostOptions setUp;
        FUZZ_CHECK (!setUp
                         .parse ({"render", input.getFullPathName(), output.getFullPathName(), "--overwrite",
                                  "--quiet", "--quality", "draft", "--block", "1024"})
                         .failed());
        FUZZ_CHECK (!session->applyOptions (setUp).failed());
        options = setUp;
        formats.registerBasicFormats();
    }

    const juce::File input = fuzz::scratchFolder().getChildFile ("in.wav");
    const juce::File output = fuzz::scratchFolder().getChildFile ("out.wav");
    std::unique_ptr<HostSession> session;
    HostOptions options;
    juce::AudioFormatManager formats;
};

Host& theHost()
{
    static Host instance;
    return instance;
}

bool anyHiddenFileLeft()
{
    return !fuzz::scratchFolder().findChildFiles (juce::File::findFiles, false, ".out_temp*").isEmpty();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& h = theHost();

    {
        // Asked as the program asks it, before any reader sees the file.
        juce::MemoryInputStream head (data, size, false);
        if (getDeclaredWavChannels (head) <= maxReadableChannels && getHeaderFault (head).isEmpty())
        {
            juce::AudioFormatManager probe;
            registerReadableFormats (probe);
            std::unique_ptr<juce::AudioFormatReader> reader (
                probe.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false)));
            if (reader != nullptr && reader->lengthInSamples > longestRendered)
                return 0;
        }
    }

    fuzz::writeScratchFile (h.input.getFileName(), data, size);
    h.output.deleteFile();

    const auto result = h.session->render (h.options);
    h.session->takeWarnings();
    FUZZ_CHECK (!anyHiddenFileLeft());

    if (result.error.failed())
    {
        FUZZ_CHECK (result.error.kind == HostError::Kind::failure);
        FUZZ_CHECK (result.error.message.isNotEmpty());
        FUZZ_CHECK (!h.output.exists());
        return 0;
    }

    FUZZ_CHECK (result.inputChannels == 1 || result.inputChannels == 2);
    FUZZ_CHECK (result.sampleRate >= 1000.0 && result.sampleRate <= 768000.0);
    FUZZ_CHECK (result.inputLength > 0 && result.inputLength <= longestRendered);
    FUZZ_CHECK (result.samplesWritten == result.inputLength + result.latencySamples);

    // The file written holds what the render says it wrote.
    std::unique_ptr<juce::AudioFormatReader> written (h.formats.createReaderFor (h.output));
    FUZZ_CHECK (written != nullptr);
    FUZZ_CHECK (written->lengthInSamples == result.samplesWritten);
    FUZZ_CHECK ((int)written->numChannels == result.outputChannels);
    FUZZ_CHECK (std::abs (written->sampleRate - result.sampleRate) < 1.0); // WAV keeps whole hertz
    return 0;
}
