/*
 * Turns presses, drags and arrow keys into a new frame, from which the crop is read by taking off
 * the margin. A press records the frame, the mouse and the grabbed corner, and each resize step is
 * worked out afresh from that record, while moves are left to LimitedDraggingView. Resizing
 * applies the ratio, then the minimum, then the limit, and in fixed mode each correction carries
 * over to the other side. Here y grows upwards, so the bottom is at small y.
 */
#include "editors/CropFrameView.h"

#include <QPainter>
#include <cmath>

namespace {

Rect grownRect(const Rect& r, double d)
{
    return makeRect(r.origin.x - d, r.origin.y - d, r.size.width + 2 * d, r.size.height + 2 * d);
}

} // namespace

CropFrameView::CropFrameView(QWidget* parent) : LimitedDraggingView(parent)
{
    setAcceptsFirstResponder(true);
}

CropFrameView::CropFrameView(const Rect& frame, QWidget* parent) : LimitedDraggingView(frame, parent)
{
    setAcceptsFirstResponder(true);
}

void CropFrameView::setDisplayRect(const Rect& rect)
{
    // Taken from the crop, not the frame: a 100 x 50 crop gives 2, while its 112 x 62 frame would
    // not. Zero height gives infinity or NaN, which the test turns away.
    const double ratio = rect.size.width / rect.size.height;
    if (std::isfinite(ratio) && ratio > 0)
        m_dCropRatio = ratio;
    setFrame(grownRect(rect, kHandleMargin));
}

Rect CropFrameView::getDisplayRect() const
{
    return grownRect(frame(), -kHandleMargin);
}

void CropFrameView::setLimitedRect(const Rect& rect)
{
    LimitedDraggingView::setLimitedRect(grownRect(rect, kHandleMargin));
}

void CropFrameView::updateDisplayForFree()
{
    m_bCustomized = true;
}

void CropFrameView::updateDisplayForRatio(double ratio)
{
    if (!std::isfinite(ratio) || !(ratio > 0))
        return;
    m_bCustomized = false;
    m_dCropRatio = ratio;
    // Mode and ratio are stored before the fit, so later resizes hold to them even when there is
    // no photo yet and the fit returns early.
    resizeSelfWithNewRatio();
}

void CropFrameView::clear()
{
    // The grabbed corner is left alone because mouseDown sets it on each resizing press. With the
    // drag flag down, the remaining events of a gesture under way are ignored.
    m_enumMouseDragType = MouseDragMove;
    m_enumResizeType = ResizeCorner;
    m_dCropRatio = 1.0;
    m_bCustomized = true;
    m_bIsDragging = false;
    m_pntLastPointInWindow = zeroPoint();
    m_pntLastViewOriginInWindow = zeroPoint();
    m_rctLastSelfFrame = zeroRect();
    m_pntOffsetToBoundary = zeroPoint();
}

// ---- geometry ----

Point CropFrameView::getRatioOffsetWhenXRight(double dx, double dy) const
{
    // The derived side keeps the sign relation of the pair: at ratio 2, (38, 30) gives a dy of 19
    // and (38, -30) gives -19.
    return makePoint(dx, dx * dy > 0 ? dx / m_dCropRatio : -dx / m_dCropRatio);
}

Point CropFrameView::getRatioOffsetWhenYRight(double dx, double dy) const
{
    return makePoint(dx * dy > 0 ? dy * m_dCropRatio : -dy * m_dCropRatio, dy);
}

