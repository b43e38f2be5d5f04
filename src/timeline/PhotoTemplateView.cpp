/*
 * Paints one photo-track entry and turns mouse and drag events into calls on its
 * PhotoTemplateModel and, through the model's delegate, on the track. The view keeps little state
 * of its own: the insertion position and the accept mark live in the model, whose display hook
 * asks for a repaint. A drop runs in order: draggingEntered judges the payload, draggingUpdated
 * stores the insertion position, and performDragOperation reads it back and clears it. Templates
 * are tested before tiles, entries and files at each stage. A drag out starts from a press that
 * has already updated the choice.
 */
#include "timeline/PhotoTemplateView.h"

#include "appkit/DragSession.h"
#include "foundation/Pasteboard.h"
#include "model/items/SlideLineItem.h"
#include "render/gallery/QuartzPreviewDrag.h"
#include "timeline/PhotoItemView.h"
#include "timeline/PhotoLineBackView.h"
#include "timeline/PhotoTemplateModel.h"
#include "timeline/PhotoTrackDrag.h"
#include "timeline/TimelineDrawing.h"
#include "timeline/TimelineItemInput.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace {
// Shared by drawRect and drawImageInRect, so the title measures the same on screen and in the drag
// picture. The size is in pixels, so it does not vary with the screen's dots per inch.
QFont titleFont()
{
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(11);
    return font;
}
} // namespace

// The base class is initialised before m_model, so the frame is read while the parameter still
// holds the model; only then is it moved from.
PhotoTemplateView::PhotoTemplateView(std::shared_ptr<PhotoTemplateModel> model, QWidget* parent)
    : View(model ? model->frame() : zeroRect(), parent), m_model(std::move(model))
{
    // A null model leaves an empty view at the zero rectangle; the drawing and drop methods return
    // early for it.
    if (!m_model)
        return;
    // The model is shared and can outlive this view, so the hooks hold a QPointer, which turns
    // null once the view is gone, instead of a bare this.
    m_model->setDisplayHook([view = QPointer<PhotoTemplateView>(this)] {
        if (view)
            view->setNeedsDisplay();
    });
    m_model->setDragImageHook(
        [view = QPointer<PhotoTemplateView>(this)] { return view ? view->getDragImage() : QImage(); });
    syncDraggedTypes();
}

PhotoTemplateView::~PhotoTemplateView()
{
    // The display hook may stay behind, because its QPointer is null by the time the view is
    // destroyed.
    if (m_model)
        m_model->setDragImageHook({});
}

// Counts the tiles, not the segment's photo list, in which a lone photo is held twice: a segment
// with one tile reads "1 Photos". A single entry gets an empty title.
QString PhotoTemplateView::title() const
{
    if (!m_model || m_model->isSinglePhotoTemplate_())
        return {};
    return QStringLiteral("%1 / %2 Photos")
        .arg(m_model->slideLineItem()->slideshowName())
        .arg(m_model->aryPhotoItems().size());
}

// Searches direct children by model identity. The result is null while a tile has no view here, so
// callers test it and leave that tile out of the picture.
PhotoItemView* PhotoTemplateView::tileView(const PhotoItemModel* tile) const
{
    for (PhotoItemView* v : findChildren<PhotoItemView*>(Qt::FindDirectChildrenOnly))
        if (v->model().get() == tile)
            return v;
    return nullptr;
}

