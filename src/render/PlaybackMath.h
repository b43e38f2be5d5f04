#pragma once
// Conversions for the players that never turn a NaN, an infinity or an out-of-range value into
// an integer (archives may hold anything; a missing key reads 0).
#include <cmath>
#include <cstdint>
#include <limits>

namespace playback {

// Seconds to media ticks, truncated; 0 for a value that is not finite, clamped to the int64 range.
int64_t secondsToTicks(double seconds);
double ticksToSeconds(int64_t ticks);

// The whole part (truncated towards 0); 0 when not finite, clamped to the int range.
int wholePart(double value);

// a / b, or fallback when b is 0 or the result is not finite.
inline double safeDivide(double a, double b, double fallback = 0)
{
    if (b == 0 || !std::isfinite(a) || !std::isfinite(b))
        return fallback;
    const double r = a / b;
    return std::isfinite(r) ? r : fallback;
}

// value when finite, else fallback.
inline double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace playback
