/*
 * Tests the command-line host program by its results: exit status, what it prints and the audio or
 * state files it writes. Apart from the test of display texts, each test runs the built program
 * through runHost or HostProcess::run, on files it has first put in the test folder. What to
 * expect comes from the input itself, from a second run, or from a plug-in instance made in this
 * process and reached through HostSession. Audio is compared by firstDifference, where -1 stands
 * for no difference at all. The order inside a test matters, since inputs, presets and states must
 * be complete on disk before the run that reads them.
 */
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "cli/HostSession.h"
#include "cli/ParameterText.h"
#include "support/BlockRender.h"
#include "HostFixture.h"
#include "plugin/BasePlugin.h"
#include "plugin/MidiCcMap.h"
#include "parameters/ParameterManager.h"

// The command-line host's classes, by their short names.
using namespace host;

// The JUCE entry point that makes a new plug-in instance. The caller owns the result, so the tests
// put it straight into a unique_ptr.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// Adds to the shared fixture a reference render made in this process, against which a file written
// by the program can be held sample by sample.
class HostProgram : public HostFixture
{
protected:
    static juce::AudioBuffer<float> readWav (const juce::File& source) { return readAudio (source); }

    // The plug-in driven directly, block by block, as the host program drives it.
    static juce::AudioBuffer<float>
    renderDirectly (const juce::AudioBuffer<float>& input, double rate, int blockSize,
                    const std::function<void (juce::AudioProcessor&)>& setUp = {})
    {
        // A new instance for each render, so no filter memory or setting from an earlier one can
        // reach the output.
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        // An empty std::function tests false, so leaving setUp out renders the plug-in as created.
        // Parameters are set before prepareToPlay, so the first block already runs with them
        // prepared.
        if (setUp)
            setUp (*processor);
        // prepareToPlay alone does not record the rate and block size in the JUCE base class; this
        // call does, so getSampleRate and getBlockSize agree with what is prepared.
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);

        BlockRender render;
        render.blockLengths = {blockSize};
        // Read after prepareToPlay, when the plug-in has seen its settings and the rate, on which
        // its latency may depend. The tail makes room for the sound the latency holds back.
        render.tail = processor->getLatencySamples();
        auto output = render.run (*processor, input);
        processor->releaseResources();
        return output;
    }
};

// Holds the program's whole path, from reading the file and the options to writing the result, to
// the same sound as the plain block loop in renderDirectly. Rate, block size and the two
// parameters must be the same on both sides, or the comparison means nothing.
TEST_F (HostProgram, RenderMatchesThePluginDrivenDirectly)
{
    const double rate = 44100.0;
    const auto input = makeInput (rate, 44100);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, rate));

    // The block of 300 must match the one passed to renderDirectly below. 44100 samples make
    // exactly 147 such blocks before the latency tail.
    const auto run =
        runHost ({"render", file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--block",
                  "300", "--set", "Dynamics=60%", "--set", "Distortion Function=ATAN"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("latency")) << run.output;

    const auto direct = renderDirectly (
        input, rate, 300,
        [] (juce::AudioProcessor& processor)
        {
            // setParameter answers with an error text, so empty means it worked. A failing ASSERT
            // here leaves only this lambda: the test is marked as failed, but the render still
            // goes on.
            ASSERT_TRUE (HostSession::setParameter (processor, "Dynamics", "60%", false).isEmpty());
            ASSERT_TRUE (
                HostSession::setParameter (processor, "Distortion Function", "ATAN", false).isEmpty());
        });

    const auto rendered = readWav (file ("out.wav"));
    // The file was written without --trim-latency, so its length has to include the same tail as
    // the direct render. An unequal length stops the test before the samples are compared.
    ASSERT_EQ (rendered.getNumSamples(), direct.getNumSamples());
    EXPECT_EQ (firstDifference (rendered, direct), -1);
    // Two silent renders would also be equal, so this makes sure there was sound to compare.
    EXPECT_GT (rendered.getMagnitude (0, rendered.getNumSamples()), 0.01f);
}

