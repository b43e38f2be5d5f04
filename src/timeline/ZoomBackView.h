#pragma once
// The zoom slider of the timeline: a minus button, a knob on a bar and a plus button setting
// the zoom between minValue_ (the main window sets 0.4) and maxValue_ (1). Every press and knob
// movement reports the value to the main window, also when a bound kept it unchanged; the
// setters only store and redraw. Main thread only.
#include "appkit/View.h"
#include "model/services/MainWndServices.h"

class ZoomBackView : public View {
    Q_OBJECT
public:
    explicit ZoomBackView(QWidget* parent = nullptr);

    float minValue_() const { return m_minValue; }
    float maxValue_() const { return m_maxValue; }
    float floatValue_() const { return m_floatValue; }
    // Values that are not finite are refused.
    void setMinValue_(float value);
    void setMaxValue_(float value);
    void setFloatValue_(float value);

    // Sets the value from a knob centre at x (35 is the minimum, 110 the maximum) and reports it.
    void flushPointX(float x);
    void changeSlideZoomValue(float value);

    // The main window (not owned).
    void setDelegate(TimelineAxisDelegate* delegate) { m_delegate = delegate; }
    TimelineAxisDelegate* delegate() const { return m_delegate; }

    static constexpr Rect leftBtnRect_() { return makeRect(7, 1, 16, 16); }
    static constexpr Rect rightBtnRect_() { return makeRect(120, 1, 16, 16); }
    static constexpr Rect inRect_() { return makeRect(20, 3, 98, 16); }
    // The knob's rectangle for the current value and a knob picture of that size.
    Rect knobRect(const Size& knobSize) const;
    bool isKnobHeld() const { return m_knobHeld; }

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
    void mouseDown(const MouseEvent& event) override;

private:
    void stepBy(double sign);

    float m_minValue = 0;
    float m_maxValue = 1;
    float m_floatValue = 1;
    bool m_knobHeld = false;
    TimelineAxisDelegate* m_delegate = nullptr;
};
