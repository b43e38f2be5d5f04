/*
 * Draws a text item and turns mouse and drag events into changes of its TextItemModel. The view
 * keeps only the gesture in progress: a press records the zone and the starting frame, each drag
 * step computes a new frame from them, and the model's frame hook then moves the view. Moves of
 * chosen items go through the track, and a move that asks for reordering becomes a drag session.
 * Gallery templates dropped here are checked and applied by the model.
 */
#include "timeline/TextItemView.h"

#include "appkit/DragSession.h"
#include "foundation/DrawnImages.h"
#include "foundation/KeyedArchiver.h"
#include "model/Globals.h"
#include "render/RenderController.h"
#include "render/gallery/QuartzPreviewDrag.h"
#include "timeline/TextItemModel.h"
#include "timeline/TimelineDrawing.h"
#include "timeline/TimelineItemInput.h"

#include <QFont>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

// "TextLogo.png" from the resources, else a white T on a dark rounded square.
QImage textLogoImage()
{
    // Static, so the one DrawnImages object serves every item.
    static DrawnImages drawn;
    return drawn.imageNamed(QStringLiteral("TextLogo.png"), [] {
        QImage image = DrawnImages::canvas(54, 54);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 70, 30, 200));
        p.drawRoundedRect(QRectF(2, 2, 50, 50), 8, 8);
        QFont font;
        font.setPixelSize(40);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 54, 54), Qt::AlignCenter, QStringLiteral("T"));
        return image;
    });
}

QFont titleFont()
{
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPointSizeF(11);
    return font;
}

// The gallery template a drag carries, when the store has it.
std::optional<QVariantMap> draggedTemplate(const DraggingInfo& info)
{
    const RenderController* store = g_renderController.load();
    // With no store or no data of this type the drag counts as carrying no template, and the
    // callers refuse it.
    const QByteArray data = info.draggingPasteboard().data(kQuartzPreviewDragType);
    if (!store || data.isEmpty())
        return std::nullopt;
    return QuartzPreviewDrag::informationFromDragData(data, *store);
}

} // namespace

TextItemView::TextItemView(std::shared_ptr<TextItemModel> model, QWidget* parent)
    : View(model ? model->frame() : zeroRect(), parent), m_model(std::move(model))
{
    registerForDraggedTypes({kQuartzPreviewDragType});
    if (!m_model)
        return;
    // The model can outlive the view, so the hooks hold a QPointer, which turns null when the view
    // is destroyed, rather than a bare this.
    const QPointer<TextItemView> self(this);
    m_model->setDisplayHook([self] {
        if (self)
            self->setNeedsDisplay();
    });
    m_model->setFrameHook([self] {
        if (self && self->m_model)
            self->setFrame(self->m_model->frame());
    });
}

TextItemView::~TextItemView()
{
    // The hooks belong to this view, so they are removed from the model, which may live on
    // elsewhere.
    if (m_model) {
        m_model->setDisplayHook({});
        m_model->setFrameHook({});
    }
}

// Takes everything it draws as arguments: r places the rounded body, while b, the item's full
// size, places the lines, the logo and the title.
void TextItemView::drawViewItemInRect(QPainter& painter, const Rect& r, const Size& b, const QString& text, bool chosen)
{
    const Rect i = makeRect(r.origin.x + 1, r.origin.y + 1, r.size.width - 2, r.size.height - 2);
    // A rect 3 wide leaves 1 after the inset and is not drawn at all.
    if (!(i.size.width > 1 && i.size.height > 1))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // 270 degrees: from the top edge down to the bottom one (y goes up here).
    QLinearGradient gradient(0, i.origin.y + i.size.height, 0, i.origin.y);
    gradient.setColorAt(0, QColor(60, 200, 100));
    gradient.setColorAt(1, QColor(32, 104, 37));
    painter.fillPath(TimelineDrawing::roundedRect(i, 4), gradient);

    // The half places a line one unit wide on a single row instead of across two. For a height of
    // 32 this gives 16 - 4 + 0.5 = 12.5, and the title is then drawn at 16.5.
    const double lineY = std::floor(b.height / 2) - 4 + 0.5;
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.7f), 1));
    painter.drawLine(QPointF(35, lineY), QPointF(b.width, lineY));
    painter.drawLine(QPointF(35.5, 0), QPointF(35.5, b.height));

    View::drawImage(painter, makeRect(4, (b.height - 27) / 2, 27, 27), textLogoImage());

    painter.setFont(titleFont());
    // A soft black shadow half a point down, then the white title.
    painter.setPen(QColor(0, 0, 0, 160));
    View::drawTextAt(painter, makePoint(45, lineY + 4 - 0.5), text);
    painter.setPen(Qt::white);
    View::drawTextAt(painter, makePoint(45, lineY + 4), text);

    if (chosen)
        painter.strokePath(TimelineDrawing::roundedRect(i, 4), QPen(TimelineDrawing::chosenColor(), 3));
    painter.restore();
}

