/*
 * Supplies the clock's pictures: imageNamed() hands each request to one DrawnImages object along
 * with a callback into the painting code here. The callback tells the requests apart by exact file
 * name and paints a background panel, a separator, a dot or a single digit. A name that fits none
 * of these yields a null image. Digits share one cell size and both marks a narrower one, so a
 * clock put together from them keeps its layout as the time changes.
 */
#include "library/record/RecordArtwork.h"

#include "foundation/DrawnImages.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kDigitWidth = 14;
constexpr int kDigitHeight = 20;
constexpr int kMarkWidth = 6;

QImage drawGlyph(const QString& text, int width)
{
    QImage image = DrawnImages::canvas(width, kDigitHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(17);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(120, 225, 255));
    p.drawText(QRect(0, 0, width, kDigitHeight), Qt::AlignCenter, text);
    return image;
}

QImage drawBack()
{
    // Wide enough for eight digits, two separators and the point after the first digit at x = 24.
    const int w = 24 * 2 + 8 * kDigitWidth + 3 * kMarkWidth;
    const int h = kDigitHeight + 18;
    QImage image = DrawnImages::canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(34, 36, 40));
    g.setColorAt(1, QColor(12, 13, 15));
    QPainterPath path;
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it is not cut off at
    // the image edge.
    path.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    p.fillPath(path, g);
    p.setPen(QColor(70, 74, 82));
    p.drawPath(path);
    return image;
}

QImage draw(const QString& name)
{
    if (name == QLatin1String("TimeBack.png"))
        return drawBack();
    if (name == QLatin1String("Time_Sep.png"))
        return drawGlyph(QStringLiteral(":"), kMarkWidth);
    if (name == QLatin1String("Time_Dot.png"))
        return drawGlyph(QStringLiteral("."), kMarkWidth);
    static const QString prefix = QStringLiteral("Time_");
    // The 5 stands for one digit plus ".png", so "Time_7.png" passes with 10 characters and
    // "Time_12.png" does not.
    if (name.startsWith(prefix) && name.endsWith(QLatin1String(".png")) && name.size() == prefix.size() + 5) {
        const QChar d = name.at(prefix.size());
        if (d.isDigit())
            return drawGlyph(QString(d), kDigitWidth);
    }
    return {};
}

} // namespace

namespace RecordArtwork {

QImage imageNamed(const QString& name)
{
    static DrawnImages drawn;
    return drawn.imageNamed(name, [&] { return draw(name); });
}

} // namespace RecordArtwork
