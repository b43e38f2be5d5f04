/*
 * Paints two backgrounds in view coordinates. The tab plate depends on a single flag whose setter
 * requests the repaint, while the strip keeps no state and draws from its bounds alone.
 */
#include "library/TopItemBackView.h"

#include <QLinearGradient>
#include <QPainter>

void TopItemBackView::setIsChoose_(bool chosen)
{
    m_isChoose = chosen;
    setNeedsDisplay(true);
}

void TopItemBackView::drawRect(const Rect&, QPainter& painter)
{
    // Drawing nothing leaves whatever lies behind the header visible.
    if (!m_isChoose)
        return;
    const Rect b = bounds();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromRgbF(16 / 255.0, 16 / 255.0, 16 / 255.0, 1));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRoundedRect(QRectF(0, 0, b.size.width, b.size.height), 3, 3);
}

void TopMediaBackView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    // y goes up here: the top edge is at the bounds' height.
    QLinearGradient gradient(0, b.size.height, 0, 0);
    gradient.setColorAt(0, QColor::fromRgbF(40 / 255.0, 40 / 255.0, 40 / 255.0, 1));
    gradient.setColorAt(1, QColor::fromRgbF(20 / 255.0, 20 / 255.0, 20 / 255.0, 1));
    painter.fillRect(QRectF(0, 0, b.size.width, b.size.height), gradient);
    painter.setPen(QPen(Qt::black, 1));
    // The half-pixel offset centres the 1-wide pen on the top row: with height 30 the line runs at
    // 29.5 and covers 29 to 30.
    painter.drawLine(QPointF(0, b.size.height - 0.5), QPointF(b.size.width, b.size.height - 0.5));
}
