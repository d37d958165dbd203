/*
 * Tests the manager that owns parameters and finds them by id, name or position. The fixture
 * starts with the nine common parameters, whose ids begin at 100000, and many tests add integers
 * P0 to P9 whose values equal their ids, so a text shows which parameter it came from. Values are
 * then written by id, watched by listeners attached to all parameters or to id ranges, and carried
 * to and from presets. The last test lets writers, an adder and a reader use one manager at the
 * same time.
 */
#include "support/MessageLoop.h"
#include "RecordingListener.h"

#include "content/Preset.h"
#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace
{
// Counts deletions, so refusals can be seen to free the newcomer.
struct CountedParameter : public IntParameter
{
    // Starts at 0 in a range of 0 to 100. The counter rises here and falls in the destructor, so
    // it shows how many of these objects exist.
    CountedParameter (int newId, const juce::String& newName, int& liveCounter)
        : IntParameter (newId, newName, 0, 100, 0)
        , live (liveCounter)
    {
        ++live;
    }
    ~CountedParameter() override { --live; }
    int& live;
};

// A juce::Range excludes its end, so {2, 4} covers ids 2 and 3 only.
ParameterManager::IdRanges ranges (std::initializer_list<juce::Range<int>> list)
{
    ParameterManager::IdRanges result;
    for (auto range : list)
        result.add (range);
    return result;
}

struct ManagerFixture : public ::testing::Test
{
    ParameterManager manager{nullptr, 0};

    // Parameters 0..9 as "P0".."P9" (0..100 integers) after the nine common ones.
    void addNumbered (int count = 10)
    {
        // The value is set to the id, and P0 lands at position 9. A failed ASSERT returns from
        // this helper only, so the calling test would carry on.
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (manager.addParameter (new IntParameter (i, "P" + juce::String (i), 0, 100, i)));
    }
};
} // namespace

TEST_F (ManagerFixture, CommonParametersComeFirst)
{
    // Listed in the order of their positions, so the id at position i is 100000 + i.
    const std::pair<int, const char*> common[] = {
        {100000, "Preset Name"},     {100001, "Settings"},      {100002, "About"},
        {100003, "Preset Previous"}, {100004, "Preset Next"},   {100005, "Preset Browse"},
        {100006, "Preset Init"},     {100007, "Preset Reload"}, {100008, "Preset Save"},
    };
    ASSERT_EQ (manager.getNumParameters(), 9);
    for (int i = 0; i < 9; ++i)
    {
        auto* p = manager.getParameterAt (i);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getId(), common[i].first);
        EXPECT_EQ (p->getName(), common[i].second);
        EXPECT_FALSE (p->isAutomatable());
        EXPECT_EQ (p->getDisplayFormat(), 0);
        EXPECT_EQ (p->getUnit(), "");
    }
    EXPECT_NE (dynamic_cast<StringParameter*> (manager.getParameterAt (0)), nullptr);
    // This is the text before anything has written a preset name.
    EXPECT_EQ (manager.getParameterText (100000), "---");
    EXPECT_NE (dynamic_cast<BoolParameter*> (manager.getParameterAt (5)), nullptr);
    EXPECT_EQ (manager.getParameterText (100005), "false");

    ASSERT_EQ (manager.getNumGroups(), 1);
    EXPECT_EQ (manager.getGroup (0).name, "Common parameters");
    // The end is exclusive: 100008 is the last id inside the group, and 100009 already belongs to
    // none.
    EXPECT_EQ (manager.getGroup (0).ids, juce::Range<int> (100000, 100009));
    EXPECT_EQ (manager.getGroupIndex (100008), 0);
    EXPECT_EQ (manager.getGroupIndex (100009), -1);
}

TEST_F (ManagerFixture, LooksUpByIdNameAndPosition)
{
    addNumbered();
    // Nine common parameters plus ten numbered ones, so the valid positions run from 0 to 18.
    EXPECT_EQ (manager.getNumParameters(), 19);
    EXPECT_EQ (manager.getParameterAt (9)->getName(), "P0");
    EXPECT_EQ (manager.getParameterAt (-1), nullptr);
    EXPECT_EQ (manager.getParameterAt (19), nullptr);

    EXPECT_EQ (manager.getParameterById (4), manager.getParameterByName ("P4"));
    // Failed lookups do not stop the caller: an unknown parameter gives null, an unknown name
    // gives id -1, and the name or text of an unknown id is empty.
    EXPECT_EQ (manager.getParameterById (42), nullptr);
    EXPECT_EQ (manager.getParameterByName ("p4"), nullptr); // names compare exactly
    EXPECT_EQ (manager.getParameterId ("P7"), 7);
    EXPECT_EQ (manager.getParameterId ("nobody"), -1);
    EXPECT_EQ (manager.getParameterName (3), "P3");
    EXPECT_EQ (manager.getParameterName (-5), "");
    EXPECT_EQ (manager.getParameterText (6), "6");
    EXPECT_EQ (manager.getParameterText (60), "");
}