void PhotoTemplateView::drawImageInRect(QPainter& painter, const Rect& q)
{
    if (!m_model)
        return;
    // One unit is trimmed from each side. The tiles are placed relative to this inner rectangle,
    // while the line and title below are placed from the outer one.
    const Rect r = makeRect(q.origin.x + 1, q.origin.y + 1, q.size.width - 2, q.size.height - 2);
    if (r.size.width <= 1 || r.size.height <= 1)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_model->isSinglePhotoTemplate_()) {
        const QPainterPath p = TimelineDrawing::roundedRect(r, 8);
        QLinearGradient gradient(QPointF(0, r.origin.y), QPointF(0, r.origin.y + r.size.height));
        gradient.setColorAt(0, QColor(245, 145, 15));
        gradient.setColorAt(1, QColor(250, 210, 20));
        painter.fillPath(p, gradient);
        painter.setPen(Qt::black);
        // The half unit centres a one-unit pen on a single row, from 77 to 78; the title starts
        // right above it at 78.
        painter.drawLine(QPointF(q.origin.x, q.origin.y + 77.5),
                         QPointF(q.origin.x + bounds().size.width, q.origin.y + 77.5));
        const QString text = title();
        painter.setFont(titleFont());
        const QFontMetricsF metrics(painter.font());
        painter.setPen(TimelineDrawing::grey(0.8));
        View::drawText(painter,
                       makeRect(q.origin.x + 6, q.origin.y + 78, metrics.horizontalAdvance(text) + 1, metrics.height()),
                       text);
    }
    for (const auto& tile : m_model->aryPhotoItems()) {
        const Rect f = tile->frame();
        if (const PhotoItemView* v = tileView(tile.get()))
            v->drawImageInRect(painter,
                               makeRect(f.origin.x + r.origin.x, f.origin.y + r.origin.y, f.size.width, f.size.height));
    }
    painter.restore();
}

QImage PhotoTemplateView::getDragImage()
{
    if (!m_model)
        return {};
    // -1 marks "no tile seen yet", which works because the layout puts tiles at 2 or further
    // right. With chosen tiles at 4 to 54 and 56 to 106, lo is 4 and hi is 106: the picture is 102
    // wide and the second tile is drawn at 52. Unchosen tiles between chosen ones leave gaps.
    double lo = -1, hi = -1;
    for (const auto& tile : m_model->aryChoosePhotoItems()) {
        const Rect f = tile->frame();
        if (lo < 0 || f.origin.x < lo)
            lo = f.origin.x;
        if (hi < 0 || f.origin.x + f.size.width > hi)
            hi = f.origin.x + f.size.width;
    }
    if (lo < 0)
        return {};
    return TimelineDrawing::dragPicture(hi - lo, bounds().size.height, [&](QPainter& painter) {
        for (const auto& tile : m_model->aryChoosePhotoItems()) {
            const Rect f = tile->frame();
            if (const PhotoItemView* v = tileView(tile.get()))
                v->drawImageInRect(painter, makeRect(f.origin.x - lo, f.origin.y, f.size.width, f.size.height));
        }
    });
}

// Registers again only when the entry has changed between single and segment. m_registered is
// needed because m_registeredSingle starts false, which would otherwise pass for an already
// registered segment and skip the first call.
void PhotoTemplateView::syncDraggedTypes()
{
    if (!m_model || (m_registered && m_registeredSingle == m_model->isSinglePhotoTemplate_()))
        return;
    m_registered = true;
    m_registeredSingle = m_model->isSinglePhotoTemplate_();
    if (m_registeredSingle)
        registerForDraggedTypes({kQuartzPreviewDragType});
    else
        registerForDraggedTypes({kFilenamesPboardType, kQuartzPreviewDragType, PhotoTrackDrag::kPhotoItemType,
                                 PhotoTrackDrag::kTemplateItemType});
}

// Converts from window coordinates, which the null view stands for, to this view's own, the space
// in which the tile frames and dragInsertPointXDrawLine work.
float PhotoTemplateView::pointXInEntry(const DraggingInfo& info) const
{
    return static_cast<float>(convertPointFromView(info.draggingLocation(), nullptr).x);
}

