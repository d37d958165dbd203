/*
 * Feeds hand-built audio and MIDI blocks through a plugin processor and checks what reaches the
 * core behind it, using calls that a recording core logs into a vector on the plugin. The usual
 * path is makeProcessor, prepareToPlay, clearing that log, then processBlock and a look at the
 * logged runs; without the clearing, calls from preparing would mix with those of the block under
 * test. Other tests drive MidiEventBuffer and MidiBufferAppend directly, where the order is
 * addEvents, nextEventAt at rising positions, then endBlock. The rest cover bus layouts, host
 * tempo and the replacement of a core, mostly with small local subclasses that note what they were
 * asked.
 */
#include "PluginFixtures.h"

#include "plugin/MidiBufferAppend.h"
#include "plugin/VelquorEffect.h"

using namespace plugintest;

namespace
{
class EffectLayer : public ::testing::Test
{
protected:
    // Leaves a prepared stereo processor with an empty call log, so a test sees just the calls it
    // causes itself. Tests that need another layout or rate call prepareToPlay again and clear the
    // log again.
    void SetUp() override
    {
        processor = makeProcessor (plugin, tree.folder);
        processor->prepareToPlay (44100.0, 1024);
        plugin->calls.clear();
    }

    // Keeps the audio calls and drops the rest, such as prepare and parameter calls, so run counts
    // are not disturbed by controllers that change a parameter inside the block. The result is a
    // copy and stays valid after the log is cleared.
    std::vector<CoreCall> runs() const
    {
        std::vector<CoreCall> result;

        for (const auto& call : plugin->calls)
            if (call.kind == CoreCall::stereo || call.kind == CoreCall::mono)
                result.push_back (call);

        return result;
    }

    // Runs one silent stereo block. The processor takes its MIDI buffer by non-const reference, so
    // it gets a copy and the caller can pass a temporary or use the same events for several
    // blocks.
    void processBlock (int numSamples, const juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::MidiBuffer copy (midi);
        processor->processBlock (buffer, copy);
    }

    // Declared before the processor, so it is destroyed after it and the folder outlives the
    // plugin working in it.
    TempFolder tree;
    // Set by makeProcessor through its reference parameter; the tests use it to reach the plugin
    // inside the processor.
    RecordingSkorvath* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
};

// One MIDI event of a table row. The position may be negative or beyond the block, which some rows
// rely on.
struct Event
{
    int position;
    int value; // controller 20's value, or -1 for a note
};

// The part of a logged core call that the table compares: its length and the parameter value in
// force, scaled back to 0..127 so that rows can use plain controller numbers.
struct CoreRun
{
    int numSamples;
    int dynamics; // the controller value "Dynamics" showed when the run started
    bool operator== (const CoreRun& other) const
    {
        return numSamples == other.numSamples && dynamics == other.dynamics;
    }
};

// Lets GoogleTest print a mismatch as readable pairs, such as (100, 10), instead of raw bytes.
std::ostream& operator<< (std::ostream& os, const CoreRun& run)
{
    return os << "(" << run.numSamples << ", " << run.dynamics << ")";
}

struct RunCase
{
    const char* name;
    int blockSize;
    std::vector<Event> events;
    std::vector<CoreRun> runs;          // the block itself
    std::vector<CoreRun> runsNextBlock; // an empty block of the same size after it
};
} // namespace

