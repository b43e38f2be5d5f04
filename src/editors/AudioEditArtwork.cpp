/*
 * Paints the audio editor's small pictures and hands them out by resource name. A request goes to
 * one shared DrawnImages object together with a callback that can paint the picture, and the
 * callback picks the painter by name. Left and right, or play and pause, share a painter and
 * differ by a flag.
 */
#include "editors/AudioEditArtwork.h"

#include "foundation/DrawnImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A handle: a grip that points up at its trim, bright edge on the trim's side.
QImage trimHandle(bool left)
{
    QImage image = DrawnImages::canvas(9, 18);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 190, 60));
    QPainterPath path;
    // The two outlines mirror each other, x becoming 9 - x: the full-height edge is at 9 for the
    // left handle and at 0 for the right, and the top slopes down to y = 6 on the far side.
    if (left) {
        path.moveTo(9, 0);
        path.lineTo(9, 18);
        path.lineTo(1, 18);
        path.lineTo(1, 6);
    } else {
        path.moveTo(0, 0);
        path.lineTo(0, 18);
        path.lineTo(8, 18);
        path.lineTo(8, 6);
    }
    path.closeSubpath();
    p.drawPath(path);
    p.setPen(QColor(120, 90, 20));
    for (int y = 9; y <= 15; y += 3)
        p.drawLine(QPointF(left ? 3 : 2, y + 0.5), QPointF(left ? 7 : 6, y + 0.5));
    return image;
}

QImage playHead()
{
    QImage image = DrawnImages::canvas(18, 18);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(QColor(230, 230, 230));
    QPainterPath path; // a pointer down at the bar
    // The tip is at x = 9, the middle of the 18 wide canvas, and the inset leaves room for the
    // outline.
    path.moveTo(2, 1);
    path.lineTo(16, 1);
    path.lineTo(16, 10);
    path.lineTo(9, 17);
    path.lineTo(2, 10);
    path.closeSubpath();
    p.drawPath(path);
    return image;
}

QImage strip(const QColor& top, const QColor& bottom, int height)
{
    QImage image = DrawnImages::canvas(64, height);
    QPainter p(&image);
    // The colour changes only from top to bottom, so the strip can be stretched sideways without a
    // visible change.
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    return image;
}

QImage playButton(bool pause)
{
    QImage image = DrawnImages::canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 225, 225));
    if (pause) {
        p.drawRect(QRectF(6, 5, 4, 14));
        p.drawRect(QRectF(14, 5, 4, 14));
    } else {
        p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(19, 12), QPointF(7, 20)}));
    }
    return image;
}

QImage drawn(const QString& name)
{
    if (name == QLatin1String("TrimLeft.png"))
        return trimHandle(true);
    if (name == QLatin1String("TrimRight.png"))
        return trimHandle(false);
    if (name == QLatin1String("TrimPlaybtn.png"))
        return playHead();
    if (name == QLatin1String("ProcessBack.png"))
        return strip(QColor(70, 70, 74), QColor(40, 40, 44), 12);
    if (name == QLatin1String("TrimArea.png"))
        return strip(QColor(90, 150, 230), QColor(50, 100, 190), 10);
    if (name == QLatin1String("Play.png"))
        return playButton(false);
    if (name == QLatin1String("Pause.png"))
        return playButton(true);
    return {};
}

} // namespace

QImage AudioEditArtwork::imageNamed(const QString& name)
{
    // Shared by all calls and kept until the program ends. The callback holds name by reference,
    // so it must run before this call returns.
    static DrawnImages images;
    return images.imageNamed(name, [&] { return drawn(name); });
}
