/*
 * Holds the items of one audio track, ordered from left to right, and keeps their frames in pixels
 * and their times in seconds in step through the axis delegate. After edits, frames lead:
 * refreshMusictemPoint pushes overlapping items apart and derives the seconds from the result.
 * After a zoom, seconds lead: flushZoomValue derives the frames again. Changes to the list end in
 * itemsChanged, which publishes a separate copy for snapshot(). The chosen items are a second list
 * over the same objects, and group moves, re-ordering and deletion work on it.
 */
#include "timeline/MusicLineModel.h"

#include "foundation/KeyedUnarchiver.h"
#include "render/AudioPlayControl.h"
#include "timeline/MusicItemGesture.h"
#include "timeline/TimelineLog.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A value cut toward zero to a whole number; what is not a number counts as 0.
double whole(double v)
{
    return std::isfinite(v) ? std::trunc(v) : 0.0;
}

float finiteOr0(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

double rightEdge(const Rect& r)
{
    return r.origin.x + r.size.width;
}

} // namespace

MusicLineModel::MusicLineModel()
    : m_audioLength([](const QString& path) { return AudioPlayControl::getAudioLength(path); }),
      m_snapshot(std::make_shared<const Items>())
{
    registerMusicArchiveClasses();
}

// Views and snapshots may still hold the items, so their delegate pointers are cleared before this
// track is gone.
MusicLineModel::~MusicLineModel()
{
    for (const auto& item : m_aryMusicItems)
        release(item);
}

void MusicLineModel::setDelegate(TimelineAxisDelegate* axis, TimelineEditDelegate* edit)
{
    m_axis = axis;
    m_edit = edit;
}

void MusicLineModel::setTrackHeight(double height)
{
    if (std::isfinite(height) && height > 0)
        m_trackHeight = height;
}

// A missing axis or a value that is not finite gives 0, which keeps NaN out of the frames computed
// from it.
float MusicLineModel::getScalePixelForTime(float t) const
{
    return m_axis && std::isfinite(t) ? finiteOr0(m_axis->getScalePixelForTime(t)) : 0.0f;
}

float MusicLineModel::getTimeForScalePixel(float x) const
{
    return m_axis && std::isfinite(x) ? finiteOr0(m_axis->getTimeForScalePixel(x)) : 0.0f;
}

float MusicLineModel::allSlideshowLength() const
{
    return m_axis ? finiteOr0(m_axis->allSlideshowLength()) : 0.0f;
}

float MusicLineModel::getCurrentPointx() const
{
    return m_axis ? finiteOr0(m_axis->getCurrentPointx()) : 0.0f;
}

// A negative pointX means after the last item. Only the first path that is long enough is used,
// and the others are ignored. The item's width is settled here, but overlaps are left for
// refreshMusictemPoint.
bool MusicLineModel::loadAudioItemFromPaths(const QStringList& paths, int pointX)
{
    double x = pointX;
    if (pointX < 0)
        x = m_aryMusicItems.empty() ? 0 : whole(rightEdge(m_aryMusicItems.back()->frame()));
    const int index = getInsertNumFromPointX(static_cast<float>(x));

    QString path;
    float length = 0;
    for (const QString& candidate : paths) {
        const float l = m_audioLength ? m_audioLength(candidate) : -1;
        if (std::isfinite(l) && l >= kMinAudioLength) {
            path = candidate;
            length = l;
            break;
        }
    }
    if (path.isEmpty()) {
        refreshMusictemPoint();
        return false;
    }

    auto item = std::make_shared<MusicItemModel>(makeRect(0, itemY(), 0, MusicItemModel::kItemHeight));
    item->setIsRecordViewControl(m_isRecordViewControl);
    QString why;
    if (!item->loadAudio(path, &why)) {
        qCWarning(lcTimeline).noquote() << QStringLiteral("Error In: loadAudio %1: %2").arg(path, why);
        return false;
    }
    item->setTrimStart_(0);
    item->setTrimEnd_(length);
    item->setFadeInTime_(0);
    item->setFadeOutTime_(0);

    double end = 0;
    if (!m_isRecordViewControl) {
        // A music item fills the room up to the item it goes in front of, or to the slideshow's
        // end when it is last. If that is less than kMinDropWidth, it takes that width anyway and
        // refreshMusictemPoint pushes the next item right.
        end = std::size_t(index) < m_aryMusicItems.size() ? m_aryMusicItems[std::size_t(index)]->frame().origin.x
                                                          : allSlideshowLength();
        if (end - x < kMinDropWidth)
            end = x + kMinDropWidth;
    } else {
        const float slideshowEnd = allSlideshowLength();
        if (slideshowEnd < 1) {
            // No photo track to lay a voice-over on; the copy is not needed.
            QFile::remove(item->audioPath());
            return false;
        }
        // A voice-over is as wide as its sound lasts. At 10 px a second, x 50 is 5 s, and 4 s of
        // sound end at 9 s or 90 px; a slideshow ending at 80 cuts it there.
        end = std::min<double>(slideshowEnd,
                               getScalePixelForTime(getTimeForScalePixel(static_cast<float>(x)) + length));
        // Started at or past the photo track's end: keep the recording as a short item rather
        // than one without width.
        if (end - x < MusicItemGesture::kMinWidth)
            end = x + MusicItemGesture::kMinWidth;
    }
    item->setFrame(makeRect(x, itemY(), end - x, MusicItemModel::kItemHeight));
    insertMusicItem(item, index);
    refreshMusictemPoint();
    return true;
}