// Checks that a block is cut at event positions and that events at a position are applied before
// the run starting there. With 256 samples and controllers at 0, 100 and 100, the first sets 10
// for a run of 100 samples; both at 100 are then taken, the later value 30 wins, and the remaining
// 156 samples form one run.
TEST_F (EffectLayer, RunLengthsAndControllerValuesPerBlock)
{
    auto* dynamics = plugin->parameterManager->getParameterByName ("Dynamics");
    plugin->midiCcMap.assign (dynamics, 20);

    // Notes cut a block just as controllers do, but leave the value alone. A position at or past
    // the block's end is carried over with the block length subtracted: 300 in a block of 256
    // arrives at 44 of the next, giving runs of 44 and 212. A negative position counts as 0, so no
    // empty run precedes it. An event on the last sample leaves a run of one sample.
    const RunCase cases[] = {
        {"no MIDI", 512, {}, {{512, 0}}, {{512, 0}}},
        {"controller at 0", 256, {{0, 64}}, {{256, 64}}, {{256, 64}}},
        {"controllers at 0, 100, 100",
         256,
         {{0, 10}, {100, 20}, {100, 30}},
         {{100, 10}, {156, 30}},
         {{256, 30}}},
        {"note at 10", 256, {{10, -1}}, {{10, 0}, {246, 0}}, {{256, 0}}},
        {"event past the end", 256, {{300, 90}}, {{256, 0}}, {{44, 0}, {212, 90}}},
        {"event exactly at the end", 256, {{256, 90}}, {{256, 0}}, {{256, 90}}},
        {"negative position", 256, {{-5, 40}, {50, 50}}, {{50, 40}, {206, 50}}, {{256, 50}}},
        {"controller at the last sample", 128, {{127, 127}}, {{127, 0}, {1, 127}}, {{128, 127}}},
        {"controllers at the first and the last sample", 64, {{0, 5}, {63, 6}}, {{63, 5}, {1, 6}}, {{64, 6}}},
        {"one-sample block, controller at 0", 1, {{0, 7}}, {{1, 7}}, {{1, 7}}},
        {"one-sample block, controller carried", 1, {{1, 8}}, {{1, 0}}, {{1, 8}}},
        {"note and controller at one position", 64, {{20, -1}, {20, 9}}, {{20, 0}, {44, 9}}, {{64, 9}}},
    };

    auto runsOf = [this]
    {
        std::vector<CoreRun> result;

        // The logged value is normalised, so 64 comes back as 64/127; rounding rather than
        // truncating keeps a small float error from turning it into 63.
        for (const auto& run : runs())
            result.push_back ({run.numSamples, juce::roundToInt (run.dynamics * 127.0f)});

        return result;
    };

    for (const auto& c : cases)
    {
        // All rows share one processor, so the value left by the row before must be put back to 0.
        // Carried events need no such reset: no row places one beyond its second block, which uses
        // it up.
        dynamics->setNormalisedValue (0.0f, true);
        plugin->calls.clear();
        juce::MidiBuffer midi;

        for (const auto& e : c.events)
            midi.addEvent (e.value >= 0 ? juce::MidiMessage::controllerEvent (1, 20, e.value)
                                        : juce::MidiMessage::noteOn (1, 60, (juce::uint8)100),
                           e.position);

        processBlock (c.blockSize, midi);
        // Taken before the log is cleared for the second block, as runsOf reads whatever the log
        // holds at that moment.
        const auto first = runsOf();

        plugin->calls.clear();
        // The empty block shows both that carried events arrive and that the last controller value
        // persists when no new MIDI comes.
        processBlock (c.blockSize, {});
        const auto second = runsOf();

        EXPECT_EQ (first, c.runs) << c.name;
        EXPECT_EQ (second, c.runsNextBlock) << c.name;
    }
}

// With a null core there is nothing to run, yet MIDI must still be read and mapped controllers
// must still move their parameters.
TEST_F (EffectLayer, ControllersApplyWithoutACore)
{
    class Coreless : public TestSkorvath
    {
    public:
        using TestSkorvath::TestSkorvath;
        BasePluginCore* createEffectCore() override { return nullptr; }
    };

    TempFolder t;
    Coreless* p = nullptr;
    auto proc = makeProcessor (p, t.folder);
    auto* dynamics = p->parameterManager->getParameterByName ("Dynamics");
    p->midiCcMap.assign (dynamics, 20);
    proc->prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.25f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 10);
    proc->processBlock (buffer, midi);

    // Controller value 64 maps to 64/127, about 0.504, not to exactly one half.
    EXPECT_FLOAT_EQ (dynamics->getNormalisedValue(), 64.0f / 127.0f);
    EXPECT_EQ (buffer.getSample (0, 63), 0.25f) << "no core leaves the audio untouched";
}

