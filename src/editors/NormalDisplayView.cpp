/*
 * Paints three kinds of view background from stored properties: a colour or image fill, an image
 * fitted on black, and a two-colour gradient. Each drawRect reads its properties afresh, so a
 * changed value shows at the next repaint. A null image leaves the first view unpainted and the
 * second plain black.
 */
#include "editors/NormalDisplayView.h"

#include "foundation/Color.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

// The platform's standard control grey.
NormalDisplayView::NormalDisplayView(QWidget* parent) : View(parent), m_clDisplayColor(colorWithWhite(0.93))
{
}

void NormalDisplayView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    if (m_enumContentType == 0) {
        painter.fillRect(QRectF(0, 0, b.size.width, b.size.height), m_clDisplayColor);
        return;
    }
    if (m_imgDisplayImage.isNull())
        return;
    if (m_enumDisplayType == 0) {
        drawImage(painter, b, m_imgDisplayImage);
        return;
    }
    const double w = m_imgDisplayImage.width(), h = m_imgDisplayImage.height();
    // The extra tile covers the remainder: 250 points with 100-point tiles give 3 columns, the
    // last cut off by the edge. An exact 200 also gives 3, the last one outside the view.
    const int columns = int(b.size.width / w + 1), rows = int(b.size.height / h + 1);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            drawImage(painter, makeRect(i * w, j * h, w, h), m_imgDisplayImage);
}

RatioImageDisplayView::RatioImageDisplayView(QWidget* parent) : View(parent)
{
}

// Starts from the full bounds and reduces one side. A 1600 x 800 image in 400 x 300 is the wider
// shape, so it keeps the width, gets a height of 200 and moves up by 50. Equal shapes fill the
// bounds, and a side of zero or less gives an empty rectangle.
Rect RatioImageDisplayView::imageRectInBounds(const Size& imageSize, const Rect& bounds)
{
    const double W = bounds.size.width, H = bounds.size.height;
    if (imageSize.width <= 0 || imageSize.height <= 0 || W <= 0 || H <= 0)
        return {};
    const double rv = W / H, ri = imageSize.width / imageSize.height;
    double w = W, h = H;
    if (ri > rv)
        h = W / ri;
    else if (ri < rv)
        w = H * ri;
    return makeRect(bounds.origin.x + (W - w) / 2, bounds.origin.y + (H - h) / 2, w, h);
}

void RatioImageDisplayView::drawRect(const Rect&, QPainter& painter)
{
    const Rect b = bounds();
    painter.fillRect(QRectF(0, 0, b.size.width, b.size.height), Qt::black);
    if (m_imgDisplayImage.isNull())
        return;
    drawImage(painter, imageRectInBounds(makeSize(m_imgDisplayImage.width(), m_imgDisplayImage.height()), b),
              m_imgDisplayImage);
}

GradientDisplayView::GradientDisplayView(QWidget* parent) : View(parent)
{
}

void GradientDisplayView::drawRect(const Rect&, QPainter& painter)
{
    const double W = width(), H = height();
    // In the painter's y-up space: left, right, top, bottom ends of each direction.
    QPointF start(0, 0), end(W, 0);
    switch (m_enumGradientDirection) {
    case 1:
        start = QPointF(W, 0), end = QPointF(0, 0);
        break;
    case 2:
        start = QPointF(0, H), end = QPointF(0, 0);
        break;
    case 3:
        start = QPointF(0, 0), end = QPointF(0, H);
        break;
    default:
        break;
    }
    QLinearGradient gradient(start, end);
    // A colour that was never set is invalid and is replaced by the clear colour, so that end
    // fades out.
    gradient.setColorAt(0, m_clColorFrom.isValid() ? m_clColorFrom : clearColor());
    gradient.setColorAt(1, m_clColorTo.isValid() ? m_clColorTo : clearColor());
    painter.fillRect(QRectF(0, 0, W, H), gradient);
}
