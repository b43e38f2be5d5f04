/*
 * Supplies the library's pictures by resource name and paints substitutes for the known ones.
 * imageNamed passes the name to one shared DrawnImages together with a callback to drawn, which
 * matches the name exactly and picks the painting function. Those functions work in fixed
 * coordinates with y growing downwards, so their canvas sizes and coordinates must change
 * together.
 */
#include "library/LibraryArtwork.h"

#include "foundation/DrawnImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QImage folderIcon()
{
    QImage image = DrawnImages::canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 130, 200));
    // The tab is painted first and the body over it: the tab spans y 12 to 24 and the body starts
    // at 18, which leaves the tab's upper 6 units showing.
    p.drawRoundedRect(QRectF(4, 12, 26, 12), 3, 3);
    p.setBrush(QColor(100, 160, 230));
    p.drawRoundedRect(QRectF(4, 18, 56, 38), 4, 4);
    return image;
}

// lit changes the colours only; the disc and cross keep their geometry, so swapping the two
// pictures does not shift the button.
QImage deleteButton(bool lit)
{
    QImage image = DrawnImages::canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? QColor(215, 60, 60) : QColor(90, 90, 90));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(lit ? Qt::white : QColor(170, 170, 170), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
    return image;
}

// A tab header glyph: chosen ones are drawn in the chosen label colour.
QImage tabGlyph(const QString& kind, bool chosen)
{
    QImage image = DrawnImages::canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = chosen ? QColor(72, 88, 241) : QColor(183, 183, 183);
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    if (kind == QLatin1String("Media")) {
        p.drawRect(QRectF(5, 8, 22, 16));
        p.drawLine(QPointF(8, 21), QPointF(14, 14));
        p.drawLine(QPointF(14, 14), QPointF(24, 21));
    } else if (kind == QLatin1String("Audio")) {
        p.drawRoundedRect(QRectF(12, 5, 8, 14), 4, 4);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 180 and sweeping 180 draws the lower half, whose lowest point (16, 24) is
        // where the stem begins.
        p.drawArc(QRectF(8, 10, 16, 14), 180 * 16, 180 * 16);
        p.drawLine(QPointF(16, 24), QPointF(16, 28));
    } else if (kind == QLatin1String("Video")) {
        p.drawRect(QRectF(4, 10, 17, 13));
        // drawPolygon closes the triangle itself; its left tip touches the body's right edge at x
        // 4 + 17 = 21.
        p.drawPolygon(QPolygonF({QPointF(21, 16), QPointF(28, 11), QPointF(28, 22)}));
    } else {
        // Serves "Project", and would serve any kind not named above.
        p.drawRect(QRectF(5, 11, 22, 15));
        p.drawLine(QPointF(5, 11), QPointF(10, 7));
        p.drawLine(QPointF(10, 7), QPointF(15, 7));
    }
    return image;
}

QImage drawn(const QString& name)
{
    if (name == QLatin1String("PIVC_ProjectFolder.icns"))
        return folderIcon();
    if (name == QLatin1String("PIVC_DeleteHighlight.png"))
        return deleteButton(true);
    if (name == QLatin1String("PIVC_DeleteDarkness.png"))
        return deleteButton(false);
    for (const char* kind : {"Media", "Audio", "Video", "Project"}) {
        const QString plain = QStringLiteral("Top%1.png").arg(QLatin1String(kind));
        // For "Audio", "TopAudio.png" gives the grey glyph and "TopAudio2.png" the chosen one.
        if (name == plain)
            return tabGlyph(QLatin1String(kind), false);
        // "%12" would read as the twelfth placeholder: the 2 goes after the argument.
        if (name == QStringLiteral("Top%1").arg(QLatin1String(kind)) + QStringLiteral("2.png"))
            return tabGlyph(QLatin1String(kind), true);
    }
    // A null image tells the caller that there is no drawing for this name.
    return {};
}

} // namespace

namespace LibraryArtwork {

QImage imageNamed(const QString& name)
{
    // Created at the first call and shared by all later ones.
    static DrawnImages images;
    // The callback holds name by reference, so it must not be kept beyond this call.
    return images.imageNamed(name, [&] { return drawn(name); });
}

} // namespace LibraryArtwork
