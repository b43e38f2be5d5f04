/*
 * Draws the timeline's ruler and holds the track views placed on it. flushDrawLine stores the end
 * times and asks for a redraw; drawRect then paints the strip and has ticksInRect turn the times
 * inside the dirty part into line and label positions, converting through the delegate.
 * Coordinates run upwards, so the strip lies at the greatest y values.
 */
#include "timeline/TimeLineScaleView.h"

#include "model/ToolControl.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace {

QColor calibrated(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

} // namespace

TimeLineScaleView::TimeLineScaleView(QWidget* parent) : View(makeRect(0, 0, 1200, 240), parent)
{
    m_font = QFont(QStringLiteral("Lucida Grande"));
    m_font.setPointSizeF(12);
    setAcceptsFirstResponder(true);
}

void TimeLineScaleView::placeTimelineViews(View* photo, View* text, View* music, View* voiceOver, View* playhead)
{
    const std::pair<View*, double> tracks[] = {{photo, kPhotoTrackY},
                                               {music, kMusicTrackY},
                                               {voiceOver, kVoiceOverTrackY},
                                               {text, kTextTrackY}};
    for (const auto& [view, y] : tracks) {
        if (!view)
            continue;
        addSubview(view);
        view->setFrameOrigin(makePoint(0, y));
    }
    if (playhead)
        addSubview(playhead); // last, so it lies on top
}

void TimeLineScaleView::flushDrawLine(const QList<double>& endTimes)
{
    // Kept in seconds, so a redraw after a change of scale places the ticks by the delegate's
    // conversion at that moment.
    m_aryDrawTimeLines = endTimes;
    setNeedsDisplay();
}

float TimeLineScaleView::getScalePixelForTime(float seconds) const
{
    return m_delegate ? m_delegate->getScalePixelForTime(seconds) : 0;
}

float TimeLineScaleView::getTimeForScalePixel(float x) const
{
    return m_delegate ? m_delegate->getTimeForScalePixel(x) : 0;
}

bool TimeLineScaleView::drawsIn(const Rect& dirtyRect) const
{
    // With the strip's bottom at 221.5, a view 222.5 high or lower draws nothing; at the initial
    // 240 the strip is 18.5 high.
    return dirtyRect.size.width > 1 && bounds().size.height - kStripBottom > 1;
}

std::vector<TimeLineScaleView::Tick> TimeLineScaleView::ticksInRect(const Rect& dirtyRect) const
{
    std::vector<Tick> ticks;
    if (!drawsIn(dirtyRect))
        return ticks;
    const double h = bounds().size.height;
    const float t0 = getTimeForScalePixel(float(dirtyRect.origin.x));
    const float t1 = getTimeForScalePixel(float(dirtyRect.origin.x + dirtyRect.size.width));
    const double labelHeight = QFontMetricsF(m_font).height();
    for (const double v : m_aryDrawTimeLines) {
        const float time = float(v);
        // Written as a negation so that a time or limit that is not a number fails the test and is
        // skipped.
        if (!(t0 <= time && time <= t1))
            continue;
        const float p = getScalePixelForTime(time);
        // The whole part of a pixel that is not a finite 32-bit number has no column.
        if (!std::isfinite(p) || std::fabs(p) >= 2147483520.0f)
            continue;
        // Half a pixel back centres the one-wide line on a pixel column: p = 100.7 gives x = 99.5,
        // which fills 99 to 100. The cast is defined only because the check above refused values
        // beyond int.
        const float x = float(static_cast<int>(p)) - 0.5f;
        ticks.push_back({x, ToolControl::getTimeStringForLineScale(time), makePoint(x + 2, h - labelHeight - 4)});
    }
    return ticks;
}

void TimeLineScaleView::drawRect(const Rect& dirtyRect, QPainter& painter)
{
    if (!drawsIn(dirtyRect))
        return;
    const double h = bounds().size.height;
    // The strip: the start colour at the top, the end colour at its bottom edge.
    QLinearGradient gradient(QPointF(0, h), QPointF(0, kStripBottom));
    gradient.setColorAt(0, calibrated(0.17));
    gradient.setColorAt(1, calibrated(0.14));
    painter.fillRect(QRectF(dirtyRect.origin.x, kStripBottom, dirtyRect.size.width, h - kStripBottom), gradient);

    const std::vector<Tick> ticks = ticksInRect(dirtyRect);
    if (ticks.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(calibrated(0.25), 1);
    // The default square cap would carry each line half a pixel past both ends.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (const Tick& tick : ticks)
        painter.drawLine(QPointF(tick.x, 0), QPointF(tick.x, h - 1));
    painter.setFont(m_font);
    painter.setPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    const QFontMetricsF metrics(m_font);
    // A second pass, so a label stays on top of the line of a close following tick.
    for (const Tick& tick : ticks) {
        const Rect box = makeRect(tick.labelOrigin.x, tick.labelOrigin.y, metrics.horizontalAdvance(tick.label) + 2,
                                  metrics.height());
        drawText(painter, box, tick.label, Qt::AlignLeft | Qt::AlignBottom);
    }
    painter.restore();
}

void TimeLineScaleView::mouseDown(const MouseEvent&)
{
    // A press on a free part of the timeline takes the keyboard focus from the tracks.
    makeFirstResponder();
}