// Only seconds are set here, no frame; flushZoomValue turns them into one. Running
// refreshMusictemPoint before that would overwrite the given seconds with ones taken from the
// unset frame.
void MusicLineModel::addPhotoLineMusicItem(const QString& path, float audioLength, float startTime, float endTime)
{
    auto item = std::make_shared<MusicItemModel>();
    item->setItemStartTime_(finiteOr0(startTime));
    item->setItemEndTime_(finiteOr0(endTime));
    item->setAudioPath(path);
    item->setVolumeValue(1.0f);
    item->setFadeInTime_(0);
    item->setFadeOutTime_(0);
    item->setTrimStart_(0);
    item->setTrimEnd_(finiteOr0(audioLength));
    insertMusicItem(item, int(m_aryMusicItems.size()));
}

// Walks from left to right with m as the smallest x the next item may have. Items are pushed right
// but not pulled left, so gaps stay. With m at 100, an item at 80 of width 50.7 moves to 100, and
// m becomes 150, the whole part of 150.7. The seconds are read after the push, and the project is
// reported as changed even if nothing moved.
void MusicLineModel::refreshMusictemPoint()
{
    double m = kFirstX;
    for (const auto& item : m_aryMusicItems) {
        Rect f = item->frame();
        if (f.origin.x < m) {
            f.origin.x = m;
            item->setFrame(f);
        }
        m = whole(rightEdge(f));
        item->setItemStartTime_(getTimeForScalePixel(static_cast<float>(f.origin.x)));
        item->setItemEndTime_(getTimeForScalePixel(static_cast<float>(rightEdge(f))));
    }
    if (m_axis)
        m_axis->flushTimeLineBackViewSize();
    if (m_edit)
        m_edit->changeTheProject();
}

// The seconds stay as they are and only x and width follow the new scale, so changeTheProject is
// not called.
void MusicLineModel::flushZoomValue()
{
    for (const auto& item : m_aryMusicItems) {
        const double x = getScalePixelForTime(item->itemStartTime_());
        const double w = getScalePixelForTime(item->itemEndTime_()) - x;
        Rect f = item->frame();
        item->setFrame(makeRect(x, f.origin.y, w, f.size.height));
    }
    if (m_axis)
        m_axis->flushTimeLineBackViewSize();
}

void MusicLineModel::refreshMusicItemTime()
{
    for (const auto& item : m_aryMusicItems) {
        const Rect f = item->frame();
        item->setItemStartTime_(getTimeForScalePixel(static_cast<float>(f.origin.x)));
        item->setItemEndTime_(getTimeForScalePixel(static_cast<float>(rightEdge(f))));
    }
}

float MusicLineModel::getAudioLinePixelLength() const
{
    return m_aryMusicItems.empty() ? 0.0f : static_cast<float>(rightEdge(m_aryMusicItems.back()->frame()));
}

int MusicLineModel::indexOf(const MusicItemModel* item) const
{
    const auto it = std::find_if(m_aryMusicItems.begin(), m_aryMusicItems.end(),
                                 [&](const Item& x) { return x.get() == item; });
    return it == m_aryMusicItems.end() ? -1 : int(it - m_aryMusicItems.begin());
}

float MusicLineModel::getPreItemMixPointX(const MusicItemModel& item)
{
    return std::max(0.0f, TimelineNeighbours::preItemMixPointX(m_aryMusicItems, item));
}

float MusicLineModel::getNextItemMixPointX(const MusicItemModel& item)
{
    return TimelineNeighbours::nextItemMixPointX(m_aryMusicItems, item);
}

