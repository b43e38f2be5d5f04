/*
 * Draws a horizontal slider and turns mouse positions into its value. A press on a button goes
 * through stepBy, a press or drag on the bar through flushPointX; both store with setFloatValue_,
 * which clamps, and then hand the stored value to the delegate. Drawing maps the other way:
 * knobRect derives the knob's place from the value, so no pixel position is kept. Both directions
 * and the painted fallback bar share kKnobStart and kKnobTravel, which must change together with
 * the picture.
 */
#include "timeline/ZoomBackView.h"

#include "foundation/Bundle.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr double kKnobStart = 35;
constexpr double kKnobTravel = 75;
// A fraction of the range, not a value: between 0.4 and 1 one click moves the value by 0.012.
constexpr double kButtonStep = 0.02;

QImage knobImage(bool held)
{
    auto make = [](const QString& name, const QColor& fill) {
        QImage named = Bundle::imageNamed(name);
        if (!named.isNull())
            return named;
        QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(40, 40, 40));
        p.setBrush(fill);
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        return image;
    };
    // Both pictures are made on the first call and kept, so an image is looked up by name only
    // once.
    static const QImage resting = make(QStringLiteral("ZoonProgressBtn.png"), QColor(200, 200, 200));
    static const QImage pressed = make(QStringLiteral("ZoonProgressBtn2.png"), QColor(150, 150, 150));
    return held ? pressed : resting;
}

// The bar with its two buttons, drawn when "ZoomBackImage.png" is not there.
QImage backImage()
{
    static const QImage back = [] {
        QImage named = Bundle::imageNamed(QStringLiteral("ZoomBackImage.png"));
        if (!named.isNull())
            return named;
        QImage image(143, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(170, 170, 170), 2));
        // Top-left image rows: the view's y 1..17 are rows 2..18 of a 20 px high picture.
        p.drawLine(QPointF(10, 11), QPointF(20, 11));   // minus
        p.drawLine(QPointF(123, 11), QPointF(133, 11)); // plus
        p.drawLine(QPointF(128, 6), QPointF(128, 16));
        p.setPen(QPen(QColor(90, 90, 90), 3, Qt::SolidLine, Qt::RoundCap));
        // Runs from 34 to 109, one less than the knob centres 35 to 110, because knobRect also
        // shifts the knob one pixel left.
        p.drawLine(QPointF(kKnobStart - 1, 10), QPointF(kKnobStart + kKnobTravel - 1, 10));
        return image;
    }();
    return back;
}

} // namespace

ZoomBackView::ZoomBackView(QWidget* parent) : View(makeRect(0, 0, 143, 20), parent)
{
}

void ZoomBackView::setMinValue_(float value)
{
    if (!std::isfinite(value))
        return;
    m_minValue = value;
    if (value > m_floatValue)
        m_floatValue = value;
    setNeedsDisplay();
}

void ZoomBackView::setMaxValue_(float value)
{
    if (!std::isfinite(value))
        return;
    m_maxValue = value;
    if (m_floatValue > value)
        m_floatValue = value;
    setNeedsDisplay();
}

void ZoomBackView::setFloatValue_(float value)
{
    if (!std::isfinite(value))
        return;
    m_floatValue = value;
    if (m_floatValue >= m_maxValue)
        m_floatValue = m_maxValue;
    // Tested last, so the minimum wins if the bounds are crossed: with minimum 2 and maximum 1 the
    // value becomes 2.
    if (m_minValue >= m_floatValue)
        m_floatValue = m_minValue;
    setNeedsDisplay();
}

void ZoomBackView::flushPointX(float x)
{
    // For x = 72.5 this gives 0.5, which between 0.4 and 1 sets 0.7.
    float r = float((double(x) - kKnobStart) / kKnobTravel);
    // Not a number counts as the left end.
    if (!(r > 0))
        r = 0;
    if (r >= 1)
        r = 1;
    setFloatValue_(m_minValue + (m_maxValue - m_minValue) * r);
    changeSlideZoomValue(m_floatValue);
}

void ZoomBackView::changeSlideZoomValue(float value)
{
    if (m_delegate)
        m_delegate->changeSlideZoomValue(value);
}

void ZoomBackView::stepBy(double sign)
{
    setFloatValue_(float(m_floatValue + sign * (double(m_maxValue - m_minValue) * kButtonStep)));
    changeSlideZoomValue(m_floatValue);
}

Rect ZoomBackView::knobRect(const Size& knobSize) const
{
    // A range of zero width puts the knob at the left end.
    const float range = m_maxValue - m_minValue;
    const float fraction = range > 0 ? (m_floatValue - m_minValue) / range : 0;
    const float c = float(fraction * kKnobTravel + kKnobStart);
    // A 12 x 12 knob at c = 35 starts at x = 28 and, in a view 20 high, at y = 4.
    return makeRect(c - (knobSize.width / 2 + 1), (bounds().size.height - knobSize.height) / 2, knobSize.width,
                    knobSize.height);
}

void ZoomBackView::drawRect(const Rect&, QPainter& painter)
{
    drawImage(painter, bounds(), backImage());
    const QImage knob = knobImage(m_knobHeld);
    drawImage(painter, knobRect(makeSize(knob.width(), knob.height())), knob);
}

void ZoomBackView::mouseDown(const MouseEvent& event)
{
    const Point p = event.location;
    // The buttons are tested before the bar because the minus button (x 7 to 23) overlaps it (from
    // x 20): a press at x = 21 steps down.
    if (pointInRect(p, leftBtnRect_())) {
        stepBy(-1);
        return;
    }
    if (pointInRect(p, rightBtnRect_())) {
        stepBy(+1);
        return;
    }
    const bool onBar = pointInRect(p, inRect_());
    if (onBar) {
        m_knobHeld = true;
        flushPointX(float(p.x));
    }
    // Follow the mouse until the release.
    for (;;) {
        const TrackedMouseEvent next = nextLeftMouseUpOrDragged();
        if (next.type == TrackedMouseEvent::None)
            break;
        if (next.type == TrackedMouseEvent::LeftMouseUp) {
            m_knobHeld = false;
            setNeedsDisplay();
            break;
        }
        // onBar was settled at the press, so a drag that leaves the bar still moves the knob, and
        // flushPointX stops it at the ends. A press beside the bar follows the mouse without
        // changing the value.
        if (onBar)
            flushPointX(float(next.event.location.x));
    }
}
