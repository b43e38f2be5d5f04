/*
 * Checks timers, modal loops and calls handed to the main thread, which all depend on a running
 * event loop. The tests start work, let the loop turn through a wait or a modal session, then look
 * at counters and flags set by the closures.
 */
#include "support/TestSupport.h"
#include "foundation/MainThread.h"
#include "appkit/ModalSession.h"
#include "foundation/RunLoopTimer.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>

TEST(RunLoopTimer, OneShotFiresOnceRepeatingUntilInvalidated)
{
    int once = 0, repeated = 0;
    auto oneShot = RunLoopTimer::scheduledTimer(0.005, false, [&](RunLoopTimer&) { ++once; });
    auto repeating = RunLoopTimer::scheduledTimer(0.005, true, [&](RunLoopTimer& t) {
        if (++repeated == 4)
            t.invalidate();
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return repeated == 4; }));
    // Six more 5 ms periods pass before events are handled, so a timer that was still running
    // would raise one of the counts.
    QThread::msleep(30);
    QCoreApplication::processEvents();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 4);
    EXPECT_FALSE(oneShot->isValid());
    EXPECT_FALSE(repeating->isValid());

    // Destroying a timer stops it.
    int never = 0;
    // The returned handle is destroyed within this statement, before the loop can turn, so the
    // callback must not run even once.
    RunLoopTimer::scheduledTimer(0.001, true, [&](RunLoopTimer&) { ++never; }).reset();
    QThread::msleep(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(never, 0);
}

TEST(RunLoopTimer, KeepsFiringInsideAModalLoop)
{
    QWidget window;
    int ticks = 0;
    RunLoopTimer meter(0.005, true, [&](RunLoopTimer&) { ++ticks; });
    // The delayed call ends the modal loop after 60 ms. That is about twelve periods of 5 ms, so
    // asking for three ticks leaves room for a slow machine.
    performAfterDelay(&window, 0.06, [] { ModalSession::stopModal(0); });
    EXPECT_EQ(ModalSession::runModalForWindow(&window), 0);
    EXPECT_GE(ticks, 3);
}

TEST(MainThread, HopsFromAWorkerWithAndWithoutWaiting)
{
    std::atomic<bool> waitedResult{false};
    std::atomic<bool> queued{false};
    std::atomic<bool> workerDone{false};
    detachNewThread([&] {
        bool value = false;
        performOnMainThread([&] { value = isMainThread(); }, true);
        // A plain bool is enough for value, since the worker is blocked while the main thread
        // writes it.
        waitedResult = value; // set before the call returned
        performOnMainThread([&] { queued = isMainThread(); }, false);
        workerDone = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return workerDone && queued; }));
    EXPECT_TRUE(waitedResult);
    EXPECT_TRUE(waitForDetachedThreads(2000));
    EXPECT_EQ(runningDetachedThreads(), 0);

    // From the main thread: waiting runs inline, not waiting runs on a later turn.
    bool inlineRan = false, laterRan = false;
    performOnMainThread([&] { inlineRan = true; }, true);
    EXPECT_TRUE(inlineRan);
    performOnMainThread([&] { laterRan = true; }, false);
    // The closure must still be pending here; it runs once the wait below lets the loop turn.
    EXPECT_FALSE(laterRan);
    EXPECT_TRUE(testsupport::waitFor([&] { return laterRan; }));
}
