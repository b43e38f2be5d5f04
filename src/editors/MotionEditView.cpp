/*
 * Turns mouse drags and key presses into changes of one of two rectangles, and paints both over
 * the view. mouseDown picks the rectangle and the kind of drag and stores the starting state,
 * mouseDragged works from that state, and mouseUp reports the result. A key press does the whole
 * cycle in one call. Changed rectangles pass through the size or origin rule before they are
 * stored, and makeArrowVector then refreshes the arrowhead's direction for the next paint. The
 * picture rectangle and the output size have to be set first, since canEdit turns gestures and
 * keys away without them.
 */
#include "editors/MotionEditView.h"

#include "editors/MotionCropGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace MotionCropGeometry;

namespace {

constexpr double kHitMargin = 6;    // the chosen frame's hit area reaches this far outside it
constexpr double kResizeBand = 12;  // presses this near the hit area's edge resize
constexpr double kMinimumSide = 12; // the shorter side of a frame
constexpr double kMarkArm = 12;

// Moves each edge inward by d; a negative d grows the rectangle, which is how the hit area is
// made.
Rect insetRect(const Rect& r, double d)
{
    return makeRect(r.origin.x + d, r.origin.y + d, r.size.width - 2 * d, r.size.height - 2 * d);
}

// A rectangle stroked 1 point wide along its edges, on half points so each side covers one pixel row.
QRectF hairlineRect(const Rect& r)
{
    return QRectF(r.origin.x + 0.5, r.origin.y + 0.5, r.size.width - 1, r.size.height - 1);
}

} // namespace

MotionEditView::MotionEditView(QWidget* parent) : View(parent)
{
    setAcceptsFirstResponder(true);
}

double MotionEditView::displayRatio() const
{
    return aspectOf(m_szDisplaySize);
}

bool MotionEditView::canEdit() const
{
    // The ratio test also protects the divisions by the ratio in the drag and key code.
    return isUsableRect(m_rctWatchedFrame) && displayRatio() > 0;
}

void MotionEditView::updateWithMotionStatusStart(const _MotionStatus_& start, const _MotionStatus_& end)
{
    // Reads the stored picture rectangle and output size, whose setters only store, so both must
    // be current before this call.
    const MotionFrames frames = framesFromStatus(m_rctWatchedFrame, displayRatio(), start, end);
    m_rctStartFrame = frames.start;
    m_rctEndFrame = frames.end;
    setNeedsDisplay();
}

void MotionEditView::updateDisplaySize(const Size& size)
{
    const double r = aspectOf(size);
    // Written as a negation so that a NaN ratio is turned away too.
    if (!(r > 0))
        return; // no output size yet: nothing to shape the frames by
    m_szDisplaySize = size;
    const double q = isEmptyRect(m_rctWatchedFrame) ? 1 : aspectOf(m_rctWatchedFrame.size);
    for (Rect* frame : {&m_rctStartFrame, &m_rctEndFrame}) {
        Size reshaped;
        // Keeps the side that limits the fit inside a picture of aspect q and derives the other,
        // so a frame never grows here if it has the picture's shape. A 400 x 300 frame in a 4:3
        // picture becomes 400 x 225 for 16:9, and 150 x 300 for 1:2.
        if (r >= q)
            reshaped = makeSize(frame->size.width, frame->size.width / r);
        else
            reshaped = makeSize(frame->size.height * r, frame->size.height);
        *frame = rectAround(centreOf(*frame), reshaped);
    }
    setNeedsDisplay();
}

void MotionEditView::reset()
{
    m_rctStartFrame = m_rctWatchedFrame;
    m_rctEndFrame = m_rctWatchedFrame;
    // Both frames equal the picture at this point, so shaping them about their centres leaves the
    // largest fit: a 400 x 300 picture at ratio 2 gives 400 x 200.
    updateDisplaySize(m_szDisplaySize);
    makeArrowVector();
    if (m_oDelegate)
        m_oDelegate->didChangeToCustomStatus();
    invalidateCursorRects();
}

