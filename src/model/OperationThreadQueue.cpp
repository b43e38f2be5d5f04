#include "model/OperationThreadQueue.h"

#include <QLoggingCategory>
#include <typeinfo>

Q_LOGGING_CATEGORY(lcRenderThread, "studio.model.renderthread")

OperationThreadQueue* OperationThreadQueue::share()
{
    // A function-local static is initialised exactly once even under concurrent first calls.
    // It is never destroyed: render work may still be queued at exit.
    static OperationThreadQueue* queue = new OperationThreadQueue;
    return queue;
}

OperationThreadQueue* OperationThreadQueue::share2()
{
    static OperationThreadQueue* queue = new OperationThreadQueue;
    return queue;
}

OperationThreadQueue::OperationThreadQueue() : thread_([this] { run(); })
{
}

OperationThreadQueue::~OperationThreadQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

void OperationThreadQueue::addOperation(Operation operation)
{
    if (!operation)
        return;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(operation));
        ++added_;
    }
    wake_.notify_one();
}

void OperationThreadQueue::waitUntilAllOperationsAreFinished()
{
    if (isQueueThread())
        return;
    std::unique_lock lock(mutex_);
    const quint64 target = added_;
    done_.wait(lock, [&] { return finished_ >= target; });
}

bool OperationThreadQueue::isQueueThread() const
{
    return std::this_thread::get_id() == thread_.get_id();
}

void OperationThreadQueue::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        if (pending_.empty())
            return; // stopping, nothing left
        Operation op = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        // An escaping exception would end the process; an operation's failure must not.
        try {
            ExtentionPrivate::tryBlock(op, {}, QStringLiteral("OperationThreadQueue"));
        } catch (...) {
            qCWarning(lcRenderThread) << "an operation of the render thread threw an unknown exception";
        }
        op = nullptr; // release captures outside the lock
        lock.lock();
        ++finished_;
        done_.notify_all();
    }
}

namespace ExtentionPrivate {

bool tryBlock(const std::function<void()>& block, const std::function<void()>& catchBlock, const QString& receiver)
{
    if (!block)
        return true;
    try {
        block();
        return true;
    } catch (const std::exception& e) {
        if (catchBlock)
            catchBlock();
        // No portable call-stack symbols; the exception's type stands in for them.
        qCWarning(lcRenderThread).noquote()
            << QStringLiteral("tryBlock %1 %2 %3")
                   .arg(receiver, QString::fromUtf8(e.what()), QString::fromLatin1(typeid(e).name()));
        return false;
    }
}

} // namespace ExtentionPrivate
