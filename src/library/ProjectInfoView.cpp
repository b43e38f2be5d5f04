/*
 * Paints a project tile in layers: a rounded background for the chosen or applied state, the type
 * image, the preview's border and the masked preview on top. The setters store state and ask for a
 * redraw, while clicks and keys go to the delegate, which decides what they mean. Backgrounds and
 * masks are built once and kept in static caches that all tiles share, since tiles of equal size
 * need the same pictures.
 */
#include "library/ProjectInfoView.h"

#include "library/ProjectTileDelegate.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <mutex>

namespace {

// Holds a single picture, for the last size and radius asked for. Another size replaces it, so
// tiles of different sizes would make it rebuild in turn.
struct CachedImage {
    Size size;
    double radius = -1;
    QImage image;
};

std::mutex& cacheMutex()
{
    static std::mutex m;
    return m;
}

QImage blank(const Size& size)
{
    // Fractions are cut off, and each side is at least 1 pixel: 188.7 by 0.4 becomes 188 by 1. An
    // image with a zero side would be null and could not be painted on.
    QImage image(std::max(1, int(size.width)), std::max(1, int(size.height)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage cached(CachedImage& cache, const Size& size, double radius, const std::function<QImage()>& make)
{
    // One mutex serves all the caches and stays locked while make runs. The make function must
    // therefore not call cached again; makeBackground uses makeMask, not roundedMask, for this
    // reason.
    std::lock_guard<std::mutex> lock(cacheMutex());
    if (cache.image.isNull() || cache.size != size || cache.radius != radius) {
        cache.image = make();
        cache.size = size;
        cache.radius = radius;
    }
    return cache.image;
}

QImage makeMask(const Size& size, double radius)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0, 0, size.width, size.height), radius, radius);
    return image;
}

// Three device-RGB stops at 0, 0.5 and 1, from the bottom edge up, kept inside the mask.
QImage makeBackground(const Size& size, double radius, const QColor& outer, const QColor& middle)
{
    QImage gradient = blank(size);
    {
        // The inner block ends this painter before the gradient is used as a source below.
        QPainter p(&gradient);
        QLinearGradient g(0, size.height, 0, 0);
        g.setColorAt(0, outer);
        g.setColorAt(0.5, middle);
        g.setColorAt(1, outer);
        p.fillRect(QRectF(0, 0, size.width, size.height), g);
    }
    QImage result = makeMask(size, radius);
    QPainter p(&result);
    // Source-in keeps the gradient's colour and multiplies its alpha by the mask's, so the
    // smoothed corners stay partly transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.drawImage(0, 0, gradient);
    return result;
}

} // namespace

ProjectInfoView::ProjectInfoView(QWidget* parent) : View(parent)
{
    // Needed for the view to receive the Delete and Return keys handled in keyDown.
    setAcceptsFirstResponder(true);
}

void ProjectInfoView::makeViewChoosenOrNot(bool chosen)
{
    // An unchanged state costs no repaint.
    if (m_bIsChoosen == chosen)
        return;
    m_bIsChoosen = chosen;
    setNeedsDisplay(true);
}

void ProjectInfoView::makeViewAppliedOrNot(bool applied)
{
    if (m_bIsApplied == applied)
        return;
    m_bIsApplied = applied;
    setNeedsDisplay(true);
}

void ProjectInfoView::setImgTypeImage(const QImage& image)
{
    m_imgTypeImage = image;
    setNeedsDisplay(true);
}

void ProjectInfoView::setImgMaskedImage(const QImage& image)
{
    m_imgMaskedImage = image;
    setNeedsDisplay(true);
}

QImage ProjectInfoView::choosenBackground(const Size& size, double radius)
{
    static CachedImage cache;
    return cached(cache, size, radius,
                  [&] { return makeBackground(size, radius, QColor(70, 100, 140), QColor(60, 80, 125)); });
}

QImage ProjectInfoView::appliedBackground(const Size& size, double radius)
{
    static CachedImage cache;
    return cached(cache, size, radius,
                  [&] { return makeBackground(size, radius, QColor(30, 60, 100), QColor(20, 40, 85)); });
}

QImage ProjectInfoView::roundedMask(const Size& size, double radius)
{
    static CachedImage cache;
    return cached(cache, size, radius, [&] { return makeMask(size, radius); });
}

void ProjectInfoView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    // A margin of 6 on each side: a tile of 300 by 86 gets a background of 288 by 74. At 12 or
    // less in either direction nothing is left, and the background is skipped.
    const Rect r = makeRect(6, 6, b.size.width - 12, b.size.height - 12);
    if (r.size.width > 0 && r.size.height > 0) {
        // The chosen look wins over the applied one.
        if (m_bIsChoosen)
            drawImage(painter, r, choosenBackground(r.size, m_dBackRadius));
        else if (m_bIsApplied)
            drawImage(painter, r, appliedBackground(r.size, m_dBackRadius));
    }
    if (!m_imgTypeImage.isNull())
        drawImage(painter, m_rctTypeFrame, m_imgTypeImage);

    const Rect& p = m_rctPreviewFrame;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on a rectangle 1 larger on each side, so the line runs from
    // the preview's edge to 2 outside it and the picture drawn later does not cover it.
    painter.setPen(QPen(m_bIsChoosen ? QColor(Qt::white) : QColor::fromRgbF(0.3, 0.3, 0.3, 1), 2));
    painter.drawRoundedRect(QRectF(p.origin.x - 1, p.origin.y - 1, p.size.width + 2, p.size.height + 2),
                            m_dPreviewRadius, m_dPreviewRadius);
    painter.restore();
    if (!m_imgMaskedImage.isNull())
        drawImage(painter, m_rctPreviewFrame, m_imgMaskedImage);
}

void ProjectInfoView::mouseDown(const MouseEvent& event)
{
    if (!m_oDelegate)
        return;
    // Each press chooses the tile, so it is already chosen when the second press of a double click
    // opens it. A third quick press has count 3 and does not open it again.
    m_oDelegate->chooseProjectInfoView();
    if (event.clickCount == 2)
        m_oDelegate->openProjectInfoView();
}

void ProjectInfoView::keyDown(const KeyEvent& event)
{
    if (!m_oDelegate)
        return;
    // Keys other than these two are dropped here and not handed to the base class.
    if (event.keyCode == KeyCodeDelete)
        m_oDelegate->deleteProjectInfoView();
    else if (event.keyCode == KeyCodeReturn)
        m_oDelegate->openProjectInfoView();
}
