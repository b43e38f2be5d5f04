#pragma once
// Stops a player's timer and lets it go without destroying it inside its own callback: the
// players stop their timers from their ticks, and their owners may drop them from a delegate
// call made inside a tick.
#include "foundation/RunLoopTimer.h"

#include <memory>

inline void retireTimer(std::unique_ptr<RunLoopTimer>& timer)
{
    if (!timer)
        return;
    timer->invalidate();
    timer.release()->deleteLater();
}