// The recording core notes the lock and the denormal mode at the moment of each call, so the
// checks here look at the state during a call, not after it.
TEST_F (EffectLayer, LockAndDenormalsAroundCoreCalls)
{
    juce::MidiBuffer midi;
    // A note in the middle gives two runs, of 32 and 96 samples, so the lock and the denormal mode
    // are checked on both sides of a split.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 32);
    processBlock (128, midi);

    const auto blockRuns = runs();
    ASSERT_EQ (blockRuns.size(), 2u);

    for (const auto& run : blockRuns)
    {
        EXPECT_TRUE (run.lockHeld);
        EXPECT_TRUE (run.denormalsOff);
    }

    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled()) << "restored after the block";

    {
        // A host that flushes denormals itself keeps them flushed after the block.
        const juce::ScopedNoDenormals hostFlushes;
        plugin->calls.clear();
        processBlock (64, {});
        ASSERT_EQ (runs().size(), 1u);
        EXPECT_TRUE (runs()[0].denormalsOff);
        EXPECT_TRUE (juce::FloatVectorOperations::areDenormalsDisabled());
    }
    plugin->calls.clear();
    processBlock (128, midi);
    EXPECT_FALSE (isLockHeldElsewhere (plugin->pluginLock)) << "never across the whole block";

    // Parameter changes reach the core under the lock, from any thread.
    plugin->calls.clear();
    std::thread writer (
        [&] { plugin->parameterManager->getParameterByName ("Preamp")->setNormalisedValue (0.3f, true); });
    // Joining first makes the writer's log entry visible here and keeps the two threads from
    // touching the vector at once.
    writer.join();
    ASSERT_EQ (plugin->calls.size(), 1u);
    EXPECT_EQ (plugin->calls[0].kind, CoreCall::parameter);
    EXPECT_TRUE (plugin->calls[0].lockHeld);

    // Prepare runs without it.
    plugin->calls.clear();
    processor->prepareToPlay (48000.0, 512);
    // A fatal check, because the next lines index the first entry and an empty log would make that
    // undefined.
    ASSERT_FALSE (plugin->calls.empty());
    EXPECT_EQ (plugin->calls[0].kind, CoreCall::prepare);
    EXPECT_FALSE (plugin->calls[0].lockHeld);
}

// The core is run in stereo with the one input channel passed as both left and right, so the right
// input reads 0.5 and not the stale 0.9 in the buffer's second channel.
TEST_F (EffectLayer, MonoInputFeedsBothSidesOfAStereoOutput)
{
    ASSERT_TRUE (
        processor->setBusesLayout ({{juce::AudioChannelSet::mono()}, {juce::AudioChannelSet::stereo()}}));
    // Prepared again after the layout change; the log is then cleared so that just the block's
    // call remains.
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
    EXPECT_TRUE (blockRuns[0].sameInputPointers);
    EXPECT_EQ (blockRuns[0].firstRightInput, 0.5f);
    // The second channel ends at 0, which shows that the stale 0.9 was removed and also that the
    // 0.5 was shared by pointer, not copied into this channel.
    EXPECT_EQ (buffer.getSample (1, 0), 0.0f) << "cleared before the core ran";
}

