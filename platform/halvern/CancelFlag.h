#pragma once
// A cancel flag that also wakes whoever waits on it: a waiter registers a wake-up for the time it
// waits, and set() runs every registered wake-up, so that no one has to poll the flag.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace halvern {

class CancelFlag {
public:
    using WakeUp = std::function<void()>;

    CancelFlag() = default;
    CancelFlag(const CancelFlag&) = delete;
    CancelFlag& operator=(const CancelFlag&) = delete;

    // Sets the flag (from any thread) and runs the registered wake-ups.
    void set();
    bool load() const { return set_.load(); }

    // Runs the wake-up when the flag is set while the registration lives; at once when it is
    // already set. The wake-up runs on the setting thread and must not block.
    class Registration {
    public:
        Registration(const CancelFlag& flag, WakeUp wakeUp);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        const CancelFlag& flag_;
        long id_;
    };

private:
    std::atomic<bool> set_{false};
    // Wake-ups run under the lock, so none runs once its registration has gone.
    mutable std::mutex lock_;
    mutable std::map<long, WakeUp> wakeUps_;
    mutable long nextId_ = 0;
};

} // namespace halvern
