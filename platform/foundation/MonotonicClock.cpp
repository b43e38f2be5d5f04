/*
 * Serves time from the steady clock, or from a hand-set nanosecond counter while an override is
 * alive; seconds() goes through nanoseconds(), so both follow the same switch.
 */
#include "foundation/MonotonicClock.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<bool> g_overridden{false};
std::atomic<std::int64_t> g_fakeNs{0};

std::int64_t toNs(double s)
{
    return s <= 0 ? 0 : std::int64_t(s * 1e9);
}
} // namespace

std::uint64_t MonotonicClock::nanoseconds()
{
    if (g_overridden.load())
        return std::uint64_t(g_fakeNs.load());
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

double MonotonicClock::seconds()
{
    return double(nanoseconds()) / 1e9;
}

MonotonicClockOverride::MonotonicClockOverride(double start)
{
    // The time is stored before the switch is set, so a reader that sees the override also sees
    // its start.
    g_fakeNs = toNs(start);
    g_overridden = true;
}

MonotonicClockOverride::~MonotonicClockOverride()
{
    g_overridden = false;
}

void MonotonicClockOverride::setSeconds(double s)
{
    g_fakeNs = toNs(s);
}

void MonotonicClockOverride::advance(double s)
{
    g_fakeNs += std::int64_t(s * 1e9);
}
