/*
 * Paints the export windows' pictures in code and makes their fonts. imageNamed hands DrawnImages
 * the name, a lambda that ends in drawNamed, and a text made of name and size; drawNamed picks the
 * drawing by exact name. The icons place their parts as fractions of the side s, so they scale
 * with the size asked for, while the menu highlight, bottom bar and window body have fixed sizes
 * of their own.
 */
#include "export/windows/ExportArtwork.h"

#include "foundation/DrawnImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

// A rounded tile with a vertical gradient, the base of the site icons.
void tile(QPainter& p, double s, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // The painter keeps this missing pen after the call: drawFilm relies on it for shapes without
    // outlines, drawLetterTile sets its own pen.
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.2, s * 0.2);
}

QImage drawDisc(int size)
{
    QImage image = DrawnImages::canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size, c = s / 2, r = s * 0.45;
    // The light comes from the upper left. At size 64 the gradient starts at (25.6, 22.4) and
    // reaches 40.3, about the distance to the far rim, so all four colours fall on the disc.
    QRadialGradient g(c * 0.8, c * 0.7, r * 1.4);
    g.setColorAt(0, QColor(250, 250, 255));
    g.setColorAt(0.45, QColor(185, 200, 225));
    g.setColorAt(0.7, QColor(225, 205, 240));
    g.setColorAt(1, QColor(140, 150, 175));
    p.setPen(QPen(QColor(90, 95, 110), s * 0.02));
    p.setBrush(g);
    p.drawEllipse(QPointF(c, c), r, r);
    p.setPen(QPen(QColor(255, 255, 255, 120), s * 0.015));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(c, c), r * 0.72, r * 0.72);
    p.setPen(QPen(QColor(90, 95, 110), s * 0.02));
    p.setBrush(QColor(60, 62, 70));
    p.drawEllipse(QPointF(c, c), r * 0.22, r * 0.22);
    p.setBrush(QColor(30, 30, 34));
    p.drawEllipse(QPointF(c, c), r * 0.1, r * 0.1);
    return image;
}