// Sets parameters by the text a user would type and reads back what the plug-in then shows, within
// this process. The instance is shared by the cases, so a value stays until a later case sets the
// same parameter again.
TEST_F (HostProgram, DisplayTextsFindTheValueThatShowsThem)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    struct Case
    {
        // The parameter's name, the text as typed, and the exact text the display must show
        // afterwards.
        const char *name, *given, *shown;
    };
    // Several rows differ between typed and shown text on purpose. "30%" for FX shows "70/30%
    // (Dry/Wet)" because a single number means the wet share, while "30/70%" gives both and is
    // kept in that order. "1.2kHz" becomes 1200 Hz, and "1e1%" is read as a number with an
    // exponent, 10.
    const Case cases[] = {
        {"Dynamics", "40%", "40%"},              // shown falling as the value rises
        {"Filter 1 Cutoff", "1000Hz", "1000Hz"}, // a curve, not a line
        {"Output Volume", "-12dB", "-12.0dB"},
        {"Output Volume", "-80dB", "-80.0dB"},                  // past the last number, "-Inf."
        {"FX", "30%", "70/30% (Dry/Wet)"},                      // one number: the one that rises, wet
        {"FX", "30/70%", "30/70% (Dry/Wet)"},                   // both numbers: as written
        {"Signal Routing", "all post", "All POST"},             // words ignore letter case
        {"Signal Routing", "1-side / 2-pre", "1-SIDE / 2-PRE"}, // words with numbers are words
        {"Output Volume", "-3 dB", "-3.0dB"},                   // a blank before the unit, any case
        {"Preamp", "+6db", "+6.0dB"},
        {"Filter 1 Cutoff", "1.2kHz", "1200Hz"}, // kilohertz for hertz
        {"Output Volume", "-inf", "-Inf."},      // a word as the display writes it
        {"Filter 1 Type", "bp", "BP"},
        {"FX", "30% (Dry/Wet)", "70/30% (Dry/Wet)"},
        {"Dynamics", "1e1%", "10%"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " = " + c.given);
        ASSERT_TRUE (HostSession::setParameter (*processor, c.name, c.given, false).isEmpty());
        EXPECT_EQ (HostSession::findParameter (*processor, c.name)->getCurrentValueAsText(), c.shown);
    }
}

