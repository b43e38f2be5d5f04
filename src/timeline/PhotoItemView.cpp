/*
 * Draws a photo or clip tile from its model and turns mouse events into choices, drags and menu
 * commands. Painting runs from drawRect through drawImageInRect, which asks getDrawImage for a
 * picture of the view's size and puts the shadow, picture and state outlines on the painter in
 * that order. A tile marked as single photo, or a view without a model, leaves its mouse events to
 * the base class. For other tiles a press sets m_pressed, which the first drag or the release
 * clears.
 */
#include "timeline/PhotoItemView.h"

#include "appkit/DragSession.h"
#include "model/ToolControl.h"
#include "timeline/PhotoItemModel.h"
#include "timeline/PhotoTrackDrag.h"
#include "timeline/TimelineDrawing.h"
#include "timeline/TimelineItemInput.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

// A source rectangle in a picture's bottom-left terms, as Qt's top-left one.
QRectF topLeftSource(const Rect& r, const QImage& image)
{
    // With an image 100 high, a rectangle at y 10 and 30 high starts at 100 - 10 - 30 = 60 from
    // the top.
    return QRectF(r.origin.x, image.height() - r.origin.y - r.size.height, r.size.width, r.size.height);
}
} // namespace

// The base class is initialised before m_model, so the frame is read before the pointer is moved
// from.
PhotoItemView::PhotoItemView(std::shared_ptr<PhotoItemModel> model, QWidget* parent)
    : View(model ? model->frame() : zeroRect(), parent), m_model(std::move(model))
{
    // The model can outlive this view, so the hook holds a QPointer that turns null with the
    // widget. The model has room for one hook, so a later view on the same model takes over the
    // redraws.
    if (m_model)
        m_model->setDisplayHook([view = QPointer<PhotoItemView>(this)] {
            if (view)
                view->setNeedsDisplay();
        });
}

PhotoItemView::~PhotoItemView() = default;