// Stores a vector 5 points long that points from the end centre back towards the start centre.
// Centres (0, 0) and (30, 40) are 50 apart and give (-3, -4).
void MotionEditView::makeArrowVector()
{
    const Point s = centreOf(m_rctStartFrame), e = centreOf(m_rctEndFrame);
    const double dx = s.x - e.x, dy = s.y - e.y;
    const double length = std::hypot(dx, dy);
    // Coinciding centres have no direction and would divide by zero; the fallback makes the
    // arrowhead point right.
    if (length > 0 && std::isfinite(length))
        m_szArrowVector = makeSize(5 * dx / length, 5 * dy / length);
    else
        m_szArrowVector = makeSize(-5, 0);
}

// Shifts the frame without resizing it. The limits come from the view's bounds, not the picture,
// so a frame may leave the picture. In a view 400 wide, a frame 100 wide at x = -150 moves to -94,
// which leaves 6 points showing; at x = 500 it moves to 394.
Rect MotionEditView::makeOriginValidOfFrame(const Rect& frame) const
{
    const Rect b = bounds();
    Rect f = frame;
    if (f.origin.x + f.size.width < kHitMargin)
        f.origin.x = kHitMargin - f.size.width;
    if (f.origin.x > b.size.width - kHitMargin)
        f.origin.x = b.size.width - kHitMargin;
    if (f.origin.y + f.size.height < kHitMargin)
        f.origin.y = kHitMargin - f.size.height;
    if (f.origin.y > b.size.height - kHitMargin)
        f.origin.y = b.size.height - kHitMargin;
    return f;
}

// A frame that is too small, even one with a negative side, is replaced by the smallest allowed
// one about the same centre. That is 24 x 12 at ratio 2 and 12 x 24 at ratio 0.5. The ratio must
// be positive.
Rect MotionEditView::makeSizeValidOfFrame(const Rect& frame) const
{
    if (std::min(frame.size.width, frame.size.height) >= kMinimumSide)
        return frame;
    const double r = displayRatio();
    const Size minimum = r >= 1 ? makeSize(kMinimumSide * r, kMinimumSide) : makeSize(kMinimumSide, kMinimumSide / r);
    return rectAround(centreOf(frame), minimum);
}

// ---- mouse and keys ----

void MotionEditView::mouseDown(const MouseEvent& event)
{
    makeFirstResponder();
    m_bHavingDragged = false;
    if (!canEdit()) {
        m_bIsValidAction = false; // no picture or no output size: nothing to edit against
        return;
    }
    const Point p = event.location;
    const bool startChosen = m_enumMotionFrameType == MotionFrameStart;
    // Only the chosen frame gets the margin, so it can be grabbed slightly outside its line while
    // the other needs a press within its own rectangle.
    const Rect grown = insetRect(chosenFrame(), -kHitMargin);
    const bool inS = pointInRect(p, startChosen ? grown : m_rctStartFrame);
    const bool inE = pointInRect(p, startChosen ? m_rctEndFrame : grown);
    m_bIsValidAction = inS || inE;
    m_bIsOverlapPart = inS && inE;

    bool choiceChanged = false;
    // A press inside both frames keeps the current choice, so the chosen frame can still be
    // dragged there; mouseUp switches if no drag follows.
    if (!m_bIsOverlapPart) {
        if (inS && !startChosen) {
            m_enumMotionFrameType = MotionFrameStart;
            choiceChanged = true;
        } else if (inE && startChosen) {
            m_enumMotionFrameType = MotionFrameEnd;
            choiceChanged = true;
        }
    }
    // A newly chosen frame was hit without the margin, so its bands lie wholly inside it. For a
    // frame that was already chosen they run from 6 points outside the line to 6 points inside.
    const Rect R = choiceChanged ? chosenFrame() : insetRect(chosenFrame(), -kHitMargin);
    if (m_bIsValidAction) {
        const Rect leftBand = makeRect(R.origin.x, R.origin.y, kResizeBand, R.size.height);
        const Rect rightBand = makeRect(maxX(R) - kResizeBand, R.origin.y, kResizeBand, R.size.height);
        // The side bands span the full height and are tested before the top and bottom, so a press
        // in a corner resizes by width.
        if (pointInRect(p, insetRect(R, kResizeBand)))
            m_enumDragFrameType = DragFrameMove;
        else if (pointInRect(p, leftBand) || pointInRect(p, rightBand))
            m_enumDragFrameType = DragFrameResizeByWidth;
        else
            m_enumDragFrameType = DragFrameResizeByHeight;
    }
    // The state at the press: a move measures from the point and the frame, a resize from the
    // centre.
    m_pntTempPoint = p;
    m_rctTempFrame = chosenFrame();
    m_pntTempCenter = centreOf(m_rctTempFrame);
    if (choiceChanged)
        invalidateCursorRects();
    setNeedsDisplay();
}

