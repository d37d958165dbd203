/*
 * Checks how a parameter tells its listeners about value changes and gestures. The tests attach
 * recording listeners that share one log, change the parameter, and compare the log with strings
 * such as "A:value". A synchronous listener is in the log as soon as the setter returns, while an
 * asynchronous one appears only once the message loop has run or handleUpdateNowIfNeeded has
 * forced the pending delivery. Later tests remove listeners during a callback, destroy a parameter
 * while a delivery is pending, and run several parameter kinds through the same sequence of
 * writes.
 */
#include "support/MessageLoop.h"
#include "RecordingListener.h"

#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/StringParameter.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>

using Strings = std::vector<std::string>;

namespace
{
// The log is declared before the listeners because each of them keeps a reference to it, and
// members are built in declaration order and destroyed in reverse.
struct ListenerFixture : public ::testing::Test
{
    FloatParameter parameter{1, "Level", 0.0f, 1.0f, 0.0f};
    CallLog log;
    RecordingListener syncA{log, "A"}, syncB{log, "B"}, syncC{log, "C"};
    RecordingListener async{log, "async"};
};
} // namespace

TEST_F (ListenerFixture, SynchronousListenersHearEachChangeAtOnceFromLastToFirst)
{
    parameter.addListener (&syncA);
    parameter.addListener (&syncB);
    parameter.addListener (&syncC);

    parameter.setValue (0.5f, true);
    EXPECT_EQ (log.events(), (Strings{"C:value", "B:value", "A:value"}));

    log.clear();
    // Both gesture events use the same last-to-first order, and a begin has reached all three
    // listeners before the end reaches the first.
    parameter.beginChangeGesture();
    parameter.endChangeGesture();
    EXPECT_EQ (log.events(), (Strings{"C:began", "B:began", "A:began", "C:ended", "B:ended", "A:ended"}));
}

TEST_F (ListenerFixture, WritingTheSameValueOrWithoutNotifyTellsNobody)
{
    parameter.addListener (&syncA);
    parameter.addAsyncListener (&async);
    // 0.25 differs from the initial 0, so both listeners hear it. Forcing the pending delivery
    // before the log is cleared keeps it from showing up in the checks below.
    parameter.setValue (0.25f, true);
    parameter.handleUpdateNowIfNeeded();
    log.clear();

    // With a range of 0 to 1, the plain value, the normalised value and the text all mean the
    // stored 0.25, so asking for notification has no effect.
    parameter.setValue (0.25f, true);
    parameter.setNormalisedValue (0.25f, true);
    parameter.setValueFromText ("0.25", true);
    // This one is a real change, but without notify it must neither call listeners nor leave an
    // update pending. The new value is stored all the same.
    parameter.setValue (0.75f, false);
    EXPECT_FALSE (parameter.isUpdatePending());
    runMessageLoop();
    EXPECT_EQ (log.size(), 0u);
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.75f);
}

TEST_F (ListenerFixture, AsynchronousListenersHearABurstOnceOnTheMessageThread)
{
    parameter.addListener (&syncA);
    parameter.addAsyncListener (&async);

    // Starts at 1 because 0 * 0.05 would repeat the initial value and tell nobody. The ten writes
    // run from 0.05 to 0.5 and each differs from the one before.
    for (int i = 1; i <= 10; ++i)
        parameter.setValue ((float)i * 0.05f, true);

    EXPECT_EQ (log.size(), 10u);
    log.clear();

    runMessageLoop();
    // Ten changes collapse into one delivery. ASSERT stops the test here if the log is empty,
    // since the next lines read entry 0.
    ASSERT_EQ (log.events(), (Strings{"async:value"}));
    EXPECT_EQ (log.entries[0].thread, std::this_thread::get_id());
    EXPECT_EQ (log.entries[0].parameter, &parameter);
}

