/*
 * Paints the backdrop in one pass, gradient first and then two one-unit lines over its top edge.
 */
#include "library/record/VideoRecordControlBackView.h"

#include "foundation/Color.h"

#include <QLinearGradient>
#include <QPainter>

void VideoRecordControlBackView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    const double w = b.size.width, h = b.size.height;
    // The painter's y goes up: the darker grey at y = 0 is the bottom.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, colorWithWhite(0.12));
    g.setColorAt(1, colorWithWhite(0.2));
    painter.fillRect(QRectF(0, 0, w, h), g);
    painter.setPen(QPen(colorWithWhite(0.2), 1));
    // A pen of width 1 centred at h - 0.5 covers exactly the strip from h - 1 to h.
    painter.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
    painter.setPen(QPen(blackColor(), 1));
    painter.drawLine(QPointF(0, h - 1.5), QPointF(w, h - 1.5));
}