// The choice need not be in track order, so the lowest and highest index are searched for: items 3
// and 1 give {1, 3}. Chosen items that are not in the track are skipped, and {-1, -1} means none
// was found.
std::pair<int, int> MusicLineModel::chosenIndexRange() const
{
    int lo = -1, hi = -1;
    for (const auto& item : m_aryChooseMusicItem) {
        const int i = indexOf(item.get());
        if (i < 0)
            continue;
        lo = lo < 0 ? i : std::min(lo, i);
        hi = std::max(hi, i);
    }
    return {lo, hi};
}

float MusicLineModel::getPreSumItemMixPointX()
{
    const int lo = chosenIndexRange().first;
    return lo <= 0 ? 0.0f : static_cast<float>(rightEdge(m_aryMusicItems[std::size_t(lo - 1)]->frame()));
}

float MusicLineModel::getNextSumItemMixPointX()
{
    const int hi = chosenIndexRange().second;
    // -1 tells the caller that no item stands to the right, either because nothing is chosen or
    // because the last item is.
    if (hi < 0 || std::size_t(hi) + 1 >= m_aryMusicItems.size())
        return -1;
    return static_cast<float>(m_aryMusicItems[std::size_t(hi) + 1]->frame().origin.x);
}

// The first item whose middle lies right of x gives the index. For an item from 100 to 200, x 149
// inserts before it and 150 after it. This relies on the list being in left-to-right order.
int MusicLineModel::getInsertNumFromPointX(float x) const
{
    for (std::size_t i = 0; i < m_aryMusicItems.size(); ++i) {
        const Rect f = m_aryMusicItems[i]->frame();
        if (f.origin.x + f.size.width / 2 > x)
            return int(i);
    }
    return int(m_aryMusicItems.size());
}

// Also records the chosen items' present frames, from which moveChooseItemX counts. Call it at the
// start of a move and again whenever the choice changes.
Rect MusicLineModel::getDragItemSumRect()
{
    m_aryDragItemsRect.clear();
    if (m_aryChooseMusicItem.empty())
        return zeroRect();
    for (const auto& item : m_aryChooseMusicItem)
        m_aryDragItemsRect.push_back(item->frame());
    return TimelineNeighbours::chosenSpan(m_aryChooseMusicItem, m_trackHeight);
}

// dx is the whole distance since getDragItemSumRect, not a step: an item recorded at 100 and moved
// by 5 and then by 8 stands at 108. Frames and items are paired by position, so differing counts
// stop the move.
void MusicLineModel::moveChooseItemX(float dx)
{
    if (!std::isfinite(dx) || m_aryDragItemsRect.size() != m_aryChooseMusicItem.size())
        return;
    for (std::size_t i = 0; i < m_aryChooseMusicItem.size(); ++i)
        m_aryChooseMusicItem[i]->setFrame(offsetRect(m_aryDragItemsRect[i], dx, 0));
}

float MusicLineModel::getViewDragImageLocal(const MusicItemModel& item)
{
    if (m_aryChooseMusicItem.empty())
        return -1;
    return static_cast<float>(item.frame().origin.x
                              - TimelineNeighbours::chosenSpan(m_aryChooseMusicItem, m_trackHeight).origin.x);
}

QImage MusicLineModel::getDragImage()
{
    return m_dragImageHook ? m_dragImageHook() : QImage();
}

void MusicLineModel::dragMusicItemsInsrtPointX(float x)
{
    if (!std::isfinite(x))
        return;
    // The index is taken from the list before the move, with the chosen items still in it.
    // Overlaps left by the move are cleared by refreshMusictemPoint below.
    TimelineNeighbours::moveChosenItems(m_aryMusicItems, m_aryChooseMusicItem, getInsertNumFromPointX(x), x);
    itemsChanged();
    refreshMusictemPoint();
}

void MusicLineModel::chooseMusicItem(const Item& item)
{
    m_aryChooseMusicItem.clear();
    if (item)
        m_aryChooseMusicItem.push_back(item);
    flushChooseItemType();
}

void MusicLineModel::musicItemCommandChoose(const Item& item)
{
    TimelineChoice::commandChoose(m_aryChooseMusicItem, item);
    flushChooseItemType();
}

void MusicLineModel::musicItemShiftChoose(const Item& item)
{
    TimelineChoice::shiftChoose(m_aryChooseMusicItem, m_aryMusicItems, item);
    flushChooseItemType();
}