TEST_F (ListenerFixture, AsynchronousDeliveryOrderIsValueBeganEnded)
{
    parameter.addAsyncListener (&async);

    parameter.endChangeGesture(); // without a begin: ignored
    parameter.beginChangeGesture();
    parameter.beginChangeGesture(); // second begin: ignored
    // The value changes after the gesture began, yet it is delivered first: pending events go out
    // by kind, not in the order they happened.
    parameter.setValue (0.9f, true);
    parameter.endChangeGesture();
    parameter.endChangeGesture();

    // Delivers what is pending right here, without running the message loop.
    parameter.handleUpdateNowIfNeeded();
    EXPECT_EQ (log.events(), (Strings{"async:value", "async:began", "async:ended"}));
    EXPECT_FALSE (parameter.isInGesture());
}

TEST_F (ListenerFixture, RepeatedGestureCallsTellNobody)
{
    parameter.addListener (&syncA);
    parameter.endChangeGesture();
    EXPECT_EQ (log.size(), 0u);
    // The gesture is left open on purpose of the check below: the second begin adds no event and
    // does not close it.
    parameter.beginChangeGesture();
    parameter.beginChangeGesture();
    EXPECT_EQ (log.events(), (Strings{"A:began"}));
    EXPECT_TRUE (parameter.isInGesture());
}

TEST_F (ListenerFixture, SynchronousListenersRunOnTheWritingThread)
{
    parameter.addListener (&syncA);
    parameter.addAsyncListener (&async);

    std::thread writer ([this] { parameter.setValue (0.3f, true); });
    // Read before join, because a joined std::thread no longer reports the id it ran under.
    const auto writerId = writer.get_id();
    writer.join();

    // The writer has finished, so the synchronous call is complete, but the asynchronous one still
    // waits for the message loop.
    ASSERT_EQ (log.events(), (Strings{"A:value"}));
    EXPECT_EQ (log.entries[0].thread, writerId);

    runMessageLoop();
    // The log was not cleared, so the asynchronous entry is the second one, at index 1.
    ASSERT_EQ (log.events(), (Strings{"A:value", "async:value"}));
    EXPECT_EQ (log.entries[1].thread, std::this_thread::get_id());
}

TEST_F (ListenerFixture, ListenersAreNotAddedTwiceNorWhenNull)
{
    parameter.addListener (&syncA);
    parameter.addListener (&syncA);
    parameter.addListener (nullptr);
    parameter.addAsyncListener (nullptr);
    parameter.removeListener (&syncB); // absent: nothing
    parameter.setValue (1.0f, true);
    EXPECT_EQ (log.events(), (Strings{"A:value"}));
}

TEST_F (ListenerFixture, AListenerInBothListsIsToldOnEachPath)
{
    parameter.addListener (&syncA);
    parameter.addAsyncListener (&syncA);
    // The two lists are independent: one entry comes from inside this call, the other from the
    // forced delivery after it.
    parameter.setValue (1.0f, true);
    parameter.handleUpdateNowIfNeeded();
    EXPECT_EQ (log.events(), (Strings{"A:value", "A:value"}));
}

TEST_F (ListenerFixture, RemovedAsyncListenerHearsNothing)
{
    parameter.addAsyncListener (&async);
    parameter.setValue (1.0f, true);
    // The change is already pending when the listener leaves. What counts is who is in the list at
    // delivery, not who was there when the value changed.
    parameter.removeAsyncListener (&async);
    runMessageLoop();
    EXPECT_EQ (log.size(), 0u);
}

namespace
{
// Removes itself (and optionally another listener) from inside its callback.
class SelfRemovingListener : public Parameter::Listener
{
public:
    SelfRemovingListener (CallLog& logToUse, Parameter::Listener* alsoRemove = nullptr)
        : log (logToUse)
        , other (alsoRemove)
    {
    }

    // Logs first, so the call that leads to the removal is itself visible in the log.
    void parameterValueChanged (Parameter* p) override
    {
        log.add ({"self", "value", p, std::this_thread::get_id()});
        p->removeListener (this);
        if (other != nullptr)
            p->removeListener (other);
    }

private:
    CallLog& log;
    // Null means that the listener removes only itself.
    Parameter::Listener* other;
};
} // namespace

