#pragma once
// The start and end frames of a photo's pan and zoom, drawn over the picture in the motion and
// crop editor: two rectangles of the output's aspect, one chosen at a time, the picture outside
// the chosen one dimmed, and a yellow arrow from the start frame's centre to the end frame's.
// The user moves and resizes the chosen frame with the mouse or the keys; the view keeps at
// least 6 points of it inside its bounds and its shorter side at least 12 points, and tells its
// delegate after every change so that the frames are written into the record.
//
// It also holds what both editor modes use: the output size and the picture rectangle. While
// the picture rectangle or the output size is not usable (no picture yet, no size yet) gestures
// and keys are ignored and nothing is reported. Main thread only.
#include "appkit/View.h"
#include "editors/EditorCursors.h"
#include "model/items/MotionStatusItem.h"

#include <QColor>
#include <vector>

class MotionEditViewDelegate {
public:
    virtual ~MotionEditViewDelegate() = default;
    // The frames changed: write them into the record.
    virtual void updateMotionStatusInfomation() {}
    // The motion was changed by hand.
    virtual void didChangeToCustomStatus() {}
};

class MotionEditView : public View {
    Q_OBJECT
public:
    enum MotionFrameType { MotionFrameStart = 0, MotionFrameEnd = 1 };
    enum DragFrameType { DragFrameMove = 0, DragFrameResizeByWidth = 1, DragFrameResizeByHeight = 2 };

    explicit MotionEditView(QWidget* parent = nullptr);

    Size szDisplaySize() const { return m_szDisplaySize; }
    void setSzDisplaySize(const Size& size) { m_szDisplaySize = size; }
    Rect rctWatchedFrame() const { return m_rctWatchedFrame; }
    void setRctWatchedFrame(const Rect& rect) { m_rctWatchedFrame = rect; }
    Rect rctStartFrame() const { return m_rctStartFrame; }
    Rect rctEndFrame() const { return m_rctEndFrame; }
    QColor clStartColor() const { return m_clStartColor; }
    void setClStartColor(const QColor& color) { m_clStartColor = color; }
    QColor clEndColor() const { return m_clEndColor; }
    void setClEndColor(const QColor& color) { m_clEndColor = color; }
    bool bIsCustomStatus() const { return m_bIsCustomStatus; }
    void setBIsCustomStatus(bool custom) { m_bIsCustomStatus = custom; }
    MotionEditViewDelegate* oDelegate() const { return m_oDelegate; }
    void setODelegate(MotionEditViewDelegate* delegate) { m_oDelegate = delegate; }

    int enumMotionFrameType() const { return m_enumMotionFrameType; }
    int enumDragFrameType() const { return m_enumDragFrameType; }
    bool bIsValidAction() const { return m_bIsValidAction; }
    bool bIsOverlapPart() const { return m_bIsOverlapPart; }
    Size szArrowVector() const { return m_szArrowVector; }

    // Places both frames from a stored record (crossed zooms).
    void updateWithMotionStatusStart(const _MotionStatus_& start, const _MotionStatus_& end);
    // A new output size: both frames take its aspect about their own centres. A size without a
    // positive width and height is ignored.
    void updateDisplaySize(const Size& size);
    // Both frames become the largest output-shaped frame centred in the picture; reported custom.
    void reset();
    void makeArrowVector();

    // The output's aspect, 0 while no usable size is set.
    double displayRatio() const;
    // The two rules every change of a frame goes through.
    Rect makeOriginValidOfFrame(const Rect& frame) const;
    Rect makeSizeValidOfFrame(const Rect& frame) const;

    // The chosen frame's cursor regions, in view coordinates.
    using CursorKind = EditorCursors::CursorKind;
    using CursorRegion = EditorCursors::CursorRegion;
    std::vector<CursorRegion> cursorRegions() const;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void keyDown(const KeyEvent& event) override;
    void resetCursorRects() override;

private:
    bool canEdit() const;
    Rect& chosenFrame() { return m_enumMotionFrameType == MotionFrameStart ? m_rctStartFrame : m_rctEndFrame; }
    Rect chosenFrame() const { return m_enumMotionFrameType == MotionFrameStart ? m_rctStartFrame : m_rctEndFrame; }
    void drawFrame(QPainter& painter, const Rect& frame, const QColor& color, const QString& label) const;
    void drawCornerMarks(QPainter& painter, const Rect& frame, const QColor& color) const;
    void drawArrow(QPainter& painter) const;

    Size m_szDisplaySize;
    Rect m_rctWatchedFrame;
    Rect m_rctStartFrame;
    Rect m_rctEndFrame;
    QColor m_clStartColor = Qt::green;
    QColor m_clEndColor = Qt::red;
    Size m_szArrowVector;
    int m_enumMotionFrameType = MotionFrameStart;
    int m_enumDragFrameType = DragFrameMove;
    bool m_bIsValidAction = false;
    bool m_bIsOverlapPart = false;
    bool m_bHavingDragged = false;
    bool m_bIsCustomStatus = true;
    Point m_pntTempPoint;
    Rect m_rctTempFrame;
    Point m_pntTempCenter;
    MotionEditViewDelegate* m_oDelegate = nullptr;
};
