/*
 * Answers which photo entry plays at a time, and which comes before another, from three containers
 * that append fills together. The index in entries, endTimes and indexOfModel is the same, so
 * entries must be added in play order and through append alone.
 */
#include "timeline/PhotoTrackSnapshot.h"

#include <algorithm>
#include <cmath>

void PhotoTrackSnapshot::append(PhotoTemplateEntry entry, double length)
{
    // Must run before the entry is moved away. emplace keeps the first index when a model is
    // appended twice.
    indexOfModel.emplace(entry.playData_(), static_cast<int>(entries.size()));
    entries.push_back(std::move(entry));
    endTimes.push_back(this->length() + (std::isfinite(length) && length > 0 ? length : 0));
}

int PhotoTrackSnapshot::indexForTime(float t) const
{
    if (std::isnan(t))
        return -1;
    // With lengths 2 and 3 the end times are {2, 5}: time 2 still belongs to entry 0, and 2.5
    // gives entry 1 with a local time of 0.5.
    const auto it = std::lower_bound(endTimes.begin(), endTimes.end(), double(t));
    return it == endTimes.end() ? -1 : static_cast<int>(it - endTimes.begin());
}

PhotoTemplateEntry PhotoTrackSnapshot::entryForTime(float t) const
{
    const int i = indexForTime(t);
    return i < 0 ? PhotoTemplateEntry{} : entries[std::size_t(i)];
}

float PhotoTrackSnapshot::localTime(float t) const
{
    const int i = indexForTime(t);
    if (i < 0)
        return 0;
    const double start = i == 0 ? 0.0 : endTimes[std::size_t(i) - 1];
    return static_cast<float>(double(t) - start);
}

PhotoTemplateEntry PhotoTrackSnapshot::previous(const PhotoTemplateEntry& entry) const
{
    if (entry.isNull())
        return {};
    const auto it = indexOfModel.find(entry.playData_());
    if (it == indexOfModel.end() || it->second <= 0)
        return {};
    return entries[std::size_t(it->second) - 1];
}
