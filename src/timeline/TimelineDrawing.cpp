/*
 * Builds the shapes and pictures the item views paint with. dragPicture paints in two passes,
 * first the items at full strength and then the result faded, while videoBackImage prepares one
 * strip and hands it out again on later calls.
 */
#include "timeline/TimelineDrawing.h"

#include "foundation/Bundle.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace TimelineDrawing {

QPainterPath roundedRect(const Rect& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height), radius, radius);
    return path;
}

QImage dragPicture(double width, double height, const std::function<void(QPainter&)>& drawItems)
{
    constexpr double kMaxWidth = 8192;
    if (!(width >= 1 && height >= 1))
        return {};
    // The limit is applied before the cast, so even an infinite size fits an int; 100.2 rounds up
    // to 101.
    QImage items(int(std::ceil(std::min(width, kMaxWidth))), int(std::ceil(std::min(height, kMaxWidth))),
                 QImage::Format_ARGB32_Premultiplied);
    items.fill(Qt::transparent);
    {
        QPainter p(&items);
        // Together with the flip below, this makes y = 0 the bottom edge.
        p.translate(0, items.height());
        p.scale(1, -1);
        drawItems(p);
    }
    QImage faded(items.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    // Fading the finished picture, not each item, keeps overlapping items from showing through one
    // another.
    p.setOpacity(0.7);
    p.drawImage(0, 0, items);
    return faded;
}

QImage videoBackImage()
{
    static const QImage strip = [] {
        QImage named = Bundle::imageNamed(QStringLiteral("VideoBack.png"));
        if (!named.isNull())
            return named;
        // A dark band with sprocket holes, wider than any tile.
        QImage image(2000, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(20, 20, 20));
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 200, 200));
        for (int x = 2; x < image.width(); x += 8)
            p.drawRoundedRect(QRectF(x, 2, 4, 4), 1, 1);
        return image;
    }();
    return strip;
}

} // namespace TimelineDrawing