void CropFrameView::resizeViewWithOffset(double dx, double dy)
{
    // Growth counts from the frame at the press, not the current one. Clamped steps therefore
    // don't add up, and the side meets the mouse again once it returns inside the limit.
    const Rect F = m_rctLastSelfFrame;
    const Rect L = rctLimitedRect();
    const bool fixed = isFixed();
    const auto xRight = [&] {
        const Point o = getRatioOffsetWhenXRight(dx, dy);
        dy = o.y;
    };
    const auto yRight = [&] {
        const Point o = getRatioOffsetWhenYRight(dx, dy);
        dx = o.x;
    };

    // The margin is constant, so growing the frame at the ratio keeps the crop at it. At ratio 2,
    // a 212 x 112 frame holds a 200 x 100 crop; dx = -20 gives dy = -10 and a crop of 180 x 90.
    if (fixed) {
        // The width leads; a press on the bottom or top edge moves only vertically, so there the
        // height leads instead, or the drag would do nothing.
        if (m_enumResizeType == ResizeBottomTopEdge)
            dx = dy * m_dCropRatio;
        else
            dy = dx / m_dCropRatio;
    }
    double W = F.size.width + dx, H = F.size.height + dy;
    // Both sides may need raising in turn. From a 212 x 112 frame at ratio 2, dx = -180 gives 32 x
    // 22; width 36 makes the height 24, then height 36 makes the width 60, a 48 x 24 crop.
    if (W < kMinimumFrameSide) {
        dx += kMinimumFrameSide - W;
        W = kMinimumFrameSide;
        if (fixed) {
            xRight();
            H = F.size.height + dy;
        }
    }
    if (H < kMinimumFrameSide) {
        dy += kMinimumFrameSide - H;
        H = kMinimumFrameSide;
        if (fixed) {
            yRight();
            W = F.size.width + dx;
        }
    }

    // The limit, side by side; each answers whether it held the frame. In fixed mode the
    // other side follows at the ratio.
    double X = F.origin.x, Y = F.origin.y;
    // Take a 212 x 112 frame at (100, 100), ratio 2, top right grabbed, dx = 60, and a limit
    // ending at x 350 and y 230. The size starts as 272 x 142, limitRight makes it 250 x 131, then
    // limitTop 248 x 130.
    const auto limitRight = [&] {
        if (!(X + W > maxX(L)))
            return false;
        W = maxX(L) - X;
        dx = W - F.size.width;
        if (fixed) {
            xRight();
            H = F.size.height + dy;
        }
        return true;
    };
    const auto limitLeft = [&] {
        if (!(X < minX(L)))
            return false;
        // X has already moved left by the growth, so the overshoot comes off the width and the
        // right side stays put. limitBottom does the same for Y and the height.
        W -= minX(L) - X;
        dx = W - F.size.width;
        if (fixed) {
            xRight();
            H = F.size.height + dy;
        }
        X = minX(L);
        return true;
    };
    const auto limitTop = [&] {
        if (!(Y + H > maxY(L)))
            return false;
        H = maxY(L) - Y;
        dy = H - F.size.height;
        if (fixed) {
            yRight();
            W = F.size.width + dx;
        }
        return true;
    };
    const auto limitBottom = [&] {
        if (!(Y < minY(L)))
            return false;
        H -= minY(L) - Y;
        dy = H - F.size.height;
        if (fixed) {
            yRight();
            W = F.size.width + dx;
        }
        Y = minY(L);
        return true;
    };
    // The corner opposite the grabbed one keeps its place; the horizontal limit goes first.
    switch (m_enumStationaryPointType) {
    case GrabTopRight:
        limitRight();
        limitTop();
        break;
    case GrabBottomRight:
        // Y follows from dy, which limitRight changes in fixed mode. It has to be worked out again
        // before limitBottom tests it, or the top side would move.
        Y = F.origin.y - dy;
        if (limitRight() && fixed)
            Y = F.origin.y - dy;
        limitBottom();
        break;
    case GrabBottomLeft:
        X = F.origin.x - dx;
        Y = F.origin.y - dy;
        if (limitLeft() && fixed)
            Y = F.origin.y - dy;
        // limitBottom sets Y itself, but in fixed mode it also changes dx, so X is worked out
        // again to keep the right side in place.
        if (limitBottom() && fixed)
            X = F.origin.x - dx;
        break;
    case GrabTopLeft:
        X = F.origin.x - dx;
        limitLeft();
        if (limitTop() && fixed)
            X = F.origin.x - dx;
        break;
    default:
        break;
    }
    setFrame(makeRect(X, Y, W, H));
}

void CropFrameView::transformViewWithOffset(double dx, double dy)
{
    Rect moved = frame();
    moved.origin.x += dx;
    moved.origin.y += dy;
    inspectNewFrame(moved);
}