unsigned PhotoTemplateView::draggingEntered(const DraggingInfo& info)
{
    if (!m_model)
        return DragOperationNone;
    PhotoTemplateDelegate* track = m_model->delegate();
    // A payload marked as a template but without readable info is refused here and never tried as
    // tiles or files.
    if (const auto t = PhotoTrackDrop::templateOf(info); t.present) {
        if (!t.info)
            return DragOperationNone;
        if (t.isSlideshow() && m_model->isSinglePhotoTemplate_()) {
            // The run of single entries a drop would merge grows by this one.
            if (track)
                track->dragIntoTemplateNum(m_model->getTempleLocalNum());
            return DragOperationGeneric;
        }
        // Any run of entries marked for a merge is dropped first, since this template would apply
        // to this entry alone.
        if (track)
            track->clearAllDragChoose();
        if (!m_model->canAcceptInfoDic(*t.info))
            return DragOperationNone;
        m_model->setIsAccept_(true);
        return DragOperationGeneric;
    }
    if (info.draggingPasteboard().hasType(PhotoTrackDrag::kTemplateItemType) && m_model->isChoose_())
        return DragOperationNone; // chosen entries are not dropped on themselves
    return PhotoTrackDrop::ownItemsUsable(info, track) ? DragOperationCopy : DragOperationNone;
}

unsigned PhotoTemplateView::draggingUpdated(const DraggingInfo& info)
{
    if (!m_model)
        return DragOperationNone;
    if (const auto t = PhotoTrackDrop::templateOf(info); t.present)
        return t.info ? DragOperationGeneric : DragOperationNone;
    // Refusal also takes away an insertion line left by an earlier update, so a later drop finds
    // no position. The line is touched only when one is set, as each call to setInsertLineNum_
    // redraws.
    if ((info.draggingPasteboard().hasType(PhotoTrackDrag::kTemplateItemType) && m_model->isChoose_())
        || m_model->isSinglePhotoTemplate_() || !PhotoTrackDrop::ownItemsUsable(info, m_model->delegate())) {
        if (m_model->insertLineNum_() >= 0)
            m_model->setInsertLineNum_(-1);
        return DragOperationNone;
    }
    // For tiles at 4 to 54 and 56 to 106 the centres are 29 and 81, so a pointer at x 50 gives
    // position 1. The model is told only when the number changes, which spares a redraw on every
    // pointer move.
    const int n = m_model->dragInsertPointXDrawLine(pointXInEntry(info));
    if (n != m_model->insertLineNum_())
        m_model->setInsertLineNum_(n);
    return DragOperationCopy;
}

// Both marks are cleared whichever kind of drag was over the entry, so none stays drawn after the
// pointer leaves.
void PhotoTemplateView::draggingExited(const DraggingInfo* info)
{
    if (!m_model)
        return;
    if (PhotoTemplateDelegate* track = m_model->delegate())
        track->draggingExited(info);
    m_model->setInsertLineNum_(-1);
    m_model->setIsAccept_(false);
}