TEST_F (ManagerFixture, RefusesDuplicatesWithoutLeaking)
{
    int live = 0;
    auto* first = new CountedParameter (5, "Five", live);
    // The manager takes ownership from here on. The raw pointer is kept only to compare it later.
    ASSERT_TRUE (manager.addParameter (first));

    // The first newcomer clashes by id, the second by name, and either is enough for a refusal.
    // The manager deletes what it refuses, so a caller must not use or delete the pointer
    // afterwards.
    EXPECT_FALSE (manager.addParameter (new CountedParameter (5, "Other name", live)));
    EXPECT_FALSE (manager.addParameter (new CountedParameter (6, "Five", live)));
    EXPECT_EQ (live, 1);

    // Adding the same object again also returns false, but deleting it here would leave the
    // manager holding a dangling pointer.
    EXPECT_FALSE (manager.addParameter (first)); // the same object again: kept
    EXPECT_EQ (live, 1);
    EXPECT_EQ (manager.getParameterById (5), first);
    EXPECT_EQ (manager.getParameterByName ("Five"), first);
    // A newcomer refused for its name must leave nothing behind under its id.
    EXPECT_EQ (manager.getParameterById (6), nullptr);
    EXPECT_EQ (manager.getNumParameters(), 10);
    EXPECT_FALSE (manager.addParameter (nullptr));

    {
        // The inner scope ends this manager's life, which must delete both of its parameters and
        // bring the counter from 3 back to 1.
        ParameterManager other (nullptr, 0);
        other.addParameter (new CountedParameter (1, "a", live));
        other.addParameter (new CountedParameter (2, "b", live));
        EXPECT_EQ (live, 3);
    }
    EXPECT_EQ (live, 1);
}

TEST_F (ManagerFixture, WritesByIdNotify)
{
    addNumbered (2);
    CallLog log;
    RecordingListener listener (log, "L");
    manager.getParameterById (1)->addListener (&listener);
    manager.getParameterById (CommonParameterId::about)->addListener (&listener);

    // The first write changes 1 to 55 and notifies, and the repeat does not. Id 77 does not exist,
    // so writes to it do nothing. With the change of the about parameter that makes two calls.
    manager.setParameterValueFromText (1, "55");
    manager.setParameterValueFromText (1, "55");
    manager.setParameterValueFromText (77, "1");
    manager.setParameterBoolValue (CommonParameterId::about, true);
    manager.setParameterBoolValue (77, true);
    EXPECT_EQ (log.size(), 2u);
    EXPECT_EQ (manager.getParameterText (1), "55");
    EXPECT_TRUE (manager.getParameterById (CommonParameterId::about)->getBoolValue());
}

TEST_F (ManagerFixture, DefaultValuesAreASnapshotOfNormalisedValues)
{
    addNumbered (3);
    // P2 stands at 2 of 100 here, so its stored default is 0.02. The later write to 80 must not
    // reach into the snapshot.
    manager.storeDefaultValues();
    manager.getParameterById (2)->setIntValue (80, false);
    EXPECT_FLOAT_EQ (manager.getDefaultValue (2), 0.02f);

    ASSERT_TRUE (manager.addParameter (new FloatParameter (50, "Late", 0.0f, 1.0f, 0.7f)));
    // Added after the snapshot, so it has no entry there and gives 0 instead of its own initial
    // 0.7, just as an unknown id does.
    EXPECT_EQ (manager.getDefaultValue (50), 0.0f);
    EXPECT_EQ (manager.getDefaultValue (-12), 0.0f);

    manager.storeDefaultValues(); // the second snapshot replaces the first
    // 80 of 100 gives 0.8.
    EXPECT_FLOAT_EQ (manager.getDefaultValue (2), 0.8f);
    EXPECT_FLOAT_EQ (manager.getDefaultValue (50), 0.7f);
}

