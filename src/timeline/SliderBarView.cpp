#include "timeline/SliderBarView.h"

#include "timeline/SliderBarViewController.h"

#include "foundation/Bundle.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

SliderBarView::SliderBarView(const Rect& frame, QWidget* parent)
    : View(makeRect(frame.origin.x, 0, frame.size.width, frame.size.height), parent)
{
    updateInputMask();
}

void SliderBarView::setPlayPixel_(float pixel)
{
    // A pixel that is not a number would poison every later drawing and mask.
    m_playPixel = std::isnan(pixel) || pixel < kMinPlayPixel ? kMinPlayPixel : pixel;
    updateInputMask();
    setNeedsDisplay();
}

void SliderBarView::playVideoOnPixel(float x)
{
    if (m_delegate)
        m_delegate->playVideoOnPixel(x);
}

QImage SliderBarView::playLineImage()
{
    static const QImage line = [] {
        QImage named = Bundle::imageNamed(QStringLiteral("PlayLine.png"));
        if (!named.isNull())
            return named;
        // A red line with a darker edge, stretched to the view's height when drawn.
        QImage image(3, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(120, 0, 0, 160));
        QPainter p(&image);
        p.fillRect(QRect(1, 0, 1, 16), QColor(230, 20, 20));
        return image;
    }();
    return line;
}

void SliderBarView::drawRect(const Rect&, QPainter& painter)
{
    drawImage(painter, makeRect(m_playPixel, 0, 3, bounds().size.height), playLineImage());
}

Rect SliderBarView::stripRect() const
{
    const Rect b = bounds();
    return makeRect(b.origin.x, kStripBottom, b.size.width, b.size.height - kStripBottom);
}

void SliderBarView::mouseDown(const MouseEvent& event)
{
    if (pointInRect(event.location, stripRect())) {
        m_canMouseDrag = true;
        playVideoOnPixel(float(event.location.x - 1));
    }
}

void SliderBarView::mouseDragged(const MouseEvent& event)
{
    if (m_canMouseDrag)
        playVideoOnPixel(float(event.location.x - 1));
}

void SliderBarView::mouseUp(const MouseEvent&)
{
    m_canMouseDrag = false;
}

void SliderBarView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    updateInputMask();
}

bool SliderBarView::event(QEvent* event)
{
    const bool handled = View::event(event);
    if (event->type() == QEvent::ParentChange)
        updateInputMask();
    return handled;
}

void SliderBarView::updateInputMask()
{
    // A window of its own has nothing below it to let presses through to.
    if (!parentWidget()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    // The strip and the line take presses; below the strip the tracks get theirs. The mask
    // also bounds painting, which is all on the line.
    const QRect strip = toQt(stripRect()).toAlignedRect();
    const double x = std::clamp(double(m_playPixel), -1e6, 1e6);
    const QRect line = toQt(makeRect(std::floor(x), 0, 4, bounds().size.height)).toAlignedRect();
    setMask(QRegion(strip).united(line));
}
