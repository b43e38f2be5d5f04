/*
 * Builds the table of menu designs, each pairing its texts, colours and item frames with a plain
 * function that paints the background. The painters work from the size they are given and keep no
 * state between calls, so the same size gives the same picture each time. They leave the painter's
 * pen and brush changed, so a caller that goes on drawing must set its own. The table is made on
 * the first call of builtInMenuStyles() and shared from then on.
 */
#include "halvern/MenuStyles.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace halvern {

namespace {

void paintAurora(QPainter& p, const QSizeF& s)
{
    QLinearGradient sky(0, 0, 0, s.height());
    sky.setColorAt(0, QColor(8, 20, 48));
    sky.setColorAt(1, QColor(10, 60, 80));
    p.fillRect(QRectF(QPointF(0, 0), s), sky);
    p.setPen(Qt::NoPen);
    // The wave lines lie at 0.25, 0.37, 0.49 and 0.61 of the height. Each shape is filled from its
    // line up to the top edge, so the translucent layers pile up and the colour is densest above
    // the first line.
    for (int band = 0; band < 4; ++band) {
        QPainterPath path;
        const double base = s.height() * (0.25 + 0.12 * band);
        path.moveTo(0, base);
        for (int i = 0; i <= 40; ++i) {
            const double x = s.width() * i / 40.0;
            // Over 40 steps the sine runs through 16 radians, about two and a half waves; adding
            // the band number shifts each line so that they do not run parallel.
            path.lineTo(x, base + std::sin(i * 0.4 + band) * s.height() * 0.05);
        }
        path.lineTo(s.width(), 0);
        path.lineTo(0, 0);
        path.closeSubpath();
        p.setBrush(QColor(60 + 40 * band, 200, 140, 40));
        p.drawPath(path);
    }
}

void paintNightSky(QPainter& p, const QSizeF& s)
{
    // Centred close to the large disc drawn last, so the light seems to come from it.
    QRadialGradient glow(s.width() * 0.8, s.height() * 0.2, s.width() * 0.9);
    glow.setColorAt(0, QColor(40, 40, 90));
    glow.setColorAt(1, QColor(5, 5, 20));
    p.fillRect(QRectF(QPointF(0, 0), s), glow);
    p.setPen(Qt::NoPen);
    // The fixed seed puts the stars in the same places on every repaint. Unsigned arithmetic wraps
    // by definition, which the generator relies on.
    unsigned seed = 12345;
    for (int i = 0; i < 160; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The low 8 bits of such a generator repeat quickly, so they are dropped. The remainder
        // becomes a fraction from 0 to 0.9999 before it is scaled to the width.
        const double x = (seed >> 8) % 10000 / 10000.0 * s.width();
        seed = seed * 1103515245u + 12345u;
        const double y = (seed >> 8) % 10000 / 10000.0 * s.height();
        // Three radii (0.6, 1.1, 1.6) and five opacities (120 to 220) cycle at different lengths,
        // so the combination repeats only after 15 stars. The radii do not grow with the menu.
        const double r = 0.6 + (i % 3) * 0.5;
        p.setBrush(QColor(255, 255, 230, 120 + (i % 5) * 25));
        p.drawEllipse(QPointF(x, y), r, r);
    }
    p.setBrush(QColor(250, 245, 210));
    // Both radii come from the height, which keeps the disc round in either aspect.
    p.drawEllipse(QPointF(s.width() * 0.82, s.height() * 0.18), s.height() * 0.07, s.height() * 0.07);
}

void paintFilmstrip(QPainter& p, const QSizeF& s)
{
    QLinearGradient bg(0, 0, s.width(), s.height());
    bg.setColorAt(0, QColor(45, 30, 20));
    bg.setColorAt(1, QColor(90, 55, 30));
    p.fillRect(QRectF(QPointF(0, 0), s), bg);
    // The strip covers 0.30 to 0.72 of the height. The Filmstrip item frames in makeStyles() run
    // from 0.34 to 0.60 and so lie on it; move one and the other has to follow.
    const double stripTop = s.height() * 0.3, stripHeight = s.height() * 0.42;
    p.fillRect(QRectF(0, stripTop, s.width(), stripHeight), QColor(20, 20, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 220, 200));
    const double hole = stripHeight * 0.06;
    // Each hole is 1.4 units wide in a step of 3, leaving a gap of 1.6. The last one may run over
    // the right edge.
    for (double x = hole; x < s.width(); x += hole * 3) {
        p.drawRoundedRect(QRectF(x, stripTop + hole, hole * 1.4, hole), 2, 2);
        p.drawRoundedRect(QRectF(x, stripTop + stripHeight - 2 * hole, hole * 1.4, hole), 2, 2);
    }
}

void paintCartoon(QPainter& p, const QSizeF& s)
{
    p.fillRect(QRectF(QPointF(0, 0), s), QColor(255, 214, 90));
    p.setPen(Qt::NoPen);
    // The rays meet a tenth of the height below the bottom edge, so just their spreading part is
    // visible.
    const double cx = s.width() / 2, cy = s.height() * 1.1;
    for (int i = 0; i < 24; ++i) {
        // A ray is 7.5 degrees wide and the next starts 15 degrees on, so rays and gaps are equal
        // and 24 of them close the circle. The sine is subtracted because the painter's y runs
        // downwards.
        const double a0 = std::numbers::pi * i / 12.0, a1 = a0 + std::numbers::pi / 24.0;
        QPainterPath ray;
        ray.moveTo(cx, cy);
        ray.lineTo(cx + std::cos(a0) * s.width() * 2, cy - std::sin(a0) * s.width() * 2);
        ray.lineTo(cx + std::cos(a1) * s.width() * 2, cy - std::sin(a1) * s.width() * 2);
        ray.closeSubpath();
        p.setBrush(QColor(255, 170, 60, 150));
        p.drawPath(ray);
    }
    const QColor dots[] = {QColor(230, 60, 80), QColor(60, 160, 230), QColor(90, 200, 90)};
    for (int i = 0; i < 12; ++i) {
        p.setBrush(dots[i % 3]);
        const double r = s.height() * (0.02 + 0.01 * (i % 3));
        // Subtracting the floor keeps just the fraction, which scatters the dots without random
        // numbers: i = 3 gives 1.16, so x is 0.16 of the width. The vertical fraction is squeezed
        // into 0.05 to 0.95.
        p.drawEllipse(QPointF(s.width() * ((i * 0.37 + 0.05) - std::floor(i * 0.37 + 0.05)),
                              s.height() * (0.05 + 0.9 * ((i * 0.61) - std::floor(i * 0.61)))),
                      r, r);
    }
}

std::vector<MenuStyle> makeStyles()
{
    std::vector<MenuStyle> styles;
    // The values follow the field order of MenuStyle. The three colours are frame, highlight and
    // text; swapped ones would still compile.
    styles.push_back({QStringLiteral("Aurora"),
                      QStringLiteral("Nature"),
                      15,
                      QStringLiteral("pad"),
                      {QRectF(0.08, 0.2, 0.38, 0.3), QRectF(0.54, 0.2, 0.38, 0.3), QRectF(0.08, 0.58, 0.38, 0.3),
                       QRectF(0.54, 0.58, 0.38, 0.3)},
                      QColor(220, 255, 240),
                      QColor(120, 255, 200),
                      QColor(235, 255, 245),
                      paintAurora});
    styles.push_back({QStringLiteral("Night Sky"),
                      QStringLiteral("Nature"),
                      12,
                      QString(),
                      {QRectF(0.2, 0.22, 0.6, 0.58)},
                      QColor(240, 240, 255),
                      QColor(255, 230, 120),
                      QColor(240, 240, 255),
                      paintNightSky});
    styles.push_back({QStringLiteral("Filmstrip"),
                      QStringLiteral("Classic"),
                      15,
                      QStringLiteral("arpeggio"),
                      {QRectF(0.05, 0.34, 0.27, 0.26), QRectF(0.365, 0.34, 0.27, 0.26), QRectF(0.68, 0.34, 0.27, 0.26)},
                      QColor(250, 245, 230),
                      QColor(255, 200, 80),
                      QColor(250, 240, 220),
                      paintFilmstrip});
    styles.push_back({QStringLiteral("10"),
                      QStringLiteral("Cartoon"),
                      15,
                      QStringLiteral("bounce"),
                      {QRectF(0.1, 0.16, 0.36, 0.32), QRectF(0.54, 0.16, 0.36, 0.32), QRectF(0.1, 0.56, 0.36, 0.32),
                       QRectF(0.54, 0.56, 0.36, 0.32)},
                      QColor(255, 255, 255),
                      QColor(230, 40, 90),
                      QColor(60, 30, 10),
                      paintCartoon});
    return styles;
}

} // namespace

const std::vector<MenuStyle>& builtInMenuStyles()
{
    // Initialised once even if several threads call first; the list never changes afterwards, so
    // references to its entries stay valid until the program's static objects are destroyed.
    static const std::vector<MenuStyle> styles = makeStyles();
    return styles;
}

} // namespace halvern
