/*
 * Holds the text items in one vector whose order is the track order, and converts between their
 * pixel frames and their seconds through the time axis. Adding and re-ordering put items at the
 * wanted x without regard to overlap; refreshTextItemPoint must follow to push them apart and
 * renew their seconds. Zooming goes the other way and rebuilds frames from seconds. A group move
 * works from frames remembered at its start, paired by position with the choice. The render thread
 * sees none of this directly, just the last published snapshot.
 */
#include "timeline/TextLineModel.h"

#include "timeline/TimelineItemNeighbours.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/items/ModelArchiveClasses.h"
#include "model/items/TextLineItem.h"
#include "model/services/MainWndServices.h"
#include "timeline/TimelineTrackArchive.h"

#include <algorithm>
#include <cmath>

namespace {

// An axis answer, or nothing when the axis does not answer with a finite number.
float pixelForTime(TimelineAxisDelegate* axis, float t)
{
    // Without an axis the answer is 0. An answer that is not finite passes through unchanged, so
    // callers have to test for it, as flushZoomValue does.
    return axis ? axis->getScalePixelForTime(t) : 0;
}
float timeForPixel(TimelineAxisDelegate* axis, double x)
{
    return axis ? axis->getTimeForScalePixel(static_cast<float>(x)) : 0;
}

double right(const Rect& r)
{
    return r.origin.x + r.size.width;
}

} // namespace

// Starting with an empty snapshot keeps the pointer from being null before the first publish;
// getTextItemForAtTime dereferences it without a test.
TextLineModel::TextLineModel() : m_snapshot(std::make_shared<TextTrackSnapshot>())
{
}

void TextLineModel::setTrackHeight(double height)
{
    // A height of zero or less, or one that is not finite, leaves the former height in force, so
    // itemY stays a usable number.
    if (std::isfinite(height) && height > 0)
        m_trackHeight = height;
}

TextLineModel::Item TextLineModel::addTextItemInPoint(float x, const QVariantMap& templateInfo,
                                                      TextItemDelegate* delegate)
{
    // Has to come before the clamp, since std::clamp hands a NaN straight through.
    if (!std::isfinite(x))
        x = 0;
    const double px = std::clamp(double(x), -TextItemModel::kMaxPixels, TextItemModel::kMaxPixels);
    // Found before the new item joins the vector, so the item is not measured against itself.
    const int index = getInsertNumFromPointX(static_cast<float>(px));
    auto item = std::make_shared<TextItemModel>(
        makeRect(px, itemY(), TextItemModel::kNewItemWidth, TextItemModel::kItemHeight));
    item->setDelegate(delegate);
    item->loadTextFromString(QStringLiteral("Add Text Here"));
    item->setTextTemplateDicInfo(templateInfo);
    m_aryTextItems.insert(m_aryTextItems.begin() + index, item);
    return item;
}

int TextLineModel::getInsertNumFromPointX(float x) const
{
    for (std::size_t i = 0; i < m_aryTextItems.size(); ++i) {
        const Rect f = m_aryTextItems[i]->frame();
        // With items at 4 to 154 and 154 to 304 the middles are 79 and 229: x = 100 gives 1, and x
        // = 300 gives 2, the end. An x exactly on a middle goes after that item.
        if (f.origin.x + f.size.width / 2 > x)
            return int(i);
    }
    return int(m_aryTextItems.size());
}

void TextLineModel::refreshTextItemPoint(TimelineAxisDelegate* axis)
{
    // m is the leftmost x the next item may take. Items are pushed right but not pulled left, so
    // gaps stay: after an item ending at 154.6, m is 154, so a next item at 100 moves to 154 while
    // one at 400 stays put. Because the edge is cut, neighbours can overlap by less than a pixel.
    double m = kFirstX;
    for (const auto& item : m_aryTextItems) {
        Rect f = item->frame();
        if (!std::isfinite(f.origin.x) || f.origin.x < m)
            f.origin.x = m;
        // A broken width becomes 0 here; otherwise it would spoil m and with it the place of the
        // items that follow.
        if (!std::isfinite(f.size.width) || f.size.width < 0)
            f.size.width = 0;
        f.size.width = std::min(f.size.width, TextItemModel::kMaxPixels);
        f.origin.y = itemY();
        item->setFrame(f);
        // Cut toward zero without a conversion to int, which a huge edge would overflow.
        m = std::trunc(right(f));
        // Seconds come from the corrected frame, so they match the place the item ends up at and
        // not the one it was asked for.
        item->setStartTime_(timeForPixel(axis, f.origin.x));
        item->setEndTime_(timeForPixel(axis, right(f)));
    }
}

