#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "cli/HostSession.h"
#include "support/BlockRender.h"
#include "support/TempFolder.h"
#include "plugin/BasePlugin.h"
#include "plugin/MidiCcMap.h"
#include "parameters/ParameterManager.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// The host program and the in-process plug-in both keep their data below one test
// folder, so nothing here reads or writes the user's folders or the system's.
class HostProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (root.createDirectory());
        BasePlugin::setBaseFolderRoots (root.getChildFile ("data/user"), root.getChildFile ("data/shared"));
    }

    void TearDown() override { BasePlugin::setBaseFolderRoots ({}, {}); }

    struct Run
    {
        int exitCode = -1;
        juce::String output;
    };

    Run runHost (juce::StringArray args) const
    {
        args.insert (0, SKORVATH_HOST_PROGRAM);
        args.add ("--data-root");
        args.add (root.getChildFile ("data").getFullPathName());
        juce::ChildProcess process;
        Run run;
        if (!process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return run;
        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        run.exitCode = (int)process.getExitCode();
        return run;
    }

    juce::File file (const juce::String& name) const { return root.getChildFile (name); }

    // One second of a stereo test sound: tones and noise, distinct on each side.
    static juce::AudioBuffer<float> makeInput (double rate, int length)
    {
        juce::AudioBuffer<float> buffer (2, length);
        juce::Random random (7);
        for (int i = 0; i < length; ++i)
        {
            const auto t = i / rate;
            buffer.setSample (0, i,
                              (float)(0.4 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t) +
                                      0.1 * (random.nextFloat() * 2.0f - 1.0f)));
            buffer.setSample (1, i,
                              (float)(0.3 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t) +
                                      0.05 * (random.nextFloat() * 2.0f - 1.0f)));
        }
        return buffer;
    }

    static bool writeWav (const juce::File& target, const juce::AudioBuffer<float>& buffer, double rate)
    {
        target.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            new juce::FileOutputStream (target), rate, (unsigned int)buffer.getNumChannels(), 32, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    static juce::AudioBuffer<float> readWav (const juce::File& source)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
        juce::AudioBuffer<float> buffer;
        if (reader != nullptr)
        {
            buffer.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        }
        return buffer;
    }

    // The plug-in driven directly, block by block, as the host program drives it.
    static juce::AudioBuffer<float>
    renderDirectly (const juce::AudioBuffer<float>& input, double rate, int blockSize,
                    const std::function<void (juce::AudioProcessor&)>& setUp = {})
    {
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        if (setUp)
            setUp (*processor);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);

        BlockRender render;
        render.blockLengths = {blockSize};
        render.tail = processor->getLatencySamples();
        auto output = render.run (*processor, input);
        processor->releaseResources();
        return output;
    }

    static int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        const int n = juce::jmin (a.getNumSamples(), b.getNumSamples());
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
                if (a.getSample (c, i) != b.getSample (c, i))
                    return i;
        return a.getNumSamples() == b.getNumSamples() ? -1 : n;
    }

    TempFolder temp;
    const juce::File root = temp.folder;
};

TEST_F (HostProgram, RenderMatchesThePluginDrivenDirectly)
{
    const double rate = 44100.0;
    const auto input = makeInput (rate, 44100);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, rate));

    const auto run =
        runHost ({"render", file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--block",
                  "300", "--set", "Dynamics=60%", "--set", "Distortion Function=ATAN"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("latency")) << run.output;

    const auto direct = renderDirectly (
        input, rate, 300,
        [] (juce::AudioProcessor& processor)
        {
            ASSERT_TRUE (HostSession::setParameter (processor, "Dynamics", "60%", false).isEmpty());
            ASSERT_TRUE (
                HostSession::setParameter (processor, "Distortion Function", "ATAN", false).isEmpty());
        });

    const auto rendered = readWav (file ("out.wav"));
    ASSERT_EQ (rendered.getNumSamples(), direct.getNumSamples());
    EXPECT_EQ (firstDifference (rendered, direct), -1);
    EXPECT_GT (rendered.getMagnitude (0, rendered.getNumSamples()), 0.01f);
}

TEST_F (HostProgram, DisplayTextsFindTheValueThatShowsThem)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    struct Case
    {
        const char *name, *given, *shown;
    };
    const Case cases[] = {
        {"Dynamics", "40%", "40%"},              // shown falling as the value rises
        {"Filter 1 Cutoff", "1000Hz", "1000Hz"}, // a curve, not a line
        {"Output Volume", "-12dB", "-12.0dB"},
        {"Output Volume", "-80dB", "-80.0dB"},                  // past the last number, "-Inf."
        {"FX", "30%", "70/30% (Dry/Wet)"},                      // one number: the one that rises, wet
        {"FX", "30/70%", "30/70% (Dry/Wet)"},                   // both numbers: as written
        {"Signal Routing", "all post", "All POST"},             // words ignore letter case
        {"Signal Routing", "1-side / 2-pre", "1-SIDE / 2-PRE"}, // words with numbers are words
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " = " + c.given);
        ASSERT_TRUE (HostSession::setParameter (*processor, c.name, c.given, false).isEmpty());
        EXPECT_EQ (HostSession::findParameter (*processor, c.name)->getCurrentValueAsText(), c.shown);
    }
}