QImage drawMusic(int size)
{
    QImage image = DrawnImages::canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QLinearGradient g(0, 0, s, s);
    g.setColorAt(0, QColor(250, 90, 160));
    g.setColorAt(1, QColor(120, 70, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
    p.setBrush(Qt::white);
    // Two joined eighth notes.
    p.drawEllipse(QPointF(s * 0.36, s * 0.68), s * 0.1, s * 0.08);
    p.drawEllipse(QPointF(s * 0.64, s * 0.62), s * 0.1, s * 0.08);
    // Each stem ends at the centre height of its note head and overlaps the head's right edge: for
    // the first, 0.28 + 0.4 = 0.68, and 0.425 to 0.47 spans the edge at 0.46.
    p.drawRect(QRectF(s * 0.425, s * 0.28, s * 0.045, s * 0.4));
    p.drawRect(QRectF(s * 0.705, s * 0.22, s * 0.045, s * 0.4));
    // The beam runs from the first stem's left edge to the second's right edge, 0.705 + 0.045 =
    // 0.75, and rises by the same 0.06 as the stems' tops.
    QPainterPath beam;
    beam.moveTo(s * 0.425, s * 0.28);
    beam.lineTo(s * 0.75, s * 0.22);
    beam.lineTo(s * 0.75, s * 0.32);
    beam.lineTo(s * 0.425, s * 0.38);
    beam.closeSubpath();
    p.drawPath(beam);
    return image;
}

QImage drawFilm(int size)
{
    QImage image = DrawnImages::canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    tile(p, s, QColor(95, 160, 250), QColor(40, 90, 200));
    // A film frame with sprocket holes and a play mark.
    const QRectF film(s * 0.2, s * 0.26, s * 0.6, s * 0.48);
    p.setBrush(QColor(25, 30, 45));
    p.drawRoundedRect(film, s * 0.04, s * 0.04);
    p.setBrush(QColor(230, 235, 245));
    for (int i = 0; i < 4; ++i) {
        // Holes start at 0.25, 0.39, 0.53 and 0.67 of the side; the last ends at 0.73, inside the
        // film's right edge at 0.8.
        const double x = film.left() + s * 0.05 + i * s * 0.14;
        p.drawRect(QRectF(x, film.top() + s * 0.03, s * 0.06, s * 0.04));
        p.drawRect(QRectF(x, film.bottom() - s * 0.07, s * 0.06, s * 0.04));
    }
    QPainterPath play;
    play.moveTo(s * 0.44, s * 0.4);
    play.lineTo(s * 0.6, s * 0.5);
    play.lineTo(s * 0.44, s * 0.6);
    play.closeSubpath();
    p.drawPath(play);
    return image;
}

QImage drawLetterTile(int size)
{
    QImage image = DrawnImages::canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    tile(p, s, QColor(75, 110, 190), QColor(50, 80, 150));
    QFont font;
    font.setBold(true);
    // A font's pixel size must be above 0, so tiny pictures still get 1; 64 gives 42.
    font.setPixelSize(std::max(1, int(s * 0.66)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(s * 0.1, s * 0.16, s * 0.8, s * 0.84), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("f"));
    return image;
}

QImage drawPlayTile(int size)
{
    QImage image = DrawnImages::canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The gradient covers just the band's height, 0.2 to 0.8, so both end colours are reached
    // inside it.
    QLinearGradient g(0, s * 0.2, 0, s * 0.8);
    g.setColorAt(0, QColor(245, 60, 50));
    g.setColorAt(1, QColor(200, 20, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.2, s * 0.88, s * 0.6), s * 0.16, s * 0.16);
    QPainterPath play;
    play.moveTo(s * 0.41, s * 0.35);
    play.lineTo(s * 0.65, s * 0.5);
    play.lineTo(s * 0.41, s * 0.65);
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(play);
    return image;
}

// The highlight behind a row of the export menu.
QImage drawMenuBack()
{
    QImage image = DrawnImages::canvas(180, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 40);
    g.setColorAt(0, QColor(85, 135, 215, 235));
    g.setColorAt(1, QColor(45, 90, 170, 235));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 1, 176, 38), 4, 4);
    p.setPen(QColor(255, 255, 255, 60));
    // At y 1.5 a one-pixel line fills a single pixel row instead of two half-covered ones; x
    // starts at 6, where the corner of radius 4 ends.
    p.drawLine(QPointF(6, 1.5), QPointF(174, 1.5));
    return image;
}

// The bar along the bottom of the export windows.
QImage drawBottomBar()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, QColor(44, 44, 46));
    g.setColorAt(1, QColor(28, 28, 30));
    // A new QImage holds undefined pixels; this fill covers them all, so no clearing is needed.
    p.fillRect(image.rect(), g);
    p.setPen(QColor(0, 0, 0));
    p.drawLine(0, 0, 64, 0);
    p.setPen(QColor(72, 72, 76));
    p.drawLine(0, 1, 64, 1);
    return image;
}

// The body of the export windows.
QImage drawMiddle()
{
    QImage image(64, 256, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 256);
    g.setColorAt(0, QColor(40, 40, 42));
    g.setColorAt(1, QColor(33, 33, 35));
    p.fillRect(image.rect(), g);
    return image;
}

// The drawing of a named picture at a size; none for names not drawn here.
QImage drawNamed(const QString& name, int size)
{
    if (name == QLatin1String("DVD.png"))
        return drawDisc(size);
    if (name == QLatin1String("iTunes.png"))
        return drawMusic(size);
    if (name == QLatin1String("Local.png"))
        return drawFilm(size);
    if (name == QLatin1String("Facebook.png"))
        return drawLetterTile(size);
    if (name == QLatin1String("Youtube.png"))
        return drawPlayTile(size);
    if (name == QLatin1String("MenuBack.png"))
        return drawMenuBack();
    if (name == QLatin1String("ExportBottom.png"))
        return drawBottomBar();
    if (name == QLatin1String("ExportMiddle.png"))
        return drawMiddle();
    return {};
}

} // namespace

namespace ExportArtwork {

QImage imageNamed(const QString& name, int size)
{
    static DrawnImages drawn;
    // The lambda refers to this call's arguments and must run before it returns. The joined text,
    // such as DVD.png@56, tells sizes of one picture apart.
    return drawn.imageNamed(
        name, [&] { return drawNamed(name, size); }, name + QLatin1Char('@') + QString::number(size));
}

QFont fontOfSize(double points, bool bold, const QString& family)
{
    QFont font;
    // The default family stays as the fallback when the wanted one is not installed.
    if (!family.isEmpty())
        font.setFamilies({family, font.family()});
    // Rounds to the nearest pixel, 12.5 to 13, and stays above the 0 that Qt refuses.
    font.setPixelSize(std::max(1, int(std::lround(points))));
    font.setBold(bold);
    return font;
}

} // namespace ExportArtwork
