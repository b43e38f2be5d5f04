/*
 * Keeps the entries in one ordered list and derives positions, times, sounds and pictures from it
 * on demand. Edits change the list and the choice, which is either whole entries or one segment
 * with chosen photos; positions are stale until layoutEntries has turned order and widths into
 * frames. The conversions between pixels and time walk the same list, adding up durations and
 * reading those frames, so they need a current layout. publishSnapshot copies the play data into a
 * new object and swaps it in under the mutex.
 */
#include "timeline/PhotoLineModel.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/ToolControl.h"
#include "model/items/ModelArchiveClasses.h"
#include "model/items/PhotoLineItem.h"
#include "timeline/TimelineTrackArchive.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kAllPhotoTemplateItems = QStringLiteral("AllPhotoTemplateItems");

template <class List, class T>
void eraseValue(List& list, const T& value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

} // namespace

// Starts with an empty snapshot, so a reader that calls snapshot() before the first
// publishSnapshot gets an object and not null.
PhotoLineModel::PhotoLineModel() : m_snapshot(std::make_shared<PhotoTrackSnapshot>())
{
}

void PhotoLineModel::setTrackHeight(double height)
{
    // Zero, negative, infinite and NaN heights are ignored and the last good height stays, because
    // entryY and the centring of transition tiles calculate with it.
    if (std::isfinite(height) && height > 0)
        m_trackHeight = height;
}

void PhotoLineModel::insertTemplateItems(const Entries& entries, int insertPort, PhotoTemplateDelegate* delegate)
{
    std::size_t p = insertPort < 0 ? m_aryTemplateItems.size()
                                   : std::min<std::size_t>(std::size_t(insertPort), m_aryTemplateItems.size());
    for (const auto& entry : entries) {
        // The search runs on the growing list, so an entry named twice in the argument is taken
        // once. Skipped entries do not advance p.
        if (!entry
            || std::find(m_aryTemplateItems.begin(), m_aryTemplateItems.end(), entry) != m_aryTemplateItems.end())
            continue;
        entry->setDelegate(delegate);
        Rect f = entry->frame();
        f.origin.y = entryY();
        f.size.height = PhotoTemplateModel::kEntryHeight;
        entry->setFrame(f);
        m_aryTemplateItems.insert(m_aryTemplateItems.begin() + std::ptrdiff_t(p++), entry);
    }
}

// Callers pass a local copy of the pointer. A reference into the choice list or to
// m_choosePhotoTemplateView would change or become null before the last line uses it.
void PhotoLineModel::forgetChoiceOf(const Entry& entry)
{
    eraseValue(m_aryChooseTemplateItems, entry);
    if (m_choosePhotoTemplateView == entry)
        m_choosePhotoTemplateView.reset();
    entry->onlyChooseTheItem(false);
}

void PhotoLineModel::removeTemplateItem(const Entry& entry)
{
    if (!entry)
        return;
    const auto it = std::find(m_aryTemplateItems.begin(), m_aryTemplateItems.end(), entry);
    if (it == m_aryTemplateItems.end())
        return;
    // The argument may be an element of one of the lists changed below, so this copy keeps both
    // the entry and the pointer valid until the end.
    const Entry keep = entry;
    m_aryTemplateItems.erase(it);
    forgetChoiceOf(keep);
}

bool PhotoLineModel::moveTemplateItems(const QList<int>& indexes, int insertIndex)
{
    const int count = int(m_aryTemplateItems.size());
    if (indexes.isEmpty())
        return false;
    // Checked in full before anything is changed. Requiring each index to be greater than the one
    // before it also rules out duplicates.
    for (qsizetype k = 0; k < indexes.size(); ++k)
        if (indexes[k] < 0 || indexes[k] >= count || (k > 0 && indexes[k] <= indexes[k - 1]))
            return false;
    const int to = insertIndex < 0 || insertIndex > count ? count : insertIndex;
    Entries moved, kept;
    int before = 0;
    for (int i = 0, k = 0; i < count; ++i) {
        if (k < indexes.size() && indexes[k] == i) {
            moved.push_back(m_aryTemplateItems[std::size_t(i)]);
            // Counts the moved entries that stood in front of the insertion point, since taking
            // them out shifts that point left. For A B C D E with indexes 0 and 2 and insertion
            // index 4, before is 2, kept is B D E, and the block goes in at 2: B D A C E.
            before += i < to;
            ++k;
        } else {
            kept.push_back(m_aryTemplateItems[std::size_t(i)]);
        }
    }
    kept.insert(kept.begin() + (to - before), moved.begin(), moved.end());
    m_aryTemplateItems = std::move(kept);
    return true;
}

