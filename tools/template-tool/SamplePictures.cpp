/*
 * Paints pictures from gradients and computed paths, with no random source or stored state, so
 * equal arguments give equal shapes. A scene is built back to front, then optionally flipped, and
 * gets its label last from a second painter.
 */
#include "SamplePictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace SamplePictures {

QImage scene(QSize size, int hue, const QString& label, bool mirrored)
{
    QImage img(size, QImage::Format_RGB32);
    const double w = size.width(), h = size.height();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h * 0.7);
    // The hue goes in unwrapped here, so callers must pass 0 to 359; the derived hues wrap
    // themselves.
    sky.setColorAt(0, QColor::fromHsv(hue, 150, 120));
    sky.setColorAt(1, QColor::fromHsv((hue + 20) % 360, 60, 250));
    p.fillRect(img.rect(), sky);

    QRadialGradient sun(w * 0.72, h * 0.28, h * 0.16);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.6, QColor(255, 230, 160));
    // Same colour at zero alpha, so the rim fades into the sky.
    sun.setColorAt(1, QColor(255, 230, 160, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(w * 0.72, h * 0.28), h * 0.16, h * 0.16);

    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        const double base = h * (0.55 + 0.12 * layer);
        hill.moveTo(0, h);
        hill.lineTo(0, base);
        for (int i = 0; i <= 8; ++i) {
            const double x = w * i / 8.0;
            // Pseudo-random height from 0 to 16/17: hue 200, layer 0, i 1 gives 237 % 17 = 16,
            // about 56 pixels above the base at height 600.
            const double bump = ((i * 37 + layer * 53 + hue) % 17) / 17.0;
            hill.lineTo(x, base - h * 0.1 * bump);
        }
        hill.lineTo(w, h);
        hill.closeSubpath();
        p.setBrush(QColor::fromHsv((hue + 140 + 15 * layer) % 360, 120 + 30 * layer, 150 - 35 * layer));
        p.drawPath(hill);
    }

    // Painting must end before the image is replaced; the label comes after the flip so it stays
    // readable.
    p.end();
    if (mirrored)
        img = img.mirrored(true, false);

    QPainter t(&img);
    t.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(h * 0.3));
    t.setFont(font);
    t.setPen(QColor(255, 255, 255, 210));
    const QRectF corner = mirrored ? QRectF(w * 0.04, h * 0.6, w * 0.46, h * 0.38)
                                   : QRectF(w * 0.5, h * 0.6, w * 0.46, h * 0.38);
    t.drawText(corner, (mirrored ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignBottom, label);
    return img;
}

QImage backdrop(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(62, 72, 92));
    g.setColorAt(1, QColor(24, 27, 36));
    p.fillRect(img.rect(), g);
    return img;
}

} // namespace SamplePictures
