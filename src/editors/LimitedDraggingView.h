#pragma once
// A view the user drags with the mouse that never leaves a limit rectangle: after every drag
// step its frame origin is clamped so that the frame lies inside rctLimitedRect (superview
// coordinates). Every step is measured from the press, in window coordinates, so the view
// follows the mouse without drift. The base of the overlay views dragged over the preview
// picture; subclasses derive their real limit in setLimitedRect and may clamp elsewhere by
// overriding inspectNewFrame. Main thread only.
#include "appkit/View.h"

class LimitedDraggingView : public View {
    Q_OBJECT
public:
    explicit LimitedDraggingView(QWidget* parent = nullptr);
    explicit LimitedDraggingView(const Rect& frame, QWidget* parent = nullptr);

    Rect rctLimitedRect() const { return m_rctLimitedRect; }
    // Stores the limit; does not move the view. Subclasses derive their own limit from it.
    virtual void setLimitedRect(const Rect& rect);

    // The mouse handlers act only while this is true (it is, unless someone switches it off).
    bool bCanDragNow() const { return m_bCanDragNow; }
    void setBCanDragNow(bool can) { m_bCanDragNow = can; }

    // The press that began the current drag: its window location and the frame at that moment;
    // zero between drags.
    Point pntDragStartPoint() const { return m_pntDragStartPoint; }
    void setPntDragStartPoint(const Point& point) { m_pntDragStartPoint = point; }
    Rect rctDragStartRect() const { return m_rctDragStartRect; }
    void setRctDragStartRect(const Rect& rect) { m_rctDragStartRect = rect; }

    // Places the view for a proposed frame inside rctLimitedRect; every drag step goes through it.
    virtual void inspectNewFrame(const Rect& frame);
    // The clamp: moves the origin so the proposed frame lies in limit, left and bottom first, so
    // a frame larger than the limit ends flush with its right (top) edge. Sets only the origin.
    void inspectNewFrameInLimitedRect(const Rect& frame, const Rect& limit);

    // The clamped origin for a proposed frame, without moving anything.
    static Point clampedOrigin(const Rect& frame, const Rect& limit);

protected:
    // None of them passes the event on. mouseUp does not read its event: subclasses may pass
    // a default one.
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    Rect m_rctLimitedRect;
    bool m_bCanDragNow = true;
    Point m_pntDragStartPoint;
    Rect m_rctDragStartRect;
};
