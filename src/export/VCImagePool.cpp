/*
 * Moves frame buffers between two queues, free and buffered, so that drawing and writing can run
 * on different threads. A buffer is in neither queue while someone works on it, and whoever took
 * it has to append it again. Takers either get null at once or sleep on the queue's condition
 * until a buffer or a stop arrives.
 */
#include "export/VCImagePool.h"

namespace {

CGContextRef takeFirst(std::mutex& lock, std::deque<CGContextRef>& list)
{
    std::lock_guard guard(lock);
    if (list.empty())
        return nullptr;
    CGContextRef context = std::move(list.front());
    list.pop_front();
    return context;
}

void append(std::mutex& lock, std::condition_variable& changed, std::deque<CGContextRef>& list,
            const CGContextRef& context)
{
    if (!context)
        return;
    {
        std::lock_guard guard(lock);
        list.push_back(context);
    }
    // Notified after the lock is released, so that a woken waiter does not run straight into it.
    changed.notify_all();
}

} // namespace

CGContextRef VCImagePool::getFreeImageContext()
{
    return takeFirst(freeLock_, freeImageContextArray_);
}

void VCImagePool::appendFreeImageContext(const CGContextRef& context)
{
    append(freeLock_, freeChanged_, freeImageContextArray_, context);
}

CGContextRef VCImagePool::getBufferedImageContext()
{
    return takeFirst(bufferedLock_, bufferedImageContextArray_);
}

void VCImagePool::appendBufferedImageContext(const CGContextRef& context)
{
    append(bufferedLock_, bufferedChanged_, bufferedImageContextArray_, context);
}

void VCImagePool::clearPool()
{
    // Released outside the locks: a context may be large.
    std::deque<CGContextRef> buffered, freeList;
    {
        std::lock_guard guard(bufferedLock_);
        buffered.swap(bufferedImageContextArray_);
    }
    {
        std::lock_guard guard(freeLock_);
        freeList.swap(freeImageContextArray_);
    }
}

size_t VCImagePool::freeCount() const
{
    std::lock_guard guard(freeLock_);
    return freeImageContextArray_.size();
}

size_t VCImagePool::bufferedCount() const
{
    std::lock_guard guard(bufferedLock_);
    return bufferedImageContextArray_.size();
}

// The stop test runs with the list's lock held, so it must not call back into the free list.
CGContextRef VCImagePool::waitForFreeImageContext(const std::function<bool()>& stop)
{
    std::unique_lock lock(freeLock_);
    freeChanged_.wait(lock, [&] { return !freeImageContextArray_.empty() || stop(); });
    // A stop wins even when a context is free.
    if (stop() || freeImageContextArray_.empty())
        return nullptr;
    CGContextRef context = std::move(freeImageContextArray_.front());
    freeImageContextArray_.pop_front();
    return context;
}

bool VCImagePool::waitForBufferedImageContext(const std::function<bool()>& stop)
{
    std::unique_lock lock(bufferedLock_);
    bufferedChanged_.wait(lock, [&] { return !bufferedImageContextArray_.empty() || stop(); });
    // Here a buffered context wins over a stop. It stays in the list, so the caller still has to
    // take it.
    return !bufferedImageContextArray_.empty();
}

void VCImagePool::wakeWaiters()
{
    // Taking each lock once orders the change before a waiter's next look at its stop test.
    {
        std::lock_guard guard(freeLock_);
    }
    freeChanged_.notify_all();
    {
        std::lock_guard guard(bufferedLock_);
    }
    bufferedChanged_.notify_all();
}
