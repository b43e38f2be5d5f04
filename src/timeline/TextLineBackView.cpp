/*
 * Sorts a drag over the text track into an item move, a text template or nothing, and turns its
 * position into an x for the marker and for the delegate. Entering, moving and dropping each read
 * the pasteboard afresh through readDrag, so no drag data is kept between events. Moving and
 * dropping take the press offset off the pointer in the same way, so the drop lands where the
 * marker's x was worked out. The drop hides the marker first and then makes one call on the
 * delegate.
 */
#include "timeline/TextLineBackView.h"

#include "appkit/ViewRegistry.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Pasteboard.h"
#include "model/Globals.h"
#include "model/items/QuartzInfoKeys.h"
#include "render/RenderController.h"
#include "render/gallery/QuartzPreviewDrag.h"
#include "timeline/TextItemModel.h"
#include "timeline/TextItemView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The drop insertion marker: a 2 px bar in red.
class InsertMarker : public View {
public:
    using View::View;

protected:
    void drawRect(const Rect&, QPainter& painter) override
    {
        painter.fillRect(QRectF(0, 0, bounds().size.width, bounds().size.height), Qt::red);
    }
};

// An item drag's archive is a few bytes; anything larger is not ours.
constexpr qsizetype kMaxItemDragData = 64 * 1024;

} // namespace

TextLineBackView::TextLineBackView(QWidget* parent) : View(parent)
{
    m_insertLineDrawView = new InsertMarker(makeRect(0, 0, 2, frame().size.height), this);
    m_insertLineDrawView->hide();
    registerForDraggedTypes({kDragViewTextItemPasteboard, kQuartzPreviewDragType});
}

void TextLineBackView::resizeSubviewsWithOldSize(const Size& oldSize)
{
    View::resizeSubviewsWithOldSize(oldSize);
    if (m_insertLineDrawView)
        m_insertLineDrawView->setFrameSize(makeSize(2, frame().size.height));
}

TextLineBackView::Dragged TextLineBackView::readDrag(const DraggingInfo& info) const
{
    Dragged dragged;
    const Pasteboard& pasteboard = info.draggingPasteboard();
    // The item type is looked at first, so a drag that carries both types counts as an item move,
    // and one from another process is refused without trying its template.
    if (pasteboard.hasType(kDragViewTextItemPasteboard)) {
        // Item moves only from this process: another program cannot re-order our track.
        if (!info.draggingSourceIsThisProcess())
            return dragged;
        // The kind is set before the archive is read: with oversized or unreadable data, or no
        // usable number in it, the drag is still an item move, with offset 0.
        dragged.kind = Dragged::OwnItems;
        const QByteArray data = pasteboard.data(kDragViewTextItemPasteboard);
        if (data.size() <= kMaxItemDragData) {
            const QVariant root = KeyedUnarchiver::unarchiveObjectWithData(data);
            const QVariant offset = root.toMap().value(QStringLiteral("MouseDownXValue"));
            bool ok = false;
            const double value = offset.toDouble(&ok);
            if (ok && std::isfinite(value))
                dragged.offset = std::clamp(value, -TextItemModel::kMaxPixels, TextItemModel::kMaxPixels);
        }
        return dragged;
    }
    const RenderController* store = g_renderController.load();
    const QByteArray data = pasteboard.data(kQuartzPreviewDragType);
    // The template is looked up through the render controller, so until that exists gallery drags
    // are turned down.
    if (!store || data.isEmpty())
        return dragged;
    auto templ = QuartzPreviewDrag::informationFromDragData(data, *store);
    // Gallery drags of other template kinds leave the kind at None, which makes the callers refuse
    // them.
    if (templ && templ->value(QuartzInfoKeys::QuartzType).toString() == QuartzInfoKeys::TypeText) {
        dragged.kind = Dragged::TextTemplate;
        dragged.templateInfo = std::move(*templ);
    }
    return dragged;
}

void TextLineBackView::drawInsertLine(float x)
{
    if (!m_insertLineDrawView)
        return;
    if (std::isfinite(x))
        m_insertLineDrawView->setFrameOrigin(makePoint(double(x) - 1, 0));
    if (m_insertX < -0.5f && x >= 0) {
        m_insertLineDrawView->show();
        m_insertLineDrawView->raise();
    }
    // Written as a negation because NaN fails every comparison: this way a NaN hides the bar as
    // well, and it is then stored as -1.
    if (!(x >= -0.5f))
        m_insertLineDrawView->hide();
    m_insertX = std::isfinite(x) ? x : -1;
}

unsigned TextLineBackView::draggingEntered(const DraggingInfo& info)
{
    return readDrag(info).kind == Dragged::None ? DragOperationNone : DragOperationCopy;
}

unsigned TextLineBackView::draggingUpdated(const DraggingInfo& info)
{
    const Dragged dragged = readDrag(info);
    if (dragged.kind == Dragged::None)
        return DragOperationNone;
    const Point at = convertPointFromView(info.draggingLocation(), nullptr);
    // The offset moves the mark from the pointer to the left edge of the dragged picture: pointer
    // at 130 with offset 30 gives x = 100, and the 2 px bar covers 99 to 101. Templates have
    // offset 0.
    drawInsertLine(static_cast<float>(at.x - dragged.offset));
    return DragOperationCopy;
}

void TextLineBackView::draggingExited(const DraggingInfo*)
{
    drawInsertLine(-1);
}

bool TextLineBackView::performDragOperation(const DraggingInfo& info)
{
    const Dragged dragged = readDrag(info);
    const float x = static_cast<float>(convertPointFromView(info.draggingLocation(), nullptr).x - dragged.offset);
    // Comes before the checks, so a drop that is refused below also takes the marker away.
    drawInsertLine(-1);
    if (!m_delegate || dragged.kind == Dragged::None)
        return false;
    if (dragged.kind == Dragged::OwnItems)
        m_delegate->dragTextItemsInsrtPointX(x);
    else
        m_delegate->addTextItemInPoint(x, dragged.templateInfo);
    return true;
}

void registerTextTrackViews()
{
    static std::once_flag once;
    std::call_once(once, [] { ViewRegistry::registerView<TextLineBackView>(QStringLiteral("TextLineBackView")); });
}
