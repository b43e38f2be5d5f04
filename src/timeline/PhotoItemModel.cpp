/*
 * Holds one tile's photo or clip item and works out the tile's width from show duration and zoom.
 * Loading first has PhotoItemMedia put a copy in the temporary folder and then builds an item on
 * it, while decoding takes the item from an archive. Both kinds then pass through
 * flushShowForDuration, which sets the frame width and, for photos, the cell count that the view
 * draws. Choices go out to the delegate, and state changes reach the view through the display
 * hook.
 */
#include "timeline/PhotoItemModel.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/Globals.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"
#include "timeline/PhotoItemMedia.h"
#include "timeline/TimelineLog.h"

#include <cmath>

PhotoItemModel::PhotoItemModel() = default;

PhotoItemModel::PhotoItemModel(KeyedUnarchiver& coder)
{
    m_photoLineItem = coder.decodeObject<PhotoLineItem>(QStringLiteral("PhotoLineItemData"));
    if (m_photoLineItem)
        m_photoLineItem->updateProjectPathAfterIniting(g_ProjectPath());
    // The stored count is cut to 0..kMaxCells, so -5 becomes 0; the view's cell loops are bounded
    // by this number.
    m_showImageCount = std::clamp(coder.decodeInt(QStringLiteral("ShowImageCount")), 0, kMaxCells);
    setVideoLength(coder.decodeFloat(QStringLiteral("VideoLength")));
    m_isSinglePhoto = coder.decodeBool(QStringLiteral("IsSinglePhoto"));
    // The item's own kind decides; a stored flag that disagrees with it is not believed.
    m_isVideoItem = std::dynamic_pointer_cast<PhotoLineItemVideo>(m_photoLineItem) != nullptr;
    if (coder.decodeBool(QStringLiteral("IsVideoItem")) != m_isVideoItem && m_photoLineItem)
        qCWarning(lcTimeline) << "PhotoItemView: the stored clip flag does not match its item; the item's kind is used";
}

PhotoItemModel::~PhotoItemModel() = default;

bool PhotoItemModel::loadImageFromPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const auto copies = PhotoItemMedia::copyPhoto(path, g_TempPath());
    if (!copies)
        return false;
    // Reached only once the copy exists, so a failed import leaves the earlier item in place.
    m_photoLineItem.reset();
    auto item = PhotoLineItemImage::itemWithSourceImagePath(copies->copyPath, copies->smallPath, copies->smallPicture);
    item->setStrProjectPath(g_ProjectPath());
    m_photoLineItem = std::move(item);
    return true;
}

bool PhotoItemModel::loadVideoFromPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    m_isVideoItem = true;
    const auto copy = PhotoItemMedia::copyClip(path, g_TempPath());
    if (!copy)
        return false;
    m_photoLineItem.reset();
    auto item = PhotoLineItem::itemWithVideoPath(*copy);
    item->setStrProjectPath(g_ProjectPath());
    m_photoLineItem = std::move(item);
    return true;
}

void PhotoItemModel::setPhotoLineItem(std::shared_ptr<PhotoLineItem> item)
{
    m_photoLineItem = std::move(item);
    // The flag follows the item's class; a null item casts to null and so counts as not a clip.
    m_isVideoItem = std::dynamic_pointer_cast<PhotoLineItemVideo>(m_photoLineItem) != nullptr;
}

void PhotoItemModel::setVideoLength(float length)
{
    m_videoLength = std::isfinite(length) && length > 0 ? length : 0;
}

void PhotoItemModel::setIsAccept_(bool accept)
{
    m_isAccept = accept;
    display();
}

QImage PhotoItemModel::thumbnailImage_() const
{
    return m_photoLineItem ? m_photoLineItem->imgPhotoLineThumb() : QImage();
}

QString PhotoItemModel::videoPath_() const
{
    if (!m_isVideoItem)
        return {};
    const auto clip = std::dynamic_pointer_cast<PhotoLineItemVideo>(m_photoLineItem);
    return clip ? clip->strVideoPath() : QString();
}

float PhotoItemModel::videoShowLength_()
{
    if (!m_isVideoItem || !m_delegate)
        return 0;
    return m_delegate->showDuration();
}

void PhotoItemModel::flushZoomValue()
{
    flushShowForDuration(m_delegate ? m_delegate->showDuration() : 0);
}

int PhotoItemModel::cellCountForDuration(double duration)
{
    // For 6 s this is 5.9 / 3 + 1 = 2.97, cut to 2 cells; for 3 s it is 1.97, so 1 cell; for 0 s
    // it is 0.97, so none. NaN and infinity both give 0, not the maximum.
    const double cells = (duration - 0.1) / 3 + 1;
    if (!std::isfinite(cells) || cells < 0)
        return 0;
    // Compared as a double before the cast, because converting a value outside int's range is
    // undefined.
    if (cells >= kMaxCells)
        return kMaxCells;
    return static_cast<int>(cells);
}

double PhotoItemModel::timeLineRate()
{
    // Loaded once, so the value that is checked is the value returned even if another thread
    // changes the zoom in between.
    const double rate = g_TimeLineRate.load();
    return std::isfinite(rate) && rate > 0 ? rate : 1.0;
}

void PhotoItemModel::flushShowForDuration(float duration)
{
    const float rate = static_cast<float>(timeLineRate());
    if (m_isVideoItem) {
        m_frame.size.width = static_cast<float>(kClipWidth) * rate;
    } else {
        m_showImageCount = cellCountForDuration(duration);
        // At zoom 1.5 a photo shown for 6 s has 2 cells and is 70 * 1.5 * 2 = 210 wide; a clip is
        // 80 * 1.5 = 120 for any duration. A photo with no cells gets width 0.
        m_frame.size.width = static_cast<float>(kCellWidth) * rate * static_cast<float>(m_showImageCount);
    }
    // The view redraws when it takes the new width.
}

void PhotoItemModel::commandChooseTheItem()
{
    // shared_from_this needs a shared_ptr that already owns the tile, so this cannot run from a
    // constructor. The delegate is a plain pointer and must be cleared or replaced before its
    // entry goes away.
    if (m_delegate)
        m_delegate->photoItemCommandChoose(shared_from_this());
}

void PhotoItemModel::shiftChooseTheItem()
{
    if (m_delegate)
        m_delegate->photoItemShiftChoose(shared_from_this());
}

void PhotoItemModel::clearPhotoViewFromView()
{
    if (m_delegate)
        m_delegate->clearPhotoViewFromView(shared_from_this());
}

void PhotoItemModel::reportChoiceToContainer(bool chosen)
{
    // Giving up the choice is reported as a null tile, so the entry is not told which tile it was.
    if (m_delegate)
        m_delegate->choosePhotoItem(chosen ? shared_from_this() : nullptr);
}

void PhotoItemModel::encodeWithCoder(KeyedArchiver& coder)
{
    // The project may have moved since the item was made, so the item takes the current path just
    // before it is written. The keys below must stay the ones the decoding constructor reads.
    if (m_photoLineItem)
        m_photoLineItem->setStrProjectPath(g_ProjectPath());
    coder.encodeObject(QStringLiteral("PhotoLineItemData"), m_photoLineItem);
    coder.encodeInt(QStringLiteral("ShowImageCount"), m_showImageCount);
    coder.encodeFloat(QStringLiteral("VideoLength"), m_videoLength);
    coder.encodeBool(QStringLiteral("IsSinglePhoto"), m_isSinglePhoto);
    coder.encodeBool(QStringLiteral("IsVideoItem"), m_isVideoItem);
}

void PhotoItemModel::display() const
{
    if (m_displayHook)
        m_displayHook();
}