TEST_F (ManagerFixture, GroupsOutOfBoundsAndAbsent)
{
    // Only group 0 exists. An index outside the list gives an empty group, so callers can ask
    // without checking the count first.
    const auto missing = manager.getGroup (5);
    EXPECT_EQ (missing.name, "");
    EXPECT_EQ (missing.ids, juce::Range<int> (0, 0));
    EXPECT_EQ (manager.getGroup (-1).name, "");
    EXPECT_EQ (manager.getGroupIndex (3), -1);
}

TEST_F (ManagerFixture, ShowsValueAndMidiLearnable)
{
    for (int i = 0; i < manager.getNumParameters(); ++i)
    {
        auto& p = *manager.getParameterAt (i);
        const int id = p.getId();
        // Only the previous, next and save entries hide their value, and only save cannot be
        // learned. The loop meets just the nine common parameters, as this test adds none.
        EXPECT_EQ (manager.showsValue (p), id != 100003 && id != 100004 && id != 100008) << id;
        EXPECT_EQ (manager.isMidiLearnable (p), id != 100008) << id;
        EXPECT_FALSE (manager.isExcludedFromPresets (id));
    }
}

TEST_F (ManagerFixture, FormatValueDefaultsToTextWithUnit)
{
    // The manager takes the object over below, but the pointer stays valid for as long as the
    // manager keeps it.
    auto* p = new FloatParameter (1, "Gain", 0.0f, 10.0f, 2.5f);
    p->setUnit (" dB");
    manager.addParameter (p);
    EXPECT_EQ (manager.formatValue (*p), "2.5 dB");
}

TEST_F (ManagerFixture, ListenersToAllAndToRanges)
{
    addNumbered();
    CallLog log;
    RecordingListener sync (log, "sync"), async (log, "async"), ranged (log, "ranged");

    manager.addListenerToAll (&sync);
    manager.addAsyncListenerToAll (&async);
    // The ranges cover 2, 3 and 8 to 11, but 10 and 11 do not exist, which leaves four parameters.
    // The last argument chooses the synchronous path.
    manager.addListenerToRanges (ranges ({{2, 4}, {8, 12}}), &ranged, true);

    // 50 differs from every starting value 0 to 9, so each of the ten writes notifies.
    for (int id = 0; id < 10; ++id)
        manager.getParameterById (id)->setIntValue (50, true);
    // Reaches the listeners attached to all parameters but lies outside the ranges, which is why
    // 11 calls are expected for one and 4 for the other.
    manager.getParameterById (CommonParameterId::presetName)->setValueFromText ("x", true);

    int syncCalls = 0, rangedCalls = 0;
    std::vector<int> rangedIds;
    for (auto& e : log.entries)
    {
        // The comparison counts as 0 or 1.
        syncCalls += e.listener == "sync";
        if (e.listener == "ranged")
            rangedIds.push_back (e.parameter->getId());
    }
    rangedCalls = (int)rangedIds.size();
    EXPECT_EQ (syncCalls, 11);
    EXPECT_EQ (rangedCalls, 4);
    EXPECT_EQ (rangedIds, (std::vector<int>{2, 3, 8, 9}));

    // Drops the synchronous entries, so the 11 left after the loop are asynchronous deliveries,
    // one for each changed parameter.
    log.clear();
    runMessageLoop();
    EXPECT_EQ (log.size(), 11u);

    manager.removeListenerFromAll (&sync);
    manager.removeAsyncListenerFromAll (&async);
    // Removing from all also detaches a listener that was added through ranges.
    manager.removeListenerFromAll (&ranged);
    log.clear();
    manager.getParameterById (3)->setIntValue (1, true);
    runMessageLoop();
    EXPECT_EQ (log.size(), 0u);

    RecordingListener late (log, "late");
    // False selects the asynchronous path, so the write below logs nothing until the delivery is
    // forced.
    manager.addListenerToRanges (ranges ({{0, 1}}), &late, false);
    manager.getParameterById (0)->setIntValue (9, true);
    EXPECT_EQ (log.size(), 0u); // asynchronous
    manager.getParameterById (0)->handleUpdateNowIfNeeded();
    EXPECT_EQ (log.events(), (std::vector<std::string>{"late:value"}));
}

