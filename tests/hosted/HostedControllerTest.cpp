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

    const auto state = hosted::vst3PluginState (*moved);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (hosted::valueInState (*state, "Dynamics"), "1");
}

// What a host hears of its instance's parameters.
struct HeardByTheHost : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const juce::ScopedLock sl (lock);
        changes.push_back ({index, value});
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const juce::ScopedLock sl (lock);
        gestures.push_back ({index, true});
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        const juce::ScopedLock sl (lock);
        gestures.push_back ({index, false});
    }

    juce::CriticalSection lock;
    std::vector<std::pair<int, float>> changes;
    std::vector<std::pair<int, bool>> gestures;
};

// Lets the bundle's message thread and the host's run, as a host playing on does, until
// the host's parameter shows the value (or a second has passed).
void playOnUntil (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& parameter, float value)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int i = 0; i < 100 && std::abs (parameter.getValue() - value) > 1e-4f; ++i)
    {
        hosted::dispatchPendingMessages();
        juce::Thread::sleep (10);
        buffer.clear();
        juce::MidiBuffer none;
        instance.processBlock (buffer, none);
    }
}

// A controller moves "Dynamics" inside the processing: JUCE's VST3 hosting, which takes a
// plug-in's output parameter changes to its edit controller only, sees the new value in
// its own parameter, as an edit inside a gesture, the way it sees the editor's changes.
TEST (HostedController, AVst3HostFollowsAMappedController)
{
    hosted::TemporaryHome home;
    ASSERT_TRUE (hosted::writeControllerMap (home, 20, "Dynamics"));
    juce::String error;
    auto instance = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
    ASSERT_NE (instance, nullptr) << error;

    auto* dynamics = hosted::findParameter (*instance, "Dynamics");
    ASSERT_NE (dynamics, nullptr);
    ASSERT_LT (dynamics->getValue(), 0.9f);
    HeardByTheHost heard;
    instance->addListener (&heard);
    instance->prepareToPlay (44100.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 10);
    instance->processBlock (buffer, midi);
    playOnUntil (*instance, *dynamics, 1.0f);
    EXPECT_NEAR (dynamics->getValue(), 1.0f, 1e-4f);

    // The gesture's end comes on the bundle's thread just after the value: waited for.
    const int index = dynamics->getParameterIndex();
    for (int i = 0; i < 100; ++i)
    {
        {
            const juce::ScopedLock sl (heard.lock);
            if (std::find (heard.gestures.begin(), heard.gestures.end(), std::pair{index, false}) !=
                heard.gestures.end())
                break;
        }
        hosted::dispatchPendingMessages();
        juce::Thread::sleep (10);
    }
    instance->removeListener (&heard);

    const juce::ScopedLock sl (heard.lock);
    EXPECT_TRUE (std::any_of (heard.changes.begin(), heard.changes.end(),
                              [index] (auto c)
                              { return c.first == index && std::abs (c.second - 1.0f) < 1e-4f; }));
    EXPECT_TRUE (std::find (heard.gestures.begin(), heard.gestures.end(), std::pair{index, true}) !=
                 heard.gestures.end());
    EXPECT_TRUE (std::find (heard.gestures.begin(), heard.gestures.end(), std::pair{index, false}) !=
                 heard.gestures.end());
    instance->releaseResources();
}

// A controller swept block by block and left at 64: the host ends at the controller's last
// value, and so does the plug-in, whatever the host sent back of the values before it.
TEST (HostedController, AfterAControllerSweepHostAndPlugInAgreeOnItsLastValue)
{
    hosted::TemporaryHome home;
    ASSERT_TRUE (hosted::writeControllerMap (home, 20, "Dynamics"));
    juce::String error;
    auto instance = hosted::loadVst3 (SKORVATH_VST3_BUNDLE, error);
    ASSERT_NE (instance, nullptr) << error;
    auto* dynamics = hosted::findParameter (*instance, "Dynamics");
    ASSERT_NE (dynamics, nullptr);
    instance->prepareToPlay (44100.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int value = 0; value <= 127; value += 9)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, value), 100);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, juce::jmin (127, value + 4)), 300);
        buffer.clear();
        instance->processBlock (buffer, midi);

        if (value % 27 == 0)
            hosted::dispatchPendingMessages();
    }

    juce::MidiBuffer last;
    last.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 0);
    buffer.clear();
    instance->processBlock (buffer, last);
    playOnUntil (*instance, *dynamics, 64.0f / 127.0f);

    // a few more blocks: whatever the host still sends back is the last value
    for (int i = 0; i < 5; ++i)
    {
        hosted::dispatchPendingMessages();
        juce::Thread::sleep (30);
        juce::MidiBuffer none;
        buffer.clear();
        instance->processBlock (buffer, none);
    }

    EXPECT_NEAR (dynamics->getValue(), 64.0f / 127.0f, 1e-4f);
    const auto state = hosted::vst3PluginState (*instance);
    ASSERT_NE (state, nullptr);
    EXPECT_NEAR (hosted::valueInState (*state, "Dynamics").getFloatValue(), 64.0f / 127.0f, 1e-4f);
    instance->releaseResources();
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
