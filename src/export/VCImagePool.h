#pragma once
// The encoder's frame buffers, handed between the drawing threads and the encode thread: a free
// list (ready to draw into) and a buffered list (drawn, waiting to be written), each first in,
// first out and each under its own lock. No operation holds both locks. A taker may wait for a
// buffer on the list's condition instead of polling; wakeWaiters() makes every waiter look at
// its stop test again (after a cancel).
#include "corvix/CXBitmapContext.h"
#include "corvix/CXVideoFrame.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The two lists for buffers of any kind (held by shared pointer; a null one is ignored).
template <class Buffer>
class VCBufferLists {
public:
    VCBufferLists() = default;
    VCBufferLists(const VCBufferLists&) = delete;
    VCBufferLists& operator=(const VCBufferLists&) = delete;

    // The oldest free buffer, taken out of the list; none when the list is empty.
    Buffer takeFree() { return take(free_); }
    void appendFree(const Buffer& buffer) { append(free_, buffer); }
    Buffer takeBuffered() { return take(buffered_); }
    void appendBuffered(const Buffer& buffer) { append(buffered_, buffer); }

    // The oldest free buffer, waiting until there is one; none once stop answers true.
    Buffer waitForFree(const std::function<bool()>& stop)
    {
        std::unique_lock lock(free_.lock);
        free_.changed.wait(lock, [&] { return !free_.items.empty() || stop(); });
        if (stop() || free_.items.empty())
            return nullptr;
        Buffer buffer = std::move(free_.items.front());
        free_.items.pop_front();
        return buffer;
    }
    // Waits until a buffer is in the buffered list (true) or stop answers true (false); takes nothing.
    bool waitForBuffered(const std::function<bool()>& stop)
    {
        std::unique_lock lock(buffered_.lock);
        buffered_.changed.wait(lock, [&] { return !buffered_.items.empty() || stop(); });
        return !buffered_.items.empty();
    }
    // After a change that a waiter's stop test reads.
    void wakeWaiters()
    {
        // Taking each lock once orders the change before a waiter's next look at its stop test.
        for (List* list : {&free_, &buffered_}) {
            {
                std::lock_guard guard(list->lock);
            }
            list->changed.notify_all();
        }
    }
    // Empties the buffered list, then the free list; the buffers are released outside the locks.
    void clear()
    {
        std::deque<Buffer> buffered, freeList;
        {
            std::lock_guard guard(buffered_.lock);
            buffered.swap(buffered_.items);
        }
        {
            std::lock_guard guard(free_.lock);
            freeList.swap(free_.items);
        }
    }
    size_t freeCount() const { return count(free_); }
    size_t bufferedCount() const { return count(buffered_); }

private:
    struct List {
        mutable std::mutex lock;
        std::condition_variable changed;
        std::deque<Buffer> items;
    };
    static Buffer take(List& list)
    {
        std::lock_guard guard(list.lock);
        if (list.items.empty())
            return nullptr;
        Buffer buffer = std::move(list.items.front());
        list.items.pop_front();
        return buffer;
    }
    static void append(List& list, const Buffer& buffer)
    {
        if (!buffer)
            return;
        {
            std::lock_guard guard(list.lock);
            list.items.push_back(buffer);
        }
        list.changed.notify_all();
    }
    static size_t count(const List& list)
    {
        std::lock_guard guard(list.lock);
        return list.items.size();
    }

    List free_;
    List buffered_;
};

// The bitmap contexts frames are drawn into.
class VCImagePool : public VCBufferLists<CGContextRef> {
public:
    CGContextRef getFreeImageContext() { return takeFree(); }
    void appendFreeImageContext(const CGContextRef& context) { appendFree(context); }
    CGContextRef getBufferedImageContext() { return takeBuffered(); }
    void appendBufferedImageContext(const CGContextRef& context) { appendBuffered(context); }
    void clearPool() { clear(); }
    CGContextRef waitForFreeImageContext(const std::function<bool()>& stop) { return waitForFree(stop); }
    bool waitForBufferedImageContext(const std::function<bool()>& stop) { return waitForBuffered(stop); }
};

// Finished pictures, converted for the encoder, waiting to be written (buffered) or to be filled
// again (free).
using VCFrameQueue = VCBufferLists<CXVideoFrameRef>;
