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

void append(std::mutex& lock, std::deque<CGContextRef>& list, const CGContextRef& context)
{
    if (!context)
        return;
    std::lock_guard guard(lock);
    list.push_back(context);
}

} // namespace

CGContextRef VCImagePool::getFreeImageContext()
{
    return takeFirst(freeLock_, freeImageContextArray_);
}

void VCImagePool::appendFreeImageContext(const CGContextRef& context)
{
    append(freeLock_, freeImageContextArray_, context);
}

CGContextRef VCImagePool::getBufferedImageContext()
{
    return takeFirst(bufferedLock_, bufferedImageContextArray_);
}

void VCImagePool::appendBufferedImageContext(const CGContextRef& context)
{
    append(bufferedLock_, bufferedImageContextArray_, context);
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
