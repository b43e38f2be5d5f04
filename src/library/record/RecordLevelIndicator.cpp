/*
 * Paints a level as a row of coloured segments. The setters replace non-finite input and request a
 * repaint, and drawing derives the number of lit segments from the ratio of value to maximum.
 */
#include "library/record/RecordLevelIndicator.h"

#include "foundation/Color.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

RecordLevelIndicator::RecordLevelIndicator(QWidget* parent) : View(parent)
{
}

void RecordLevelIndicator::setMaxValue(double value)
{
    // Keeps the maximum finite and above zero, because drawRect() divides by it.
    maxValue_ = std::isfinite(value) && value > 0 ? value : 1.0;
    setNeedsDisplay(true);
}

void RecordLevelIndicator::setDoubleValue(double value)
{
    const double v = std::isfinite(value) ? value : 0.0;
    if (v == value_)
        return;
    value_ = v;
    setNeedsDisplay(true);
}

void RecordLevelIndicator::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    painter.fillRect(QRectF(0, 0, b.size.width, b.size.height), colorWithWhite(0.08));
    constexpr int kSegments = 20;
    const double gap = 2;
    // Twenty segments have 21 gaps around them: a width of 242 leaves 200, or 10 for each segment.
    const double w = (b.size.width - gap * (kSegments + 1)) / kSegments;
    if (w <= 0)
        return;
    const double fill = std::clamp(value_ / maxValue_, 0.0, 1.0);
    // Rounds up, so a fill of 0.33 (6.6 segments) lights 7. The tiny subtraction keeps rounding
    // noise just above a whole number from lighting one more.
    const int lit = static_cast<int>(std::ceil(fill * kSegments - 1e-9));
    for (int i = 0; i < kSegments; ++i) {
        const QRectF r(gap + i * (w + gap), 2, w, std::max(0.0, b.size.height - 4));
        QColor c;
        // Lit segments 0 to 13 are green, 14 to 17 yellow, 18 and 19 red.
        if (i >= lit)
            c = colorWithWhite(0.22);
        else if (i < kSegments * 0.7)
            c = colorWithRGBA(0.25, 0.8, 0.35);
        else if (i < kSegments * 0.9)
            c = colorWithRGBA(0.95, 0.8, 0.2);
        else
            c = colorWithRGBA(0.95, 0.25, 0.2);
        painter.fillRect(r, c);
    }
}