// One channel in and out takes the mono entry point of the core, still as a single run of the full
// 64 samples when no MIDI cuts it.
TEST_F (EffectLayer, MonoLayoutRunsMonoProcessing)
{
    ASSERT_TRUE (
        processor->setBusesLayout ({{juce::AudioChannelSet::mono()}, {juce::AudioChannelSet::mono()}}));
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

// The core is told on each prepare whether the sample rate or the block size differs from the
// previous one. The first prepare has nothing to compare with and must report both as changed, so
// a core can rely on these flags to do its initial setup.
TEST_F (EffectLayer, FirstPrepareCountsAsRateChange)
{
    struct Probe : RecordingCore
    {
        using RecordingCore::RecordingCore;
        void prepare (bool rateChanged, bool blockChanged) override
        {
            seen.push_back ({rateChanged, blockChanged});
        }
        std::vector<std::pair<bool, bool>> seen;
    };

    class Probed : public TestSkorvath
    {
    public:
        using TestSkorvath::TestSkorvath;
        // Keeps the pointer it hands over, so the test can read the flags collected by the core
        // the plugin is using.
        BasePluginCore* createEffectCore() override { return probe = new Probe (*this, calls); }
        std::vector<CoreCall> calls;
        Probe* probe = nullptr;
    };

    TempFolder t;
    Probed* p = nullptr;
    auto proc = makeProcessor (p, t.folder);
    proc->prepareToPlay (44100.0, 512);
    proc->prepareToPlay (44100.0, 512);
    proc->prepareToPlay (48000.0, 512);
    proc->prepareToPlay (48000.0, 256);

    // In order: first prepare, same settings again, rate from 44100 to 48000, block size from 512
    // to 256.
    const std::vector<std::pair<bool, bool>> expected{
        {true, true}, {false, false}, {true, false}, {false, true}};
    EXPECT_EQ (p->probe->seen, expected);
}

// Asks the plugin directly, with no processor around it. Accepted are mono or stereo in with
// stereo out, and mono to mono if the product supports a mono output. Stereo to mono is refused
// even then, as are a disabled input and anything with more than two channels.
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
        {"mono to mono", Set::mono(), Set::mono(), true, true},
        {"mono to mono without mono output", Set::mono(), Set::mono(), false, false},
        {"stereo to stereo", Set::stereo(), Set::stereo(), true, true},
        {"mono to stereo", Set::mono(), Set::stereo(), true, true},
        {"mono to stereo without mono output", Set::mono(), Set::stereo(), false, true},
        {"stereo to mono", Set::stereo(), Set::mono(), true, false},
        {"no input", Set::disabled(), Set::stereo(), true, false},
        {"no input, mono out", Set::disabled(), Set::mono(), true, false},
        {"three channels in", Set::createLCR(), Set::stereo(), true, false},
        {"three channels out", Set::stereo(), Set::createLCR(), true, false},
        {"5.1", Set::create5point1(), Set::create5point1(), true, false},
    };

    class Layouts : public TestSkorvath
    {
    public:
        using TestSkorvath::TestSkorvath;
        bool supportsMonoOutput() const override { return mono; }
        bool mono = true;
    };

    TempFolder tree;
    Layouts plugin (tree.folder);

    for (const auto& c : cases)
    {
        // One plugin serves all rows, so the answer must follow supportsMonoOutput at the time of
        // the question and not a value stored at construction.
        plugin.mono = c.monoOutput;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin.isBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    // Empty bus lists differ from a disabled bus: there is no first bus to look at, and the answer
    // must still be a plain refusal.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (plugin.isBusesLayoutSupported (noBuses));
}

