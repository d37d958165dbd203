/*
 * Checks that a notification folds many calls of notify into one later callback, whichever thread
 * they come from. notify raises a pending flag and the delivery clears it; the tests force that
 * delivery by hand and count how often the callback ran.
 */
#include "parameters/AsyncNotification.h"

#include <gtest/gtest.h>
#include <thread>

// The tests run on the message thread; delivering the queued update here is what the
// message loop would do next.

TEST (AsyncNotification, ManyNotificationsGiveOneCall)
{
    AsyncNotification notification;
    int calls = 0;
    notification.callback = [&] { ++calls; };

    notification.notify();
    notification.notify();
    notification.notify();
    EXPECT_EQ (calls, 0) << "never delivered synchronously";

    notification.handleUpdateNowIfNeeded();
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (notification.pending.load(), 0);

    // Nothing was notified since the last delivery, so this one must not call again.
    notification.handleUpdateNowIfNeeded();
    EXPECT_EQ (calls, 1);
}

TEST (AsyncNotification, NotifyFromAnotherThreadRunsOnTheMessageThread)
{
    AsyncNotification notification;
    int calls = 0;
    bool onMessageThread = false;
    notification.callback = [&]
    {
        ++calls;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    };

    std::thread worker ([&] { notification.notify(); });
    // Joined first, so the notification is certain to be queued before the delivery below.
    worker.join();

    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    notification.handleUpdateNowIfNeeded();

    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (onMessageThread);
}

TEST (AsyncNotification, DestroyedWhilePendingNeverCalls)
{
    int calls = 0;

    {
        AsyncNotification notification;
        notification.callback = [&] { ++calls; };
        notification.notify();
    }

    EXPECT_EQ (calls, 0);
}

TEST (AsyncNotification, NotifyInsideTheCallbackGivesExactlyOneMoreDelivery)
{
    AsyncNotification notification;
    int calls = 0;
    notification.callback = [&]
    {
        // Notifies in the first run only, or each delivery would queue another. The flag has to be
        // cleared before the callback runs, otherwise this inner notification would be lost.
        if (++calls == 1)
            notification.notify();
    };

    notification.notify();
    notification.handleUpdateNowIfNeeded();
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (notification.pending.load(), 1);
    notification.handleUpdateNowIfNeeded();
    EXPECT_EQ (calls, 2);
    notification.handleUpdateNowIfNeeded();
    EXPECT_EQ (calls, 2);
}

TEST (AsyncNotification, EmptyCallbackStillClearsTheFlag)
{
    AsyncNotification notification;
    notification.notify();
    EXPECT_EQ (notification.pending.load(), 1);
    notification.handleUpdateNowIfNeeded();
    EXPECT_EQ (notification.pending.load(), 0);

    int calls = 0;
    notification.callback = [&] { ++calls; };
    // Called directly, past the updater's own check for a queued update, so the pending flag alone
    // keeps the callback from running.
    notification.handleAsyncUpdate();
    EXPECT_EQ (calls, 0) << "nothing pending, nothing to deliver";
}
