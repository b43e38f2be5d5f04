/*
 * Paints half-transparent black over the view with a hole at the watched crop rectangle, and
 * redraws on that view's change signal.
 */
#include "editors/CropDisplayView.h"

#include "editors/CropFrameView.h"

#include <QPainter>
#include <QPainterPath>

CropDisplayView::CropDisplayView(QWidget* parent) : View(parent)
{
}

void CropDisplayView::setVWatchedCropFrameView(CropFrameView* view)
{
    // The old connection goes first, or a view no longer watched would go on causing redraws.
    disconnect(m_watch);
    m_vWatchedCropFrameView = view;
    if (view)
        m_watch = connect(view, &CropFrameView::cropFrameChanged, this, [this] { setNeedsDisplay(); });
    setNeedsDisplay();
}

void CropDisplayView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    QPainterPath path;
    // With odd-even filling, the area inside both rectangles, the crop, stays unpainted.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(0, 0, b.size.width, b.size.height));
    if (m_vWatchedCropFrameView) {
        const Rect r = m_vWatchedCropFrameView->getDisplayRect();
        if (!isEmptyRect(r))
            path.addRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
    }
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.5));
}
