#pragma once
// The press-and-drag gesture of a resizable timeline item (text and audio items): where the
// press lands decides between a move of the chosen items and a resize from either 7 px edge,
// and each drag step is turned into a frame, keeping the item's minimum width and its
// neighbours' edges. A move pushed 20 px or more past a neighbour asks for a re-ordering drag.
// Pure geometry: the item view feeds it the events and applies what it answers.
#include "foundation/Geometry.h"

namespace TimelineItemGesture {

constexpr double kEdgeZone = 7;
constexpr double kReorderOverrun = 20;

enum class Zone { Move, ResizeLeft, ResizeRight };

// The zone of a press at a point in the item's own coordinates.
Zone zoneAt(const Point& inItem, const Size& bounds);

// The frame after a right-edge resize by dx: at least minWidth wide, and ending at the next
// item's x when that is positive and would be passed.
Rect rightResize(const Rect& start, double dx, double minWidth, double nextX);
// The frame after a left-edge resize by dx: at least minWidth wide, starting no earlier than
// the previous item's right edge.
Rect leftResize(const Rect& start, double dx, double minWidth, double preRight);

struct Move {
    double x = 0;         // the span's new x
    bool reorder = false; // pushed far enough past a neighbour to re-order
};
// A move of the chosen span by dx between the item before (its right edge, or 0) and the item
// after (its x; 0 or less: none).
Move move(const Rect& span, double dx, double preRight, double nextX);

} // namespace TimelineItemGesture