TEST_F (ListenerFixture, AListenerMayRemoveItselfDuringTheCall)
{
    SelfRemovingListener self (log);
    parameter.addListener (&syncA);
    parameter.addListener (&syncB);
    parameter.addListener (&self);
    parameter.addListener (&syncC);

    // The call order is C, self, B, A. Self leaves in the middle of the walk, and B and A must
    // still be reached exactly once.
    parameter.setValue (0.1f, true);
    EXPECT_EQ (log.events(), (Strings{"C:value", "self:value", "B:value", "A:value"}));

    log.clear();
    parameter.setValue (0.2f, true);
    EXPECT_EQ (log.events(), (Strings{"C:value", "B:value", "A:value"}));
}

TEST_F (ListenerFixture, ListenersRemovedDuringTheCallAreSkipped)
{
    // Added last, so it is called first and can take A out before the walk gets there.
    SelfRemovingListener self (log, &syncA);
    parameter.addListener (&syncA);
    parameter.addListener (&syncB);
    parameter.addListener (&self);

    parameter.setValue (0.1f, true);
    // A is gone before its turn; B, added before the remover, is still called.
    EXPECT_EQ (log.events(), (Strings{"self:value", "B:value"}));
    log.clear();
    parameter.setValue (0.2f, true);
    EXPECT_EQ (log.events(), (Strings{"B:value"}));
}

TEST (ParameterLifetime, DestroyingAParameterWithAPendingDeliveryCancelsIt)
{
    CallLog log;
    RecordingListener async (log, "async");
    auto parameter = std::make_unique<IntParameter> (1, "Steps", 0, 10, 0);
    parameter->addAsyncListener (&async);
    // The change leaves a delivery pending, and the parameter is destroyed before the message loop
    // can run it. The listener and the log live on, so a late delivery would be recorded.
    parameter->setIntValue (4, true);
    parameter.reset();
    runMessageLoop();
    EXPECT_EQ (log.size(), 0u);
}

TEST (ParameterText, TextWithUnitJoinsTextAndLabelDirectly)
{
    FloatParameter spaced (1, "Cutoff", 0.0f, 20000.0f, 440.0f);
    // The label brings its own space, since none is inserted: "440" and " Hz" give "440 Hz", while
    // "50" and "%" give "50%".
    spaced.setUnit (" Hz");
    FloatParameter joined (2, "Mix", 0.0f, 100.0f, 50.0f);
    joined.setUnit ("%");
    EXPECT_EQ (spaced.getTextWithUnit(), "440 Hz");
    EXPECT_EQ (joined.getTextWithUnit(), "50%");
}

TEST (ParameterKinds, EveryKindNotifiesOnlyOnRealChanges)
{
    // One table over every kind: a change notifies once, a repeat of it nobody.
    CallLog log;
    RecordingListener listener (log, "L");

    std::vector<std::unique_ptr<Parameter>> kinds;
    // The starting values matter: normalised 1 has to be a change for each kind, or the first
    // write below would leave the log empty.
    kinds.emplace_back (new FloatParameter (1, "f", 0.0f, 1.0f, 0.0f));
    kinds.emplace_back (new IntParameter (2, "i", 0, 10, 0));
    kinds.emplace_back (new EnumParameter (3, "e", "a;b;c", "a"));
    kinds.emplace_back (new NoteParameter (4, "n", "C-0"));
    kinds.emplace_back (new BoolParameter (5, "b", false));
    kinds.emplace_back (new StateParameter (6, "s", "Off"));
    kinds.emplace_back (new StringParameter (7, "t", ""));

    for (auto& p : kinds)
    {
        // Names the kind in failure messages, which would otherwise look alike for all passes of
        // the loop.
        SCOPED_TRACE (p->getName());
        p->addListener (&listener);
        log.clear();

        p->setNormalisedValue (1.0f, true);
        p->setNormalisedValue (1.0f, true);
        EXPECT_EQ (log.size(), 1u);

        // Moves away from the value set above, so the first of these two writes adds the second
        // entry and the repeat adds none.
        p->setBoolValue (false, true);
        p->setBoolValue (false, true);
        EXPECT_EQ (log.size(), 2u);

        // Writing a parameter's own text back must give the same value, so it does not count as a
        // change.
        const auto text = p->getText();
        p->setValueFromText (text, true);
        EXPECT_EQ (log.size(), 2u);

        p->setIntValue (1, false);
        EXPECT_EQ (log.size(), 2u);
        p->removeListener (&listener);
    }
}