void CropFrameView::resizeSelfWithNewRatio()
{
    const double r = m_dCropRatio;
    const Rect I = grownRect(rctLimitedRect(), -kHandleMargin);
    if (isEmptyRect(I) || !std::isfinite(r) || !(r > 0))
        return; // no photo to fit into yet
    const Rect C = getDisplayRect();
    const Point c = makePoint(midX(C), midY(C));
    // The widest rectangle centred on c reaches the nearer side of the photo: with the photo from
    // x 0 to 300 and c.x = 100, that is 200.
    const double maxW = midX(I) > c.x ? 2 * (c.x - minX(I)) : 2 * (maxX(I) - c.x);
    const double maxH = midY(I) > c.y ? 2 * (c.y - minY(I)) : 2 * (maxY(I) - c.y);
    double w = 0, h = 0;
    // The longer side is kept and the other derived, then both shrink to fit. A 200 x 100 crop set
    // to ratio 1 becomes 200 x 200, and with maxH = 150 it ends as 150 x 150.
    if (C.size.width > C.size.height) {
        w = C.size.width;
        h = w / r;
    } else {
        h = C.size.height;
        w = h * r;
    }
    if (w > maxW) {
        w = maxW;
        h = w / r;
    }
    if (h > maxH) {
        h = maxH;
        w = h * r;
    }
    // The 12 is the handle margin on both sides, turning the crop back into a frame; it has to
    // change along with kHandleMargin.
    const Rect fitted = makeRect(c.x - (w + 12) / 2, c.y - (h + 12) / 2, w + 12, h + 12);
    setFrame(fitted);
    inspectNewFrame(fitted);
}

// ---- mouse and keys ----

void CropFrameView::mouseDown(const MouseEvent& event)
{
    makeFirstResponder();
    m_bIsDragging = true;
    m_pntLastPointInWindow = event.locationInWindow;
    m_rctLastSelfFrame = frame();
    m_pntOffsetToBoundary = zeroPoint();
    // The view's origin in window coordinates at the press. mouseDragged compares window positions
    // with it, so it must not follow the frame during the drag.
    m_pntLastViewOriginInWindow = convertPointToView(zeroPoint(), nullptr);

    const Point p = makePoint(m_pntLastPointInWindow.x - m_pntLastViewOriginInWindow.x,
                              m_pntLastPointInWindow.y - m_pntLastViewOriginInWindow.y);
    const double w = bounds().size.width, h = bounds().size.height;
    const double band = kResizeBand;
    if (p.x >= band && p.x <= w - band && p.y >= band && p.y <= h - band) {
        m_enumMouseDragType = MouseDragMove;
        LimitedDraggingView::mouseDown(event);
        setNeedsDisplay();
        return;
    }
    m_enumMouseDragType = MouseDragResize;
    const bool nearLeft = p.x<band, nearRight = p.x> w - band;
    const bool nearBottom = p.y<band, nearTop = p.y> h - band;
    if ((nearLeft || nearRight) && (nearBottom || nearTop)) {
        m_enumResizeType = ResizeCorner;
        // The offset leads from the press to the grabbed side: x = 109 in a 112-point frame gives
        // 3. Added to the mouse, it starts exactly on that side, so the size doesn't jump.
        m_pntOffsetToBoundary = makePoint(nearLeft ? -p.x : w - p.x, nearBottom ? -p.y : h - p.y);
    } else if (nearLeft || nearRight) {
        m_enumResizeType = ResizeLeftRightEdge;
        m_pntOffsetToBoundary = makePoint(nearLeft ? -p.x : w - p.x, 0);
    } else {
        m_enumResizeType = ResizeBottomTopEdge;
        m_pntOffsetToBoundary = makePoint(0, nearBottom ? -p.y : h - p.y);
    }
    // Edge presses pick a corner too, by the half they fall in. On the right edge above the
    // middle, the bottom left corner stays, and in fixed mode the height grows upwards from it.
    if (p.x <= w / 2 && p.y <= h / 2)
        m_enumStationaryPointType = GrabBottomLeft;
    else if (p.x <= w / 2 && p.y >= h / 2)
        m_enumStationaryPointType = GrabTopLeft;
    else if (p.x >= w / 2 && p.y >= h / 2)
        m_enumStationaryPointType = GrabTopRight;
    else
        m_enumStationaryPointType = GrabBottomRight;
    setNeedsDisplay();
}

