#pragma once
// An immutable picture of the photo track for the render thread: the entries in play order
// (each holding its model by shared_ptr, so it stays usable after the track dropped it) and the
// running end times, so a lookup is a binary search rather than a walk of the list.
#include "render/TimelineSources.h"

#include <unordered_map>
#include <vector>

struct PhotoTrackSnapshot {
    std::vector<PhotoTemplateEntry> entries;
    // endTimes[i]: the sum of the lengths of entries 0..i, in seconds.
    std::vector<double> endTimes;
    // The index of each entry by its model's identity.
    std::unordered_map<const void*, int> indexOfModel;

    // Appends an entry of the given length (seconds, finite and not negative).
    void append(PhotoTemplateEntry entry, double length);
    // The first entry whose running end time is at least t; -1 past the end or for a time that
    // is not a number.
    int indexForTime(float t) const;
    PhotoTemplateEntry entryForTime(float t) const;
    // t less the start of its entry; 0 past the end.
    float localTime(float t) const;
    PhotoTemplateEntry previous(const PhotoTemplateEntry& entry) const;
    double length() const { return endTimes.empty() ? 0 : endTimes.back(); }
};