bool PhotoTemplateView::performDragOperation(const DraggingInfo& info)
{
    if (!m_model)
        return false;
    makeFirstResponder();
    // From here on the method works through entry and track and touches no member of the view,
    // which keeps it valid if the view is deleted on the way. Keep it so when adding steps.
    const std::shared_ptr<PhotoTemplateModel> entry = m_model; // a merge may take this view away
    PhotoTemplateDelegate* track = entry->delegate();
    const Pasteboard& pb = info.draggingPasteboard();
    if (const auto t = PhotoTrackDrop::templateOf(info); t.present) {
        bool taken = false;
        // A slideshow template on a single entry is handed to the track, which merges the marked
        // run. Other templates are checked against the entry again, and one that does not fit
        // leaves taken false, so the project is not marked as changed.
        if (t.info && entry->isSinglePhotoTemplate_() && t.isSlideshow()) {
            if (track)
                track->finishTemplateDraged(*t.info);
            taken = true;
        } else if (t.info && entry->canAcceptInfoDic(*t.info)) {
            if (t.isTransition())
                entry->setTransTemplateDicInfo(*t.info);
            else
                entry->setSlideTemplateDicInfo(*t.info);
            taken = true;
        }
        entry->setIsAccept_(false);
        if (taken)
            entry->changeTheProject();
        if (track)
            track->refreshTemplateItemPoint();
        return taken;
    }
    // The position last stored by draggingUpdated, read before it is cleared below. -1 means no
    // place was marked, and then nothing is inserted.
    const int at = entry->insertLineNum_();
    bool done = true;
    if (pb.hasType(PhotoTrackDrag::kPhotoItemType) && at >= 0) {
        const auto drag = PhotoTrackDrag::tileDrag(info);
        // The payload carries positions only; the track resolves them to its current tiles and
        // returns none if they no longer match the choice. An empty list makes the drop fail with
        // nothing moved.
        const auto tiles = drag && track ? track->draggedPhotoItems(*drag) : PhotoTemplateModel::Tiles{};
        done = !tiles.empty();
        if (done)
            entry->dragAcceptPhotoItems(tiles, at);
    } else if (pb.hasType(PhotoTrackDrag::kTemplateItemType) && at >= 0) {
        const auto positions = PhotoTrackDrag::templateDrag(info);
        const auto sorted = positions && track ? track->draggedTemplatePositions(*positions) : std::nullopt;
        PhotoTemplateModel::Tiles tiles;
        if (sorted)
            for (int q : *sorted) {
                // All or nothing: if one position has no entry or is this entry itself, the tiles
                // gathered so far are thrown away. Dragging positions 1 and 3 onto the entry at 3
                // therefore moves nothing.
                const auto source = track->getTemplateItemAtIndex(q);
                if (!source || source == entry) {
                    tiles.clear();
                    break;
                }
                tiles.insert(tiles.end(), source->aryPhotoItems().begin(), source->aryPhotoItems().end());
            }
        done = !tiles.empty();
        if (done) {
            // The tiles are collected before their entries leave the track, and the shared
            // pointers keep them alive in between. The positions count the track as it was, so the
            // entries are removed in one call before anything else changes.
            track->clearTemplateViewFromNumberAry(*sorted);
            entry->insertPhotoItems(tiles, at);
        }
    } else if (pb.hasType(kFilenamesPboardType) && at >= 0 && !entry->isSinglePhotoTemplate_()) {
        const QStringList paths = pb.filenames();
        // Cleared here because this branch returns early: the track loads the files and inserts
        // the tiles later, so there is nothing new to lay out yet.
        entry->setInsertLineNum_(-1);
        if (track && !paths.isEmpty())
            track->loadPhotosIntoTemplateItem(entry, paths, at);
        return true;
    }
    entry->setInsertLineNum_(-1);
    // The tiles are laid out first, since the entry's width follows from them; the track then
    // places its entries using that width.
    entry->refreshPhotoItemPoint();
    if (track)
        track->refreshTemplateItemPoint();
    return done;
}