void MotionEditView::mouseDragged(const MouseEvent& event)
{
    if (!m_bIsValidAction)
        return;
    // Reported once, on the first drag after the owner has cleared the flag.
    if (!m_bIsCustomStatus) {
        m_bIsCustomStatus = true;
        if (m_oDelegate)
            m_oDelegate->didChangeToCustomStatus();
    }
    m_bHavingDragged = true;
    const Point p = event.location;
    Rect result;
    if (m_enumDragFrameType == DragFrameMove) {
        // Starts from the frame as it was at the press and adds the whole offset, so limiting one
        // step doesn't build up: when the pointer comes back, the frame follows it again.
        result = m_rctTempFrame;
        result.origin.x += p.x - m_pntTempPoint.x;
        result.origin.y += p.y - m_pntTempPoint.y;
        result = makeOriginValidOfFrame(result);
    } else {
        const double r = displayRatio();
        Size size;
        if (m_enumDragFrameType == DragFrameResizeByWidth) {
            // The frame grows about its centre, so the pointer's distance from the centre is half
            // the side. With the centre at x = 200, the pointer at 260 and ratio 1.5, the frame is
            // 120 x 80.
            size.width = 2 * std::abs(p.x - m_pntTempCenter.x);
            size.height = size.width / r;
        } else {
            size.height = 2 * std::abs(p.y - m_pntTempCenter.y);
            size.width = size.height * r;
        }
        result = rectAround(centreOf(chosenFrame()), size);
        // Size first, then origin: enlarging a frame moves its edges, and the origin rule has to
        // see the final ones.
        result = makeOriginValidOfFrame(makeSizeValidOfFrame(result));
        // The origin rule may have shifted the frame, so the next step must measure from the new
        // centre.
        m_pntTempCenter = centreOf(result);
    }
    chosenFrame() = result;
    makeArrowVector();
    invalidateCursorRects();
    setNeedsDisplay();
}

void MotionEditView::mouseUp(const MouseEvent&)
{
    if (!m_bIsValidAction)
        return;
    m_bIsValidAction = false;
    // A click without a drag where the frames overlap switches to the other one, which makes a
    // covered frame reachable.
    if (!m_bHavingDragged && m_bIsOverlapPart) {
        m_enumMotionFrameType = m_enumMotionFrameType == MotionFrameStart ? MotionFrameEnd : MotionFrameStart;
        setNeedsDisplay();
    }
    if (m_oDelegate)
        m_oDelegate->updateMotionStatusInfomation();
    invalidateCursorRects();
    m_pntTempPoint = zeroPoint();
    m_rctTempFrame = zeroRect();
}