// A typed text stores what the plug-in's own reader makes of it (as a host's text entry
// does), not a neighbour that happens to show the same, and a saved state gives it back.
TEST_F (HostProgram, TypedValuesAreStoredAsThePluginReadsThemAndKeptByStates)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    struct Typed
    {
        const char *name, *text;
        // The normalised value from 0 to 1 that the parameter must hold, not the number in the
        // text.
        float value;
    };
    // The decibel rows are fractions of a 48 dB span. Preamp counts up from 0 dB, so +2 dB is
    // 2/48. Threshold ends at 0 dB, so -6 dB is (48 - 6)/48 = 42/48. FX stores the wet share, so
    // "49/51%" is 0.51.
    const Typed named[] = {
        {"Preamp", "+2dB", 2.0f / 48.0f}, {"Preamp", "+3dB", 3.0f / 48.0f},
        {"FX", "50/50%", 0.5f},           {"FX", "49/51%", 0.51f},
        {"Shape", "37%", 0.37f},          {"Threshold", "-6dB", 42.0f / 48.0f},
    };
    for (const auto& c : named)
    {
        SCOPED_TRACE (juce::String (c.name) + " = " + c.text);
        ASSERT_TRUE (HostSession::setParameter (*processor, c.name, c.text, false).isEmpty());
        // Allows a few units of float rounding, because the expected value is worked out here and
        // not by the plug-in's reader. The loop below, which asks that reader, demands equality.
        EXPECT_FLOAT_EQ (HostSession::findParameter (*processor, c.name)->getValue(), c.value);
    }

    // Every continuous parameter's texts as the user would type them: the display text at
    // many values, and the same without its decimals.
    for (auto* p : processor->getParameters())
    {
        // Gives the plug-in's own parameter object behind the host's slot, which is the one with
        // the text reader. It is null for a slot without such an object, and that slot is skipped,
        // as are parameters with a list of choices.
        auto* model = HostSession::pluginOf (*processor)->getHostSlotParameter (p->getParameterIndex());
        if (model == nullptr || !ParameterText::getChoices (*processor, *p).isEmpty())
            continue;

        // 41 points from 0 to 1 in steps of 0.025, both ends included.
        for (int i = 0; i <= 40; ++i)
        {
            // getText formats a given value without moving the parameter, so the texts can be
            // collected before one is set.
            const auto shown = p->getText ((float)i / 40.0f, 64);
            // "-12.0dB" is also tried as "-12dB". A text without ".0", such as "12.5dB", simply
            // runs twice.
            for (const auto& text : {shown, shown.replace (".0", "")})
            {
                SCOPED_TRACE (p->getName (64) + " = " + text);
                // The expected value comes from the reader itself and not from i / 40, since a
                // rounded text stands for a slightly different value than the one it was made
                // from.
                const auto own = model->getNormalisedValueForDisplayText (text);
                ASSERT_TRUE (own.has_value());
                ASSERT_TRUE (HostSession::setParameter (*processor, p->getName (64), text, false).isEmpty());
                // Compared bit for bit: a neighbouring value that shows the same text would fail
                // here.
                ASSERT_EQ (p->getValue(), *own);

                juce::MemoryBlock state;
                processor->getStateInformation (state);
                // A new instance starts from its own defaults, so it can hold the typed value just
                // because the state carried it, unless that value is the default.
                std::unique_ptr<juce::AudioProcessor> reloaded (createPluginFilter());
                reloaded->setStateInformation (state.getData(), (int)state.getSize());
                // Looked up again by name, because p belongs to the first instance.
                auto* again = HostSession::findParameter (*reloaded, p->getName (64));
                EXPECT_EQ (again->getValue(), *own);
                EXPECT_EQ (again->getCurrentValueAsText(), p->getCurrentValueAsText());
            }
        }
    }

    // Through the program: what "state save" stored, "state load" shows.
    const auto saved = runHost (
        {"state", "save", path ("typed.state"), "--set", "Preamp=+2dB", "--set", "FX=50/50%", "--quiet"});
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    const auto loaded = runHost ({"state", "load", path ("typed.state")});
    ASSERT_EQ (loaded.exitCode, 0) << loaded.output;
    EXPECT_TRUE (loaded.output.contains ("+2.0dB")) << loaded.output;
    EXPECT_TRUE (loaded.output.contains ("50/50% (Dry/Wet)")) << loaded.output;

    // The file that "state save" wrote is handed to the plug-in as it is, so this also shows that
    // the program stores a state the plug-in itself can read, with the values unrounded.
    juce::MemoryBlock state;
    ASSERT_TRUE (file ("typed.state").loadFileAsData (state));
    std::unique_ptr<juce::AudioProcessor> reloaded (createPluginFilter());
    reloaded->setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_EQ (HostSession::findParameter (*reloaded, "Preamp")->getValue(), 2.0f / 48.0f);
    EXPECT_EQ (HostSession::findParameter (*reloaded, "FX")->getValue(), 0.5f);
}

// Trimming must remove exactly the latency: one sample too many or too few shifts the file against
// the input, and the comparison fails.
TEST_F (HostProgram, TrimmedNullRenderLinesUpWithTheInput)
{
    // Dry only at unity output: what comes out is the input, delayed by the latency.
    const double rate = 48000.0;
    const auto input = makeInput (rate, 24000);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, rate));

    // The first and the last of the four qualities the program takes.
    for (const auto* quality : {"Draft", "Ultra"})
    {
        SCOPED_TRACE (quality);
        // FX=0 is fully dry, and the limiter is off so that it cannot touch the peaks. --overwrite
        // is needed because the second quality writes to the same out.wav as the first.
        const auto run =
            runHost ({"render", file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(),
                      "--trim-latency", "--quality", quality, "--value", "FX=0", "--value",
                      "Output Volume=0.5", "--set", "Limiter=Off", "--overwrite"});
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readWav (file ("out.wav"));
        // Trimmed, the file is as long as the input, 24000 samples: the latency is taken off the
        // front without losing the end.
        ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());
        EXPECT_EQ (firstDifference (rendered, input), -1);
    }
}