void PhotoLineModel::dragIntoTemplateNum(int k)
{
    if (m_startDragInNum < 0)
        m_startDragInNum = k;
    if (m_startDragInNum >= 0 && m_startDragInNum != k) {
        const Entry start = getTemplateItemAtIndex(m_startDragInNum);
        if (start && !start->isSinglePhotoTemplate_())
            m_startDragInNum = k;
    }
    m_endDragInNum = k;
}

std::pair<float, float> PhotoLineModel::dragTemplateSpan() const
{
    double x0 = -1, x1 = -1;
    const int s = m_startDragInNum, e = m_endDragInNum;
    const int count = int(m_aryTemplateItems.size());
    if (s < 0 || e < 0 || s >= count || e >= count)
        return {-1.0f, -1.0f};
    const int step = e >= s ? 1 : -1;
    for (int k = s;; k += step) {
        const Rect f = m_aryTemplateItems[std::size_t(k)]->frame();
        if (k == s) {
            x0 = f.origin.x;
            x1 = f.origin.x + f.size.width;
        }
        // Tested after the start has set both edges and before a further entry widens them. With
        // start 3, end 1 and a slideshow at 1, the span runs from the left of entry 2 to the right
        // of entry 3; a slideshow at the start gives just its own edges.
        if (!m_aryTemplateItems[std::size_t(k)]->isSinglePhotoTemplate_())
            break;
        if (k > s)
            x1 = f.origin.x + f.size.width;
        else if (k < s)
            x0 = f.origin.x;
        if (k == e)
            break;
    }
    return {static_cast<float>(x0), static_cast<float>(x1)};
}

// Runs x along the track once, placing each entry after the one before it. After an entry that
// ends at 104, a plain entry starts at 114. One with a 20 wide transition tile gets the tile at
// 107 and starts itself at 130.
PhotoLineModel::Entries PhotoLineModel::layoutEntries()
{
    Entries removed;
    double x = kFirstX;
    std::size_t i = 0;
    while (i < m_aryTemplateItems.size()) {
        const Entry entry = m_aryTemplateItems[i];
        if (entry->aryPhotoItems().empty()) {
            m_aryTemplateItems.erase(m_aryTemplateItems.begin() + std::ptrdiff_t(i));
            forgetChoiceOf(entry);
            removed.push_back(entry);
            // i stays put, because the erase moved the next entry into this slot.
            continue;
        }
        const auto& tile = entry->transitionViewItem();
        const bool transition = entry->isContainTransition_();
        tile->setHidden(!transition);
        if (transition) {
            if (i > 0)
                x += kTransitionGap;
            const Rect r = tile->frame();
            tile->setFrameOrigin(makePoint(x, (m_trackHeight - r.size.height) / 2));
            x = std::trunc(x + r.size.width + kTransitionGap);
        } else if (i > 0) {
            x += kEntryGap;
        }
        entry->setFrameOrigin(makePoint(x, entry->frame().origin.y));
        const double w = entry->frame().size.width;
        // A width that is NaN or infinite counts as 0, or it would spoil the x of the entries
        // after it.
        x = std::trunc(x + (std::isfinite(w) ? w : 0));
        ++i;
    }
    return removed;
}

PhotoLineModel::Entries PhotoLineModel::flushZoomValue()
{
    for (const auto& entry : m_aryTemplateItems)
        entry->flushZoomValue();
    return layoutEntries();
}

float PhotoLineModel::getPhotoLinePixelLength() const
{
    if (m_aryTemplateItems.empty())
        return 0;
    const Rect f = m_aryTemplateItems.back()->frame();
    return static_cast<float>(f.origin.x + f.size.width);
}

float PhotoLineModel::getPhotoLineTimeLength() const
{
    float sum = 0;
    for (const auto& entry : m_aryTemplateItems)
        sum += entry->fSlideDuration_();
    return sum;
}

QList<double> PhotoLineModel::endTimes() const
{
    QList<double> times;
    float acc = 0;
    for (const auto& entry : m_aryTemplateItems) {
        acc += entry->fSlideDuration_();
        times.append(acc);
    }
    return times;
}

float PhotoLineModel::getScalePixelForTime(float t) const
{
    float acc = 0;
    for (const auto& entry : m_aryTemplateItems) {
        const float d = entry->fSlideDuration_();
        // A time on a boundary belongs to the earlier entry. With lengths 3 and 2, t = 3 is asked
        // of the first entry and t = 4 of the second, as local time 1.
        if (t <= acc + d)
            return entry->getXPointForTime(t - acc);
        acc += d;
    }
    return getPhotoLinePixelLength();
}

float PhotoLineModel::getTimeForScalePixel(float x) const
{
    float acc = 0;
    for (const auto& entry : m_aryTemplateItems) {
        const Rect f = entry->frame();
        // Only right edges are compared, so an x in the gap between two entries goes to the
        // right-hand one. That entry gets x in track coordinates, not relative to its own left
        // edge.
        if (double(x) <= f.origin.x + f.size.width)
            return acc + entry->getTimeForXPoint(x);
        acc += entry->fSlideDuration_();
    }
    return acc < 0 ? 0 : acc;
}

