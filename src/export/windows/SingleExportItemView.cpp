/*
 * Draws one row of the export menu and turns a mouse release on it into an export request. The
 * title is label and command at once: mouseUp compares it with fixed texts and calls the matching
 * export method, which forwards to the delegate. Entering and leaving the row flip a flag that
 * drawRect reads for the highlight, and the tracking area behind those events is renewed whenever
 * the size changes.
 */
#include "export/windows/SingleExportItemView.h"

#include "foundation/Color.h"
#include "export/windows/ExportArtwork.h"

#include <QFontMetricsF>
#include <QPainter>

SingleExportItemView::SingleExportItemView(QWidget* parent) : View(parent)
{
    updateTrackingAreas();
}

SingleExportItemView::SingleExportItemView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    // While the base constructor runs, a virtual call cannot reach this class's frameDidChange, so
    // the first tracking area is set up here.
    updateTrackingAreas();
}

void SingleExportItemView::setTitle(const QString& title)
{
    m_title = title;
    setNeedsDisplay();
}

void SingleExportItemView::setImage(const QImage& image)
{
    m_image = image;
    setNeedsDisplay();
}

void SingleExportItemView::closeExportMenu()
{
    // Without a delegate the request is dropped silently; the export methods below behave the same
    // way.
    if (m_delegate)
        m_delegate->closeExportMenu();
}

void SingleExportItemView::ExportBurnDVD()
{
    if (m_delegate)
        m_delegate->ExportBurnDVD();
}

void SingleExportItemView::ExportiTunes()
{
    if (m_delegate)
        m_delegate->ExportiTunes();
}

void SingleExportItemView::ExportMovie()
{
    if (m_delegate)
        m_delegate->ExportMovie();
}

void SingleExportItemView::ExportFacebook()
{
    if (m_delegate)
        m_delegate->ExportFacebook();
}

void SingleExportItemView::ExportYouTube()
{
    if (m_delegate)
        m_delegate->ExportYouTube();
}

Rect SingleExportItemView::imageRect() const
{
    const double h = bounds().size.height;
    // A square of the row's height, inset by 6 and moved 3 to the left: a row 40 high gives x 3, y
    // 6 and a side of 28.
    return offsetRect(insetRect(makeRect(0, 0, h, h), 6, 6), -3, 0);
}

QFont SingleExportItemView::titleFont()
{
    return ExportArtwork::fontOfSize(15);
}

void SingleExportItemView::updateTrackingAreas()
{
    // Old areas are removed first so that they do not pile up. Empty bounds get none;
    // frameDidChange adds one once the row has a size.
    removeAllTrackingAreas();
    if (!isEmptyRect(bounds()))
        addTrackingAreaFollowingBounds();
}

void SingleExportItemView::frameDidChange(const Rect& oldFrame)
{
    if (oldFrame.size != frame().size)
        updateTrackingAreas();
}

void SingleExportItemView::drawRect(const Rect&, QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Rect b = bounds();
    QColor textColor = colorWithWhite(0.6);
    if (m_isMouseEntered) {
        drawImage(painter, b, ExportArtwork::imageNamed(QStringLiteral("MenuBack.png")));
        textColor = colorWithWhite(0.9);
    }
    drawImage(painter, imageRect(), m_image);

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    // The title starts one row height from the left, beyond the picture's square: a row of 200 by
    // 40 leaves 160. A row taller than it is wide leaves 0, not a negative width.
    const double available = std::max(0.0, b.size.width - b.size.height);
    // Centred, cut in the middle when it does not fit.
    const QString text = metrics.elidedText(m_title, Qt::ElideMiddle, available);
    // The box is only as wide as the text, so the title begins right after the picture's square
    // and the centring shows in the height alone.
    const double tw = std::min(metrics.horizontalAdvance(text), available);
    const double th = metrics.height();
    painter.setFont(font);
    painter.setPen(textColor);
    drawText(painter, makeRect(b.size.height, (b.size.height - th) / 2, tw, th), text, Qt::AlignCenter);
}

void SingleExportItemView::mouseDown(const MouseEvent&)
{
    // Taken here, so that the release comes back to this row.
}

void SingleExportItemView::mouseUp(const MouseEvent&)
{
    // The match is exact, three dots included, so changing or translating a title here also needs
    // a change in these comparisons. An unknown title starts no export but still closes the menu.
    if (m_title == QLatin1String("YouTube..."))
        ExportYouTube();
    else if (m_title == QLatin1String("Facebook..."))
        ExportFacebook();
    else if (m_title == QLatin1String("Movie..."))
        ExportMovie();
    else if (m_title == QLatin1String("iTunes..."))
        ExportiTunes();
    else if (m_title == QLatin1String("DVD..."))
        ExportBurnDVD();
    // Sent after the export call has returned, so the delegate hears the request before the close.
    closeExportMenu();
}

void SingleExportItemView::mouseEntered(const MouseEvent&)
{
    m_isMouseEntered = true;
    setNeedsDisplay();
}

void SingleExportItemView::mouseExited(const MouseEvent&)
{
    m_isMouseEntered = false;
    setNeedsDisplay();
}