// Follows an event past the block's end into the next block, then checks that looking at the next
// event does not consume it.
TEST (MidiEventBufferTest, CarriesLateEventsAndKeepsOrder)
{
    MidiEventBuffer events;
    events.reserve (1024);
    events.reset();

    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::controllerEvent (1, 1, 1), 300);
    first.addEvent (juce::MidiMessage::controllerEvent (1, 2, 2), 10);
    events.addEvents (first);

    juce::MidiMessageMetadata out;
    std::vector<int> firstBlock;
    // Positions are asked in rising order, as a processing loop would do. The inner loop is needed
    // because one call hands out one event and several may share a position.
    for (int i = 0; i < 256; ++i)
        while (events.nextEventAt (out, i))
            firstBlock.push_back (i);

    EXPECT_EQ (firstBlock, std::vector<int>{10});

    // Moves what was not taken back by the block length, so the event at 300 now stands at 44. It
    // has to come before the next addEvents, which merges the new events with positions already
    // counted from the new block's start.
    events.endBlock (256);

    // The carried event joins the new block's events in position order.
    juce::MidiBuffer second;
    second.addEvent (juce::MidiMessage::controllerEvent (1, 3, 3), 20);
    second.addEvent (juce::MidiMessage::controllerEvent (1, 4, 4), 50);
    events.addEvents (second);

    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 256; ++i)
        while (events.nextEventAt (out, i))
            seen.push_back ({i, out.getMessage().getControllerNumber()});

    // Controller 1 was added a block earlier than 3 and 4, yet comes between them because its
    // shifted position 44 lies between 20 and 50.
    const std::vector<std::pair<int, int>> expected{{20, 3}, {44, 1}, {50, 4}};
    EXPECT_EQ (seen, expected);

    events.endBlock (256);
    events.addEvents ({});
    // With all events taken, ending the block and adding an empty buffer must not bring old ones
    // back.
    EXPECT_FALSE (events.nextEventAt (out, 0));
    EXPECT_EQ (events.nextEventPosition(), MidiEventBuffer::noEvent);

    // The next position is only looked at: asking twice, or asking for another position
    // first, takes nothing.
    juce::MidiBuffer third;
    third.addEvent (juce::MidiMessage::controllerEvent (1, 5, 5), 7);
    third.addEvent (juce::MidiMessage::controllerEvent (1, 6, 6), 7);
    events.addEvents (third);
    EXPECT_EQ (events.nextEventPosition(), 7);
    EXPECT_FALSE (events.nextEventAt (out, 3));
    EXPECT_EQ (events.nextEventPosition(), 7);
    ASSERT_TRUE (events.nextEventAt (out, 7));
    EXPECT_EQ (out.getMessage().getControllerNumber(), 5);
    // Taking controller 5 leaves controller 6 at the same position, so the next position is still
    // 7. Equal positions come out in the order they were added.
    EXPECT_EQ (events.nextEventPosition(), 7);
    ASSERT_TRUE (events.nextEventAt (out, 7));
    EXPECT_EQ (out.getMessage().getControllerNumber(), 6);
    EXPECT_EQ (events.nextEventPosition(), MidiEventBuffer::noEvent);
}

// Most host blocks bring no MIDI: an event carried past its block still arrives, blocks
// later, at its own sample, and a block without events takes nothing.
TEST (MidiEventBufferTest, CarriedEventsCrossBlocksWithoutHostEvents)
{
    MidiEventBuffer events;
    events.reserve (1024);
    events.reset();

    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::controllerEvent (1, 9, 9), 600);
    events.addEvents (first);

    std::vector<std::pair<int, int>> seen; // block, position
    juce::MidiMessageMetadata out;
    for (int block = 0; block < 4; ++block)
    {
        // Block 0 already has its events from above; later blocks get an empty buffer, just as a
        // host without MIDI would pass one.
        if (block > 0)
            events.addEvents ({});
        for (int i = 0; i < 256; ++i)
            while (events.nextEventAt (out, i))
                seen.push_back ({block, i});
        events.endBlock (256);
    }

    // 600 - 256 = 344 is still past the second block, and 344 - 256 = 88 falls inside the third,
    // which has index 2.
    const std::vector<std::pair<int, int>> expected{{2, 88}};
    EXPECT_EQ (seen, expected);
    events.addEvents ({});
    EXPECT_EQ (events.nextEventPosition(), MidiEventBuffer::noEvent);
}

