#pragma once
// The encoder's frame buffers, handed between the drawing threads and the encode thread: a free
// list (ready to draw into) and a buffered list (drawn, waiting to be written), each first in,
// first out and each under its own lock. No operation holds both locks.
#include "corvix/CXBitmapContext.h"

#include <deque>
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

    size_t freeCount() const;
    size_t bufferedCount() const;

private:
    mutable std::mutex freeLock_;
    std::deque<CGContextRef> freeImageContextArray_;
    mutable std::mutex bufferedLock_;
    std::deque<CGContextRef> bufferedImageContextArray_;
};