//==============================================================================
TEST_F (ManagerFixture, FillPresetTakesExistingIdsOfTheRangesSortedById)
{
    addNumbered();
    Preset preset;
    // Filling replaces the parameter list, so this entry must be gone afterwards, while the name
    // of the preset is left alone.
    preset.addParameter (99, "stale");
    preset.name = "Keep";

    // Given out of order, and with 40 to 44 matching no parameter. The result is still sorted by
    // id and holds only the five that exist.
    manager.fillPreset (preset, ranges ({{7, 9}, {2, 4}, {100000, 100001}, {40, 45}}));
    ASSERT_EQ (preset.getNumParameters(), 5);
    const std::pair<int, const char*> expected[] = {{2, "2"}, {3, "3"}, {7, "7"}, {8, "8"}, {100000, "---"}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (preset.getParameterValue (i)->id, expected[i].first);
        EXPECT_EQ (preset.getParameterValue (i)->text, expected[i].second);
    }
    EXPECT_EQ (preset.name, "Keep");

    // Without ranges nothing is collected, but the old entries are cleared all the same.
    manager.fillPreset (preset, {});
    EXPECT_EQ (preset.getNumParameters(), 0);
}

TEST_F (ManagerFixture, ApplyPresetValuesOnlyInsideTheRanges)
{
    addNumbered();
    Preset preset;
    preset.addParameter (5, "77");
    preset.addParameter (30, "1");
    preset.addParameter (100000, "Name");
    // Text that is no number is still applied and reads as 0, so P3 goes from 3 to 0.
    preset.addParameter (3, "not a number");

    // An empty list of ranges selects nothing. It does not mean everything.
    manager.applyPresetValues (preset, {});
    EXPECT_EQ (manager.getParameterText (5), "5");

    // Covers ids 0 to 20, so the entries for 5 and 3 are applied, while 30 and 100000 lie outside.
    manager.applyPresetValues (preset, ranges ({{0, 21}}));
    EXPECT_EQ (manager.getParameterText (5), "77");
    EXPECT_EQ (manager.getParameterText (3), "0");
    EXPECT_EQ (manager.getParameterText (100000), "---");
}

// Callers have to pass ranges in ascending order. Both entries below lie in a given range and have
// a parameter, so only the order of the ranges decides which one is applied.
TEST_F (ManagerFixture, ApplyPresetValuesWalksRangesInAscendingOrder)
{
    addNumbered();
    Preset preset;
    preset.addParameter (2, "20");
    preset.addParameter (8, "80");

    // 2 lies in the second range, after one with a greater first id: skipped.
    manager.applyPresetValues (preset, ranges ({{6, 10}, {0, 4}}));
    EXPECT_EQ (manager.getParameterText (8), "80");
    EXPECT_EQ (manager.getParameterText (2), "2");
}

namespace
{
class ExcludingManager : public ParameterManager
{
public:
    ExcludingManager()
        : ParameterManager (nullptr, 0)
    {
    }
    // Hides id 4 from presets, though the parameter exists and lies inside the applied range.
    bool isExcludedFromPresets (int id) override { return id == 4; }
};
} // namespace

TEST (ParameterManagerPresets, ExcludedIdsAreNotApplied)
{
    ExcludingManager manager;
    manager.addParameter (new IntParameter (4, "Four", 0, 100, 4));
    manager.addParameter (new IntParameter (6, "Six", 0, 100, 6));
    Preset preset;
    preset.addParameter (4, "40");
    preset.addParameter (6, "60");

    CallLog log;
    RecordingListener listener (log, "L");
    // Listens to both parameters, so the single call expected below also shows that the excluded
    // one was not even touched for a moment.
    manager.addListenerToAll (&listener);
    manager.applyPresetValues (preset, ranges ({{0, 10}}));
    EXPECT_EQ (manager.getParameterText (4), "4");
    EXPECT_EQ (manager.getParameterText (6), "60");
    EXPECT_EQ (log.size(), 1u); // applied with notification
}

TEST_F (ManagerFixture, FillThenApplyRoundTripsTheValues)
{
    auto* f = new FloatParameter (1, "F", 0.0f, 1.0f, 0.3f);
    // Items are split at the semicolons and keep their spaces, so the default has to be written
    // with its leading space to match the second item.
    auto* e = new EnumParameter (2, "E", "Off; Mixed;On", " Mixed");
    auto* s = new StateParameter (3, "S", "On");
    manager.addParameter (f);
    manager.addParameter (e);
    manager.addParameter (s);

    Preset preset;
    manager.fillPreset (preset, ranges ({{0, 10}}));
    // Moves all three away from the stored values, so the checks below can pass only if applying
    // the preset brings them back.
    f->setValue (0.9f, false);
    e->setIntValue (0, false);
    s->setBoolValue (false, false);

    manager.applyPresetValues (preset, ranges ({{0, 10}}));
    // The value has travelled through the preset as text and must come back as the same number.
    EXPECT_FLOAT_EQ (f->getValue(), 0.3f);
    EXPECT_EQ (e->getText(), " Mixed");
    EXPECT_TRUE (s->getBoolValue());
}