// Goes from the listing to the sound: the names "presets" prints are the names "render" accepts,
// and the preset found is really applied.
TEST_F (HostProgram, FactoryPresetsAreFoundByName)
{
    // Has to come before the first run, since the program can list just what is installed by then.
    installFactoryPresets();

    const auto listed = runHost ({"presets"});
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    EXPECT_TRUE (listed.output.contains ("- Bypass -")) << listed.output;
    EXPECT_TRUE (listed.output.contains ("Tube Drive")) << listed.output;

    // "- Bypass -" passes the sound: trimmed, the output is the input.
    const double rate = 44100.0;
    const auto input = makeInput (rate, 22050);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, rate));
    // The name is given in lower case although the listing shows capitals. It also begins with a
    // dash, and must still be taken as the value of --preset and not as an option.
    const auto run =
        runHost ({"render", file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--preset",
                  "- bypass -", "--trim-latency"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (firstDifference (readWav (file ("out.wav")), input), -1);

    // Any other preset changes the sound.
    ASSERT_EQ (runHost ({"render", file ("in.wav").getFullPathName(), file ("tube.wav").getFullPathName(),
                         "--preset", "Tube Drive", "--trim-latency"})
                   .exitCode,
               0);
    EXPECT_NE (firstDifference (readWav (file ("tube.wav")), input), -1);
}

// What a new instance holds is asked for by the name it shows, over a state and in any
// letter case, and "presets" names it.
TEST_F (HostProgram, TheStartSoundIsAPresetByItsName)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // The name is asked of the plug-in instead of being written here, so the test still holds when
    // the start sound is renamed.
    const auto startName = HostSession::pluginOf (*processor)->getCurrentPresetName (0);
    ASSERT_TRUE (startName.isNotEmpty());

    const auto listed = runHost ({"presets"});
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    EXPECT_TRUE (listed.out.startsWith ("Start sound: \"" + startName + "\"")) << listed.out;

    const auto saved = runHost ({"state", "save", path ("moved.state"), "--set", "Dynamics=60%", "--set",
                                 "Signal Routing=All POST", "--quiet"});
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    const auto fresh = runHost ({"params"});
    const auto moved = runHost ({"params", "--state", path ("moved.state")});
    // Gives a state and a preset together: the preset has to win over the state for the listing to
    // match that of a new instance.
    const auto back =
        runHost ({"params", "--state", path ("moved.state"), "--preset", startName.toLowerCase()});
    ASSERT_EQ (back.exitCode, 0) << back.output;
    // Without this the next check could pass on a state that had changed nothing.
    EXPECT_NE (moved.out, fresh.out);
    EXPECT_EQ (back.out, fresh.out);

    // One letter short is close enough for a suggestion but must not be accepted as the name
    // itself.
    const auto misspelt = runHost ({"params", "--preset", startName.dropLastCharacters (1)});
    EXPECT_EQ (misspelt.exitCode, 2);
    EXPECT_TRUE (misspelt.err.contains ("Did you mean \"" + startName + "\"?")) << misspelt.err;
}