void PhotoTemplateView::drawRect(const Rect&, QPainter& painter)
{
    if (!m_model)
        return;
    const Rect b = bounds();
    const Rect r = makeRect(1, 1, b.size.width - 2, b.size.height - 2);
    const QPainterPath p = TimelineDrawing::roundedRect(r, 8);
    const bool single = m_model->isSinglePhotoTemplate_();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!single) {
        QLinearGradient gradient(QPointF(0, r.origin.y), QPointF(0, r.origin.y + r.size.height));
        gradient.setColorAt(0, QColor(42, 79, 51));
        gradient.setColorAt(1, QColor(48, 91, 59));
        painter.fillPath(p, gradient);
        painter.setPen(Qt::black);
        painter.drawLine(QPointF(0, 77.5), QPointF(b.size.width, 77.5));
        const QString text = title();
        painter.setFont(titleFont());
        const QFontMetricsF metrics(painter.font());
        const Rect textRect = makeRect(6, 78, metrics.horizontalAdvance(text), metrics.height());
        // The title is drawn twice, first dark and half a unit off in y, then light on top, which
        // gives it a thin shadow.
        painter.setPen(QColor(0, 0, 0, 160));
        View::drawText(
            painter,
            makeRect(textRect.origin.x, textRect.origin.y - 0.5, textRect.size.width + 1, textRect.size.height), text);
        painter.setPen(TimelineDrawing::grey(0.8));
        View::drawText(painter,
                       makeRect(textRect.origin.x, textRect.origin.y, textRect.size.width + 1, textRect.size.height),
                       text);
    }
    if (const int k = m_model->insertLineNum_(); k >= 0) {
        // Where dropped tiles, entries or files would land among the tiles.
        const auto& tiles = m_model->aryPhotoItems();
        // With tiles at 4 to 54 and 56 to 106, position 0 gives x 3, position 1 gives 55, the
        // middle of the gap, and position 2 gives 108. A position beyond the list is drawn after
        // the last tile, and an empty entry keeps 3.
        double x = 3;
        if (k > 0 && std::size_t(k) < tiles.size()) {
            const Rect before = tiles[std::size_t(k) - 1]->frame(), after = tiles[std::size_t(k)]->frame();
            x = (before.origin.x + before.size.width + after.origin.x) / 2;
        } else if (k > 0 && !tiles.empty()) {
            const Rect last = tiles.back()->frame();
            x = last.origin.x + last.size.width + 2;
        }
        painter.fillRect(QRectF(x - 1, 0, 2, b.size.height), Qt::red);
    }
    // A segment is outlined whole, a single entry only from 3 to 75 in height.
    if (m_model->isChoose_())
        painter.strokePath(single ? TimelineDrawing::roundedRect(makeRect(1, 3, b.size.width - 2, 72), 8) : p,
                           QPen(TimelineDrawing::chosenColor(), 3));
    // Drawn last and wider than the chosen outline, so it covers that when both apply. A single
    // entry shows no accept frame.
    if (!single && m_model->isAccept_())
        painter.strokePath(p, QPen(TimelineDrawing::acceptColor(), 4));
}

void PhotoTemplateView::mouseDown(const MouseEvent& event)
{
    if (!m_model)
        return;
    makeFirstResponder();
    m_pressed = true;
    // The choice is updated on the press, so a drag that follows carries the entries as chosen by
    // this click and its modifier keys.
    TimelineItemInput::chooseByModifiers(*m_model, event.modifierFlags);
}

// A press that moves drags the track's chosen entries; a drag here is not passed up.
void PhotoTemplateView::mouseDragged(const MouseEvent& event)
{
    if (!m_pressed || !m_model)
        return;
    // Disarmed before the drag begins, so one press starts at most one drag, even when there turns
    // out to be nothing to carry.
    m_pressed = false;
    PhotoTemplateDelegate* track = m_model->delegate();
    if (!track)
        return;
    const QImage image = track->getDragTemplatePhotoImage();
    if (image.isNull())
        return; // nothing chosen
    const QByteArray data = PhotoTrackDrag::templateDragData(track->getDargTemplatePhotoDicInfo());
    // The picture's left edge in this entry; the point under the pointer stays under it.
    const float left = track->getDragTemplatePhotoPointX(m_model.get());
    // Both x values are in this entry's space, and left is negative when the picture begins in an
    // earlier entry. A pointer at 30 with left at -100 grips the picture 130 from its left edge.
    const Point at = convertPointFromView(event.locationInWindow, nullptr);
    const std::shared_ptr<PhotoTemplateModel> keep = m_model; // alive for the length of the drag
    DragSession::start(this, PhotoTrackDrag::kTemplateItemType, data, image, makePoint(at.x - left, at.y));
}

void PhotoTemplateView::mouseUp(const MouseEvent&)
{
    // Ends a press that never moved, so later movement cannot start a drag from it.
    m_pressed = false;
}

void PhotoTemplateView::rightMouseDown(const MouseEvent& event)
{
    if (!m_model)
        return;
    // The choice is settled before the base class handles the click.
    TimelineItemInput::chooseByModifiers(*m_model, event.modifierFlags);
    View::rightMouseDown(event);
}

QMenu* PhotoTemplateView::menuForEvent(const MouseEvent&)
{
    return TimelineItemInput::itemMenuForView(this, m_menu, QStringLiteral("Photo Photo Item Menu"));
}
