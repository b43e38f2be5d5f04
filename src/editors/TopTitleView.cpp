/*
 * Draws the header bar and turns a mouse press and release into a toggle of the expansion flag. A
 * release flips the flag through setBIsExpansion, whose signal goes out first, and then calls the
 * delegate, so observers connected directly have reacted before the stack is laid out. The arrow
 * is picked from the expansion and pressed flags at each redraw.
 */
#include "editors/TopTitleView.h"

#include "foundation/Bundle.h"
#include "foundation/Color.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont titleFont()
{
    // The platform's points are our pixels.
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(14);
    return font;
}

} // namespace

TopTitleView::TopTitleView(QWidget* parent) : View(parent)
{
}

void TopTitleView::updateTitle(const QString& title)
{
    m_title = title;
    setNeedsDisplay();
}

qint64 TopTitleView::currentBackViewHeight() const
{
    const QWidget* panel = parentWidget();
    // isHidden() tells of a widget hidden itself, not of one whose window is not on screen yet, so
    // heights can be worked out before the window shows.
    if ((panel && panel->isHidden()) || isHidden())
        return 0;
    return m_bIsExpansion ? m_iBackViewHight : kCollapsedHeight;
}

void TopTitleView::setBIsExpansion(bool expanded)
{
    // Setting the value already held emits nothing, so observers hear of real changes alone.
    if (m_bIsExpansion == expanded)
        return;
    m_bIsExpansion = expanded;
    emit bIsExpansionChanged(expanded);
    setNeedsDisplay();
}

void TopTitleView::mouseDown(const MouseEvent&)
{
    if (!m_bEnable)
        return;
    m_bIsMouseDown = true;
    setNeedsDisplay();
}

void TopTitleView::mouseUp(const MouseEvent&)
{
    if (!m_bEnable)
        return;
    m_bIsMouseDown = false;
    setBIsExpansion(!m_bIsExpansion);
    if (m_oDelegate)
        m_oDelegate->flushDisplayFrameWithAnimation(m_bIsExpansion);
    setNeedsDisplay();
}

void TopTitleView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    // The half-pixel inset centres the one-pixel top and bottom lines on pixel rows: a 20-high bar
    // gives an outline from 0.5 to 19.5.
    const QRectF r(0, 0.5, b.size.width, b.size.height - 1);
    QLinearGradient fill(0, r.bottom(), 0, r.top()); // y goes up: from the top down
    fill.setColorAt(0, colorWithRGBA(0.2, 0.2, 0.2));
    fill.setColorAt(1, colorWithRGBA(0.12, 0.12, 0.12));
    painter.fillRect(r, fill);
    painter.setPen(QPen(colorWithRGBA(0.05, 0.05, 0.05), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);

    drawArrow(painter, makeRect(1, -1, 22, 22));

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(colorWithRGBA(1, 1, 1));
    const double h = metrics.height();
    // The text starts at 25, right of the arrow's area (1 to 23), and 27 leaves 2 free at the
    // right edge. The maximum keeps the width from going negative in a very narrow panel.
    drawText(painter, makeRect(25, (b.size.height - h) / 2, std::max(0.0, b.size.width - 27), h), m_title,
             Qt::AlignLeft | Qt::AlignVCenter);
}

void TopTitleView::drawArrow(QPainter& painter, const Rect& area) const
{
    const QString name =
        m_bIsExpansion ? (m_bIsMouseDown ? QStringLiteral("TitleBottomDown.png") : QStringLiteral("TitleBottomUp.png"))
                       : (m_bIsMouseDown ? QStringLiteral("TitleRightDown.png") : QStringLiteral("TitleRightUp.png"));
    const QImage image = Bundle::imageNamed(name);
    if (!image.isNull()) {
        drawImage(painter, area, image);
        return;
    }
    // No picture shipped: a small triangle, pointing down when expanded and right when not.
    const double cx = area.origin.x + area.size.width / 2, cy = area.origin.y + area.size.height / 2;
    QPainterPath arrow;
    // With y going up, cy - 3.5 is the lower point, so this tip points down. For the area passed
    // in, the centre is (12, 10), halfway up a 20-high bar.
    if (m_bIsExpansion) {
        arrow.moveTo(cx - 4.5, cy + 2.5);
        arrow.lineTo(cx + 4.5, cy + 2.5);
        arrow.lineTo(cx, cy - 3.5);
    } else {
        arrow.moveTo(cx - 2.5, cy + 4.5);
        arrow.lineTo(cx - 2.5, cy - 4.5);
        arrow.lineTo(cx + 3.5, cy);
    }
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(arrow, m_bIsMouseDown ? colorWithWhite(0.6) : colorWithWhite(0.85));
    painter.setRenderHint(QPainter::Antialiasing, false);
}
