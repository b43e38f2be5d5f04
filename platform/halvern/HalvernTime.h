#pragma once
// Times handed to the DVD framework are media-framework ticks.
#include "corvix/CXFormat.h"

#include <cstdint>

namespace halvern {

inline int64_t secondsToTicks(double seconds)
{
    return static_cast<int64_t>(seconds * static_cast<double>(cx_default_time_base()));
}

inline double ticksToSeconds(int64_t ticks)
{
    return cx_ff_time_to_double(ticks);
}

} // namespace halvern
