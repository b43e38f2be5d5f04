#pragma once
// The encoder's frame buffers, handed between the drawing threads and the encode thread: a free
// list (ready to draw into) and a buffered list (drawn, waiting to be written), each first in,
// first out and each under its own lock. No operation holds both locks. A taker may wait for a
// context on the list's condition instead of polling; wakeWaiters() makes every waiter look at
// its stop test again (after a cancel).
#include "corvix/CXBitmapContext.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class VCImagePool {
public:
    VCImagePool() = default;
    VCImagePool(const VCImagePool&) = delete;
    VCImagePool& operator=(const VCImagePool&) = delete;

    // The oldest free context, taken out of the list; none when the list is empty.
    CGContextRef getFreeImageContext();
    // A null context is ignored.
    void appendFreeImageContext(const CGContextRef& context);
    CGContextRef getBufferedImageContext();
    void appendBufferedImageContext(const CGContextRef& context);
    // Empties the buffered list, then the free list.
    void clearPool();

    // The oldest free context, waiting until there is one; none once stop answers true.
    CGContextRef waitForFreeImageContext(const std::function<bool()>& stop);
    // Waits until a drawn context is queued (true) or stop answers true (false); takes nothing.
    bool waitForBufferedImageContext(const std::function<bool()>& stop);
    // After a change that a waiter's stop test reads.
    void wakeWaiters();

    size_t freeCount() const;
    size_t bufferedCount() const;

private:
    mutable std::mutex freeLock_;
    std::condition_variable freeChanged_;
    std::deque<CGContextRef> freeImageContextArray_;
    mutable std::mutex bufferedLock_;
    std::condition_variable bufferedChanged_;
    std::deque<CGContextRef> bufferedImageContextArray_;
};