void TextItemView::drawRect(const Rect&, QPainter& painter)
{
    if (!m_model)
        return;
    const Rect b = bounds();
    drawViewItemInRect(painter, b, b.size, m_model->strText_(), m_model->isChoose_());
    if (m_model->isAccept_()) {
        // Set again because drawViewItemInRect restored the painter's earlier state. The red
        // outline for an acceptable drop is drawn last, over the item.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(TimelineDrawing::roundedRect(b, 4), QPen(Qt::red, 5));
    }
}

void TextItemView::resetCursorRects()
{
    const Rect b = bounds();
    addCursorRect(makeRect(0, 0, TimelineItemGesture::kEdgeZone, b.size.height), Qt::SizeHorCursor);
    addCursorRect(
        makeRect(b.size.width - TimelineItemGesture::kEdgeZone, 0, TimelineItemGesture::kEdgeZone, b.size.height),
        Qt::SizeHorCursor);
}

void TextItemView::mouseDown(const MouseEvent& event)
{
    makeFirstResponder();
    // Cleared before the model is tested, so nothing of an earlier press can be continued by the
    // next drag.
    m_gesture = {};
    if (!m_model)
        return;
    // The choice is made before the track is asked for the rect of the dragged items below, so its
    // answer comes after this press has been counted.
    TimelineItemInput::chooseByModifiers(*m_model, event.modifierFlags);
    m_gesture.active = true;
    // Kept in window coordinates because the view itself moves during the drag, which would shift
    // a position measured inside it.
    m_gesture.pressInWindow = event.locationInWindow;
    m_gesture.zone = TimelineItemGesture::zoneAt(event.location, bounds().size);
    m_gesture.start = m_model->frame();
    // A move carries all the chosen items, so it starts from their common rect and not from this
    // item's own frame.
    if (m_gesture.zone == TimelineItemGesture::Zone::Move)
        m_gesture.start = m_model->delegate() ? m_model->delegate()->getDragItemSumRect() : zeroRect();
}

void TextItemView::mouseDragged(const MouseEvent& event)
{
    if (!m_gesture.active || !m_model)
        return;
    m_gesture.dragged = true;
    TextItemDelegate* track = m_model->delegate();
    // The whole distance since the press, not the step since the last event. A press at 300 and a
    // pointer now at 340 give 40, applied to the starting frame, so rounding doesn't add up over
    // many events.
    const double dx = event.locationInWindow.x - m_gesture.pressInWindow.x;
    // A reference into m_gesture, which startReorderingDrag clears. It must not be read after that
    // call.
    const Rect& f = m_gesture.start;
    switch (m_gesture.zone) {
    case TimelineItemGesture::Zone::ResizeRight:
        // The neighbour's edge is asked for at each step, and 0 is passed when there is no track.
        m_model->setFrame(TimelineItemGesture::rightResize(f, dx, TextItemModel::kMinWidth,
                                                           track ? track->getNextItemMixPointX(*m_model) : 0));
        break;
    case TimelineItemGesture::Zone::ResizeLeft:
        m_model->setFrame(TimelineItemGesture::leftResize(f, dx, TextItemModel::kMinWidth,
                                                          track ? track->getPreItemMixPointX(*m_model) : 0));
        break;
    case TimelineItemGesture::Zone::Move: {
        const auto move = TimelineItemGesture::move(f, dx, track ? track->getPreSumItemMixPointX() : 0,
                                                    track ? track->getNextSumItemMixPointX() : 0);
        // The track gets the offset from the starting rect, not the distance since the previous
        // call.
        if (track)
            track->moveChooseItemX(static_cast<float>(move.x - f.origin.x));
        // Comes last, since the view may be gone when the drag session returns.
        if (move.reorder)
            startReorderingDrag(event);
        break;
    }
    }
}

