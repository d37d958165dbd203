#include "HostedHarness.h"

#if defined(SKORVATH_VST3_BUNDLE) && defined(SKORVATH_LV2_BUNDLE)

namespace
{
constexpr int blockSize = 512;
constexpr int controllerPosition = 200;

// Two instances of one format, with one controller mapped to "Dynamics", get the same
// audio; one also gets the controller in its fifth block. Up to the sample where the
// controller reaches the plug-in both sound the same, bit for bit; after it "Dynamics"
// has moved in one of them.
void expectTheControllerActsFrom (int firstMovedSample, juce::AudioPluginInstance& moved,
                                  juce::AudioPluginInstance& still)
{
    for (auto* instance : {&moved, &still})
        instance->prepareToPlay (44100.0, blockSize);

    const auto in = harness::noise (2, 6 * blockSize, 0.9f, 41);
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    size_t sameBefore = 0, differentAfter = 0, differentBefore = 0;

    for (int block = 0; block < 6; ++block)
    {
        for (int c = 0; c < 2; ++c)
        {
            a.copyFrom (c, 0, in[(size_t)c].data() + block * blockSize, blockSize);
            b.copyFrom (c, 0, in[(size_t)c].data() + block * blockSize, blockSize);
        }

        juce::MidiBuffer withController, none;

        if (block == 4)
            withController.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), controllerPosition);

        moved.processBlock (a, withController);
        still.processBlock (b, none);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const bool same = harness::sameBits (a.getSample (c, i), b.getSample (c, i));
                const bool before = block < 4 || (block == 4 && i < firstMovedSample);

                if (before)
                    (same ? sameBefore : differentBefore) += 1;
                else if (!same)
                    ++differentAfter;
            }
    }

    EXPECT_EQ (differentBefore, 0u);
    EXPECT_EQ (sameBefore, (size_t)2 * (4 * blockSize + firstMovedSample));
    EXPECT_GT (differentAfter, (size_t)blockSize);

    for (auto* instance : {&moved, &still})
        instance->releaseResources();
}

TEST (HostedController, AMappedControllerMovesDynamicsInItsBlockThroughTheVst3)
{
    hosted::TemporaryHome home;
    ASSERT_TRUE (hosted::writeControllerMap (home, 20, "Dynamics"));
    juce::String error;
    auto moved = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
    auto still = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
    ASSERT_TRUE (moved != nullptr && still != nullptr) << error;

    // JUCE's VST3 hosting turns a controller into a parameter change at the start of the
    // block (the plug-in side gets its controllers as parameters), so its place is lost
    // before the plug-in sees it.
    expectTheControllerActsFrom (0, *moved, *still);

    // JUCE's VST3 hosting does not hear of changes made inside processing; the
    // plug-in's own state holds the new value.
    const auto state = hosted::vst3PluginState (*moved);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (hosted::valueInState (*state, "Dynamics"), "1");
}

TEST (HostedController, AMappedControllerMovesDynamicsAtItsSampleThroughTheLv2)
{
    hosted::TemporaryHome home;
    ASSERT_TRUE (hosted::writeControllerMap (home, 20, "Dynamics"));
    juce::LV2PluginFormat format;
    juce::String error;
    auto moved = hosted::loadLv2 (format, SKORVATH_LV2_BUNDLE, SKORVATH_LV2_URI, error);
    auto still = hosted::loadLv2 (format, SKORVATH_LV2_BUNDLE, SKORVATH_LV2_URI, error);
    ASSERT_TRUE (moved != nullptr && still != nullptr) << error;

    expectTheControllerActsFrom (controllerPosition, *moved, *still);
}
} // namespace

#endif
