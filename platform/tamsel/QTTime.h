#pragma once
// Media times as the joiner takes them: a value counted in a time scale, and ranges of them.
#include <cstdint>

struct QTTime {
    int64_t timeValue = 0;
    int32_t timeScale = 600;

    double seconds() const { return timeScale > 0 ? static_cast<double>(timeValue) / timeScale : 0.0; }
};

struct QTTimeRange {
    QTTime time;
    QTTime duration;
};

inline QTTime QTMakeTime(int64_t timeValue, int32_t timeScale)
{
    return QTTime{timeValue, timeScale};
}

// Seconds at a fine scale, so sample-exact positions survive the trip.
inline QTTime QTMakeTimeWithTimeInterval(double seconds)
{
    constexpr int32_t scale = 705600000; // a multiple of 44100, 48000 and the usual frame rates
    const double v = seconds * scale;
    return QTTime{static_cast<int64_t>(v < 0 ? v - 0.5 : v + 0.5), scale};
}

inline QTTimeRange QTMakeTimeRange(QTTime time, QTTime duration)
{
    return QTTimeRange{time, duration};
}

inline constexpr QTTime QTZeroTime{0, 600};