// Appended in time order, the buffer holds what JUCE's own addEvent makes of the same
// events: many at one time, a system exclusive message, a carried one at a block's start.
TEST (MidiEventBufferTest, AppendingInOrderMatchesAddEvent)
{
    std::vector<std::pair<juce::MidiMessage, int>> events;
    // The first 200 events all sit at time 0. The other 100 follow in groups of ten at times 20 to
    // 29, so the list is in time order, as append needs.
    for (int i = 0; i < 300; ++i)
        events.push_back ({juce::MidiMessage::controllerEvent (1, i % 128, i % 100), i < 200 ? 0 : i / 10});
    const juce::uint8 sysex[] = {0xf0, 0x7e, 0x01, 0x02, 0x03, 0xf7};
    events.push_back ({juce::MidiMessage (sysex, (int)sizeof (sysex)), 40});
    events.push_back ({juce::MidiMessage::noteOn (2, 60, 0.5f), 40});
    events.push_back ({juce::MidiMessage::pitchWheel (3, 9000), 41});

    juce::MidiBuffer added, appended;
    for (const auto& [message, position] : events)
    {
        added.addEvent (message, position);
        MidiBufferAppend::append (appended, message.getRawData(), message.getRawDataSize(), position);
    }
    ASSERT_EQ (appended.getNumEvents(), (int)events.size());
    // Compares the raw storage, so times, lengths and message bytes must all match, not just the
    // number of events.
    EXPECT_EQ (appended.data, added.data);

    // Merged with carried events: at one time the carried ones first, as addEvent puts them.
    MidiEventBuffer buffer;
    buffer.reserve (1024);
    buffer.reset();
    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::controllerEvent (1, 1, 1), 300);
    first.addEvent (juce::MidiMessage::controllerEvent (1, 2, 2), 300);
    buffer.addEvents (first);
    buffer.endBlock (256);
    juce::MidiBuffer second;
    // The negative position is clamped to 0 and therefore comes before the carried events at 300 -
    // 256 = 44. The new event at 44 shares their time and must follow both.
    second.addEvent (juce::MidiMessage::controllerEvent (1, 3, 3), -5);
    second.addEvent (juce::MidiMessage::controllerEvent (1, 4, 4), 44);
    second.addEvent (juce::MidiMessage::controllerEvent (1, 5, 5), 45);
    buffer.addEvents (second);

    std::vector<std::pair<int, int>> seen;
    juce::MidiMessageMetadata out;
    for (int i = 0; i < 256; ++i)
        while (buffer.nextEventAt (out, i))
            seen.push_back ({i, out.getMessage().getControllerNumber()});
    const std::vector<std::pair<int, int>> expected{{0, 3}, {44, 1}, {44, 2}, {44, 4}, {45, 5}};
    EXPECT_EQ (seen, expected);
}

namespace
{
// A play head that counts the questions and answers with a fixed position.
struct CountingPlayHead : juce::AudioPlayHead
{
    // The three public settings select the cases: no answer at all, an answer without a tempo
    // while bpm is 0, or a full one. A position in quarter notes is given even when stopped, so a
    // test can tell whether the processor looks at the playing flag.
    juce::Optional<PositionInfo> getPosition() const override
    {
        ++asked;

        if (!answers)
            return {};

        PositionInfo info;
        if (bpm > 0.0)
            info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (8.5);
        return info;
    }

    // Mutable because getPosition is const in JUCE's interface but has to count here.
    mutable int asked = 0;
    bool answers = true;
    double bpm = 0.0;
    bool playing = false;
};

// Logs tempo and play position in separate lists, since a block can deliver one without the other.
struct TempoCore : RecordingCore
{
    using RecordingCore::RecordingCore;
    void setTempo (double beatsPerMinute) override { tempi.push_back (beatsPerMinute); }
    void setPlayPosition (double ppq) override { positions.push_back (ppq); }
    std::vector<double> tempi, positions;
};

// Records on the plugin's side what TempoCore records on the core's side, so a test can compare
// tempo values sent to the core with the change notices given to the plugin.
class TempoSkorvath : public TestSkorvath
{
public:
    TempoSkorvath (const juce::File& base, bool wants)
        : TestSkorvath (base)
        , wantsTempo (wants)
    {
    }
    bool wantsHostTempo() const override { return wantsTempo; }
    void tempoChanged (float newTempo, float oldTempo) override { changes.push_back ({newTempo, oldTempo}); }
    BasePluginCore* createEffectCore() override { return core = new TempoCore (*this, calls); }

