/*
 * Tests the shipped presets by loading them into the real plug-in, both as files and as sound.
 * Before the first test, the fixture points the plug-in's base folders at a temporary root, makes
 * one test signal and renders it through every preset, each in a new processor. The sound tests
 * share those renders and only read them, while the file tests parse the presets again with a
 * processor of their own. After the last test the folder roots are reset and the temporary folder
 * is deleted.
 */
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "content/FilterDesign.h"
#include "content/Preset.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/SkorvathParameterIds.h"
#include "plugin/BasePlugin.h"
#include "plugin/PluginAudioProcessor.h"
#include "support/BlockRender.h"

// JUCE's plug-in factory function. The caller owns the processor it returns, which is why
// makeProcessor puts it straight into a unique_ptr.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// Presets hold ids 0 to 20. Id 21 is a parameter too, but it is not among the values a preset
// stores.
constexpr int numPresetValues = 21;
const juce::String bypassName ("- Bypass -");

juce::File presetFolder()
{
    return juce::File (SKORVATH_PRESETS_DIR);
}

juce::Array<juce::File> presetFiles()
{
    auto files = presetFolder().findChildFiles (juce::File::findFiles, false, "*.skprs2");
    // The order in which a folder is listed depends on the file system; sorting keeps the renders
    // and failure messages in the same order everywhere.
    files.sort();
    return files;
}

std::unique_ptr<juce::AudioProcessor> makeProcessor()
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    processor->setBusesLayout (stereo);
    return processor;
}

BasePlugin& pluginOf (juce::AudioProcessor& processor)
{
    // Casting to a reference throws std::bad_cast for any other processor type, so no null check
    // is needed. The plug-in is reached through the processor, which must outlive the reference.
    return dynamic_cast<PluginAudioProcessor&> (processor).getPlugin();
}

// Plucked tones in three registers, a noise burst and a low thump: every band of the effect
// gets something, and the levels span quiet to -6 dBFS.
juce::AudioBuffer<float> makeSignal (double rate)
{
    const int n = (int)(rate * 0.6);
    juce::AudioBuffer<float> signal (2, n);
    // A fixed seed makes the noise, and so the whole signal, the same on every run.
    juce::Random random (8);
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // Time since the last pluck: the envelope restarts every 0.15 s, giving four plucks in 0.6
        // s, while the sines run on with t. By the next pluck it has fallen to exp (-2.7), about
        // 0.07.
        const double note = std::fmod (t, 0.15);
        const double pluck =
            std::exp (-note * 18.0) * (std::sin (twoPi * 110.0 * t) + 0.5 * std::sin (twoPi * 440.0 * t) +
                                       0.25 * std::sin (twoPi * 1760.0 * t));
        const double thump = t < 0.2 ? std::sin (twoPi * 55.0 * t) * std::exp (-t * 12.0) : 0.0;
        const double burst = t > 0.3 && t < 0.34 ? random.nextDouble() * 2.0 - 1.0 : 0.0;
        signal.setSample (0, i, (float)(0.2 * pluck + 0.2 * thump + 0.1 * burst));
        // The right channel has other gains and an inverted burst, so swapped or merged channels
        // would change the result.
        signal.setSample (1, i, (float)(0.18 * pluck + 0.22 * thump - 0.1 * burst));
    }
    return signal;
}

struct Rendered
{
    juce::String name;
    // Holds the input's length plus latency samples, so reading from index latency onwards still
    // gives a full input's length.
    juce::AudioBuffer<float> output;
    int latency = 0;
};

class FactoryPresets : public ::testing::Test
{
protected:
    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 256;

    static void SetUpTestSuite()
    {
        // The random folder name keeps test runs at the same time from sharing files.
        root = std::make_unique<juce::File> (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                 .getChildFile ("skorvath-preset-tests")
                                                 .getChildFile ("t-" + juce::Uuid().toString()));
        root->createDirectory();
        // Has to come before the first processor is made, since the renders below already create
        // plug-ins.
        BasePlugin::setBaseFolderRoots (root->getChildFile ("user"), root->getChildFile ("shared"));

        input = std::make_unique<juce::AudioBuffer<float>> (makeSignal (rate));
        renders = std::make_unique<std::vector<Rendered>>();
        for (const auto& file : presetFiles())
            renders->push_back (render (file));
    }

    static void TearDownTestSuite()
    {
        renders.reset();
        input.reset();
        // The roots are taken back before their folder is deleted, so the plug-in is not left
        // pointing at a folder that is gone.
        BasePlugin::setBaseFolderRoots ({}, {});
        root->deleteRecursively (false);
        root.reset();
    }

