#include "timeline/TimelineDrawing.h"

#include "foundation/Bundle.h"

#include <QPainter>

#include <cmath>

namespace TimelineDrawing {

QPainterPath roundedRect(const Rect& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height), radius, radius);
    return path;
}

QImage dragPicture(const Size& size, const std::function<void(QPainter&)>& draw)
{
    if (!(size.width >= 1) || !(size.height >= 1) || size.width > 1e5 || size.height > 1e5)
        return {};
    QImage picture(int(std::ceil(size.width)), int(std::ceil(size.height)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.translate(0, picture.height());
        painter.scale(1, -1);
        draw(painter);
    }
    QImage faded(picture.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.7);
    painter.drawImage(0, 0, picture);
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
