#pragma once
// The playhead: a vertical line at playPixel_ over the ruler and the tracks. Presses and drags
// that begin in the ruler's strip (y >= 220) ask the controller to show the preview at that
// pixel; the line itself moves only when the main window answers with setPlayPixel_.
//
// The view spans the ruler so the line can stand anywhere, but it takes presses only in the
// strip and on its own line: its input mask leaves the tracks below free for their presses.
// Main thread only.
#include "appkit/View.h"

#include <QPointer>

class SliderBarViewController;

class SliderBarView : public View {
    Q_OBJECT
public:
    // The strip of the ruler in which presses seek.
    static constexpr double kStripBottom = 220;
    static constexpr float kMinPlayPixel = 4;

    // The frame's y is replaced by 0: the view always starts at the bottom of the ruler.
    explicit SliderBarView(const Rect& frame = makeRect(0, 0, 1200, 240), QWidget* parent = nullptr);

    float playPixel_() const { return m_playPixel; }
    // Below 4 (or not a number) gives 4.
    void setPlayPixel_(float pixel);
    bool canMouseDrag_() const { return m_canMouseDrag; }

    void playVideoOnPixel(float x);
    SliderBarViewController* delegate() const { return m_delegate; }
    void setDelegate(SliderBarViewController* delegate) { m_delegate = delegate; }

    // The line's picture: "PlayLine.png", else one drawn here.
    static QImage playLineImage();

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    Rect stripRect() const;
    void updateInputMask();

    float m_playPixel = kMinPlayPixel;
    bool m_canMouseDrag = false;
    QPointer<SliderBarViewController> m_delegate;
};