//==============================================================================
namespace
{
// Its callback runs on whichever thread writes, possibly on several at once, so the counter is
// atomic.
class CountingListener : public Parameter::Listener
{
public:
    void parameterValueChanged (Parameter*) override { calls.fetch_add (1); }
    std::atomic<int> calls{0};
};
} // namespace

// Several writers through the manager while a reader looks values up and another thread
// adds parameters; run under ThreadSanitizer this shows the tables and values are guarded.
TEST_F (ManagerFixture, WritersAndReadersOnSeveralThreads)
{
    addNumbered();
    auto* text = manager.getParameterById (CommonParameterId::presetName);
    CountingListener listener;
    manager.addListenerToAll (&listener);

    constexpr int writers = 4;
    constexpr int rounds = 2000;
    std::atomic<bool> stop{false};
    std::atomic<int> readsDone{0};

    std::vector<std::thread> threads;
    // The writer's number is captured by value, because the loop variable changes while the
    // threads are already running.
    for (int w = 0; w < writers; ++w)
        threads.emplace_back (
            [&, w]
            {
                for (int r = 0; r < rounds; ++r)
                {
                    // In the same round the four writers pick different ids. With w = 3 and r = 8
                    // the id is 11 % 10 = 1. Over the rounds each writer visits all ten.
                    const int id = (w + r) % 10;
                    // Writes 1 to 100, inside the range the reader checks.
                    manager.setParameterValueFromText (id, juce::String ((r % 100) + 1));
                    manager.setParameterValueFromText (CommonParameterId::presetName, "W" + juce::String (w));
                    manager.setParameterBoolValue (CommonParameterId::settings, (r & 1) != 0);
                }
            });

    // Filled before the adder and the reader start, so both only read the shared array.
    juce::StringArray addedNames;
    for (int i = 0; i < 200; ++i)
        addedNames.add ("Added " + juce::String (i));

    std::thread adder (
        [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                // Ids 1000 to 1199 clash with none that exist, so all 200 must be accepted.
                manager.addParameter (new FloatParameter (1000 + i, addedNames[i], 0.0f, 1.0f, 0.5f));
                std::this_thread::yield();
            }
        });

    std::thread reader (
        [&]
        {
            while (!stop.load())
            {
                for (int id = 0; id < 10; ++id)
                {
                    // Needs no null check: these ids were added before any thread started, and
                    // nothing removes them.
                    auto* p = manager.getParameterById (id);
                    const int v = p->getIntValue();
                    EXPECT_GE (v, 0);
                    EXPECT_LE (v, 100);
                    EXPECT_EQ (manager.getParameterName (id), "P" + juce::String (id));
                    (void)manager.getParameterText (id);
                }
                // The text must be a complete one, either the initial "---" or what some writer
                // stored.
                const auto name = text->getText();
                EXPECT_TRUE (name == "---" || name.startsWith ("W")) << name;
                // Look up what the adder is adding right now.
                for (int i = 0; i < 200; ++i)
                {
                    // Null only means that the adder has not got this far. Once a name is found,
                    // the parameter behind it must already be complete, with the matching id.
                    if (auto* added = manager.getParameterByName (addedNames[i]))
                    {
                        EXPECT_EQ (added->getId(), 1000 + i);
                    }
                }
                for (int i = 0; i < 200; ++i)
                {
                    // The same check through the id, so both ways of looking up are exercised
                    // while they grow.
                    if (auto* added = manager.getParameterById (1000 + i))
                    {
                        EXPECT_EQ (added->getName(), addedNames[i]);
                    }
                }
                (void)manager.getNumParameters();
                // Counts full passes, so the main thread can tell that the reader has done at
                // least one.
                readsDone.fetch_add (1);
            }
        });

    for (auto& t : threads)
        t.join();
    adder.join();
    // On a loaded machine the writers can finish before the reader's first pass; it still
    // makes one against the final state.
    while (readsDone.load() == 0)
        std::this_thread::yield();
    // Set only after a pass has been counted. Without it the reader never ends and the join below
    // would hang.
    stop.store (true);
    reader.join();

    EXPECT_GT (listener.calls.load(), 0);
    // Nine common, ten numbered and 200 added parameters.
    EXPECT_EQ (manager.getNumParameters(), 19 + 200);
    EXPECT_NE (manager.getParameterByName ("Added 199"), nullptr);
    // Lets whatever the threads posted to the message loop run while the manager still exists.
    runMessageLoop();
}
