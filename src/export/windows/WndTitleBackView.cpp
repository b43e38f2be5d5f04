#include "export/windows/WndTitleBackView.h"

#include "foundation/Color.h"
#include "export/windows/ExportArtwork.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

WndTitleBackView::WndTitleBackView(QWidget* parent) : View(parent)
{
    setUp();
}

WndTitleBackView::WndTitleBackView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    setUp();
}

void WndTitleBackView::setUp()
{
    // Follows its superview's width and stays at its top. The side margins are left fixed:
    // this layer shares a size change equally among the flexible parts, so flexible margins
    // would move the strip off the left edge.
    setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    m_font = ExportArtwork::fontOfSize(13.5, false, QStringLiteral("Lucida Grande"));
    m_color = colorWithRGBA(0.9, 0.9, 0.9, 1);
}

QString WndTitleBackView::wndTitle() const
{
    return m_wndTitle;
}

void WndTitleBackView::setWndTitle(const QString& title)
{
    m_wndTitle = title;
}

WndTitleBackView* WndTitleBackView::installInView(View* container, const QString& title)
{
    if (!container)
        return nullptr;
    auto* strip = new WndTitleBackView(makeRect(0, 0, 20, 20));
    strip->setWndTitle(title);
    const Rect b = container->bounds();
    strip->setFrame(makeRect(0, b.size.height - 24, b.size.width, 25));
    container->addSubview(strip);
    // Behind everything else there, controls that are not our views included.
    strip->lower();
    return strip;
}

void WndTitleBackView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    const double w = b.size.width, h = b.size.height;
    // Darker at the top edge, lighter at the bottom (the painter's y goes up).
    QLinearGradient gradient(0, h, 0, 0);
    gradient.setColorAt(0, colorWithRGBA255(50, 50, 50));
    gradient.setColorAt(1, colorWithRGBA255(70, 70, 70));
    painter.fillRect(QRectF(0, 0, w, h), gradient);

    const QString title = wndTitle();
    if (title.isEmpty())
        return;
    painter.setFont(m_font);
    const QFontMetricsF metrics(m_font);
    const double tw = metrics.horizontalAdvance(title);
    const double th = metrics.height();
    const Rect textRect = makeRect((w - tw) / 2, h - 25 + (25 - th) / 2, tw, th);
    const int align = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
    // A soft black shadow offset by half a point to the upper right.
    painter.setPen(colorWithRGBA(0, 0, 0, 0.12));
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (dx * dx + dy * dy <= 5)
                drawText(painter, offsetRect(textRect, 0.5 + dx, 0.5 + dy), title, align);
    painter.setPen(m_color);
    drawText(painter, textRect, title, align);
}

void WndTitleBackView::mouseDown(const MouseEvent& event)
{
    QWidget* w = window();
    m_dragging = w && w->isWindow() && (w->windowFlags() & Qt::FramelessWindowHint);
    if (m_dragging)
        m_dragOffset = event.globalPosition.toPoint() - w->frameGeometry().topLeft();
}

void WndTitleBackView::mouseDragged(const MouseEvent& event)
{
    if (m_dragging)
        window()->move(event.globalPosition.toPoint() - m_dragOffset);
}

void WndTitleBackView::mouseUp(const MouseEvent&)
{
    m_dragging = false;
}
