/*
 * Checks how changes made away from the message thread reach asynchronous listeners. Such a write
 * calls synchronous listeners directly on the writing thread but only marks the asynchronous
 * delivery as deferred. A poll turns that mark into a posted message, which the message loop then
 * delivers; a write on the message thread posts straight away. The tests read the deferred and
 * pending states before running the loop, because running it moves them on.
 */
#include "support/MessageLoop.h"
#include "RecordingListener.h"

#include "parameters/FloatParameter.h"
#include "parameters/ParameterManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

using Strings = std::vector<std::string>;

namespace
{
// Lets the poller tick a few more times, so a second delivery would show.
void runMessageLoopForAFewTicks()
{
    runMessageLoopFor (4 * RealtimeUpdatePoller::intervalMs);
}

// Joins before returning, so the work is finished and its effects are visible to the test thread
// without further locking.
void onAnotherThread (const std::function<void()>& work)
{
    std::thread writer (work);
    writer.join();
}

// Both listeners write to one log, so its entries show the order between synchronous and
// asynchronous calls. The log is declared before the listeners that use it and so is destroyed
// after them.
struct ManagedFixture : public ::testing::Test
{
    ManagedFixture()
    {
        parameter = new FloatParameter (1, "Level", 0.0f, 1.0f, 0.0f);
        manager.addParameter (parameter);
        parameter->addListener (&sync);
        parameter->addAsyncListener (&async);
    }

    ParameterManager manager{nullptr, 0};
    FloatParameter* parameter = nullptr;
    CallLog log;
    RecordingListener sync{log, "sync"}, async{log, "async"};
};
} // namespace

TEST_F (ManagedFixture, ABurstFromAnotherThreadPostsNothingThereAndReachesTheMessageThreadOnce)
{
    std::thread::id writerId;
    onAnotherThread (
        [&]
        {
            writerId = std::this_thread::get_id();
            for (int i = 1; i <= 10; ++i)
                parameter->setValue ((float)i * 0.05f, true);
        });

    // Ten different values, 0.05 to 0.5, give ten synchronous calls. No loop has run yet, so no
    // asynchronous entry can be among them.
    ASSERT_EQ (log.size(), 10u) << "synchronous listeners hear each change at once";
    for (const auto& entry : log.entries)
        EXPECT_EQ (entry.thread, writerId);

    EXPECT_FALSE (parameter->isUpdatePending()) << "no message was posted from the writing thread";
    EXPECT_TRUE (parameter->isTriggerDeferred());
    // Emptied so that whatever arrives from here on is the asynchronous delivery alone.
    log.clear();

    ASSERT_TRUE (runMessageLoopUntil ([&] { return log.size() > 0; }));
    runMessageLoopForAFewTicks();

    ASSERT_EQ (log.events(), (Strings{"async:value"}));
    EXPECT_EQ (log.entries[0].thread, std::this_thread::get_id());
    EXPECT_EQ (log.entries[0].parameter, parameter);
    EXPECT_FALSE (parameter->isTriggerDeferred());
}

TEST_F (ManagedFixture, GesturesFromAnotherThreadKeepTheDeliveryOrder)
{
    // Without the synchronous listener the log holds asynchronous entries only, and waiting for
    // three of them is exact.
    parameter->removeListener (&sync);
    onAnotherThread (
        [&]
        {
            parameter->beginChangeGesture();
            parameter->setValue (0.7f, true);
            parameter->endChangeGesture();
        });

    EXPECT_FALSE (parameter->isUpdatePending());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return log.size() >= 3; }));
    runMessageLoopForAFewTicks();
    // The gesture began before the value was set, yet the value is delivered first: the order is
    // that of the delivery, not of the calls.
    EXPECT_EQ (log.events(), (Strings{"async:value", "async:began", "async:ended"}));
}

TEST_F (ManagedFixture, OnTheMessageThreadTheDeliveryIsPostedAtOnce)
{
    parameter->setValue (0.4f, true);
    EXPECT_TRUE (parameter->isUpdatePending());
    EXPECT_FALSE (parameter->isTriggerDeferred());

    // Delivers the pending update directly, so this test needs no message loop.
    parameter->handleUpdateNowIfNeeded();
    EXPECT_EQ (log.events(), (Strings{"sync:value", "async:value"}));
}

TEST_F (ManagedFixture, APollTurnsADeferredChangeIntoOnePostedDelivery)
{
    onAnotherThread ([&] { parameter->setValue (0.2f, true); });
    log.clear();

    // Polled by hand while no loop is running, so the step from deferred to pending can be seen on
    // its own.
    manager.getUpdatePoller().poll();
    EXPECT_TRUE (parameter->isUpdatePending());
    EXPECT_FALSE (parameter->isTriggerDeferred());

    manager.getUpdatePoller().poll(); // nothing new: nothing more
    runMessageLoop();
    EXPECT_EQ (log.events(), (Strings{"async:value"}));
}

TEST (RealtimeUpdatePoller, UpdatersOutliveOrPrecedeThePollerSafely)
{
    struct Counter : RealtimeAsyncUpdater
    {
        // JUCE asserts when an AsyncUpdater is destroyed with an update still pending, so it is
        // cancelled first.
        ~Counter() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { ++calls; }
        int calls = 0;
    };

    // Destroyed while its trigger waits: the poll that follows finds nothing.
    auto poller = std::make_unique<RealtimeUpdatePoller>();
    {
        Counter gone;
        poller->attach (gone);
        onAnotherThread ([&] { gone.triggerFromAnyThread(); });
        EXPECT_TRUE (gone.isTriggerDeferred());
    }
    poller->poll();

    // A poller that goes first leaves its updaters detached; they trigger directly.
    Counter survivor;
    poller->attach (survivor);
    poller.reset();
    EXPECT_EQ (survivor.getPoller(), nullptr);
    onAnotherThread ([&] { survivor.triggerFromAnyThread(); });
    EXPECT_TRUE (survivor.isUpdatePending());
    runMessageLoop();
    EXPECT_EQ (survivor.calls, 1);

    // Moving to another poller keeps a trigger that was waiting.
    RealtimeUpdatePoller first, second;
    first.attach (survivor);
    onAnotherThread ([&] { survivor.triggerFromAnyThread(); });
    second.attach (survivor);
    // The waiting trigger has moved along with the updater, so the old poller must post nothing;
    // only the second one does.
    first.poll();
    EXPECT_FALSE (survivor.isUpdatePending());
    second.poll();
    EXPECT_TRUE (survivor.isUpdatePending());
    runMessageLoop();
    // The count carries on from the 1 reached above, so 2 means exactly one more delivery.
    EXPECT_EQ (survivor.calls, 2);
}
