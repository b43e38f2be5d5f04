/*
 * Converts between seconds, media ticks and ints, testing each floating-point value against the
 * target's range before the cast, because casting a value that does not fit is undefined in C++.
 */
#include "render/PlaybackMath.h"

#include "corvix/CXFormat.h"

namespace playback {

int64_t secondsToTicks(double seconds)
{
    const double ticks = seconds * double(cx_default_time_base());
    if (!std::isfinite(ticks))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (ticks >= limit)
        return std::numeric_limits<int64_t>::max();
    if (ticks <= -limit)
        return std::numeric_limits<int64_t>::min();
    // The cast drops the fraction towards zero: 2.9 ticks become 2 and -2.9 become -2.
    return int64_t(ticks);
}

double ticksToSeconds(int64_t ticks)
{
    return double(ticks) / double(cx_default_time_base());
}

int wholePart(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace playback