TEST_F (HostProgram, TrimmedNullRenderLinesUpWithTheInput)
{
    // Dry only at unity output: what comes out is the input, delayed by the latency.
    const double rate = 48000.0;
    const auto input = makeInput (rate, 24000);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, rate));

    for (const auto* quality : {"Draft", "Ultra"})
    {
        SCOPED_TRACE (quality);
        const auto run =
            runHost ({"render", file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(),
                      "--trim-latency", "--quality", quality, "--value", "FX=0", "--value",
                      "Output Volume=0.5", "--set", "Limiter=Off"});
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readWav (file ("out.wav"));
        ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());
        EXPECT_EQ (firstDifference (rendered, input), -1);
    }
}

TEST_F (HostProgram, FactoryPresetsAreFoundByName)
{
    // The package the build signs, where an installed plug-in finds it.
    const auto presets = root.getChildFile ("data/shared/Kelvra Group/Skorvath 2/Presets");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (
        juce::File (SKORVATH_BUILT_FACTORY_PACKAGE).copyFileTo (presets.getChildFile ("Presets.kelvrapkg")));

    const auto listed = runHost ({"presets"});
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    EXPECT_TRUE (listed.output.contains ("- Bypass -")) << listed.output;
    EXPECT_TRUE (listed.output.contains ("Tube Drive")) << listed.output;

    // "- Bypass -" passes the sound: trimmed, the output is the input.
    const double rate = 44100.0;
    const auto input = makeInput (rate, 22050);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, rate));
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

TEST_F (HostProgram, ErrorsSayWhatIsWrongAndFail)
{
    const auto input = makeInput (44100.0, 4410);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, 44100.0));
    file ("noise.wav").replaceWithText ("this is not audio");
    const auto in = file ("in.wav").getFullPathName();
    const auto out = file ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray args;
        const char* message;
    };

    const Case cases[] = {
        {{"render", file ("missing.wav").getFullPathName(), out}, "Input file not found"},
        {{"render", file ("noise.wav").getFullPathName(), out}, "Cannot read audio"},
        {{"render", in, out, "--preset", "No Such Preset"}, "Unknown preset \"No Such Preset\""},
        {{"render", in, out, "--preset", file ("missing.skprs2").getFullPathName()}, "Preset file not found"},
        {{"render", in, out, "--set", "Wobble=3"}, "Unknown parameter \"Wobble\""},
        {{"render", in, out, "--set", "Dynamics=140%"}, "out of range for \"Dynamics\""},
        {{"render", in, out, "--value", "FX=1.5"}, "out of range for \"FX\""},
        {{"render", in, out, "--set", "Signal Routing=Sideways"}, "is not a value of \"Signal Routing\""},
        {{"render", in, out, "--quality", "Extreme"}, "Unknown quality"},
        {{"render", in, out, "--midi", file ("missing.mid").getFullPathName()}, "MIDI file not found"},
        {{"render", in, out, "--block", "0"}, "--block needs"},
        {{"state", "load", file ("noise.wav").getFullPathName()}, "Not a plug-in state"},
        {{"frobnicate"}, "Unknown command"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runHost (c.args);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }
    EXPECT_FALSE (file ("out.wav").exists()) << "a failed render leaves no output behind";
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
    EXPECT_NE (firstDifference (first, plain), -1);
}

TEST_F (HostProgram, MidiControllerMovesItsParameterAtItsTime)
{
    const double rate = 44100.0;
    const auto input = makeInput (rate, 2 * 44100);
    ASSERT_TRUE (writeWav (file ("in.wav"), input, rate));

    // A state whose CC map sends controller 20 to "Output Volume".
    {
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        auto& plugin = *HostSession::pluginOf (*processor);
        plugin.midiCcMap.assign (plugin.parameterManager->getParameterByName ("Output Volume"), 20);
        juce::MemoryBlock chunk;
        processor->getStateInformation (chunk);
        ASSERT_TRUE (file ("mapped.state").replaceWithData (chunk.getData(), chunk.getSize()));
    }

    // Controller 20 to 0 half a second in.
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        track.addEvent (juce::MidiMessage::controllerEvent (1, 20, 0), 960.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        juce::FileOutputStream stream (file ("fade.mid"));
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (midi.writeTo (stream));
    }

    const auto withMidi =
        runHost ({"render", file ("in.wav").getFullPathName(), file ("midi.wav").getFullPathName(), "--state",
                  file ("mapped.state").getFullPathName(), "--midi", file ("fade.mid").getFullPathName(),
                  "--block", "512"});
    ASSERT_EQ (withMidi.exitCode, 0) << withMidi.output;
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
    const int diverges = firstDifference (a, b);
    EXPECT_GE (diverges, at);
    EXPECT_LT (diverges, at + 64);
    EXPECT_LT (a.getMagnitude (at + 22050, 4410), 1.0e-3f);
    EXPECT_GT (b.getMagnitude (at + 22050, 4410), 0.05f);
}
} // namespace