void TextLineModel::refreshTextItemTime(TimelineAxisDelegate* axis)
{
    for (const auto& item : m_aryTextItems) {
        const Rect f = item->frame();
        item->setStartTime_(timeForPixel(axis, f.origin.x));
        item->setEndTime_(timeForPixel(axis, right(f)));
    }
}

void TextLineModel::flushZoomValue(TimelineAxisDelegate* axis)
{
    for (const auto& item : m_aryTextItems) {
        const double x = pixelForTime(axis, item->startTime_());
        const double end = pixelForTime(axis, item->endTime_());
        // Skips the item as a whole, so a usable start is not combined with an unusable end.
        if (!std::isfinite(x) || !std::isfinite(end))
            continue;
        const Rect f = item->frame();
        // An end that falls before the start gives width 0 instead of a negative one. Neighbours
        // are not compared here; the spacing follows from the seconds alone.
        item->setFrame(makeRect(std::clamp(x, -TextItemModel::kMaxPixels, TextItemModel::kMaxPixels), f.origin.y,
                                std::clamp(end - x, 0.0, TextItemModel::kMaxPixels), f.size.height));
    }
}

float TextLineModel::getTextLinePixelLength() const
{
    return m_aryTextItems.empty() ? 0 : static_cast<float>(right(m_aryTextItems.back()->frame()));
}

int TextLineModel::indexOf(const TextItemModel& item) const
{
    const auto it = std::find_if(m_aryTextItems.begin(), m_aryTextItems.end(),
                                 [&](const Item& x) { return x.get() == &item; });
    return it == m_aryTextItems.end() ? -1 : int(it - m_aryTextItems.begin());
}

float TextLineModel::getPreItemMixPointX(const TextItemModel& item) const
{
    // The first item (or one not on the track) has nothing before it.
    return std::max(0.0f, TimelineNeighbours::preItemMixPointX(m_aryTextItems, item));
}

float TextLineModel::getNextItemMixPointX(const TextItemModel& item) const
{
    return TimelineNeighbours::nextItemMixPointX(m_aryTextItems, item);
}

std::pair<int, int> TextLineModel::chosenIndexRange() const
{
    int low = -1, high = -1;
    for (const auto& chosen : m_aryChooseTextItem) {
        // Chosen items that are not on the track are passed over. Choosing indexes 3 and then 1
        // gives {1, 3}, whether or not the item at 2 is chosen.
        const int i = indexOf(*chosen);
        if (i < 0)
            continue;
        low = low < 0 ? i : std::min(low, i);
        high = std::max(high, i);
    }
    return {low, high};
}

float TextLineModel::getPreSumItemMixPointX() const
{
    const int low = chosenIndexRange().first;
    // Covers both an empty choice (-1) and a choice that includes the first item (0); in neither
    // case is there an item to the left.
    if (low <= 0)
        return 0;
    return static_cast<float>(right(m_aryTextItems[std::size_t(low - 1)]->frame()));
}

float TextLineModel::getNextSumItemMixPointX() const
{
    const int high = chosenIndexRange().second;
    // -1 tells the caller that there is no item to the right, or that nothing is chosen.
    if (high < 0 || high + 1 >= int(m_aryTextItems.size()))
        return -1;
    return static_cast<float>(m_aryTextItems[std::size_t(high + 1)]->frame().origin.x);
}

Rect TextLineModel::chosenSpan() const
{
    return TimelineNeighbours::chosenSpan(m_aryChooseTextItem, m_trackHeight);
}

Rect TextLineModel::getDragItemSumRect()
{
    // The frames are stored in the order of the choice, because moveChooseItemX matches the two
    // vectors by index. Call this at the start of a move, before the items shift.
    m_aryDragItemsRect.clear();
    for (const auto& chosen : m_aryChooseTextItem)
        m_aryDragItemsRect.push_back(chosen->frame());
    return chosenSpan();
}

void TextLineModel::moveChooseItemX(float dx)
{
    if (!std::isfinite(dx))
        return;
    // The choice may have changed size since the frames were remembered; the smaller count keeps
    // both indexes in range.
    const std::size_t n = std::min(m_aryDragItemsRect.size(), m_aryChooseTextItem.size());
    for (std::size_t i = 0; i < n; ++i) {
        Rect f = m_aryDragItemsRect[i];
        // dx counts from the remembered frame and not from the current one, so repeated calls do
        // not add up: 10 and then 15 leaves the item 15 px from its start.
        f.origin.x += dx;
        m_aryChooseTextItem[i]->setFrame(f);
    }
}

float TextLineModel::getViewDragImageLocal(const TextItemModel& item) const
{
    // The item's left edge measured within the chosen span: an item at 304 in a span that starts
    // at 154 gives 150.
    return static_cast<float>(item.frame().origin.x - chosenSpan().origin.x);
}

