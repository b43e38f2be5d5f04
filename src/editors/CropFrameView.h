#pragma once
// The crop rectangle of a photo inside a slideshow segment, laid over the photo in the motion
// and crop editor. Its frame is the crop rectangle grown by a 6-point handle margin; its limit is
// the photo's displayed rectangle grown by the same margin, so a clamped frame keeps the crop on
// the photo. A press 12 points or more inside every side moves it; a press in that outer band
// resizes it by the grabbed corner or edge while the opposite corner stays, never below 36 x 36
// (a 24-point crop), never past the limit, and in fixed mode at the held width/height ratio.
// Arrow keys nudge it by a point without telling the delegate. It draws its outline, handles,
// centre dot and dashed centre lines; CropDisplayView dims the picture around it.
// Main thread only.
#include "editors/EditorCursors.h"
#include "editors/LimitedDraggingView.h"

class CropFrameViewDelegate {
public:
    virtual ~CropFrameViewDelegate() = default;
    // Every drag step, move or resize: read getDisplayRect and write the record.
    virtual void updateCropRatioRectInformation() {}
    // Right after it, on every drag step.
    virtual void setCropRectDisplayOnSuperview() {}
};

class CropFrameView : public LimitedDraggingView {
    Q_OBJECT
public:
    static constexpr double kHandleMargin = 6;
    static constexpr double kResizeBand = 12;
    static constexpr double kMinimumFrameSide = 36;

    enum MouseDragType { MouseDragMove = 0, MouseDragResize = 1 };
    enum ResizeType { ResizeCorner = 0, ResizeLeftRightEdge = 1, ResizeBottomTopEdge = 2 };
    // The grabbed corner; the diagonally opposite one stays in place.
    enum StationaryPointType { GrabTopRight = 0, GrabBottomRight = 1, GrabBottomLeft = 2, GrabTopLeft = 3 };

    explicit CropFrameView(QWidget* parent = nullptr);
    explicit CropFrameView(const Rect& frame, QWidget* parent = nullptr);

    // The crop rectangle: the frame inset by the margin. Setting it takes its own ratio (a rectangle
    // without height keeps the held one) and neither clamps nor reports.
    void setDisplayRect(const Rect& rect);
    Rect getDisplayRect() const;
    // The photo's displayed rectangle; stored grown by the margin. Does not move the frame.
    void setLimitedRect(const Rect& rect) override;
    // Free mode; the frame stays.
    void updateDisplayForFree();
    // Fixed mode at that width/height ratio, then the crop is fitted to it about its centre.
    // A ratio that is not positive and finite is ignored.
    void updateDisplayForRatio(double ratio);
    // When crop editing ends: the gesture state and the mode back to their start; frame and limit stay.
    void clear();

    int enumMouseDragType() const { return m_enumMouseDragType; }
    int enumResizeType() const { return m_enumResizeType; }
    int enumStationaryPointType() const { return m_enumStationaryPointType; }
    double dCropRatio() const { return m_dCropRatio; }
    bool bCustomized() const { return m_bCustomized; }
    bool bIsDragging() const { return m_bIsDragging; }
    Point pntOffsetToBoundary() const { return m_pntOffsetToBoundary; }
    Rect rctLastSelfFrame() const { return m_rctLastSelfFrame; }
    CropFrameViewDelegate* oDelegate() const { return m_oDelegate; }
    void setODelegate(CropFrameViewDelegate* delegate) { m_oDelegate = delegate; }

    // The growth (dx, dy) applied to the frame at the press, under the minimum and the limit.
    void resizeViewWithOffset(double dx, double dy);
    // Moves the frame by the vector, clamped into the limit.
    void transformViewWithOffset(double dx, double dy);
    // Fits the crop to dCropRatio about its centre, inside the photo.
    void resizeSelfWithNewRatio();
    // The ratio pairs of fixed mode: one offset kept, the other derived from it.
    Point getRatioOffsetWhenXRight(double dx, double dy) const;
    Point getRatioOffsetWhenYRight(double dx, double dy) const;

    // The resting cursor regions in view coordinates.
    using CursorKind = EditorCursors::CursorKind;
    using CursorRegion = EditorCursors::CursorRegion;
    std::vector<CursorRegion> customizedCursorsLocation() const;

signals:
    // The frame moved or changed size, by any means: the dimming follows it.
    void cropFrameChanged();

protected:
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void keyDown(const KeyEvent& event) override;
    void resetCursorRects() override;
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void frameDidChange(const Rect& oldFrame) override;

private:
    bool isFixed() const { return !m_bCustomized; }
    void drawCenterLines(QPainter& painter) const;
    void drawDefaultFrame(QPainter& painter) const;
    static void drawCircleWithCenter(QPainter& painter, const Point& centre, double radius, const QColor& colour);

    int m_enumMouseDragType = MouseDragMove;
    int m_enumResizeType = ResizeCorner;
    int m_enumStationaryPointType = GrabTopRight;
    double m_dCropRatio = 1.0;
    bool m_bCustomized = true;
    bool m_bIsDragging = false;
    Point m_pntLastPointInWindow;
    Point m_pntLastViewOriginInWindow;
    Rect m_rctLastSelfFrame;
    Point m_pntOffsetToBoundary;
    CropFrameViewDelegate* m_oDelegate = nullptr;
};
