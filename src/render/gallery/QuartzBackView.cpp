/*
 * Paints a flat panel background in three layers, the light fill, the groove over it and the
 * groove's two border lines last; each colour setter asks for a repaint.
 */
#include "render/gallery/QuartzBackView.h"

#include "foundation/Color.h"

#include <QPainter>

QuartzBackView::QuartzBackView(QWidget* parent)
    : View(parent), m_clLineColor(blackColor()), m_clLightBackColor(colorWithWhite(0.15)),
      m_clDeepBackColor(colorWithWhite(0.13))
{
}

QuartzBackView::QuartzBackView(const Rect& frame, QWidget* parent) : QuartzBackView(parent)
{
    setFrame(frame);
}

void QuartzBackView::setClLineColor(const QColor& color)
{
    m_clLineColor = color;
    setNeedsDisplay();
}

void QuartzBackView::setClLightBackColor(const QColor& color)
{
    m_clLightBackColor = color;
    setNeedsDisplay();
}

void QuartzBackView::setClDeepBackColor(const QColor& color)
{
    m_clDeepBackColor = color;
    setNeedsDisplay();
}

void QuartzBackView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    const double h = b.size.height;
    painter.fillRect(QRectF(0, 0, b.size.width, h), m_clLightBackColor);
    // The groove spans 0.5 to 4.5, the centres of its border lines. A pen of width 1 centred there
    // covers 0 to 1 and 4 to 5, so the line edges fall on whole units.
    painter.fillRect(QRectF(0.5, 0, 4, h), m_clDeepBackColor);
    painter.setPen(QPen(m_clLineColor, 1));
    painter.drawLine(QPointF(0.5, 0), QPointF(0.5, h));
    painter.drawLine(QPointF(4.5, 0), QPointF(4.5, h));
}
