/*
 * Shows a text in a yellow-outlined box that the user moves by mouse or arrow keys. The text, font
 * and ratio setters only store values; makeNewDisplayTexts turns them into the snapshot drawRect
 * paints and sizes the frame to fit. The extended limit is computed from that size, so
 * resetExternLimitedRect or setLimitedRect has to run again after a rebuild for the clamping to
 * match the new box.
 */
#include "editors/EditTextView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Font sizes come from project files: beyond this a text covers any picture many times over.
constexpr double kMaxFontPixels = 4096;

} // namespace

EditTextView::EditTextView(QWidget* parent) : EditTextView(zeroRect(), parent)
{
}

EditTextView::EditTextView(const Rect& frame, QWidget* parent) : LimitedDraggingView(frame, parent)
{
    setAcceptsFirstResponder(true);
}

EditTextView::~EditTextView()
{
    m_oDelegate = nullptr;
}

Size EditTextView::measureText(const QString& text, const QFont& font)
{
    const QRectF r = QFontMetricsF(font).boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, text);
    return makeSize(r.width(), r.height());
}

void EditTextView::setTextMeasurer(TextMeasurer measurer)
{
    m_measurer = std::move(measurer);
}

int64_t EditTextView::getIntegerizedOf(double value)
{
    // std::clamp would let NaN through, and converting it to an integer is undefined. With the
    // clamp before the cast, 12.2 gives 13, -1.5 gives -1 and infinity gives 2147483647.
    if (std::isnan(value))
        return 0;
    constexpr double kLimit = double(std::numeric_limits<int32_t>::max());
    return int64_t(std::ceil(std::clamp(value, -kLimit, kLimit)));
}

QFont EditTextView::displayFont() const
{
    QFont font(m_strFontName);
    // Size 40 at ratio 0.5 gives 20 pixels. Clamping before rounding keeps the result in 1..4096,
    // and setPixelSize needs a positive number.
    double pixels = m_dFontSize * m_dResizeRatio;
    if (!std::isfinite(pixels))
        pixels = 1;
    // Points of the view are pixels of the picture, as the renderer draws the same text.
    font.setPixelSize(std::max(1, int(std::lround(std::clamp(pixels, 1.0, kMaxFontPixels)))));
    return font;
}

void EditTextView::makeNewDisplayTexts()
{
    // Clearing comes first so that an empty text leaves nothing to draw and a box of zero size.
    m_abStrDisplayTexts.reset();
    setFrameSize(zeroSize());
    if (m_strTexts.isEmpty())
        return;
    DisplayText display{m_strTexts, displayFont(), m_clFontColor};
    const Size measured = m_measurer ? m_measurer(display.text, display.font) : measureText(display.text, display.font);
    m_abStrDisplayTexts = std::move(display);
    // Rounded up plus one spare point: a measured width of 80.3 becomes 82.
    setFrameSize(makeSize(double(getIntegerizedOf(measured.width) + 1), double(getIntegerizedOf(measured.height) + 1)));
    setNeedsDisplay();
}

void EditTextView::setLimitedRect(const Rect& rect)
{
    LimitedDraggingView::setLimitedRect(rect);
    resetExternLimitedRect();
}

void EditTextView::resetExternLimitedRect()
{
    const Rect limit = rctLimitedRect();
    const Size size = frame().size;
    // A 100 x 20 box in a limit of (0, 0, 592, 333) gets (-100, -20, 792, 373).
    m_rctExternLimitedRect = makeRect(limit.origin.x - size.width, limit.origin.y - size.height,
                                      limit.size.width + 2 * size.width, limit.size.height + 2 * size.height);
}

void EditTextView::inspectNewFrame(const Rect& frame)
{
    inspectNewFrameInLimitedRect(frame, m_rctExternLimitedRect);
}

void EditTextView::textEditViewDidMove()
{
    if (m_oDelegate)
        m_oDelegate->textEditViewDidMove();
}

void EditTextView::mouseDown(const MouseEvent& event)
{
    // Taking the focus on a click is what lets the arrow keys move the box afterwards.
    makeFirstResponder();
    LimitedDraggingView::mouseDown(event);
}

void EditTextView::mouseDragged(const MouseEvent& event)
{
    LimitedDraggingView::mouseDragged(event);
    textEditViewDidMove();
}

void EditTextView::keyDown(const KeyEvent& event)
{
    Point origin = frame().origin;
    switch (event.keyCode) {
    case KeyCodeLeftArrow:
        origin.x -= 1;
        break;
    case KeyCodeRightArrow:
        origin.x += 1;
        break;
    case KeyCodeDownArrow:
        origin.y -= 1;
        break;
    case KeyCodeUpArrow:
        origin.y += 1;
        break;
    default:
        break;
    }
    // Keys other than the arrows also pass through here: the origin is unchanged, but the frame is
    // still clamped and the delegate told.
    setFrameOrigin(origin);
    inspectNewFrame(frame());
    textEditViewDidMove();
}

void EditTextView::drawRect(const Rect& dirtyRect, QPainter& painter)
{
    (void)dirtyRect;
    const Rect b = bounds();
    if (m_abStrDisplayTexts) {
        painter.setFont(m_abStrDisplayTexts->font);
        painter.setPen(m_abStrDisplayTexts->color);
        drawText(painter, b, m_abStrDisplayTexts->text, Qt::AlignLeft | Qt::AlignTop);
    }
    // A one-point line on the half points covers exactly the outermost pixels.
    painter.setPen(QPen(QColor(255, 255, 0), 1));
    // Without this a brush left in the painter would fill the rectangle over the text.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, b.size.width - 1, b.size.height - 1));
}