    // The preset loaded into the real plug-in as a content source loads it, then the
    // signal and its latency's worth of tail processed in blocks.
    static Rendered render (const juce::File& file)
    {
        auto processor = makeProcessor();
        auto& plugin = pluginOf (*processor);
        Preset preset (file, *plugin.parameterManager, false);
        // Loaded before prepareToPlay, so that the latency read afterwards belongs to this
        // preset's settings; one of the parameters affects it.
        plugin.loadPreset (&preset, 0, true);

        // prepareToPlay does not itself store the rate and block size that the processor's getters
        // return, so they are set first.
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);

        Rendered result;
        result.name = file.getFileNameWithoutExtension();
        result.latency = processor->getLatencySamples();

        BlockRender blocks;
        blocks.blockLengths = {blockSize};
        // Without this tail, the last latency samples of the delayed signal would be cut off.
        blocks.tail = result.latency;
        result.output = blocks.run (*processor, *input);
        processor->releaseResources();
        return result;
    }

    // Root mean square over all channels together, summed in double to keep precision. The buffer
    // must not be empty, as the sum is divided by its sample count.
    static double rms (const juce::AudioBuffer<float>& buffer)
    {
        double sum = 0.0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                sum += (double)buffer.getSample (c, i) * buffer.getSample (c, i);
        return std::sqrt (sum / (buffer.getNumChannels() * (double)buffer.getNumSamples()));
    }

    static std::unique_ptr<juce::File> root;
    static std::unique_ptr<juce::AudioBuffer<float>> input;
    static std::unique_ptr<std::vector<Rendered>> renders;
};

std::unique_ptr<juce::File> FactoryPresets::root;
std::unique_ptr<juce::AudioBuffer<float>> FactoryPresets::input;
std::unique_ptr<std::vector<Rendered>> FactoryPresets::renders;

TEST_F (FactoryPresets, EachFileIsAPresetWithEveryValueAndAHeader)
{
    auto processor = makeProcessor();
    auto& manager = *pluginOf (*processor).parameterManager;
    const auto files = presetFiles();
    ASSERT_GE (files.size(), 24);

    std::set<juce::String> names;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        Preset preset (file, manager, false);
        ASSERT_TRUE (preset.wasParsed());
        names.insert (preset.name);
        EXPECT_TRUE (preset.info.author.isNotEmpty());
        EXPECT_FALSE (preset.info.tags.isEmpty());
        for (const auto& tag : preset.info.tags)
            EXPECT_TRUE (isStorableTag (tag)) << tag;

        // Every preset value exactly once, and each text as the parameter itself writes it.
        ASSERT_EQ (preset.getNumParameters(), numPresetValues);
        // 21 values, 21 different ids, lowest 0 and highest 20: together these leave no room for a
        // gap, a repeat or a foreign id.
        std::set<int> ids;
        for (const auto& value : preset.parameters)
        {
            ids.insert (value.id);
            auto* parameter = manager.getParameterById (value.id);
            ASSERT_NE (parameter, nullptr);
            // Text to value and back must give the same text, so a rounded, misspelt or
            // out-of-range entry shows up as a difference.
            parameter->setValueFromText (value.text, false);
            EXPECT_EQ (parameter->getText(), value.text) << manager.getParameterName (value.id);
        }
        EXPECT_EQ (ids.size(), (size_t)numPresetValues);
        EXPECT_EQ (*ids.begin(), 0);
        EXPECT_EQ (*ids.rbegin(), numPresetValues - 1);

        // The file is byte for byte what saving the preset writes.
        const auto copy = root->getChildFile ("resaved.skprs2");
        // Each preset overwrites the same copy, which lies in the temporary root and goes away
        // with it.
        ASSERT_TRUE (preset.saveToFile (copy, manager));
        juce::MemoryBlock original, saved;
        ASSERT_TRUE (file.loadFileAsData (original));
        ASSERT_TRUE (copy.loadFileAsData (saved));
        EXPECT_TRUE (original == saved);
    }
    EXPECT_EQ (names.count (bypassName), 1u);
}

TEST_F (FactoryPresets, TheFilterHoldsExactlyTheTagsThePresetsUse)
{
    auto processor = makeProcessor();
    auto& manager = *pluginOf (*processor).parameterManager;
    const auto filterFile = presetFolder().getChildFile (".filter");
    ASSERT_TRUE (filterFile.existsAsFile());

    const auto design = FilterDesign::fromFile (filterFile);
    EXPECT_GE (design.groups.size(), 3);
    for (const auto& group : design.groups)
        EXPECT_FALSE (group.tags.isEmpty()) << group.name;
    // The file is expected with CRLF line ends. Existing CRLFs are first reduced to LF, as
    // otherwise the second step would turn them into CR CR LF.
    EXPECT_EQ (filterFile.loadFileAsString(),
               design.toXmlText().replace ("\r\n", "\n").replace ("\n", "\r\n"));

    std::set<juce::String> used;
    for (const auto& file : presetFiles())
        for (const auto& tag : Preset (file, manager, true).info.tags)
            used.insert (tag);
    const auto listed = design.getAllTags();
    // Equality works both ways: a preset tag missing from the filter fails, and so does a listed
    // tag that no preset uses.
    EXPECT_EQ (used, std::set<juce::String> (listed.begin(), listed.end()));
}