void TextLineModel::dragTextItemsInsrtPointX(float x)
{
    if (!std::isfinite(x))
        return;
    // The index is counted while the chosen items are still in their old places, so they count
    // toward it too.
    TimelineNeighbours::moveChosenItems(m_aryTextItems, m_aryChooseTextItem, getInsertNumFromPointX(x), x);
}

void TextLineModel::chooseTextItem(const Item& item)
{
    m_aryChooseTextItem.clear();
    // A null item just empties the choice.
    if (item)
        m_aryChooseTextItem.push_back(item);
}

void TextLineModel::textItemCommandChoose(const Item& item)
{
    TimelineChoice::commandChoose(m_aryChooseTextItem, item);
}

void TextLineModel::textItemShiftChoose(const Item& item)
{
    TimelineChoice::shiftChoose(m_aryChooseTextItem, m_aryTextItems, item);
}

int TextLineModel::chooseItemType() const
{
    return m_aryChooseTextItem.size() == 1 ? ChooseItemTypeText : ChooseItemTypeNone;
}

std::shared_ptr<TextLineItem> TextLineModel::chooseTextItemData() const
{
    return m_aryChooseTextItem.size() == 1 ? m_aryChooseTextItem.front()->textLineItem() : nullptr;
}

float TextLineModel::getChooseTextItemMiddleTime() const
{
    if (m_aryChooseTextItem.size() != 1)
        return 0;
    const auto& item = m_aryChooseTextItem.front();
    return (item->startTime_() + item->endTime_()) / 2;
}

void TextLineModel::forget(const Item& item)
{
    item->onlyChooseTheItem(false);
    // The item can outlive its place here, since its view and the caller hold it by shared_ptr;
    // without a delegate it cannot call back into the track.
    item->setDelegate(nullptr);
}

TextLineModel::Items TextLineModel::deleteChosenItem()
{
    Items removed;
    // Collected by walking the track, so the answer is in track order and leaves out chosen items
    // that are not on it. This needs the choice, which is why it is cleared afterwards.
    for (const auto& item : m_aryTextItems)
        if (std::find(m_aryChooseTextItem.begin(), m_aryChooseTextItem.end(), item) != m_aryChooseTextItem.end())
            removed.push_back(item);
    m_aryChooseTextItem.clear();
    // The remembered frames belong to the choice by index and mean nothing once it is gone.
    m_aryDragItemsRect.clear();
    for (const auto& item : removed) {
        // The search cannot miss, because removed was filled from this same vector; erasing at
        // end() would be undefined.
        m_aryTextItems.erase(std::find(m_aryTextItems.begin(), m_aryTextItems.end(), item));
        forget(item);
    }
    return removed;
}

TextLineModel::Items TextLineModel::clearAllData()
{
    m_aryDragItemsRect.clear();
    m_aryChooseTextItem.clear();
    Items removed;
    // The swap empties the track before the items are let go one by one.
    removed.swap(m_aryTextItems);
    for (const auto& item : removed)
        forget(item);
    return removed;
}

void TextLineModel::saveAllDateIntoDic(QVariantMap& dictionary) const
{
    TimelineTrackArchive::saveItems(dictionary, kTextAryTextViewItems, m_aryTextItems);
}

void TextLineModel::readAllDateFromDic(const QVariantMap& dictionary, TextItemDelegate* delegate)
{
    clearAllData();
    for (auto& item : TimelineTrackArchive::readItems<TextItemModel>(dictionary, kTextAryTextViewItems,
                                                                     "the text track", "text items")) {
        item->setDelegate(delegate);
        Rect f = item->frame();
        // The stored y is replaced, since the track may now have another height. The stored x and
        // width are left alone.
        f.origin.y = itemY();
        item->setFrame(f);
        m_aryTextItems.push_back(std::move(item));
    }
}

void TextLineModel::publishSnapshot()
{
    // Built in full before the lock is taken, so that filling it does not hold up the render
    // thread. A reader that already copied the old pointer keeps that snapshot alive and
    // unchanged.
    auto snapshot = std::make_shared<TextTrackSnapshot>();
    snapshot->items.reserve(m_aryTextItems.size());
    for (const auto& item : m_aryTextItems)
        snapshot->items.push_back({item->startTime_(), item->endTime_(), item->textLineItem()});
    std::lock_guard lock(m_snapshotMutex);
    m_snapshot = std::move(snapshot);
}

std::shared_ptr<const TextTrackSnapshot> TextLineModel::snapshot() const
{
    std::lock_guard lock(m_snapshotMutex);
    return m_snapshot;
}

void registerTextArchiveClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerModelArchiveClasses();
        // The archive name is that of the view, but the objects made from it are models; changing
        // the string would cut the tie to saved projects.
        KeyedClassRegistry::registerClass<TextItemModel>(QStringLiteral("TextItemView"));
    });
}
