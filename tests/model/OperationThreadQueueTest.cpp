/*
 * Exercises a queue that runs posted callables on one worker thread, and a helper that turns
 * exceptions into a logged failure. The queue tests post lambdas that write to locals captured by
 * reference, then wait for the queue to drain or poll a flag before reading them. That wait is
 * therefore both the behaviour under test and what makes it valid to read plain, unlocked
 * containers. The last test swaps in its own Qt message handler to see what the helper logs.
 */
#include "model/OperationThreadQueue.h"

#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(OperationThreadQueueTest, OperationsFromTwoThreadsRunOneAtATimeInTheOrderAdded)
{
    OperationThreadQueue queue;
    std::mutex orderMutex; // makes "the order of the addOperation calls" observable
    int nextTicket = 0;
    std::vector<int> ran;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::set<std::thread::id> threads;

    auto producer = [&] {
        for (int i = 0; i < 200; ++i) {
            // Taking the ticket and posting it under one lock makes ticket order equal posting
            // order. Without it a thread could draw ticket 5 and post it after the other thread
            // had posted 6.
            std::lock_guard lock(orderMutex);
            const int ticket = nextTicket++;
            queue.addOperation([&, ticket] {
                const int now = ++running;
                int seen = maxRunning.load();
                // A failed exchange reloads seen, so the loop ends once the stored maximum is at
                // least now.
                while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {}
                // Eight of the 400 operations (0, 50, up to 350) pause while counted as running,
                // giving an overlap time to show.
                if (ticket % 50 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ran.push_back(ticket); // only the queue's thread touches it
                threads.insert(std::this_thread::get_id());
                --running;
            });
        }
    };
    std::thread a(producer), b(producer);
    a.join();
    b.join();
    queue.waitUntilAllOperationsAreFinished();

    ASSERT_EQ(ran.size(), 400u);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(ran[size_t(i)], i);
    EXPECT_EQ(maxRunning.load(), 1);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(OperationThreadQueueTest, WaitReturnsOnlyAfterEarlierOperationsFinished)
{
    OperationThreadQueue queue;
    std::atomic<bool> done{false};
    queue.addOperationWithBlock([&] {
        // The pause leaves a wait that returns too early time to find done still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        done = true;
    });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(done.load());
}

TEST(OperationThreadQueueTest, WaitWhenIdleReturnsPromptly)
{
    OperationThreadQueue queue;
    // This first wait stays outside the timer, so any start-up cost is not measured.
    queue.waitUntilAllOperationsAreFinished();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 10; ++i)
        queue.waitUntilAllOperationsAreFinished();
    // Ten idle waits; generous bound so a loaded machine does not fail it.
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(OperationThreadQueueTest, WaitFromTheQueuesOwnThreadDoesNotDeadlock)
{
    OperationThreadQueue queue;
    std::atomic<bool> returned{false};
    std::atomic<bool> onQueue{false};
    queue.addOperation([&] {
        onQueue = queue.isQueueThread();
        queue.addOperation([] {});
        // Called while this operation is unfinished and another is queued behind it. Blocking for
        // either would never end, because the thread that has to run them is the one waiting.
        queue.waitUntilAllOperationsAreFinished();
        returned = true;
    });
    EXPECT_TRUE(testsupport::waitFor([&] { return returned.load(); }, 5000));
    EXPECT_TRUE(onQueue.load());
    EXPECT_FALSE(queue.isQueueThread());
}

TEST(OperationThreadQueueTest, AThrowingOperationDoesNotStopTheQueue)
{
    OperationThreadQueue queue;
    std::atomic<bool> later{false};
    // An exception that left the worker thread's function would terminate the whole program.
    queue.addOperation([] { throw std::runtime_error("render failed"); });
    queue.addOperation([&] { later = true; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(later.load());
}

TEST(OperationThreadQueueTest, ShareIsOneQueueEvenWhenFirstCalledFromManyThreads)
{
    std::vector<OperationThreadQueue*> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a vector sized beforehand, so no lock is needed,
    // and the joins make the results visible.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = OperationThreadQueue::share(); });
    for (auto& t : threads)
        t.join();
    for (auto* q : seen)
        EXPECT_EQ(q, seen[0]);
    EXPECT_NE(OperationThreadQueue::share2(), OperationThreadQueue::share());

    std::atomic<bool> ran{false};
    OperationThreadQueue::share()->addOperation([&] { ran = true; });
    OperationThreadQueue::share()->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ran.load());
}

TEST(OperationThreadQueueTest, DestroyingAQueueRunsWhatIsQueued)
{
    // Declared outside the inner scope so that it outlives the queue, whose destructor still runs
    // operations that increment it.
    std::atomic<int> count{0};
    {
        OperationThreadQueue queue;
        for (int i = 0; i < 20; ++i)
            queue.addOperation([&] { ++count; });
    }
    EXPECT_EQ(count.load(), 20);
}

namespace {
// Global because a Qt message handler is a plain function pointer and cannot capture.
QStringList g_logged;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_logged.append(message);
}
} // namespace

TEST(TryBlockTest, CatchesStandardExceptionsAndPassesOthersOn)
{
    bool caught = false;
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const bool result = ExtentionPrivate::tryBlock([] { throw std::logic_error("bad frame"); }, [&] { caught = true; },
                                                   "receiver");
    // Restored before the assertions, since a failing ASSERT returns from the test at once.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(result);
    EXPECT_TRUE(caught);
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_TRUE(g_logged[0].startsWith("tryBlock receiver bad frame ")) << g_logged[0].toStdString();

    caught = false;
    EXPECT_TRUE(ExtentionPrivate::tryBlock([] {}, [&] { caught = true; }));
    EXPECT_FALSE(caught);

    // An int does not derive from std::exception, so it reaches the caller.
    EXPECT_THROW(ExtentionPrivate::tryBlock([] { throw 42; }), int);
}
