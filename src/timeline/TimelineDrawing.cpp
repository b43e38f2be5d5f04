#include "timeline/TimelineDrawing.h"

#include "foundation/Bundle.h"

#include <QPainter>

namespace TimelineDrawing {

QPainterPath roundedRect(const Rect& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height), radius, radius);
    return path;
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
