/*
 * Finds the caption on show at a second by a walk that relies on ascending start times.
 */
#include "timeline/TextTrackSnapshot.h"

#include <cmath>

TextItemEntry TextTrackSnapshot::itemForTime(float t) const
{
    if (std::isnan(t))
        return {};
    for (const Item& item : items) {
        if (item.startTime > t)
            break;
        if (t <= item.endTime)
            return {item.textLineItem, item.startTime};
    }
    return {};
}
