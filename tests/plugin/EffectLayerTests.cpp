/*
 * Tests how the processor cuts a block into runs at MIDI events and passes them to the core. The
 * fixture prepares a processor over a plug-in that records core calls, then feeds it silent blocks
 * and reads the runs back in order. Other tests use the same record to check locking, channel
 * routing and prepare calls; bus layouts and the MIDI queue are tested directly, without a
 * processor. One list collects the calls, so a test clears it between setting up and measuring.
 */
#include "PluginFixtures.h"

#include "plugin/VelquorEffect.h"

using namespace plugintest;

namespace
{
class EffectLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = makeProcessor (plugin, tree.root);
        processor->prepareToPlay (44100.0, 1024);
        // prepareToPlay reaches the core and is recorded as well, so the list is emptied to start
        // each test at zero.
        plugin->calls.clear();
    }

    std::vector<CoreCall> runs() const
    {
        std::vector<CoreCall> result;

        for (const auto& call : plugin->calls)
            if (call.kind == CoreCall::stereo || call.kind == CoreCall::mono)
                result.push_back (call);

        return result;
    }

    void processBlock (int numSamples, const juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::MidiBuffer copy (midi);
        processor->processBlock (buffer, copy);
    }

    TempTree tree;
    RecordingSkorvath* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
};

struct Event
{
    int position;
    bool controller; // otherwise a note
};

struct RunCase
{
    const char* name;
    int blockSize;
    std::vector<Event> events;
    std::vector<int> runs;           // first block
    std::vector<int> runsNextBlock;  // an empty block of the same size after it
};
} // namespace

TEST_F (EffectLayer, RunLengthsPerBlock)
{
    // An event cuts the block at its position, but a cut at 0 or a second one at the same sample
    // adds no empty run. An event at or past the end waits for the next block with the block size
    // taken off: 300 - 256 = 44 gives runs of 44 and 212, and 256 - 256 = 0 gives no cut. A
    // negative position does not cut either.
    const RunCase cases[] = {
        { "no MIDI", 512, {}, { 512 }, { 512 } },
        { "controller at 0", 256, { { 0, true } }, { 256 }, { 256 } },
        { "controllers at 0, 100, 100", 256, { { 0, true }, { 100, true }, { 100, true } }, { 100, 156 }, { 256 } },
        { "note at 10", 256, { { 10, false } }, { 10, 246 }, { 256 } },
        { "event past the end", 256, { { 300, true } }, { 256 }, { 44, 212 } },
        { "event exactly at the end", 256, { { 256, true } }, { 256 }, { 256 } },
        { "negative position", 256, { { -5, true }, { 50, true } }, { 50, 206 }, { 256 } },
    };

    for (const auto& c : cases)
    {
        plugin->calls.clear();
        juce::MidiBuffer midi;

        for (const auto& e : c.events)
            midi.addEvent (e.controller ? juce::MidiMessage::controllerEvent (1, 20, 64)
                                        : juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
                           e.position);

        processBlock (c.blockSize, midi);
        std::vector<int> first;

        for (const auto& run : runs())
            first.push_back (run.numSamples);

        plugin->calls.clear();
        // The empty block shows what the first one carried over and also drains it, so a late
        // event cannot leak into the next case.
        processBlock (c.blockSize, {});
        std::vector<int> second;

        for (const auto& run : runs())
            second.push_back (run.numSamples);

        EXPECT_EQ (first, c.runs) << c.name;
        EXPECT_EQ (second, c.runsNextBlock) << c.name;
    }
}

TEST_F (EffectLayer, LockAndDenormalsAroundCoreCalls)
{
    juce::MidiBuffer midi;
    // An event at 32 in 128 samples gives two runs, 32 and 96, so the lock is checked on more than
    // one core call.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 32);
    processBlock (128, midi);

    const auto blockRuns = runs();
    ASSERT_EQ (blockRuns.size(), 2u);

    for (const auto& run : blockRuns)
    {
        EXPECT_TRUE (run.lockHeld);
        EXPECT_TRUE (run.denormalsOff);
    }

    // The denormal setting belongs to the calling thread, and processBlock ran on this one, so it
    // can be read back here.
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled()) << "restored after the block";
    EXPECT_FALSE (isLockHeldElsewhere (plugin->pluginLock)) << "never across the whole block";

    // Parameter changes reach the core under the lock, from any thread.
    plugin->calls.clear();
    std::thread writer ([&] { plugin->parameterManager->getParameterByName ("Preamp")->setNormalisedValue (0.3f, true); });
    // Joined before the list is read, so the test does not read while the other thread writes.
    writer.join();
    ASSERT_EQ (plugin->calls.size(), 1u);
    EXPECT_EQ (plugin->calls[0].kind, CoreCall::parameter);
    EXPECT_TRUE (plugin->calls[0].lockHeld);

    // Prepare runs without it.
    plugin->calls.clear();
    processor->prepareToPlay (48000.0, 512);
    ASSERT_FALSE (plugin->calls.empty());
    EXPECT_EQ (plugin->calls[0].kind, CoreCall::prepare);
    EXPECT_FALSE (plugin->calls[0].lockHeld);
}