void TextItemView::mouseUp(const MouseEvent&)
{
    // Read before the gesture is cleared. A plain click has not dragged anything, so the track is
    // not asked to update its times.
    const bool laidOut = m_gesture.active && m_gesture.dragged;
    m_gesture = {};
    if (laidOut && m_model && m_model->delegate())
        m_model->delegate()->refreshTextItemPoint();
}

void TextItemView::startReorderingDrag(const MouseEvent& event)
{
    // The move ends here and the drag session takes over. A later mouseUp finds no active gesture
    // and doesn't refresh the track a second time.
    m_gesture = {};
    TextItemDelegate* track = m_model->delegate();
    if (!track)
        return;
    const double o = track->getViewDragImageLocal(*m_model);
    const QImage image = track->getDragImage();
    if (image.isNull())
        return;
    // The grab point within the drag image, also used as the image's hot point below. With the
    // item at 200 in the image and a press 12 into it, both are 212.
    const QByteArray data = KeyedArchiver::archivedData(
        QVariantMap{{QStringLiteral("MouseDownXValue"), o + event.location.x}});
    const std::shared_ptr<TextItemModel> keep = m_model; // alive for the length of the drag
    const QPointer<TextItemView> self(this);
    const unsigned done = DragSession::start(this, kDragViewTextItemPasteboard, data, image,
                                             makePoint(o + event.location.x, event.location.y));
    // The drop may have destroyed this view, so no member is touched before this test.
    if (!self)
        return;
    setNeedsDisplay();
    // A drag that went nowhere leaves the moved items where they are: their times follow.
    if (done == DragOperationNone && keep->delegate())
        keep->delegate()->refreshTextItemPoint();
}

void TextItemView::rightMouseDown(const MouseEvent& event)
{
    // The choice is settled before the base class handles the press, so a menu command acts on the
    // item under the pointer.
    if (m_model)
        TimelineItemInput::chooseByModifiers(*m_model, event.modifierFlags);
    View::rightMouseDown(event);
}

QMenu* TextItemView::menuForEvent(const MouseEvent&)
{
    if (!m_model)
        return nullptr;
    const QPointer<TextItemView> self(this);
    // Wraps a delegate method as a menu action. The view, model and delegate are looked up when
    // the action runs, so an action left in the menu after one of them has gone does nothing.
    const auto forward = [self](void (TextItemDelegate::*message)()) {
        return [self, message] {
            if (self && self->m_model && self->m_model->delegate())
                (self->m_model->delegate()->*message)();
        };
    };
    TextItemDelegate* track = m_model->delegate();
    // Whether the track is editing is read once, as the menu is requested.
    return TimelineItemInput::itemMenu(m_menu, QStringLiteral("Text Item Menu"), this, track && track->isEditing(),
                                       forward(&TextItemDelegate::editISelectItem),
                                       forward(&TextItemDelegate::deleteSelectItem));
}

unsigned TextItemView::draggingEntered(const DraggingInfo& info)
{
    const auto templ = draggedTemplate(info);
    // Refusing here leaves the accept flag unset, so the red outline shows only for a template the
    // caption can take.
    if (!m_model || !templ || !m_model->canAcceptTemplate(*templ))
        return DragOperationNone;
    m_model->setIsAccept_(true);
    return DragOperationCopy;
}

void TextItemView::draggingExited(const DraggingInfo*)
{
    // Also right for a drag that was refused on entry, since clearing a clear flag does nothing.
    if (m_model)
        m_model->setIsAccept_(false);
}

bool TextItemView::performDragOperation(const DraggingInfo& info)
{
    if (!m_model)
        return false;
    // Read again from the drop's own data, because nothing is kept from draggingEntered.
    const auto templ = draggedTemplate(info);
    const bool applied = templ && m_model->applyDroppedTemplate(*templ);
    // Cleared whether or not the template was applied, or the red outline would stay after the
    // drop.
    m_model->setIsAccept_(false);
    return applied;
}
