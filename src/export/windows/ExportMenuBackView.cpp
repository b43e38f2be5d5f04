/*
 * Fills the view's bounds with black at 60 % opacity, corners rounded by 4.
 */
#include "export/windows/ExportMenuBackView.h"

#include "foundation/Color.h"

#include <QPainter>
#include <QPainterPath>

void ExportMenuBackView::drawRect(const Rect&, QPainter& painter)
{
    // Without it the corner arcs would show steps.
    painter.setRenderHint(QPainter::Antialiasing);
    const Rect b = bounds();
    QPainterPath path;
    path.addRoundedRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height), 4, 4);
    painter.fillPath(path, colorWithRGBA(0, 0, 0, 0.6));
}