void MotionEditView::keyDown(const KeyEvent& event)
{
    if (!canEdit())
        return; // taken, but there is nothing to change or write
    m_rctTempFrame = chosenFrame();
    const double r = displayRatio();
    // One step per side: 1 point on the shorter side and the ratio's share on the longer, which
    // keeps the aspect. At ratio 1.5 a 150 x 100 frame grows to 153 x 102.
    const Size g = r >= 1 ? makeSize(r, 1) : makeSize(1, 1 / r);
    Rect& frame = chosenFrame();
    auto moved = [&](double dx, double dy) {
        Rect f = frame;
        f.origin.x += dx;
        f.origin.y += dy;
        return makeOriginValidOfFrame(f);
    };
    switch (event.keyCode) {
    // The y axis points up, so the down arrow subtracts from y and the up arrow adds to it.
    case KeyCodeLeftArrow:
        frame = moved(-1, 0);
        break;
    case KeyCodeRightArrow:
        frame = moved(1, 0);
        break;
    case KeyCodeDownArrow:
        frame = moved(0, -1);
        break;
    case KeyCodeUpArrow:
        frame = moved(0, 1);
        break;
    case KeyCodeEqual:
        frame = makeSizeValidOfFrame(makeRect(frame.origin.x - g.width, frame.origin.y - g.height,
                                              frame.size.width + 2 * g.width, frame.size.height + 2 * g.height));
        break;
    // At the minimum size the shrunken frame is replaced by the minimum about the same centre, so
    // the key has no further effect.
    case KeyCodeMinus:
        frame = makeSizeValidOfFrame(makeRect(frame.origin.x + g.width, frame.origin.y + g.height,
                                              frame.size.width - 2 * g.width, frame.size.height - 2 * g.height));
        break;
    default:
        break;
    }
    m_rctTempFrame = zeroRect();
    // The frame is already stored here, so a delegate that reads it back gets the new values.
    if (m_oDelegate) {
        m_oDelegate->didChangeToCustomStatus();
        m_oDelegate->updateMotionStatusInfomation();
    }
    makeArrowVector();
    invalidateCursorRects();
    setNeedsDisplay();
}

// ---- cursors ----

std::vector<MotionEditView::CursorRegion> MotionEditView::cursorRegions() const
{
    const Rect f = chosenFrame();
    const double x = f.origin.x, y = f.origin.y, w = f.size.width, h = f.size.height;
    // The corner squares are centred on the corners and so reach 6 points outside the frame, as
    // far as the hit area in mouseDown.
    return {
        {makeRect(x - 6, y - 6, 12, 12), CursorKind::ResizeL},
        {makeRect(x + w - 6, y + h - 6, 12, 12), CursorKind::ResizeL},
        {makeRect(x - 6, y + h - 6, 12, 12), CursorKind::ResizeR},
        {makeRect(x + w - 6, y - 6, 12, 12), CursorKind::ResizeR},
        {makeRect(x - 6, y + 6, 12, h - 24), CursorKind::LeftRight},
        {makeRect(x + w - 6, y + 6, 12, h - 24), CursorKind::LeftRight},
        {makeRect(x + 6, y - 6, w - 24, 12), CursorKind::UpDown},
        {makeRect(x + 6, y + h - 6, w - 24, 12), CursorKind::UpDown},
    };
}

void MotionEditView::resetCursorRects()
{
    EditorCursors::addCursorRegions(*this, cursorRegions());
}

// ---- drawing ----

void MotionEditView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    const Rect chosen = chosenFrame();
    // With the odd-even rule, the area covered by both rectangles stays unfilled, which leaves the
    // chosen frame clear.
    QPainterPath dimming;
    dimming.setFillRule(Qt::OddEvenFill);
    dimming.addRect(QRectF(0, 0, b.size.width, b.size.height));
    dimming.addRect(QRectF(chosen.origin.x, chosen.origin.y, chosen.size.width, chosen.size.height));
    painter.fillPath(dimming, QColor::fromRgbF(0, 0, 0, 0.5));

    const bool startChosen = m_enumMotionFrameType == MotionFrameStart;
    const QString startLabel = QStringLiteral("Start"), endLabel = QStringLiteral("End");
    // The chosen frame is drawn last so that its lines and label lie on top where the two overlap.
    if (startChosen) {
        drawFrame(painter, m_rctEndFrame, m_clEndColor, endLabel);
        drawFrame(painter, m_rctStartFrame, m_clStartColor, startLabel);
    } else {
        drawFrame(painter, m_rctStartFrame, m_clStartColor, startLabel);
        drawFrame(painter, m_rctEndFrame, m_clEndColor, endLabel);
    }
    drawCornerMarks(painter, chosen, startChosen ? m_clStartColor : m_clEndColor);
    drawArrow(painter);
}