TEST_F (FactoryPresets, TogetherTheyUseEveryFunctionRoutingFilterTypeAndTheLimiter)
{
    auto processor = makeProcessor();
    auto& manager = *pluginOf (*processor).parameterManager;
    std::set<int> functions, routings, filterTypes, limiter;

    for (const auto& file : presetFiles())
    {
        Preset preset (file, manager, false);
        // Every preset goes into the same plug-in, and the values are read back from its manager
        // before the next one replaces them.
        pluginOf (*processor).loadPreset (&preset, 0, false);
        auto intOf = [&] (int id) { return manager.getParameterById (id)->getIntValue(); };
        functions.insert (intOf (SkorvathParameterIds::distortionFunction));
        routings.insert (intOf (SkorvathParameterIds::signalRouting));
        limiter.insert (intOf (SkorvathParameterIds::limiter));
        // Only filters that are heard.
        for (int f = 0; f < SkorvathParameterIds::numFilters; ++f)
            if (manager.getParameterById (SkorvathParameterIds::filterVolume (f))->getValue() > 0.0f)
                filterTypes.insert (intOf (SkorvathParameterIds::filterType (f)));
    }
    // Comparing whole sets also catches a value outside the list, not just a missing one.
    EXPECT_EQ (functions, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ (routings, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ (filterTypes, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ (limiter, (std::set<int>{0, 1}));
}

TEST_F (FactoryPresets, EveryRenderIsFiniteAndWithinTheFullScale)
{
    // The loops over renders would pass on an empty list, so the count is checked against the
    // folder first.
    ASSERT_EQ (renders->size(), (size_t)presetFiles().size());
    const double inputRms = rms (*input);
    for (const auto& r : *renders)
    {
        SCOPED_TRACE (r.name.toStdString());
        bool finite = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < r.output.getNumSamples(); ++i)
                finite = finite && std::isfinite (r.output.getSample (c, i));
        // Checked before the levels, because comparisons with NaN are false and a peak search can
        // pass over it. One flag for the whole render gives one failure rather than thousands.
        ASSERT_TRUE (finite);
        EXPECT_LE (r.output.getMagnitude (0, r.output.getNumSamples()), 1.0f);
        // A preset may colour the level, but not jump far above or below the input.
        const double ratio = rms (r.output) / inputRms;
        // The bounds are about +9.5 dB and -20 dB relative to the input.
        EXPECT_LT (ratio, 3.0);
        EXPECT_GT (ratio, 0.1);
    }
}

TEST_F (FactoryPresets, BypassIsTheInputDelayedByTheLatency)
{
    const auto found = std::find_if (renders->begin(), renders->end(),
                                     [] (const Rendered& r) { return r.name == bypassName; });
    ASSERT_NE (found, renders->end());
    // With no latency, the comparison below would not show that the bypass path is delayed to
    // match.
    EXPECT_GT (found->latency, 0);

    int mismatches = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < found->output.getNumSamples(); ++i)
        {
            const int from = i - found->latency;
            // With a latency of 100, outputs 0 to 99 must be silent and output 100 must equal
            // input 0. The bounds check also covers a position past the input's end.
            const float want = from >= 0 && from < input->getNumSamples() ? input->getSample (c, from) : 0.0f;
            // Compares bits rather than values, so even 0.0 against -0.0 counts as a mismatch:
            // bypass must not do arithmetic that alters a sample.
            if (std::memcmp (&want, found->output.getReadPointer (c, i), sizeof (float)) != 0)
                ++mismatches;
        }
    EXPECT_EQ (mismatches, 0);
}

TEST_F (FactoryPresets, NoTwoSoundTheSame)
{
    // Compared with each one's latency removed; the difference must be clearly audible,
    // not a rounding difference.
    const int n = input->getNumSamples();
    // One hundredth of the input's level, which is 40 dB below it.
    const double floor = 0.01 * rms (*input);
    for (size_t a = 0; a < renders->size(); ++a)
        for (size_t b = a + 1; b < renders->size(); ++b)
        {
            const auto& x = (*renders)[a];
            const auto& y = (*renders)[b];
            double sum = 0.0;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const double d =
                        (double)x.output.getSample (c, x.latency + i) - y.output.getSample (c, y.latency + i);
                    sum += d * d;
                }
            // Root mean square of the difference; 2.0 * n is the number of samples summed over
            // both channels.
            EXPECT_GT (std::sqrt (sum / (2.0 * n)), floor) << x.name << " and " << y.name;
        }
}
} // namespace
