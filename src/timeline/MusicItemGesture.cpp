/*
 * Turns pointer positions on the track into frames. The constructor fixes the zone and a starting
 * rectangle, and each drag computes from that start, not from the previous step, so clamping never
 * adds up. A resize writes the item's own frame, while a move goes through the track, which shifts
 * the chosen items as a block.
 */
#include "timeline/MusicItemGesture.h"

#include "timeline/MusicItemModel.h"

#include <algorithm>
#include <cmath>

MusicItemGesture::Zone MusicItemGesture::zoneForPoint(const Size& itemSize, const Point& local)
{
    const double w = itemSize.width, h = itemSize.height;
    if (pointInRect(local, makeRect(kEdgeZone, 0, w - 2 * kEdgeZone, h)))
        return Zone::Move;
    if (pointInRect(local, makeRect(w - kEdgeZone, 0, kEdgeZone, h)))
        return Zone::RightResize;
    // Whatever the two tests above did not take counts as the left edge, a point outside the item
    // included.
    return Zone::LeftResize;
}

MusicItemGesture::MusicItemGesture(std::shared_ptr<MusicItemModel> item, const Point& local, double trackX)
    : m_item(std::move(item)), m_zone(Zone::Move), m_startX(std::isfinite(trackX) ? trackX : 0)
{
    if (!m_item)
        return;
    m_start = m_item->frame();
    m_zone = zoneForPoint(m_start.size, local);
    if (m_zone == Zone::Move)
        if (MusicItemDelegate* track = m_item->delegate())
            m_start = track->getDragItemSumRect();
}

bool MusicItemGesture::drag(double trackX)
{
    if (!m_item || !std::isfinite(trackX))
        return false;
    m_dragged = true;
    MusicItemDelegate* track = m_item->delegate();
    const Rect f = m_start;
    double dx = trackX - m_startX;
    switch (m_zone) {
    case Zone::RightResize: {
        double w = std::max(f.size.width + dx, kMinWidth);
        // A limit of 0 means none. With x 100, width 50, dx 40 and a next item at 170, the width
        // 90 is cut to 70.
        const double n = track ? track->getNextItemMixPointX(*m_item) : 0;
        if (n > 0 && f.origin.x + w > n)
            w = n - f.origin.x;
        m_item->setFrame(makeRect(f.origin.x, f.origin.y, w, f.size.height));
        return false;
    }
    case Zone::LeftResize: {
        // Capping dx keeps the right edge still and the width at 35 or more: width 50 and dx 30
        // give dx 15.
        dx = std::min(dx, f.size.width - kMinWidth);
        double x = f.origin.x + dx;
        const double p = track ? track->getPreItemMixPointX(*m_item) : 0;
        if (x < p)
            x = p;
        m_item->setFrame(makeRect(x, f.origin.y, f.origin.x + f.size.width - x, f.size.height));
        return false;
    }
    case Zone::Move:
        break;
    }
    if (!track)
        return false;
    const double W = f.size.width;
    double x = f.origin.x + dx;
    const double p = track->getPreSumItemMixPointX(), n = track->getNextSumItemMixPointX();
    bool reorder = false;
    if (x < p) {
        // With p 100 and x 75 the overrun is 25, so a re-order is due and x stops at 100; a limit
        // below 1 never asks for one.
        reorder = p - x >= kReorderOverrun && p >= 1;
        x = p;
    }
    if (n > 0 && x + W > n) {
        reorder = reorder || x + W - n >= kReorderOverrun;
        x = n - W;
    }
    // The offset counts from the press, matching the frames the track remembered in
    // getDragItemSumRect.
    track->moveChooseItemX(static_cast<float>(x - f.origin.x));
    return reorder;
}

void MusicItemGesture::end()
{
    if (m_dragged && m_item)
        if (MusicItemDelegate* track = m_item->delegate())
            track->refreshMusictemPoint();
}
