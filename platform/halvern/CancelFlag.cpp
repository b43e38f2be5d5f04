/*
 * The flag and the wake-ups share one lock, so a waiter that registers while set() runs is woken
 * by set()'s loop or by its own constructor.
 */
#include "halvern/CancelFlag.h"

namespace halvern {

void CancelFlag::set()
{
    std::lock_guard guard(lock_);
    set_.store(true);
    for (const auto& [id, wakeUp] : wakeUps_)
        wakeUp();
}

CancelFlag::Registration::Registration(const CancelFlag& flag, WakeUp wakeUp) : flag_(flag)
{
    std::lock_guard guard(flag_.lock_);
    id_ = flag_.nextId_++;
    if (flag_.set_.load())
        wakeUp();
    flag_.wakeUps_.emplace(id_, std::move(wakeUp));
}

CancelFlag::Registration::~Registration()
{
    std::lock_guard guard(flag_.lock_);
    flag_.wakeUps_.erase(id_);
}

} // namespace halvern
