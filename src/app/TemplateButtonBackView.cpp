/*
 * Paints a bar of four toggle cells and turns a mouse press into one show or hide message for the
 * delegate. Hit testing and painting both work from four down flags: mouseDown updates them,
 * reports the change and asks for a repaint, and drawRect reads them to pick backgrounds and
 * icons. The cell order 0 to 3 is shared by the kCells table, the flag array, the switch and the
 * fixed coordinates in drawRect, so these must change together.
 */
#include "app/TemplateButtonBackView.h"

#include "app/MainWndArtwork.h"
#include "foundation/Color.h"
#include "model/ToolControl.h"

#include <QPainter>
#include <QPainterPath>

namespace {

struct CellInfo {
    const char* toolTip;
    const char* upIcon;
    const char* downIcon;
};

const CellInfo kCells[4] = {
    {"Slideshow Themes", "SlideImage1.png", "SlideImage2.png"},
    {"Motion Themes", "MotionImage1.png", "MotionImage2.png"},
    {"Transition", "TransImage1.png", "TransImage2.png"},
    {"Text Themes", "TextImage1.png", "TextImage2.png"},
};

} // namespace

TemplateButtonBackView::TemplateButtonBackView(QWidget* parent) : View(parent)
{
    setUp();
}

TemplateButtonBackView::TemplateButtonBackView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    setUp();
}

void TemplateButtonBackView::setUp()
{
    // Plain children that only carry the cells' tool tips; their clicks reach mouseDown here.
    const double h = frame().size.height;
    // The height is read once here; the mask lets the cells follow later height changes, while
    // their x and width stay fixed.
    for (int i = 0; i < 4; ++i) {
        auto* cell = new View(makeRect(i * kCellWidth, 0, kCellWidth, h));
        cell->setAutoresizingMask(ViewHeightSizable);
        cell->setToolTip(QString::fromLatin1(kCells[i].toolTip));
        cell->setObjectName(QStringLiteral("templateCell%1").arg(i + 1));
        addSubview(cell);
    }
}

Rect TemplateButtonBackView::cellRect(int cell) const
{
    return makeRect(cell * kCellWidth, 0, kCellWidth, bounds().size.height);
}

// Only forwards to the delegate: the down flag is left alone, so a call from outside does not move
// the cell.
void TemplateButtonBackView::slideQuartzShow(bool show)
{
    if (delegate_)
        delegate_->slideQuartzShow(show);
}

void TemplateButtonBackView::motionQuartzShow(bool show)
{
    if (delegate_)
        delegate_->motionQuartzShow(show);
}

void TemplateButtonBackView::transQuartzShow(bool show)
{
    if (delegate_)
        delegate_->transQuartzShow(show);
}

void TemplateButtonBackView::textQuartzShow(bool show)
{
    if (delegate_)
        delegate_->textQuartzShow(show);
}

void TemplateButtonBackView::mouseDown(const MouseEvent& event)
{
    const Point p = convertPointFromView(event.locationInWindow, nullptr);
    bool* flags[4] = {&isSlideDown_, &isMotionDown_, &isTransDown_, &isTextDown_};
    // A switch rather than an array of member-function pointers: GCC's bounds check reports
    // calls through such an array as out of bounds.
    const auto tell = [this](int cell, bool down) {
        switch (cell) {
        case 0:
            slideQuartzShow(down);
            break;
        case 1:
            motionQuartzShow(down);
            break;
        case 2:
            transQuartzShow(down);
            break;
        default:
            textQuartzShow(down);
            break;
        }
    };
    for (int i = 0; i < 4; ++i) {
        const Rect r = cellRect(i);
        // Half-open: x = 40 belongs to the second cell.
        if (!(p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= 0 && p.y < r.size.height))
            continue;
        // Read before the flags are cleared, or a press on the down cell would look like a press
        // on an up one. With cell 0 down, pressing cell 2 clears flag 0 and sends only tell(2,
        // true); pressing cell 2 again sends tell(2, false).
        const bool down = !*flags[i];
        for (bool* f : flags)
            *f = false;
        *flags[i] = down;
        // The flags are final by now, so a delegate that asks the bar for its state sees the new
        // one.
        tell(i, down);
    }
    setNeedsDisplay();
}

void TemplateButtonBackView::drawIcon(QPainter& painter, int cell, bool down) const
{
    const QImage icon = MainWndArtwork::imageNamed(
        QString::fromLatin1(down ? kCells[cell].downIcon : kCells[cell].upIcon));
    // A picture that comes back null leaves the cell with its background only.
    if (!icon.isNull())
        drawImage(painter, ToolControl::sizeInMidSourceRect(cellRect(cell), imageShowSize_), icon);
}

void TemplateButtonBackView::drawRect(const Rect&, QPainter& painter)
{
    const double h = bounds().size.height;
    const QColor pressed = colorWithRGBA(0.11, 0.11, 0.11);
    const QColor back = colorWithRGBA(0.2, 0.2, 0.2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QPainterPath background;
    background.addRoundedRect(QRectF(0, 0, bounds().size.width, h), 5, 5);
    painter.fillPath(background, back);

    // The end cells are rounded on their outer side only: a rounded shape, then its inner end
    // squared off with the background colour.
    if (isSlideDown_) {
        // The shape runs 10 past the cell's edge at 40, which puts its right corners in the strip
        // that is painted over. That strip lies in the second cell, so it must come before that
        // cell's icon.
        QPainterPath end;
        end.addRoundedRect(QRectF(0, 0, 50, h), 5, 5);
        painter.fillPath(end, pressed);
        painter.fillRect(QRectF(40, 0, 10, h), back);
    }
    drawIcon(painter, 0, isSlideDown_);
    if (isMotionDown_)
        painter.fillRect(QRectF(40, 0, 40, h), pressed);
    drawIcon(painter, 1, isMotionDown_);
    if (isTransDown_)
        painter.fillRect(QRectF(80, 0, 40, h), pressed);
    drawIcon(painter, 2, isTransDown_);
    if (isTextDown_) {
        // Mirrors the first cell: starting at 110 puts the left corners outside the cell, and the
        // right ones end at 160.
        QPainterPath end;
        end.addRoundedRect(QRectF(110, 0, 50, h), 5, 5);
        painter.fillPath(end, pressed);
        painter.fillRect(QRectF(110, 0, 10, h), back);
    }
    drawIcon(painter, 3, isTextDown_);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colorWithRGBA255(15, 15, 15), 1));
    // Half coordinates put each one-unit line in the middle of a pixel column at scale 1: columns
    // 40, 80 and 120.
    for (double x : {40.5, 80.5, 120.5})
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(blackColor(), 1));
    painter.setBrush(Qt::NoBrush);
    // The outline comes last so that it lies over the pressed fills and the ends of the
    // separators.
    painter.drawPath(background);
}
