#pragma once
// A serial work queue on one long-lived thread. The shared queue renders the preview, the
// gallery hover previews and the export frames, so those renders never overlap.
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class OperationThreadQueue {
public:
    using Operation = std::function<void()>;

    // The process-wide queue, made on first use (thread-safe); never destroyed.
    static OperationThreadQueue* share();
    // A second, separate process-wide queue.
    static OperationThreadQueue* share2();

    OperationThreadQueue();
    // Runs what is still queued, then joins the thread.
    ~OperationThreadQueue();
    OperationThreadQueue(const OperationThreadQueue&) = delete;
    OperationThreadQueue& operator=(const OperationThreadQueue&) = delete;

    // Schedules the operation on the queue's thread and returns at once. Operations run one at
    // a time, each to its end, in the order they were added (from whichever thread).
    void addOperation(Operation operation);
    void addOperationWithBlock(Operation block) { addOperation(std::move(block)); }

    // Blocks until every operation added before the call has finished. On the queue's own
    // thread it returns at once (waiting there could never end).
    void waitUntilAllOperationsAreFinished();

    // Does nothing: operations once added always run.
    void cancelAllOperations() {}

    bool isQueueThread() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Operation> pending_;
    quint64 added_ = 0;
    quint64 finished_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

namespace ExtentionPrivate {

// Runs block; when it throws a std::exception, runs catchBlock (when given), logs
// "tryBlock <receiver> <exception> <call stack>" and swallows the exception. Anything else
// thrown passes on. Returns false when an exception was swallowed.
bool tryBlock(const std::function<void()>& block, const std::function<void()>& catchBlock = {},
              const QString& receiver = QString());

} // namespace ExtentionPrivate