// Runs one wrong command line per case and checks the status, the message and that nothing was
// left behind. The damaged files are made first, because many cases need a file that exists and
// fails for a reason of its own.
TEST_F (HostProgram, ErrorsSayWhatIsWrongWithTheirExitStatus)
{
    const auto input = makeInput (44100.0, 4410);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, 44100.0));
    ASSERT_TRUE (file ("noise.wav").replaceWithText ("this is not audio"));
    ASSERT_TRUE (file ("empty.wav").create());
    ASSERT_TRUE (file ("folder.wav").createDirectory());
    {
        // A 16-bit file whose last three quarters are gone.
        ASSERT_TRUE (writeWav (file ("whole.wav"), input, 44100.0, 16));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file ("whole.wav").loadFileAsData (bytes));
        // A frame is two channels of 16 bits, 4 bytes, so 4410 frames take 17640 bytes and the
        // rest counts as header. Keeping the header and 1000 frames leaves a file that still
        // announces 4410 samples, the two numbers the message must name.
        const size_t header = bytes.getSize() - 4410 * 4;
        ASSERT_TRUE (file ("cut.wav").replaceWithData (bytes.getData(), header + 1000 * 4));
    }
    {
        // A FLAC file whose second half is gone.
        juce::FlacAudioFormat flac;
        // The writer takes over the stream and deletes it together with itself.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (new juce::FileOutputStream (file ("whole.flac")), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (makeInput (44100.0, 44100), 0, 44100));
        // Destroying the writer finishes the FLAC stream and closes the file. Read before that,
        // the file could lack its last frames.
        writer.reset();
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file ("whole.flac").loadFileAsData (bytes));
        // Half of the bytes is not half of the samples in a compressed file, which is why the case
        // below expects "only about" and leaves the number open.
        ASSERT_TRUE (file ("cut.flac").replaceWithData (bytes.getData(), bytes.getSize() / 2));
    }
    const auto in = path ("in.wav");
    // Shared by the failing renders, so one look for this file after the loop covers them. The one
    // render that succeeds writes to a name of its own.
    const auto out = path ("out.wav");
    // 2 is for a command line that is wrong in itself, 1 for a file or folder that cannot be used
    // although the command line is well formed.
    const int usage = 2, failure = 1;

    struct Case
    {
        juce::StringArray args;
        int status;
        const char* message; // a part of what the program says on its error stream
    };

    // A 1 with 309 zeros is beyond the largest double, about 1.8e308, and must still be refused as
    // out of range, with the long text cut short in the message. "--trimlatency" is tried with one
    // path and with two: the misspelt option has to be named even when the output is missing as
    // well.
    const Case cases[] = {
        // Files
        {{"render", path ("missing.wav"), out}, failure, "\" not found."},
        {{"render", path ("noise.wav"), out},
         failure,
         "is not an audio file that can be read, or it is damaged"},
        {{"render", path ("folder.wav"), out}, failure, "folder.wav\" is a folder, not an audio file."},
        {{"render", path ("empty.wav"), out}, failure, "is empty (0 bytes)"},
        {{"render", path ("cut.wav"), out},
         failure,
         "is cut short or damaged: it should hold 4410 samples (0.10 s), but only 1000 (0.02 s) could be "
         "read."},
        {{"render", path ("cut.flac"), out},
         failure,
         "is cut short or damaged: it should hold 44100 samples (1.00 s), but only about "},
        {{"render", path ("whole.flac"), path ("whole-out.wav"), "--quiet"}, 0, ""},
        {{"render", in, path ("no/such/folder/out.wav")}, failure, "/no/such/folder\" does not exist."},
        {{"render", in, path ("folder.wav"), "--overwrite"},
         failure,
         "is a folder: name a file to write in it."},
        {{"render", in, path ("out.mp3")}, usage, "end it in .wav, .aiff (or .aif), .flac or .ogg."},
        {{"render", in, path ("out.flac"), "--bits", "32"},
         usage,
         "FLAC takes --bits 16 or 24, not 32; 32-bit float is written as WAV (.wav)."},
        {{"render", in, path ("out.aif"), "--bits", "32"}, usage, "AIFF takes --bits 16 or 24, not 32"},
        {{"render", in, path ("out.ogg"), "--bits", "16"}, usage, "Ogg Vorbis has no bit depth to choose"},
        {{"render", in, out, "--midi", path ("missing.mid")}, failure, "MIDI file \""},
        {{"render", in, out, "--midi", path ("noise.wav")}, failure, "is not a MIDI file, or it is damaged."},
        {{"render", in, out, "--state", path ("noise.wav")},
         failure,
         "is not a plug-in state, or it is damaged"},
        {{"state", "load", path ("noise.wav")}, failure, "is not a plug-in state, or it is damaged"},
        {{"state", "load", path ("folder.wav")}, failure, "is a folder, not a state file."},
        {{"render", in, out, "--preset", path ("missing.skprs2")}, failure, "Preset file \""},
        // Names and values
        {{"render", in, out, "--preset", "No Such Preset"}, usage, "Unknown preset \"No Such Preset\"."},
        {{"render", in, out, "--set", "Wobble=3"}, usage, "Unknown parameter \"Wobble\"."},
        {{"render", in, out, "--set", "Dynamic=3%"},
         usage,
         "Unknown parameter \"Dynamic\". Did you mean \"Dynamics\"?"},
        {{"render", in, out, "--set", "Dynamics=140%"},
         usage,
         "\"140%\" is out of range for \"Dynamics\" (0% to 100%)."},
        {{"render", in, out, "--set", "Dynamics=1" + juce::String::repeatedString ("0", 309) + "%"},
         usage,
         "\"1000000000000000000000000000000000000000...\" is out of range for \"Dynamics\" (0% to 100%)."},
        {{"render", in, out, "--set", "FX=30/1" + juce::String::repeatedString ("0", 400) + "%"},
         usage,
         "is out of range for \"FX\""},
        {{"render", in, out, "--value", "FX=1" + juce::String::repeatedString ("0", 309)},
         usage,
         "--value needs a number from 0 to 1 for \"FX\""},
        {{"render", in, out, "--quality", ""}, usage, "--quality was given an empty value"},
        {{"render", in, out, "--preset", ""}, usage, "--preset was given an empty value"},
        {{"render", in, out, "--data-root", ""}, usage, "--data-root was given an empty value"},
        {{"render", in, out, "--set", "Dynamics=0.4"},
         usage,
         "\"0.4\" has no unit: \"Dynamics\" is shown in %"},
        {{"render", in, out, "--set", "Dynamics=0.4x"}, usage, "\"0.4x\" is not a value of \"Dynamics\""},
        {{"render", in, out, "--set", "Preamp=6%"}, usage, "it is shown in dB"},
        {{"render", in, out, "--value", "FX=0.4x"},
         usage,
         "--value needs a number from 0 to 1 for \"FX\", got \"0.4x\"."},
        {{"render", in, out, "--value", "FX=1.5"}, usage, "Value 1.5 is out of range for \"FX\" (0 to 1)."},
        {{"render", in, out, "--set", "Signal Routing=Sideways"},
         usage,
         "\"Sideways\" is not a choice of \"Signal Routing\". Its choices are \"All PRE\", \"2-PRE / "
         "1-POST\", "
         "\"1-PRE / 2-POST\", \"All POST\", \"1-SIDE / 2-PRE\", \"1-SIDE / 2-POST\", \"SIDE / PRE / POST\", "
         "\"2-SIDE / 1-PRE\", \"2-SIDE / 1-POST\"."},
        {{"render", in, out, "--set", "Limiter=maybe"}, usage, "Its choices are \"Off\", \"On\"."},
        {{"render", in, out, "--quality", "Extreme"},
         usage,
         "Unknown quality \"Extreme\": --quality takes Draft, Normal, High or Ultra"},
        // The command line
        {{"render", out, "--trimlatency"},
         usage,
         "Unknown option --trimlatency. Did you mean --trim-latency?"},
        {{"render", in, out, "--trimlatency"},
         usage,
         "Unknown option --trimlatency. Did you mean --trim-latency?"},
        {{"render", in, out, "--preset"}, usage, "--preset needs a value: --preset NAME|FILE."},
        {{"render", in, out, "--block", "0"},
         usage,
         "--block needs a whole number from 1 to 65536, got \"0\"."},
        {{"params", "--overwrite"}, usage, "The option --overwrite is not one of \"params\"."},
        {{"frobnicate"}, usage, "Unknown command \"frobnicate\"."},
        {{"rendr", in, out}, usage, "Unknown command \"rendr\". Did you mean \"render\"?"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runHost (c.args);
        EXPECT_EQ (run.exitCode, c.status);
        // The intact FLAC file shows that the check for cut files raises no false alarm. The
        // checks that follow are for errors, so this case ends here.
        if (c.status == 0)
        {
            EXPECT_EQ (run.err, "") << "the whole file is read without complaint";
            continue;
        }
        EXPECT_TRUE (run.err.startsWith ("skorvath-host: ")) << run.err;
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
        // Errors go to the error stream alone, so a script reading standard output does not take a
        // message for a result.
        EXPECT_EQ (run.out, "");
        // Usage errors point to the help that would have helped.
        EXPECT_EQ (run.err.contains ("Try \"skorvath-host help"), c.status == usage) << run.err;
    }
    EXPECT_FALSE (file ("out.wav").exists()) << "a failed render leaves no output behind";

    // Goes straight to HostProcess with just the program's path, so that the command line holds no
    // argument at all.
    const auto bare = HostProcess::run ({SKORVATH_HOST_PROGRAM}, root, home);
    EXPECT_EQ (bare.exitCode, usage);
    EXPECT_EQ (bare.err, "skorvath-host: No command given.\nTry \"skorvath-host help\".\n");
    // The render aimed at this folder with --overwrite must neither replace it nor leave a partial
    // file inside.
    EXPECT_EQ (file ("folder.wav").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (HostProgram, SavedStateRendersTheSameSoundAgain)
{
    const auto input = makeInput (44100.0, 8820);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, 44100.0));

    auto saved = runHost ({"state", "save", file ("sound.state").getFullPathName(), "--set", "Preamp=+12dB",
                           "--set", "Signal Routing=All POST", "--quiet"});
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    auto listed = runHost ({"state", "load", file ("sound.state").getFullPathName()});
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    EXPECT_TRUE (listed.output.contains ("All POST")) << listed.output;
    EXPECT_TRUE (listed.output.contains ("+12.0dB") || listed.output.contains ("+11.9dB")) << listed.output;

    // Uses EXPECT for the exit status, because ASSERT cannot be used in a function that returns a
    // value. A failed run therefore still goes on to read the file.
    auto render = [&] (const char* name, bool withState)
    {
        juce::StringArray args{"render", file ("in.wav").getFullPathName(), file (name).getFullPathName()};
        if (withState)
            args.addArray ({"--state", file ("sound.state").getFullPathName()});
        EXPECT_EQ (runHost (args).exitCode, 0);
        return readWav (file (name));
    };

    const auto first = render ("a.wav", true), again = render ("b.wav", true),
               plain = render ("c.wav", false);
    EXPECT_EQ (firstDifference (first, again), -1);
    // A program that ignored --state would pass the check above; the render without the state has
    // to sound different.
    EXPECT_NE (firstDifference (first, plain), -1);
}

