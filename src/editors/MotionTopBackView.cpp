/*
 * Repaints from the current bounds, gradient first and rule second; the rule's y of h - 0.5
 * centres the 1-point line on the top pixel row.
 */
#include "editors/MotionTopBackView.h"

#include <QLinearGradient>
#include <QPainter>

void MotionTopBackView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    const double w = b.size.width, h = b.size.height;
    QLinearGradient gradient(QPointF(0, h), QPointF(0, 0)); // y up: from the top down
    gradient.setColorAt(0, QColor(40, 40, 40));
    gradient.setColorAt(1, QColor(20, 20, 20));
    painter.fillRect(QRectF(0, 0, w, h), gradient);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
}
