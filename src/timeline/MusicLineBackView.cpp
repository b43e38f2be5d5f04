/*
 * Turns drags over an audio track into calls on its delegate: dropped files become new items, and
 * the track's own item drags move the chosen ones. While a drag is over the track, draggingUpdated
 * keeps a marker at the landing x; leaving or dropping hides it. Marker and drop both take their
 * place from dropX, so they agree. setIsRecordViewControl_ has to be called first, since it
 * registers the accepted drag types.
 */
#include "timeline/MusicLineBackView.h"

#include "appkit/ViewRegistry.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Pasteboard.h"
#include "timeline/MusicItemView.h"
#include "timeline/TimelineDrawing.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

// The x last passed to drawInsertLine on any track; -1 before the first call and after a value
// that is not finite.
std::atomic<float> g_insertX{-1};

// Offsets beyond this are not a drag's.
constexpr double kMaxOffset = 1e6;

// The drop marker: a 2 px column of the platform's red.
class InsertMarkerView : public View {
public:
    explicit InsertMarkerView(QWidget* parent = nullptr) : View(parent) {}

protected:
    void drawRect(const Rect&, QPainter& painter) override
    {
        const Rect b = bounds();
        painter.fillRect(QRectF(0, 0, b.size.width, b.size.height), Qt::red);
    }
};

} // namespace

MusicLineBackView::MusicLineBackView(QWidget* parent) : View(parent)
{
    m_insertLine = new InsertMarkerView(this);
    m_insertLine->setFrame(makeRect(0, 0, 2, frame().size.height));
    m_insertLine->hide();
}

void MusicLineBackView::resizeSubviewsWithOldSize(const Size& oldSize)
{
    View::resizeSubviewsWithOldSize(oldSize);
    if (m_insertLine)
        m_insertLine->setFrameSize(makeSize(2, frame().size.height));
}

void MusicLineBackView::setIsRecordViewControl_(bool voiceOver)
{
    m_isRecordViewControl = voiceOver;
    m_strDragKey = MusicItemView::dragTypeFor(voiceOver);
    registerForDraggedTypes({kFilenamesPboardType, m_strDragKey});
}

float MusicLineBackView::insertX()
{
    return g_insertX.load();
}

void MusicLineBackView::drawInsertLine(float x)
{
    if (!m_insertLine)
        return;
    // The marker is centred on x, so 40 covers 39 to 41. Values down to -0.5 still show at the
    // track's start, while the -1 that stands for no place hides it.
    const bool shown = std::isfinite(x) && x >= -0.5f;
    if (shown) {
        m_insertLine->setFrame(makeRect(x - 1, 0, 2, frame().size.height));
        m_insertLine->raise();
    }
    m_insertLine->setVisible(shown);
    g_insertX = std::isfinite(x) ? x : -1.0f;
}

// Without a key, before setIsRecordViewControl_, no drag counts as the track's own. The process
// check also means that dragOffset does not unarchive data another program offers under the same
// type name.
bool MusicLineBackView::isOwnItemDrag(const DraggingInfo& info) const
{
    return !m_strDragKey.isEmpty() && info.draggingSourceIsThisProcess()
           && info.draggingPasteboard().hasType(m_strDragKey);
}

double MusicLineBackView::dragOffset(const DraggingInfo& info) const
{
    if (!isOwnItemDrag(info))
        return 0;
    const QVariant value = KeyedUnarchiver::unarchiveObjectWithData(info.draggingPasteboard().data(m_strDragKey))
                               .toMap()
                               .value(MusicItemView::kMouseDownXValue);
    bool ok = false;
    const double offset = value.toDouble(&ok);
    if (!ok || !std::isfinite(offset) || std::fabs(offset) > kMaxOffset)
        return 0;
    return offset;
}

// With the pointer at 300 and a stored distance of 110, the dragged span's left edge lands at 190.
// For files the distance is 0 and the pointer itself counts.
double MusicLineBackView::dropX(const DraggingInfo& info) const
{
    const double x = convertPointFromView(info.draggingLocation(), nullptr).x - dragOffset(info);
    return std::isfinite(x) ? x : -1;
}

unsigned MusicLineBackView::draggingEntered(const DraggingInfo& info)
{
    if (isOwnItemDrag(info) || info.draggingPasteboard().hasType(kFilenamesPboardType))
        return DragOperationCopy;
    return DragOperationNone;
}

unsigned MusicLineBackView::draggingUpdated(const DraggingInfo& info)
{
    const unsigned operation = draggingEntered(info);
    if (operation != DragOperationNone)
        drawInsertLine(static_cast<float>(dropX(info)));
    return operation;
}

void MusicLineBackView::draggingExited(const DraggingInfo*)
{
    drawInsertLine(-1);
}

bool MusicLineBackView::performDragOperation(const DraggingInfo& info)
{
    const double x = dropX(info);
    drawInsertLine(-1);
    // Asked before the files, so a drag carrying both types is a move. Its x is passed on without
    // the clamping used for files.
    if (isOwnItemDrag(info)) {
        dragMusicItemsInsrtPointX(static_cast<float>(x));
        return true;
    }
    const QStringList files = info.draggingPasteboard().filenames();
    if (files.isEmpty())
        return false;
    // A drop left of the track lands at its start, not after its last item.
    const double whole = std::trunc(std::clamp(x, 0.0, 1e7));
    // 190.8 becomes 190 and -12 becomes 0; the upper bound of 1e7 keeps the cast within int.
    return loadAudioItemFromPaths(files, static_cast<int>(whole));
}

// The delegate is a plain pointer that the view does not own, so it has to be reset before the
// delegate goes away.
bool MusicLineBackView::loadAudioItemFromPaths(const QStringList& paths, int x)
{
    return m_delegate && m_delegate->loadAudioItemFromPaths(paths, x);
}

void MusicLineBackView::dragMusicItemsInsrtPointX(float x)
{
    if (m_delegate)
        m_delegate->dragMusicItemsInsrtPointX(x);
}

void RecordingBackView::drawRect(const Rect&, QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(TimelineDrawing::roundedRect(bounds(), 4), QColor::fromRgbF(1, 0, 0, 0.7f));
}

void registerMusicTrackViews()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ViewRegistry::registerView<MusicLineBackView>(QStringLiteral("MusicLineBackView"));
        ViewRegistry::registerView<RecordingBackView>(QStringLiteral("RecordingBackView"));
    });
}