    bool wantsTempo;
    std::vector<std::pair<float, float>> changes;
    std::vector<CoreCall> calls;
    // Points to the core most recently created, for reading its lists.
    TempoCore* core = nullptr;
};

// A prepared processor around a product that asks for the tempo or not, with a play
// head of the test's own.
class EffectLayerTempo : public ::testing::Test
{
protected:
    // Called by each test instead of SetUp, because whether the tempo is wanted must be fixed when
    // the plugin is constructed. The play head is in place before the first block.
    void start (bool wantsTempo)
    {
        processor = makeProcessor (plugin, tree.folder, wantsTempo);
        processor->setPlayHead (&head);
        processor->prepareToPlay (44100.0, 64);
        buffer.clear();
    }

    TempFolder tree;
    TempoSkorvath* plugin = nullptr;
    std::unique_ptr<PluginAudioProcessor> processor;
    CountingPlayHead head;
    juce::AudioBuffer<float> buffer{2, 64};
    juce::MidiBuffer midi;
};
} // namespace

// A product that does not want the tempo must not cost the host a query, so the count stays at
// zero and the core hears of no tempo.
TEST_F (EffectLayerTempo, ThisProductNeverAsksThePlayHead)
{
    start (false);
    processor->processBlock (buffer, midi);

    EXPECT_EQ (head.asked, 0);
    EXPECT_TRUE (plugin->core->tempi.empty());
}

// Three blocks, each with one query. The first finds no tempo and a stopped host, so the core gets
// 120 and no position. The second gets 90 and position 8.5. The third gets no answer, so nothing
// is sent and the tempo remains 90.
TEST_F (EffectLayerTempo, ProductsThatAskGetTempoAndPosition)
{
    start (true);

    processor->processBlock (buffer, midi); // no tempo from the host: 120
    head.bpm = 90.0;
    head.playing = true;
    processor->processBlock (buffer, midi);
    head.answers = false;
    processor->processBlock (buffer, midi); // nothing when the play head fails

    EXPECT_EQ (head.asked, 3);
    EXPECT_EQ (plugin->core->tempi, (std::vector<double>{120.0, 90.0}));
    EXPECT_EQ (plugin->core->positions, (std::vector<double>{8.5}));
    // The initial 120 reaches the core but is no change for the plugin; the one notice is for the
    // step to 90, with the new tempo first and the old one second.
    ASSERT_EQ (plugin->changes.size(), 1u);
    EXPECT_EQ (plugin->changes[0], std::make_pair (90.0f, 120.0f));
    EXPECT_EQ (plugin->getTempo(), 90.0f);
}

// Looks from inside createEffectCore at the lock and at the current core. A replacement must be
// built while the old core is still installed, and without holding the lock, so that a slow
// construction does not block whoever needs it.
TEST (EffectLayerCore, CreatedWithoutTheLockAndReplacedNewFirst)
{
    class Replacing : public TestSkorvath
    {
    public:
        using TestSkorvath::TestSkorvath;
        BasePluginCore* createEffectCore() override
        {
            lockHeldAtCreation.push_back (isLockHeldElsewhere (pluginLock));
            coreBeforeCreation.push_back (getCore());
            return new RecordingCore (*this, calls);
        }

        std::vector<bool> lockHeldAtCreation;
        std::vector<BasePluginCore*> coreBeforeCreation;
        std::vector<CoreCall> calls;
    };

    TempFolder tree;
    Replacing* plugin = nullptr;
    auto processor = makeProcessor (plugin, tree.folder);
    // Used just as an address to compare with. It is not dereferenced after createCore, when the
    // old core has been replaced.
    auto* first = plugin->getCore();

    plugin->createCore();
    EXPECT_NE (plugin->getCore(), nullptr);
    EXPECT_EQ (plugin->lockHeldAtCreation, (std::vector<bool>{false, false}));
    // One creation while the processor was made, when there was no core yet, and one from
    // createCore, when the first was still in place.
    ASSERT_EQ (plugin->coreBeforeCreation.size(), 2u);
    EXPECT_EQ (plugin->coreBeforeCreation[0], nullptr);
    EXPECT_EQ (plugin->coreBeforeCreation[1], first);
}
