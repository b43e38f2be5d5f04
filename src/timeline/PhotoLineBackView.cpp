#include "timeline/PhotoLineBackView.h"

#include "appkit/ViewRegistry.h"
#include "foundation/Pasteboard.h"
#include "model/Globals.h"
#include "render/RenderController.h"
#include "render/gallery/QuartzPreviewDrag.h"
#include "timeline/TimelineDrawing.h"

#include <QPainter>

#include <mutex>

namespace {
// The template kind a drop on the track itself takes.
const QString kSlideshowKind = QStringLiteral("QuartzType_Slideshow");
const QString kTransitionKind = QStringLiteral("QuartzType_Transition");
// The platform's picture type: registered, though nothing a drop uses travels in it.
const QString kTIFFPboardType = QStringLiteral("TIFFPboardType");
// The bands along the top and bottom edges through which a template drag leaves the run.
constexpr double kExitBand = 4;
// The frame stands this far outside the entries.
constexpr double kFrameOutset = 2;
} // namespace

PhotoLineBackView::PhotoLineBackView(QWidget* parent) : View(parent)
{
    registerForDraggedTypes(dragTypes());
}

QStringList PhotoLineBackView::dragTypes()
{
    return {kTIFFPboardType, kFilenamesPboardType, kQuartzPreviewDragType, PhotoTrackDrag::kPhotoItemType,
            PhotoTrackDrag::kTemplateItemType};
}

namespace PhotoTrackDrop {

bool TemplateDrag::isSlideshow() const
{
    return info && info->value(QStringLiteral("QuartzType")).toString() == kSlideshowKind;
}

bool TemplateDrag::isTransition() const
{
    return info && info->value(QStringLiteral("QuartzType")).toString() == kTransitionKind;
}

TemplateDrag templateOf(const DraggingInfo& info)
{
    TemplateDrag drag;
    const Pasteboard& pb = info.draggingPasteboard();
    drag.present = pb.hasType(kQuartzPreviewDragType);
    if (drag.present)
        if (const RenderController* store = g_renderController.load())
            drag.info = QuartzPreviewDrag::informationFromDragData(pb.data(kQuartzPreviewDragType), *store);
    return drag;
}

bool ownItemsUsable(const DraggingInfo& info, PhotoTemplateDelegate* track)
{
    const Pasteboard& pb = info.draggingPasteboard();
    if (pb.hasType(PhotoTrackDrag::kPhotoItemType)) {
        const auto drag = PhotoTrackDrag::tileDrag(info);
        return drag && track && !track->draggedPhotoItems(*drag).empty();
    }
    if (pb.hasType(PhotoTrackDrag::kTemplateItemType)) {
        const auto positions = PhotoTrackDrag::templateDrag(info);
        return positions && track && track->draggedTemplatePositions(*positions);
    }
    return true;
}

} // namespace PhotoTrackDrop

using PhotoTrackDrop::ownItemsUsable;
using PhotoTrackDrop::TemplateDrag;
using PhotoTrackDrop::templateOf;

float PhotoLineBackView::pointXInTrack(const DraggingInfo& info) const
{
    return static_cast<float>(convertPointFromView(info.draggingLocation(), nullptr).x);
}

unsigned PhotoLineBackView::draggingEntered(const DraggingInfo& info)
{
    if (templateOf(info).present)
        return DragOperationNone; // the first update answers for templates
    return ownItemsUsable(info, m_delegate) ? DragOperationCopy : DragOperationNone;
}

unsigned PhotoLineBackView::draggingUpdated(const DraggingInfo& info)
{
    if (const TemplateDrag t = templateOf(info); t.present)
        return t.isSlideshow() ? DragOperationGeneric : DragOperationNone;
    if (!m_delegate)
        return DragOperationNone;
    if (!ownItemsUsable(info, m_delegate)) {
        m_delegate->drawInsertLineAtNum(-1);
        return DragOperationNone;
    }
    m_delegate->drawInsertLineAtNum(m_delegate->getInsertPhotoNumFromPointX(pointXInTrack(info)));
    return DragOperationCopy;
}