void CropFrameView::mouseDragged(const MouseEvent& event)
{
    if (!m_bIsDragging)
        return;
    if (m_enumMouseDragType == MouseDragMove) {
        LimitedDraggingView::mouseDragged(event);
    } else {
        double dx = event.locationInWindow.x - m_pntLastPointInWindow.x;
        double dy = event.locationInWindow.y - m_pntLastPointInWindow.y;
        if (m_enumResizeType == ResizeLeftRightEdge)
            dy = 0;
        else if (m_enumResizeType == ResizeBottomTopEdge)
            dx = 0;
        // Direction is dropped here and put back below as growth or shrinkage. Moving 15 points
        // left gives ax = 15 with the left side grabbed, since q.x is then beyond that side, but
        // -15 with the right side grabbed.
        double ax = std::abs(dx), ay = std::abs(dy);
        const Point q = makePoint(event.locationInWindow.x + m_pntOffsetToBoundary.x,
                                  event.locationInWindow.y + m_pntOffsetToBoundary.y);
        const Point O = m_pntLastViewOriginInWindow;
        const Rect F = m_rctLastSelfFrame;
        const double left = O.x, right = O.x + F.size.width, bottom = O.y, top = O.y + F.size.height;
        // A side dragged inwards shrinks the frame.
        switch (m_enumStationaryPointType) {
        case GrabTopRight:
            ax = right > q.x ? -ax : ax;
            ay = top > q.y ? -ay : ay;
            break;
        case GrabBottomRight:
            ax = right > q.x ? -ax : ax;
            ay = q.y > bottom ? -ay : ay;
            break;
        case GrabBottomLeft:
            ax = q.x > left ? -ax : ax;
            ay = q.y > bottom ? -ay : ay;
            break;
        case GrabTopLeft:
            ax = q.x > left ? -ax : ax;
            ay = top > q.y ? -ay : ay;
            break;
        default:
            break;
        }
        resizeViewWithOffset(ax, ay);
    }
    if (m_oDelegate) {
        m_oDelegate->updateCropRatioRectInformation();
        m_oDelegate->setCropRectDisplayOnSuperview();
    }
    setNeedsDisplay();
}

void CropFrameView::mouseUp(const MouseEvent& event)
{
    if (!m_bIsDragging)
        return;
    // Lowered before the cursor regions are invalidated, since resetCursorRects gives the closed
    // hand for as long as a move is marked as running.
    m_bIsDragging = false;
    m_pntLastPointInWindow = zeroPoint();
    m_pntLastViewOriginInWindow = zeroPoint();
    m_rctLastSelfFrame = frame();
    if (m_enumMouseDragType == MouseDragMove)
        LimitedDraggingView::mouseDragged(event); // the last step, not reported
    invalidateCursorRects();
    LimitedDraggingView::mouseUp(MouseEvent());
    setNeedsDisplay();
}

void CropFrameView::keyDown(const KeyEvent& event)
{
    switch (event.keyCode) {
    case KeyCodeLeftArrow:
        transformViewWithOffset(-1, 0);
        break;
    case KeyCodeRightArrow:
        transformViewWithOffset(1, 0);
        break;
    case KeyCodeDownArrow:
        transformViewWithOffset(0, -1);
        break;
    case KeyCodeUpArrow:
        transformViewWithOffset(0, 1);
        break;
    default:
        View::keyDown(event);
        break;
    }
}

void CropFrameView::frameDidChange(const Rect&)
{
    // CropDisplayView redraws on this signal, which also covers changes the delegate is not told
    // of, such as arrow keys.
    emit cropFrameChanged();
}

// ---- cursors ----

