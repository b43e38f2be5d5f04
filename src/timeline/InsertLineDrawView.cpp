#include "timeline/InsertLineDrawView.h"

#include <QPainter>

InsertLineDrawView::InsertLineDrawView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    // The marker shows where a drop lands; it takes no clicks or drops of its own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InsertLineDrawView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    painter.fillRect(QRectF(0, 0, b.size.width, b.size.height), Qt::red);
}