void MusicLineModel::flushChooseItemType()
{
    if (m_edit)
        m_edit->chooseItemType(m_aryChooseMusicItem.size() == 1 ? ChooseItemTypeAudio : ChooseItemTypeNone);
}

MusicLineModel::Item MusicLineModel::chooseMusicItem() const
{
    return m_aryChooseMusicItem.size() == 1 ? m_aryChooseMusicItem.front() : nullptr;
}

bool MusicLineModel::deleteChosenItem()
{
    if (m_aryChooseMusicItem.empty())
        return false;
    // The local list keeps the items alive while they leave the track, and the choice is already
    // empty when release() runs. The remaining items keep their places, so a gap stays where the
    // deleted ones were.
    const Items chosen = std::move(m_aryChooseMusicItem);
    m_aryChooseMusicItem.clear();
    for (const auto& item : chosen) {
        m_aryMusicItems.erase(std::remove(m_aryMusicItems.begin(), m_aryMusicItems.end(), item), m_aryMusicItems.end());
        release(item);
    }
    itemsChanged();
    flushChooseItemType();
    refreshMusictemPoint();
    return true;
}

// Both lists are emptied before the items are released. Unlike a deletion, this does not report a
// changed project, which suits readAllDateFromDic, where it is the first step.
void MusicLineModel::clearAllData()
{
    m_aryDragItemsRect.clear();
    m_aryChooseMusicItem.clear();
    const Items items = std::move(m_aryMusicItems);
    m_aryMusicItems.clear();
    for (const auto& item : items)
        release(item);
    itemsChanged();
    flushChooseItemType();
}

void MusicLineModel::saveAllDateIntoDic(QVariantMap& dictionary) const
{
    QVariantList list;
    for (const auto& item : m_aryMusicItems)
        list.append(archiveObjectValue(item));
    dictionary.insert(projectKey(), list);
}

void MusicLineModel::readAllDateFromDic(const QVariantMap& dictionary)
{
    clearAllData();
    const QVariant value = dictionary.value(projectKey());
    // A missing key is an ordinary empty track and gives no warning, unlike a value of the wrong
    // type.
    if (!value.isValid())
        return;
    if (value.typeId() != QMetaType::QVariantList) {
        qCWarning(lcTimeline).noquote()
            << QStringLiteral("readAllDateFromDic: \"%1\" is not a list; the track stays empty").arg(projectKey());
        return;
    }
    int refused = 0;
    for (const QVariant& v : value.toList()) {
        if (auto item = archiveObjectFromValue<MusicItemModel>(v)) {
            adopt(item);
            m_aryMusicItems.push_back(std::move(item));
        } else {
            ++refused;
        }
    }
    if (refused > 0)
        qCWarning(lcTimeline) << "readAllDateFromDic:" << refused
                              << "stored values are not audio items and were left out";
    itemsChanged();
}

bool MusicLineModel::isEditing()
{
    return m_edit && m_edit->isEditing();
}

void MusicLineModel::editISelectItem()
{
    if (m_edit)
        m_edit->editISelectItem();
}

void MusicLineModel::deleteSelectItem()
{
    if (m_edit)
        m_edit->deleteSelectItem();
}

// The list handed out is not altered by later edits, because itemsChanged replaces it as a whole.
// The items in it are shared with the track, so their own values can still change.
std::shared_ptr<const MusicLineModel::Items> MusicLineModel::snapshot() const
{
    std::lock_guard lock(m_snapshotMutex);
    return m_snapshot;
}

void MusicLineModel::insertMusicItem(const Item& item, int index)
{
    adopt(item);
    // An index out of range is brought to the nearest end: -1 inserts at the front, and one past
    // the size appends.
    m_aryMusicItems.insert(m_aryMusicItems.begin() + std::clamp(index, 0, int(m_aryMusicItems.size())), item);
    itemsChanged();
}

void MusicLineModel::adopt(const Item& item)
{
    item->setDelegate(this);
}

// Takes the chosen mark off while the delegate is still set. The delegate is cleared only if it is
// this track, so an item that another track has adopted keeps its new one.
void MusicLineModel::release(const Item& item)
{
    item->onlyChooseTheItem(false);
    if (item->delegate() == this)
        item->setDelegate(nullptr);
}

void MusicLineModel::itemsChanged()
{
    auto published = std::make_shared<const Items>(m_aryMusicItems);
    {
        std::lock_guard lock(m_snapshotMutex);
        m_snapshot = std::move(published);
    }
    // Called after the lock is given up, so the listener can call snapshot() and gets the new
    // list.
    if (m_itemsChanged)
        m_itemsChanged();
}