QImage PhotoItemView::getDrawImage() const
{
    const QImage thumb = m_model ? m_model->thumbnailImage_() : QImage();
    const int w = static_cast<int>(bounds().size.width), h = static_cast<int>(bounds().size.height);
    if (thumb.isNull() || w < 1 || h < 1)
        return {};
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (!m_model->isVideoItem()) {
        const double rate = PhotoItemModel::timeLineRate();
        const double cell = PhotoItemModel::kCellWidth * rate;
        const Rect src = ToolControl::sizeMaxInSourceRect(makeRect(0, 0, thumb.width(), thumb.height()),
                                                          makeSize(cell, h));
        {
            // The inner block ends this painter before the strip is used as the source for the
            // rounded picture.
            QPainter p(&picture);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const int count = m_model->showImageCount_();
            // Cells that would start past the picture's right edge are skipped, so a huge cell
            // count costs no more than the visible width.
            for (int i = 0; i < count && i * cell < w; ++i)
                p.drawImage(QRectF(i * cell, 0, cell, h), thumb, topLeftSource(src, thumb));
            // Starts at 1 because lines go between cells, not at the tile's left edge. With a cell
            // of 87.5, the first x is cut to 87, giving one line at 86.5 and the next at 87.
            for (int i = 1; i < count && i * cell < w; ++i) {
                const double x = static_cast<float>(static_cast<int>(i * cell));
                p.setPen(TimelineDrawing::grey(0.1));
                p.drawLine(QPointF(x - 0.5, 0), QPointF(x - 0.5, h));
                p.setPen(TimelineDrawing::grey(0.4));
                p.drawLine(QPointF(x, 0), QPointF(x, h));
            }
        }
        // Rounded corners: the strip drawn source-in over a filled rounded rectangle.
        QImage rounded(w, h, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and any left outside the rounded shape would show in
        // the corners.
        rounded.fill(Qt::transparent);
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(TimelineDrawing::roundedRect(makeRect(0, 0, w, h), 8), Qt::black);
        // Source-in keeps the strip only as far as the pixels below are opaque, so the black fill
        // lends its alpha and none of its colour, and the smoothed corner edges carry over.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.drawImage(0, 0, picture);
        return rounded;
    }
    // The clip's picture keeps 4 free at the sides and 8 above and below: an 80 by 70 tile leaves
    // 72 by 54. A tile under 9 wide or 17 high has no room and gives a null image.
    const Rect inner = makeRect(4, 8, w - 8, h - 16);
    if (inner.size.width < 1 || inner.size.height < 1)
        return {};
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Rect src = ToolControl::sizeMaxInSourceRect(makeRect(0, 0, thumb.width(), thumb.height()), inner.size);
    p.drawImage(QRectF(inner.origin.x, h - inner.origin.y - inner.size.height, inner.size.width, inner.size.height),
                thumb, topLeftSource(src, thumb));
    const QImage band = TimelineDrawing::videoBackImage();
    const int bh = band.height();
    // Source and target share this size, so the band is cut to a narrow tile instead of being
    // squeezed.
    const QRectF part(0, 0, std::min(w, band.width()), bh);
    p.drawImage(QRectF(0, 0, part.width(), bh), band, part);
    p.drawImage(QRectF(0, h - bh, part.width(), bh), band, part);
    return picture;
}

void PhotoItemView::drawRect(const Rect&, QPainter& painter)
{
    drawImageInRect(painter, bounds());
}

void PhotoItemView::drawImageInRect(QPainter& painter, const Rect& rect) const
{
    painter.save();
    painter.translate(rect.origin.x, rect.origin.y);
    const Rect b = makeRect(0, 0, rect.size.width, rect.size.height);
    // Built at the size of bounds(), whatever rect was passed; drawing it into the inset below
    // does the scaling.
    const QImage picture = getDrawImage();
    if (!picture.isNull()) {
        const Rect inset = makeRect(2, 2, b.size.width - 4, b.size.height - 4);
        // A soft black shadow half a point to the right.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The model cannot be null here, since getDrawImage returns a null image without one.
        painter.fillPath(TimelineDrawing::roundedRect(makeRect(inset.origin.x + 0.5, inset.origin.y - 1,
                                                               inset.size.width, inset.size.height + 2),
                                                      m_model->isVideoItem() ? 0 : 8),
                         QColor(0, 0, 0, 110));
        painter.restore();
        View::drawImage(painter, inset, picture);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = TimelineDrawing::roundedRect(makeRect(1, 1, b.size.width - 2, b.size.height - 2), 8);
    if (m_model && m_model->isChoose_())
        painter.strokePath(outline, QPen(TimelineDrawing::chosenColor(), 3));
    // Stroked after the choice and one point wider on the same outline, so the accept colour lies
    // on top when both apply.
    if (m_model && m_model->isAccept_())
        painter.strokePath(outline, QPen(TimelineDrawing::acceptColor(), 4));
    painter.restore();
}

void PhotoItemView::mouseDown(const MouseEvent& event)
{
    makeFirstResponder();
    if (!m_model || m_model->isSinglePhoto_()) {
        View::mouseDown(event); // the entry takes the click
        return;
    }
    // Marks a press that this tile took itself; mouseDragged starts a drag only from such a press.
    m_pressed = true;
    TimelineItemInput::chooseByModifiers(*m_model, event.modifierFlags);
}

void PhotoItemView::mouseDragged(const MouseEvent& event)
{
    if (!m_pressed || !m_model || m_model->isSinglePhoto_()) {
        View::mouseDragged(event);
        return;
    }
    // Cleared before anything can return early, so one press makes at most one drag attempt and
    // later moves go to the base class.
    m_pressed = false;
    PhotoItemDelegate* entry = m_model->delegate();
    if (!entry)
        return;
    const QImage image = entry->getDragImage();
    if (image.isNull())
        return;
    const QByteArray data = PhotoTrackDrag::tileDragData(entry->getDargDicInfo());
    const std::shared_ptr<PhotoItemModel> keep = m_model; // alive for the length of the drag
    // The picture's left edge lies at getDragPointX in this tile, its bottom at the entry's; the
    // point under the pointer stays under it.
    const Point at = convertPointFromView(event.locationInWindow, nullptr);
    // The tile's own y offset turns a height in the tile into one in the entry: a pointer at (30,
    // 20) in a tile at y 4, with getDragPointX at -70, gives (100, 24).
    const Point hotSpot = makePoint(at.x - entry->getDragPointX(keep), at.y + m_model->frame().origin.y);
    DragSession::start(this, PhotoTrackDrag::kPhotoItemType, data, image, hotSpot);
}

void PhotoItemView::mouseUp(const MouseEvent& event)
{
    // The base class sees the release only when this tile did not keep the press.
    if (!m_pressed)
        View::mouseUp(event);
    m_pressed = false;
}

void PhotoItemView::rightMouseDown(const MouseEvent& event)
{
    if (!m_model || m_model->isSinglePhoto_()) {
        View::rightMouseDown(event); // no menu here: the entry shows its own
        return;
    }
    // The choice is updated before the base class handles the click, since the menu's commands act
    // on the chosen items, not on this tile by name.
    TimelineItemInput::chooseByModifiers(*m_model, event.modifierFlags);
    View::rightMouseDown(event);
}

QMenu* PhotoItemView::menuForEvent(const MouseEvent&)
{
    if (!m_model || m_model->isSinglePhoto_())
        return nullptr;
    PhotoItemDelegate* entry = m_model->delegate();
    QPointer<PhotoItemView> self(this);
    // The tile or its entry may be gone by the time a menu action fires, so view, model and
    // delegate are all looked up again then, not captured now. Calling through the member pointer
    // still reaches the entry's override.
    const auto forward = [self](void (PhotoItemDelegate::*message)()) {
        return [self, message] {
            if (self && self->m_model && self->m_model->delegate())
                (self->m_model->delegate()->*message)();
        };
    };
    return TimelineItemInput::photoItemMenu(m_menu, this, entry && entry->isEditing(),
                                            forward(&PhotoItemDelegate::editISelectItem),
                                            forward(&PhotoItemDelegate::deleteSelectItem));
}