void PhotoLineBackView::draggingExited(const DraggingInfo* info)
{
    if (!m_delegate)
        return;
    if (!info) {
        m_delegate->clearAllDragChoose();
        m_delegate->drawInsertLineAtNum(-1);
        return;
    }
    if (const TemplateDrag t = templateOf(*info); t.present) {
        if (!t.isSlideshow())
            return;
        // Out through the left side or the top or bottom band: the run ends. Into an entry, a
        // tile or out through the right side, it stays for the drop.
        const Point p = convertPointFromView(info->draggingLocation(), nullptr);
        const double h = bounds().size.height;
        if (p.x < 0 || p.y >= h - kExitBand || p.y <= kExitBand)
            m_delegate->clearAllDragChoose();
        return;
    }
    m_delegate->drawInsertLineAtNum(-1);
}

void PhotoLineBackView::draggingEnded(const DraggingInfo* info)
{
    if (!m_delegate || !info)
        return;
    // A merge still pending when the drag ends anywhere (a drop that merged left none).
    if (const TemplateDrag t = templateOf(*info); t.isSlideshow())
        m_delegate->finishTemplateDraged(*t.info);
}

bool PhotoLineBackView::performDragOperation(const DraggingInfo& info)
{
    makeFirstResponder();
    if (const TemplateDrag t = templateOf(info); t.present) {
        if (!t.isSlideshow() || !m_delegate)
            return false;
        m_delegate->finishTemplateDraged(*t.info);
        return true;
    }
    if (!m_delegate)
        return false;
    const Pasteboard& pb = info.draggingPasteboard();
    const int n = m_delegate->getInsertPhotoNumFromPointX(pointXInTrack(info));
    bool done = true;
    if (pb.hasType(PhotoTrackDrag::kPhotoItemType)) {
        // Tiles out of a slideshow entry: one new single entry each, at the drop.
        const auto drag = PhotoTrackDrag::tileDrag(info);
        const PhotoTemplateModel::Tiles tiles = drag ? m_delegate->draggedPhotoItems(*drag)
                                                     : PhotoTemplateModel::Tiles{};
        done = !tiles.empty();
        for (const auto& tile : tiles)
            tile->clearPhotoViewFromView();
        if (done)
            m_delegate->loadTemplateFromPhotoItems(tiles, n);
    } else if (pb.hasType(PhotoTrackDrag::kTemplateItemType)) {
        const auto positions = PhotoTrackDrag::templateDrag(info);
        const auto sorted = positions ? m_delegate->draggedTemplatePositions(*positions) : std::nullopt;
        done = sorted && m_delegate->moveTemplateItems(*sorted, n);
    } else {
        // Only picture data adds nothing; the drop is still taken.
        const QStringList paths = pb.filenames();
        if (!paths.isEmpty())
            m_delegate->loadTemplateFromPaths(paths, n);
    }
    m_delegate->drawInsertLineAtNum(-1);
    return done;
}

void PhotoLineBackView::drawDragTemplateChoose(float start, float end)
{
    if (m_dragEndPointx < 0 && end < 0)
        return;
    m_dragStartPointx = start;
    m_dragEndPointx = end;
    setNeedsDisplay();
}

std::optional<Rect> PhotoLineBackView::dragTemplateFrame() const
{
    if (!(m_dragStartPointx >= 0 && m_dragEndPointx >= 0))
        return std::nullopt;
    const double h = bounds().size.height;
    return makeRect(m_dragStartPointx - kFrameOutset, (h - PhotoTemplateModel::kEntryHeight) / 2 - kFrameOutset,
                    (m_dragEndPointx - m_dragStartPointx) + 2 * kFrameOutset,
                    PhotoTemplateModel::kEntryHeight + 2 * kFrameOutset);
}

void PhotoLineBackView::drawRect(const Rect&, QPainter& painter)
{
    const auto frame = dragTemplateFrame();
    if (!frame)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = TimelineDrawing::roundedRect(*frame, 8);
    // A soft black shadow half a point to the right, under the red stroke.
    painter.save();
    painter.translate(0.5, 0);
    for (int spread = 4; spread >= 1; --spread)
        painter.strokePath(path, QPen(QColor(0, 0, 0, 40), 3 + spread * 2));
    painter.restore();
    painter.strokePath(path, QPen(QColor::fromRgbF(1, 0, 0, 1), 3));
}

void registerTimelineViews()
{
    static std::once_flag once;
    std::call_once(once, [] { ViewRegistry::registerView<PhotoLineBackView>(QStringLiteral("PhotoLineBackView")); });
}
