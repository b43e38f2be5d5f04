#pragma once
// The trim bar of the audio editor: the file laid out from left to right as a progress bar,
// the trimmed part highlighted between a left and a right handle, and a play head along the
// top. Positions are rates from 0 (the file's start) to 1 (its end); a rate r lies at
// x = bw / 2 + U r, with bw x bh the play head picture's size and U = W - bw.
//
// The bar never moves its handles or its play head for the mouse: it reports the wanted rate
// to its delegate, which applies its rules and sets the rates back. Main thread only.
#include "appkit/View.h"

#include <QImage>

class AudioTrimEditViewDelegate {
public:
    virtual ~AudioTrimEditViewDelegate() = default;
    // Move the play head and the player to the rate.
    virtual void seekPlay(float rate) { (void)rate; }
    // The wanted trim rates.
    virtual void setLeftTrim(float rate) { (void)rate; }
    virtual void setRightTrim(float rate) { (void)rate; }
};

class AudioTrimEditView : public View {
    Q_OBJECT
public:
    explicit AudioTrimEditView(QWidget* parent = nullptr);
    explicit AudioTrimEditView(const Rect& frame, QWidget* parent = nullptr);

    // What the current drag moves.
    enum DragType { DragNone = -1, DragPlayHead = 0, DragLeftTrim = 1, DragRightTrim = 2 };

    float playRate_() const { return m_playRate; }
    float leftTrimRate_() const { return m_leftTrimRate; }
    float rightTrimRate_() const { return m_rightTrimRate; }
    // Each stores the rate and redraws at once; a non-finite rate is refused. The left rate
    // never passes the right one, nor the right the left: the rate set yields.
    void setPlayRate_(float rate);
    void setLeftTrimRate_(float rate);
    void setRightTrimRate_(float rate);
    bool canBeEdit_() const { return m_canBeEdit; }
    void setCanBeEdit_(bool canEdit) { m_canBeEdit = canEdit; }
    int dragType_() const { return m_dragType; }
    Size btnSize_() const { return m_btnSize; }

    AudioTrimEditViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(AudioTrimEditViewDelegate* delegate) { m_delegate = delegate; }

    // Forwarded to the delegate, when there is one.
    void seekPlay(float rate);
    void setLeftTrim(float rate);
    void setRightTrim(float rate);

    // The rate under a point of the view: (x - bw / 2) / U, then 0 when not above 0 and 1 when
    // not below 1 (so also for a bar too narrow to have a usable width).
    float mousePointRate(const Point& point) const;
    // The x of a rate.
    double xOfRate(float rate) const;
    // The hit rectangles of the handles and the area above them that seeks.
    Rect leftHandleRect() const;
    Rect rightHandleRect() const;
    Rect seekArea() const;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;

private:
    void setUp();
    double usableWidth() const;

    QImage m_imgLeftTrim;
    QImage m_imgRightTrim;
    QImage m_imgTrimBtn;
    QImage m_imgTrimBack;
    QImage m_imgTrimArea;
    float m_leftTrimRate = 0.2f;
    float m_rightTrimRate = 0.8f;
    float m_playRate = 0;
    Size m_btnSize;
    int m_dragType = DragNone;
    bool m_canBeEdit = true;
    AudioTrimEditViewDelegate* m_delegate = nullptr;
};