int PhotoLineModel::getInsertPhotoNumFromPointX(float x) const
{
    for (std::size_t i = 0; i < m_aryTemplateItems.size(); ++i) {
        const auto& entry = m_aryTemplateItems[i];
        const Rect f = entry->frame();
        // A transition tile counts as part of its entry. With the tile at 107 and the entry's
        // right edge at 230, the middle is 168.5, and a drop up to there goes before the entry.
        const float left = static_cast<float>(
            entry->isContainTransition_() ? entry->transitionViewItem()->frame().origin.x : f.origin.x);
        const float right = static_cast<float>(f.origin.x + f.size.width);
        if (x <= left + (right - left) / 2)
            return static_cast<int>(i);
    }
    return static_cast<int>(m_aryTemplateItems.size());
}

int PhotoLineModel::getNumFromAryForItem(const PhotoTemplateModel* entry) const
{
    for (std::size_t i = 0; i < m_aryTemplateItems.size(); ++i)
        if (m_aryTemplateItems[i].get() == entry)
            return static_cast<int>(i);
    return -1;
}

PhotoLineModel::Entry PhotoLineModel::getTemplateItemAtIndex(int index) const
{
    if (index < 0 || std::size_t(index) >= m_aryTemplateItems.size())
        return nullptr;
    return m_aryTemplateItems[std::size_t(index)];
}

PhotoLineModel::Entry PhotoLineModel::getPreTemplateItemForItem(const PhotoTemplateModel* entry) const
{
    const int i = getNumFromAryForItem(entry);
    return i > 0 ? m_aryTemplateItems[std::size_t(i) - 1] : nullptr;
}

// The two kinds of choice replace each other here, and a null entry clears both. entry is read
// after the clearing, so it must not refer to an element of the choice list.
void PhotoLineModel::chooseTemplate(const Entry& entry, bool isPhotoSuperItem)
{
    m_choosePhotoTemplateView.reset();
    m_aryChooseTemplateItems.clear();
    if (!isPhotoSuperItem) {
        if (entry)
            m_aryChooseTemplateItems.push_back(entry);
    } else {
        m_choosePhotoTemplateView = entry;
    }
}

void PhotoLineModel::templateItemCommandChoose(const Entry& entry)
{
    TimelineChoice::commandChoose(m_aryChooseTemplateItems, entry);
}

void PhotoLineModel::templateItemShiftChoose(const Entry& entry)
{
    TimelineChoice::shiftChoose(m_aryChooseTemplateItems, m_aryTemplateItems, entry);
}

int PhotoLineModel::chooseItemType() const
{
    // Two or more chosen entries leave the type at None. The segment is asked last, so a photo
    // chosen inside it wins.
    int type = ChooseItemTypeNone;
    if (m_aryChooseTemplateItems.size() == 1)
        type = m_aryChooseTemplateItems.front()->isSinglePhotoTemplate_() ? ChooseItemTypeSinglePhoto
                                                                          : ChooseItemTypeSlideshow;
    if (m_choosePhotoTemplateView && m_choosePhotoTemplateView->choosePhotoItem())
        type = ChooseItemTypePhotoInSlideshow;
    return type;
}

std::shared_ptr<PhotoLineItem> PhotoLineModel::getChoosePhotoItemViewData() const
{
    if (!m_choosePhotoTemplateView)
        return nullptr;
    const auto tile = m_choosePhotoTemplateView->choosePhotoItem();
    return tile ? tile->photoLineItem() : nullptr;
}

PhotoTemplateEntry PhotoLineModel::getChoosePhotoTemplateData() const
{
    return m_aryChooseTemplateItems.empty() ? PhotoTemplateEntry{} : m_aryChooseTemplateItems.front()->playData_();
}

bool PhotoLineModel::deleteChosenItem()
{
    if (m_aryChooseTemplateItems.empty() && !m_choosePhotoTemplateView)
        return false;
    while (!m_aryChooseTemplateItems.empty()) {
        // Held by copy, as the next line destroys the list's own pointer and the entry is still
        // needed after it has left the track.
        const Entry entry = m_aryChooseTemplateItems.front();
        m_aryChooseTemplateItems.erase(m_aryChooseTemplateItems.begin());
        eraseValue(m_aryTemplateItems, entry);
        entry->onlyChooseTheItem(false);
    }
    if (const Entry segment = m_choosePhotoTemplateView) {
        m_choosePhotoTemplateView.reset();
        segment->deleteChosenItem();
    }
    return true;
}