// Renders the same input with and without a controller move and finds the first sample that
// differs, which tells when the move took effect.
TEST_F (HostProgram, MidiControllerMovesItsParameterAtItsTime)
{
    const double rate = 44100.0;
    const auto input = makeInput (rate, 2 * 44100);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, rate));

    // A state whose CC map sends controller 20 to "Output Volume".
    {
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        auto& plugin = *HostSession::pluginOf (*processor);
        // The map is part of the plug-in's state, so the saved chunk carries it to the program,
        // which has to be told nothing else about the controller.
        plugin.midiCcMap.assign (plugin.parameterManager->getParameterByName ("Output Volume"), 20);
        juce::MemoryBlock chunk;
        processor->getStateInformation (chunk);
        ASSERT_TRUE (file ("mapped.state").replaceWithData (chunk.getData(), chunk.getSize()));
    }

    // Controller 20 to 0 half a second in.
    {
        juce::MidiMessageSequence track;
        // 500000 microseconds per quarter note is 120 beats a minute. With 960 ticks to the
        // quarter, the event at tick 960 falls at 0.5 s, sample 22050 at 44100 Hz.
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        track.addEvent (juce::MidiMessage::controllerEvent (1, 20, 0), 960.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        // Closed at the end of this block, which puts the file wholly on disk before the program
        // opens it.
        juce::FileOutputStream stream (file ("fade.mid"));
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (midi.writeTo (stream));
    }

    const auto withMidi =
        runHost ({"render", file ("in.wav").getFullPathName(), file ("midi.wav").getFullPathName(), "--state",
                  file ("mapped.state").getFullPathName(), "--midi", file ("fade.mid").getFullPathName(),
                  "--block", "512"});
    ASSERT_EQ (withMidi.exitCode, 0) << withMidi.output;
    // The same state and block size as above, so the MIDI file is the one thing that differs.
    const auto without =
        runHost ({"render", file ("in.wav").getFullPathName(), file ("plain.wav").getFullPathName(),
                  "--state", file ("mapped.state").getFullPathName(), "--block", "512"});
    ASSERT_EQ (without.exitCode, 0) << without.output;

    const auto a = readWav (file ("midi.wav")), b = readWav (file ("plain.wav"));
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    // Identical up to the controller's sample (inside a block, not at its start), then the
    // output volume glides down to silence. The volume acts at the output, after the
    // latency, so the change shows at the controller's own sample.
    const int at = (int)(0.5 * rate);
    // Sample 22050 lies 34 samples into the block that starts at 43 * 512 = 22016. A controller
    // applied at the start of its block would differ from 22016 on and fail the first check; one
    // held until the next block, at 22528, would fail the second.
    const int diverges = firstDifference (a, b);
    EXPECT_GE (diverges, at);
    EXPECT_LT (diverges, at + 64);
    // Looks at 0.1 s of sound beginning half a second after the controller, long enough for the
    // glide to end. The same stretch of the plain render must be loud, so the silence is not the
    // input's own.
    EXPECT_LT (a.getMagnitude (at + 22050, 4410), 1.0e-3f);
    EXPECT_GT (b.getMagnitude (at + 22050, 4410), 0.05f);
}
} // namespace
