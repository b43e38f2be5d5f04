/*
 * Turns a press point into a zone, and a drag distance into a new frame or span position. Each
 * step is computed from the start frame or span it is given, so nothing is remembered between
 * calls.
 */
#include "timeline/TimelineItemGesture.h"

#include <algorithm>
#include <cmath>

namespace TimelineItemGesture {

Zone zoneAt(const Point& inItem, const Size& bounds)
{
    const double w = bounds.width, h = bounds.height;
    if (inItem.x >= kEdgeZone && inItem.x < w - kEdgeZone && inItem.y >= 0 && inItem.y < h)
        return Zone::Move;
    if (inItem.x >= w - kEdgeZone && inItem.x < w && inItem.y >= 0 && inItem.y < h)
        return Zone::ResizeRight;
    // Whatever is left counts as the left edge, even a point outside the item.
    return Zone::ResizeLeft;
}

Rect rightResize(const Rect& start, double dx, double minWidth, double nextX)
{
    if (!std::isfinite(dx))
        return start;
    double w = std::max(start.size.width + dx, minWidth);
    if (nextX > 0 && start.origin.x + w > nextX)
        w = nextX - start.origin.x;
    return makeRect(start.origin.x, start.origin.y, w, start.size.height);
}

Rect leftResize(const Rect& start, double dx, double minWidth, double preRight)
{
    if (!std::isfinite(dx))
        return start;
    // Capping dx keeps the right edge still: 100 to 150 with minWidth 20 and dx 40 gives dx 30, so
    // x is 130.
    dx = std::min(dx, start.size.width - minWidth);
    const double x = std::max(start.origin.x + dx, preRight);
    return makeRect(x, start.origin.y, start.origin.x + start.size.width - x, start.size.height);
}

Move move(const Rect& span, double dx, double preRight, double nextX)
{
    Move m;
    if (!std::isfinite(dx)) {
        m.x = span.origin.x;
        return m;
    }
    m.x = span.origin.x + dx;
    const double w = span.size.width;
    if (m.x < preRight) {
        // With preRight 100 and x 75 the overrun is 25, so a re-order is asked for while x still
        // stops at 100.
        m.reorder = preRight - m.x >= kReorderOverrun && preRight >= 1;
        m.x = preRight;
    }
    if (nextX > 0 && m.x + w > nextX) {
        m.reorder = m.reorder || m.x + w - nextX >= kReorderOverrun;
        m.x = nextX - w;
    }
    return m;
}

} // namespace TimelineItemGesture