void PhotoLineModel::clearAllData()
{
    m_aryChooseTemplateItems.clear();
    clearAllDragChoose();
    m_choosePhotoTemplateView.reset();
    // Moved out first, so the track is already empty while the entries are told to drop their
    // choice, and they live at least until the loop ends.
    const Entries entries = std::move(m_aryTemplateItems);
    m_aryTemplateItems.clear();
    for (const auto& entry : entries)
        entry->onlyChooseTheItem(false);
}

void PhotoLineModel::saveAllDateIntoDic(QVariantMap& dictionary) const
{
    TimelineTrackArchive::saveItems(dictionary, kAllPhotoTemplateItems, m_aryTemplateItems);
}

void PhotoLineModel::readAllDateFromDic(const QVariantMap& dictionary, PhotoTemplateDelegate* delegate)
{
    clearAllData();
    insertTemplateItems(TimelineTrackArchive::readItems<PhotoTemplateModel>(dictionary, kAllPhotoTemplateItems,
                                                                            "the photo track", "photo-track entries"),
                        -1, delegate);
}

std::vector<PhotoLineModel::ClipSound> PhotoLineModel::clipSounds() const
{
    std::vector<ClipSound> sounds;
    for (const auto& entry : m_aryTemplateItems) {
        const auto& tiles = entry->aryPhotoItems();
        const Rect f = entry->frame();
        if (entry->isSinglePhotoTemplate_()) {
            if (tiles.empty() || !tiles.front()->isVideoItem())
                continue;
            const auto& tile = tiles.front();
            const float start = getTimeForScalePixel(static_cast<float>(f.origin.x));
            const float length = tile->videoShowLength_();
            sounds.push_back({tile->videoPath_(), length, start, start + length});
            continue;
        }
        for (std::size_t j = 0; j < tiles.size(); ++j) {
            const auto& tile = tiles[j];
            if (!tile->isVideoItem())
                continue;
            // Tiles after the first start later than their left edge says: a duration of 4 and a
            // start rate of 0.25 add 1. The first tile starts right at its edge.
            const float offset = j == 0 ? 0.0f : entry->getDuration() * entry->getVideoStartRate();
            const float start = getTimeForScalePixel(static_cast<float>(f.origin.x + tile->frame().origin.x)) + offset;
            const float length = tile->videoLength();
            sounds.push_back({tile->videoPath_(), length, start, start + length});
        }
    }
    return sounds;
}

QImage PhotoLineModel::projectImage() const
{
    constexpr int kWidth = 360, kHeight = 50, kCells = 6;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    int k = 0;
    for (const auto& entry : m_aryTemplateItems) {
        for (const auto& tile : entry->aryPhotoItems()) {
            if (k >= kCells)
                return image;
            const QImage thumb = tile->thumbnailImage_();
            if (thumb.isNull())
                continue;
            const Rect src = ToolControl::sizeMaxInSourceRect(makeRect(0, 0, thumb.width(), thumb.height()),
                                                              makeSize(60, 50));
            // A full-height cell: the same rectangle in either vertical orientation.
            painter.drawImage(
                QRectF(5 + 65 * k, 0, 60, 50), thumb,
                QRectF(src.origin.x, thumb.height() - src.origin.y - src.size.height, src.size.width, src.size.height));
            ++k;
        }
    }
    return image;
}

void PhotoLineModel::publishSnapshot()
{
    // Built completely before the lock is taken, so a reader waits only for a pointer swap.
    auto next = std::make_shared<PhotoTrackSnapshot>();
    next->entries.reserve(m_aryTemplateItems.size());
    next->endTimes.reserve(m_aryTemplateItems.size());
    next->indexOfModel.reserve(m_aryTemplateItems.size());
    for (const auto& entry : m_aryTemplateItems) {
        PhotoTemplateEntry e = entry->playData_();
        // Entries without play data are left out, so indexes in the snapshot can differ from those
        // in m_aryTemplateItems.
        if (!e.isNull())
            next->append(std::move(e), entry->fSlideDuration_());
    }
    std::shared_ptr<const PhotoTrackSnapshot> previous;
    {
        std::lock_guard<std::mutex> lock(m_snapshotMutex);
        previous = std::exchange(m_snapshot, std::move(next));
    }
    // The old snapshot (and perhaps the last owner of a dropped model) goes outside the lock.
}

std::shared_ptr<const PhotoTrackSnapshot> PhotoLineModel::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    return m_snapshot;
}

void registerTimelineArchiveClasses()
{
    registerModelArchiveClasses();
    // The strings are the names used in the archive and differ from the C++ class names, so
    // renaming a class must leave them alone.
    KeyedClassRegistry::registerClass<PhotoTemplateModel>(QStringLiteral("PhotoTemplateView"));
    KeyedClassRegistry::registerClass<PhotoItemModel>(QStringLiteral("PhotoItemView"));
    KeyedClassRegistry::registerClass<TransitionViewItemModel>(QStringLiteral("TransitionViewItem"));
}
