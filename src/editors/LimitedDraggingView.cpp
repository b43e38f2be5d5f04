/*
 * A press stores the mouse point and the frame, each drag step adds the total mouse offset to that
 * stored frame, and the virtual inspectNewFrame passes the result to the static clamp before the
 * origin is set. Release zeroes the stored press.
 */
#include "editors/LimitedDraggingView.h"

#include <QPainter>

LimitedDraggingView::LimitedDraggingView(QWidget* parent) : View(parent)
{
}

LimitedDraggingView::LimitedDraggingView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
}

void LimitedDraggingView::setLimitedRect(const Rect& rect)
{
    m_rctLimitedRect = rect;
}

void LimitedDraggingView::inspectNewFrame(const Rect& frame)
{
    inspectNewFrameInLimitedRect(frame, m_rctLimitedRect);
}

Point LimitedDraggingView::clampedOrigin(const Rect& frame, const Rect& limit)
{
    double x = frame.origin.x;
    double y = frame.origin.y;
    // The right and top checks run last and so win over the left and bottom ones. With a limit
    // from 0 to 100, a width of 30 proposed at 90 ends at 70, while a width of 120 proposed at 10
    // ends at -20.
    if (minX(limit) > x)
        x = minX(limit);
    if (minY(limit) > y)
        y = minY(limit);
    if (x + frame.size.width > maxX(limit))
        x = maxX(limit) - frame.size.width;
    if (y + frame.size.height > maxY(limit))
        y = maxY(limit) - frame.size.height;
    return makePoint(x, y);
}

void LimitedDraggingView::inspectNewFrameInLimitedRect(const Rect& frame, const Rect& limit)
{
    setFrameOrigin(clampedOrigin(frame, limit));
}

void LimitedDraggingView::mouseDown(const MouseEvent& event)
{
    if (!m_bCanDragNow)
        return;
    m_pntDragStartPoint = event.locationInWindow;
    m_rctDragStartRect = frame();
}

void LimitedDraggingView::mouseDragged(const MouseEvent& event)
{
    if (!m_bCanDragNow)
        return;
    // Starts from the frame at the press, not the current one: the offset is the total since the
    // press, so adding it to an already moved frame would count earlier steps twice.
    Rect proposed = m_rctDragStartRect;
    proposed.origin.x += event.locationInWindow.x - m_pntDragStartPoint.x;
    proposed.origin.y += event.locationInWindow.y - m_pntDragStartPoint.y;
    inspectNewFrame(proposed);
}

void LimitedDraggingView::mouseUp(const MouseEvent&)
{
    if (!m_bCanDragNow)
        return;
    m_pntDragStartPoint = zeroPoint();
    m_rctDragStartRect = zeroRect();
}

void LimitedDraggingView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    painter.fillRect(QRectF(0, 0, b.size.width, b.size.height), QColor(Qt::blue));
}
