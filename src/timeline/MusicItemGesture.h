#pragma once
// One mouse gesture on an audio item, without the widget: a press decides from where it landed
// whether the item is resized at its left or right edge (7 px zones) or the chosen items are
// moved together; every drag then applies the pointer's offset with the track's limits, and a
// move pushed 20 px or more into a neighbour asks for a re-ordering drag instead.
//
// Threads: main thread; lives for one press.
#include "foundation/Geometry.h"

#include <memory>

class MusicItemModel;

class MusicItemGesture {
public:
    enum class Zone { Move, RightResize, LeftResize };
    static constexpr double kEdgeZone = 7, kMinWidth = 35, kReorderOverrun = 20;

    // The zone of a press at a point in the item's own coordinates.
    static Zone zoneForPoint(const Size& itemSize, const Point& local);

    // A press at `local` in the item and at x `trackX` on the track. A move takes the span of
    // the chosen items from the track, which remembers each one's frame.
    MusicItemGesture(std::shared_ptr<MusicItemModel> item, const Point& local, double trackX);

    // The pointer at `trackX` on the track. True when a re-ordering drag is due.
    bool drag(double trackX);
    // The button went up: after a drag the track lays its items out again.
    void end();

    Zone zone() const { return m_zone; }
    bool dragged() const { return m_dragged; }

private:
    std::shared_ptr<MusicItemModel> m_item;
    Zone m_zone;
    Rect m_start;
    double m_startX;
    bool m_dragged = false;
};