TEST_F (EffectLayer, MonoInputFeedsBothSidesOfAStereoOutput)
{
    ASSERT_TRUE (processor->setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::stereo() } }));
    // Prepared again because the layout has changed since SetUp; the call this records is dropped
    // below.
    processor->prepareToPlay (44100.0, 64);
    plugin->calls.clear();

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 0, 0.9f); // stale data in the channel no input feeds
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    const auto blockRuns = runs();
    ASSERT_EQ (blockRuns.size(), 1u);
    EXPECT_EQ (blockRuns[0].kind, CoreCall::stereo);
    // With one input channel, left and right input share a pointer, so the right side reads the
    // 0.5 of channel 0 and not the 0.9 in channel 1.
    EXPECT_TRUE (blockRuns[0].sameInputPointers);
    EXPECT_EQ (blockRuns[0].firstRightInput, 0.5f);
    EXPECT_EQ (buffer.getSample (1, 0), 0.0f) << "cleared before the core ran";
}

TEST_F (EffectLayer, MonoLayoutRunsMonoProcessing)
{
    ASSERT_TRUE (processor->setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    processor->prepareToPlay (44100.0, 64);
    plugin->calls.clear();

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    const auto blockRuns = runs();
    ASSERT_EQ (blockRuns.size(), 1u);
    EXPECT_EQ (blockRuns[0].kind, CoreCall::mono);
    EXPECT_EQ (blockRuns[0].numSamples, 64);
}

// Replaces the core with one that notes the two flags of each prepare. Before the first prepare
// there is no earlier rate or block size to compare with, so both count as changed; otherwise the
// core could skip its first setup. After that each flag follows its own value: 44100 to 48000 sets
// the first, 512 to 256 the second.
TEST_F (EffectLayer, FirstPrepareCountsAsRateChange)
{
    struct Probe : RecordingCore
    {
        using RecordingCore::RecordingCore;
        void prepare (bool rateChanged, bool blockChanged) override { seen.push_back ({ rateChanged, blockChanged }); }
        std::vector<std::pair<bool, bool>> seen;
    };

    class Probed : public TestSkorvath
    {
    public:
        using TestSkorvath::TestSkorvath;
        BasePluginCore* createEffectCore() override { return probe = new Probe (*this, calls); }
        std::vector<CoreCall> calls;
        Probe* probe = nullptr;
    };

    TempTree t;
    Probed* p = nullptr;
    auto proc = makeProcessor (p, t.root);
    proc->prepareToPlay (44100.0, 512);
    proc->prepareToPlay (44100.0, 512);
    proc->prepareToPlay (48000.0, 512);
    proc->prepareToPlay (48000.0, 256);

    const std::vector<std::pair<bool, bool>> expected { { true, true }, { false, false }, { true, false }, { false, true } };
    EXPECT_EQ (p->probe->seen, expected);
}

// The input must be mono or stereo. Stereo output is accepted for both, mono output only for mono
// input and only when the product supports it, so stereo is never folded down to mono.
TEST (EffectLayerBuses, LayoutTable)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* name;
        Set in, out;
        bool monoOutput; // whether the product supports a mono output
        bool accepted;
    };

    const Case cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true, true },
        { "mono to mono without mono output", Set::mono(), Set::mono(), false, false },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true, true },
        { "mono to stereo", Set::mono(), Set::stereo(), true, true },
        { "mono to stereo without mono output", Set::mono(), Set::stereo(), false, true },
        { "stereo to mono", Set::stereo(), Set::mono(), true, false },
        { "no input", Set::disabled(), Set::stereo(), true, false },
        { "no input, mono out", Set::disabled(), Set::mono(), true, false },
        { "three channels in", Set::createLCR(), Set::stereo(), true, false },
        { "three channels out", Set::stereo(), Set::createLCR(), true, false },
        { "5.1", Set::create5point1(), Set::create5point1(), true, false },
    };

    class Layouts : public TestSkorvath
    {
    public:
        using TestSkorvath::TestSkorvath;
        bool supportsMonoOutput() const override { return mono; }
        bool mono = true;
    };

    TempTree tree;
    Layouts plugin (tree.root);

    for (const auto& c : cases)
    {
        plugin.mono = c.monoOutput;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin.isBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (plugin.isBusesLayoutSupported (noBuses));
}

// Drives the queue as a block loop does: add the events, ask at each sample, then end the block,
// which moves what is left to the next one.
TEST (MidiEventBufferTest, CarriesLateEventsAndKeepsOrder)
{
    MidiEventBuffer events;
    events.reserve (1024);
    events.reset();

    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::controllerEvent (1, 1, 1), 300);
    first.addEvent (juce::MidiMessage::controllerEvent (1, 2, 2), 10);
    events.addEvents (first);

    juce::MidiMessage out;
    std::vector<int> firstBlock;
    // The inner while empties a sample before moving on, because several events can share one
    // position. The event at 300 is not reached within 256 samples.
    for (int i = 0; i < 256; ++i)
        while (events.nextEventAt (out, i))
            firstBlock.push_back (i);

    EXPECT_EQ (firstBlock, std::vector<int> { 10 });

    // Takes 256 off the waiting event, so 300 becomes 44 in the next block.
    events.endBlock (256);

    // The carried event joins the new block's events in position order.
    juce::MidiBuffer second;
    second.addEvent (juce::MidiMessage::controllerEvent (1, 3, 3), 20);
    second.addEvent (juce::MidiMessage::controllerEvent (1, 4, 4), 50);
    events.addEvents (second);

    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 256; ++i)
        while (events.nextEventAt (out, i))
            seen.push_back ({ i, out.getControllerNumber() });

    const std::vector<std::pair<int, int>> expected { { 20, 3 }, { 44, 1 }, { 50, 4 } };
    EXPECT_EQ (seen, expected);

    events.endBlock (256);
    events.addEvents ({});
    EXPECT_FALSE (events.nextEventAt (out, 0));
}