std::vector<CropFrameView::CursorRegion> CropFrameView::customizedCursorsLocation() const
{
    // The plain 12s repeat mouseDown's resize band and have to change with it, or the cursor would
    // promise another action than the press starts. A 112 x 62 view leaves 88 x 38 for the arrow
    // in the middle.
    const double W = bounds().size.width, H = bounds().size.height;
    return {
        {makeRect(0, 0, 12, 12), CursorKind::ResizeL},
        {makeRect(W - 12, H - 12, 12, 12), CursorKind::ResizeL},
        {makeRect(0, H - 12, 12, 12), CursorKind::ResizeR},
        {makeRect(W - 12, 0, 12, 12), CursorKind::ResizeR},
        {makeRect(0, 12, 12, H - 24), CursorKind::LeftRight},
        {makeRect(W - 12, 12, 12, H - 24), CursorKind::LeftRight},
        {makeRect(12, 0, W - 24, 12), CursorKind::UpDown},
        {makeRect(12, H - 12, W - 24, 12), CursorKind::UpDown},
        {makeRect(12, 12, W - 24, H - 24), CursorKind::Arrow},
    };
}

void CropFrameView::resetCursorRects()
{
    if (m_bIsDragging && m_enumMouseDragType == MouseDragMove) {
        addCursorRect(bounds(), QCursor(Qt::ClosedHandCursor));
        return;
    }
    EditorCursors::addCursorRegions(*this, customizedCursorsLocation());
}

// ---- drawing ----

void CropFrameView::drawRect(const Rect&, QPainter& painter)
{
    drawCenterLines(painter);
    drawDefaultFrame(painter);
}

void CropFrameView::drawCenterLines(QPainter& painter) const
{
    const Rect L = rctLimitedRect();
    // The limit is in superview coordinates, so the frame's origin comes off. Limit and frame
    // carry the same margin, so their centres are those of photo and crop; a line shows on an axis
    // where they lie less than 1 point apart.
    const Point p = makePoint(midX(L) - frame().origin.x, midY(L) - frame().origin.y);
    const double W = bounds().size.width, H = bounds().size.height;
    const Point m = makePoint(W / 2, H / 2);
    QPen pen(Qt::white, 1, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({5, 3});
    pen.setDashOffset(0);
    painter.save();
    painter.setPen(pen);
    // On half points, so each line covers one pixel column or row.
    if (m.x - 1 < p.x && p.x < m.x + 1) {
        const double x = std::floor(m.x) + 0.5;
        painter.drawLine(QPointF(x, kHandleMargin), QPointF(x, H - kHandleMargin));
    }
    if (m.y - 1 < p.y && p.y < m.y + 1) {
        const double y = std::floor(m.y) + 0.5;
        painter.drawLine(QPointF(kHandleMargin, y), QPointF(W - kHandleMargin, y));
    }
    painter.restore();
}

void CropFrameView::drawCircleWithCenter(QPainter& painter, const Point& centre, double radius, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(centre.x, centre.y), radius, radius);
}

void CropFrameView::drawDefaultFrame(QPainter& painter) const
{
    const double W = bounds().size.width, H = bounds().size.height, m = kHandleMargin;
    painter.save();
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(m, m, W - 2 * m, H - 2 * m));

    // Switched on after the outline, so it smooths the discs and leaves the straight sides as they
    // are.
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor disc = QColor::fromRgbF(1, 1, 1, 0.6), green = QColor::fromRgbF(0, 1, 0, 0.6),
                 yellow = QColor::fromRgbF(1, 1, 0, 1);
    // Clockwise from the bottom left, the order the indices below rely on. The discs' radius of 6
    // equals the margin, so they just reach the view's edge without being cut.
    const Point corners[] = {{m, m}, {m, H - m}, {W - m, H - m}, {W - m, m}};
    // The corner that stays during a resize, by the grabbed one: opposite it.
    int stationary = -1;
    if (m_bIsDragging && m_enumMouseDragType == MouseDragResize) {
        switch (m_enumStationaryPointType) {
        case GrabTopRight:
            stationary = 0;
            break;
        case GrabBottomRight:
            stationary = 1;
            break;
        case GrabBottomLeft:
            stationary = 2;
            break;
        case GrabTopLeft:
            stationary = 3;
            break;
        default:
            break;
        }
    }
    for (int i = 0; i < 4; ++i) {
        drawCircleWithCenter(painter, corners[i], 6, disc);
        drawCircleWithCenter(painter, corners[i], 4, i == stationary ? yellow : green);
    }
    drawCircleWithCenter(painter, makePoint(W / 2, H / 2), 6, Qt::red);
    painter.restore();
}
