/*
 * Paints the stored picture by rendering it into a bitmap of the view's rounded size, then drawing
 * that bitmap over a black background.
 */
#include "render/PlayShowView.h"

#include "picture/CIContext.h"

#include <QPainter>
#include <cmath>

PlayShowView::PlayShowView(QWidget* parent) : View(parent)
{
}

PlayShowView::PlayShowView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
}

PlayShowView::~PlayShowView() = default;

void PlayShowView::drawRect(const Rect& dirtyRect, QPainter& painter)
{
    (void)dirtyRect;
    const Rect b = bounds();
    painter.fillRect(QRectF(0, 0, b.size.width, b.size.height), Qt::black);
    if (imageShow_.isNull())
        return;
    const CIRect from = imageShow_.extent();
    const int w = int(std::lround(b.size.width));
    const int h = int(std::lround(b.size.height));
    // A view smaller than half a point rounds to no pixels, and an empty or infinite extent cannot
    // be scaled to the bitmap; in both cases the black fill stands.
    if (w <= 0 || h <= 0 || !std::isfinite(from.width) || !std::isfinite(from.height) || from.width <= 0
        || from.height <= 0)
        return;
    QImage frame(w, h, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    // The context is kept between paints, one for each painting thread.
    static thread_local CIContext context;
    context.drawImage(imageShow_, frame, CIRect(0, 0, w, h), from);
    // The bitmap's top row is the picture's top: draw it without the view's y-up transform.
    painter.save();
    painter.resetTransform();
    painter.drawImage(QRect(0, 0, w, h), frame);
    painter.restore();
}
