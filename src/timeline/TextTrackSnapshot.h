#pragma once
// An immutable picture of the text track for the render thread: each item's span and caption,
// in track order. The captions are held by shared_ptr, so they stay usable after the track
// dropped them.
#include "render/TimelineSources.h"

#include <vector>

struct TextTrackSnapshot {
    struct Item {
        float startTime = 0, endTime = 0;
        std::shared_ptr<TextLineItem> textLineItem;
    };
    std::vector<Item> items;

    // The first item with start <= t <= end, looking no further than the first item starting
    // after t; so at a second shared by two items the earlier one answers. None for a time
    // that is not a number.
    TextItemEntry itemForTime(float t) const;
};
