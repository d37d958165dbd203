#include "HostedHarness.h"

#if defined(SKORVATH_LV2_BUNDLE)

namespace
{
using harness::Signal;

struct Song
{
    const char* name;
    std::vector<std::pair<const char*, float>>
        values; // normalised over the ports' ranges, as the host sets them
};

const Song songs[] = {
    {"a dry mix", {{"FX", 0.0f}, {"Output Volume", 0.65f}}},
    {"a driven mix through the limiter",
     {{"Dynamics", 0.15f},
      {"Preamp", 0.7f},
      {"Threshold", 0.5f},
      {"Shape", 0.6f},
      {"Filter 1 Cutoff", 0.35f},
      {"Filter 2 Volume", 0.5f},
      {"FX", 0.8f},
      {"Output Volume", 0.4f},
      {"Limiter", 1.0f}}},
};

struct HostedSessionLoad : ::testing::Test
{
    std::unique_ptr<juce::AudioPluginInstance> load (int blockSize)
    {
        juce::String error;
        auto instance =
            hosted::loadLv2 (format, SKORVATH_LV2_BUNDLE, SKORVATH_LV2_URI, error, 44100.0, blockSize);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // The state a host saves with the song. LV2 hands the values to the plug-in in its
    // next run, so the song plays a block before it is saved. JUCE's LV2 hosting makes the
    // plug-in anew when it prepares it, with the ports' values of the one before: the song is
    // set once it is prepared.
    juce::MemoryBlock savedState (const Song& song)
    {
        auto instance = load (512);
        juce::MemoryBlock state;
        if (instance == nullptr)
            return state;
        instance->prepareToPlay (44100.0, 512);
        for (const auto& [name, value] : song.values)
        {
            auto* p = hosted::findParameter (*instance, name);
            EXPECT_NE (p, nullptr) << name;
            if (p != nullptr)
                p->setValue (value);
        }
        harness::run (*instance, Signal (2, std::vector<float> (512, 0.0f)), {512});
        instance->releaseResources();
        instance->getStateInformation (state);
        return state;
    }

    // The note through an instance that is prepared and plays silence first, with the
    // state set before it is prepared, after the silence, or not at all.
    enum class StateSet
    {
        beforePreparing,
        afterTheSilence,
        never
    };

    Signal render (const juce::MemoryBlock& state, StateSet when, int blockSize, const Signal& note)
    {
        auto instance = load (blockSize);
        if (instance == nullptr)
            return {};
        const std::vector<int> blocks{blockSize};
        if (when == StateSet::beforePreparing)
            instance->setStateInformation (state.getData(), (int)state.getSize());
        instance->prepareToPlay (44100.0, blockSize);
        harness::run (*instance, Signal (2, std::vector<float> (8820, 0.0f)), blocks);
        if (when == StateSet::afterTheSilence)
            instance->setStateInformation (state.getData(), (int)state.getSize());
        auto out = harness::run (*instance, note, blocks);
        instance->releaseResources();
        return out;
    }

    hosted::TemporaryHome home;
    juce::LV2PluginFormat format;
};

// A session loads in a DAW: the plug-in is made and prepared, plays silence, the host
// restores the song, and then the first note comes. It must sound exactly as it did when
// the song was saved, in an instance that had the song from the start, from its first
// sample and whatever the host's blocks.
TEST_F (HostedSessionLoad, TheFirstNoteAfterALoadSoundsAsSaved)
{
    Signal note = harness::noise (2, 13230, 0.1f, 9);
    for (size_t i = 0; i < note[0].size(); ++i)
        note[0][i] += 0.5f * std::sin (2.0f * 3.14159265f * 220.0f * (float)i / 44100.0f);

    const auto differences = [] (const Signal& a, const Signal& b, float& largest)
    {
        size_t count = 0;
        largest = 0.0f;
        for (size_t c = 0; c < a.size() && c < b.size(); ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
            {
                count += harness::sameBits (a[c][i], b[c][i]) ? 0 : 1;
                largest = std::max (largest, std::fabs (a[c][i] - b[c][i]));
            }
        return count;
    };

    for (const auto& song : songs)
        for (const int blockSize : {128, 512})
        {
            SCOPED_TRACE (testing::Message() << song.name << ", blocks of " << blockSize);
            const auto state = savedState (song);
            ASSERT_GT (state.getSize(), 0u);

            const auto saved = render (state, StateSet::beforePreparing, blockSize, note);
            const auto reloaded = render (state, StateSet::afterTheSilence, blockSize, note);
            ASSERT_EQ (saved.size(), 2u);
            ASSERT_EQ (reloaded.size(), 2u);
            float largest = 0.0f;
            EXPECT_EQ (differences (reloaded, saved, largest), 0u) << "the largest difference is " << largest;

            // The song really sounds different from the defaults, so the state got through.
            const auto defaults = render (state, StateSet::never, blockSize, note);
            EXPECT_GT (differences (defaults, saved, largest), note[0].size()) << song.name;
            EXPECT_GT (largest, 0.05f);
        }
}
} // namespace

#else

TEST (HostedSessionLoad, NeedsTheLv2Bundle)
{
    GTEST_SKIP() << "built without the LV2 plug-in";
}

#endif