void MotionEditView::drawFrame(QPainter& painter, const Rect& frame, const QColor& color, const QString& label) const
{
    painter.save();
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(hairlineRect(frame));
    // Two right-angled strokes meet at the centre and form a plus sign with arms of 12 points.
    const Point c = makePoint(midX(frame) + 0.5, midY(frame) + 0.5);
    painter.drawPolyline(QPolygonF({QPointF(c.x, c.y + kMarkArm), QPointF(c.x, c.y), QPointF(c.x + kMarkArm, c.y)}));
    painter.drawPolyline(QPolygonF({QPointF(c.x - kMarkArm, c.y), QPointF(c.x, c.y), QPointF(c.x, c.y - kMarkArm)}));
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    // The origin is the bottom left corner, so the label sits at the bottom; the width is kept
    // from going negative in a very narrow frame.
    drawText(painter, makeRect(frame.origin.x + 2, frame.origin.y, std::max(0.0, frame.size.width - 2), 14), label,
             Qt::AlignLeft | Qt::AlignBottom);
    painter.restore();
}

// Draws four corner angles 6 points outside the frame, where its hit area ends. For a frame from x
// = 100 to 200 the strokes are at 94.5 and 205.5.
void MotionEditView::drawCornerMarks(QPainter& painter, const Rect& f, const QColor& color) const
{
    painter.save();
    painter.setPen(QPen(color, 1));
    // On half points, so each arm covers one pixel row or column from the corner outward.
    const double x0 = f.origin.x - 6 + 0.5, y0 = f.origin.y - 6 + 0.5, x1 = maxX(f) + 6 - 0.5, y1 = maxY(f) + 6 - 0.5;
    const double a = kMarkArm;
    painter.drawPolyline(QPolygonF({QPointF(x0, y0 + a), QPointF(x0, y0), QPointF(x0 + a, y0)}));
    painter.drawPolyline(QPolygonF({QPointF(x0 + a, y1), QPointF(x0, y1), QPointF(x0, y1 - a)}));
    painter.drawPolyline(QPolygonF({QPointF(x1 - a, y1), QPointF(x1, y1), QPointF(x1, y1 - a)}));
    painter.drawPolyline(QPolygonF({QPointF(x1, y0 + a), QPointF(x1, y0), QPointF(x1 - a, y0)}));
    painter.restore();
}

// The line uses the current centres but the head uses the stored vector, so makeArrowVector must
// have run for these centres.
void MotionEditView::drawArrow(QPainter& painter) const
{
    const Point s = centreOf(m_rctStartFrame), e = centreOf(m_rctEndFrame);
    const double vx = m_szArrowVector.width, vy = m_szArrowVector.height;
    // The head is 10 points long and 10 wide: its base lies two vectors back from the tip, and the
    // corners are one vector's length to either side. With the vector (-3, -4) and the tip at (30,
    // 40), the base is (24, 32) and the corners are (20, 35) and (28, 29).
    const QPointF base(e.x + 2 * vx, e.y + 2 * vy);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::yellow, 2));
    painter.drawLine(QPointF(s.x, s.y), QPointF(e.x, e.y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::yellow);
    painter.drawPolygon(
        QPolygonF({QPointF(e.x, e.y), QPointF(base.x() + vy, base.y() - vx), QPointF(base.x() - vy, base.y() + vx)}));
    painter.restore();
}
