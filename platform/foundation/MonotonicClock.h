#pragma once
// A monotonic clock. Tests take it over with MonotonicClockOverride and move it by hand.
#include <cstdint>

class MonotonicClock {
public:
    static double seconds();
    static std::uint64_t nanoseconds();
};

// While alive the clock reads the time set here (starting at start seconds).
class MonotonicClockOverride {
public:
    explicit MonotonicClockOverride(double start = 0.0);
    ~MonotonicClockOverride();
    MonotonicClockOverride(const MonotonicClockOverride&) = delete;
    MonotonicClockOverride& operator=(const MonotonicClockOverride&) = delete;
    void setSeconds(double s);
    void advance(double s);
};
