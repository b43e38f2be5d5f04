/*
 * Holds one entry of the photo track, either a single photo or clip or a slideshow segment of
 * several, and converts between its time and its position on the track. The tile list is the
 * source: the slideshow item's photo list is kept parallel to it, and in single mode the entry
 * also keeps a pointer to the first tile's photo. Edits change both lists first, then apply the
 * one-photo rule, then refresh durations where needed, then place the tiles, because each step
 * reads what the one before it left. Choices and edit requests from the tiles pass through here to
 * the entry's delegate, and redraws go out through a hook.
 */
#include "timeline/PhotoTemplateModel.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/Globals.h"
#include "model/ToolControl.h"
#include "model/VideoDecoding.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/SlideLineItem.h"
#include "picture/CIImage.h"
#include "render/RenderController.h"
#include "timeline/TimelineLog.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

// Durations from records (or archives) that are not usable count as 0.
float usable(double seconds)
{
    // A NaN or infinite value would otherwise spread through the sums and divisions of the time
    // axis. 2.5 stays 2.5, while -1 and 2e9 become 0.
    return std::isfinite(seconds) && seconds > 0 && seconds < 1e9 ? static_cast<float>(seconds) : 0.0f;
}

double clamp01(double r)
{
    // std::clamp would hand a NaN back unchanged, so it is caught first and counts as the left
    // end.
    return std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.0;
}

} // namespace

// Both items are made up front because the rest of the class uses them without a null check.
PhotoTemplateModel::PhotoTemplateModel(const Rect& frame)
    : m_slideLineItem(std::make_shared<SlideLineItem>()),
      m_transitionViewItem(std::make_shared<TransitionViewItemModel>()), m_frame(frame)
{
}

// Rebuilds an entry from an archive. The mode is read before the tiles are taken, since it decides
// how many are accepted, and applied after them, since applying it looks up the first tile's
// photo.
PhotoTemplateModel::PhotoTemplateModel(KeyedUnarchiver& coder) : m_frame(makeRect(0, 0, 0, kEntryHeight))
{
    m_slideLineItem = coder.decodeObject<SlideLineItem>(QStringLiteral("SlideLineData"));
    // An archive without this object still has to give a usable entry, as later calls dereference
    // the item unchecked.
    if (!m_slideLineItem)
        m_slideLineItem = std::make_shared<SlideLineItem>();
    m_transitionViewItem = coder.decodeObject<TransitionViewItemModel>(QStringLiteral("TransitionItem"));
    if (!m_transitionViewItem)
        m_transitionViewItem = std::make_shared<TransitionViewItemModel>();
    const bool single = coder.decodeBool(QStringLiteral("IsSinglePhotoTemplate"));
    Tiles tiles = coder.decodeObjects<PhotoItemModel>(QStringLiteral("AllPhotosData"));
    (void)coder.decodeBool(QStringLiteral("SlideOnlyOnePhoto")); // follows from the tiles

    // The segment's photo list is not stored: it is rebuilt from the tiles.
    m_slideLineItem->removeAllPhotoLineItems();
    for (const auto& tile : tiles) {
        if (!tile->photoLineItem()) {
            qCWarning(lcTimeline) << "PhotoTemplateView: a tile without its photo was left out";
            continue;
        }
        if (single && !m_aryPhotoItems.empty()) {
            qCWarning(lcTimeline) << "PhotoTemplateView: a single entry holds one tile; the others were left out";
            break;
        }
        adoptTile(tile);
        m_aryPhotoItems.push_back(tile);
        m_slideLineItem->addPhotoLineItem(tile->photoLineItem());
    }
    setIsSinglePhotoTemplate_(single);
    // This may double the lone photo in the segment's list, or turn a segment of one clip into a
    // single entry. The test below therefore asks the member and not the flag that was read.
    if (!single)
        setSlideOnlyOnePhoto_(m_aryPhotoItems.size() == 1);
    if (m_isSinglePhotoTemplate && !m_aryPhotoItems.empty()) {
        m_photoLineItem = m_aryPhotoItems.front()->photoLineItem();
        // Without a render controller, or when it returns no image, the photo keeps the transition
        // thumbnail it has.
        if (auto* render = g_renderController.load()) {
            const QImage thumb = render->thumbnailWithInformation(m_photoLineItem->transitionRenderInfoDic());
            if (!thumb.isNull())
                m_photoLineItem->updateTransitionThumbnail(CIImage::imageWithQImage(thumb));
        }
    }
}

PhotoTemplateModel::~PhotoTemplateModel()
{
    // Tiles are shared and can outlive the entry, so they must stop reporting to it here.
    for (const auto& tile : m_aryPhotoItems)
        releaseTile(tile);
}

void PhotoTemplateModel::setIsSinglePhotoTemplate_(bool single)
{
    // Keeps three things in step: the tiles' own flag, the one-photo flag, which stays off in
    // single mode, and the photo pointer, which is null in segment mode. The one-photo flag is
    // cleared directly because its setter ignores single entries.
    m_isSinglePhotoTemplate = single;
    for (const auto& tile : m_aryPhotoItems)
        tile->setIsSinglePhoto_(single);
    if (single) {
        m_slideOnlyOnePhoto = false;
        m_photoLineItem = m_aryPhotoItems.empty() ? nullptr : m_aryPhotoItems.front()->photoLineItem();
    } else {
        m_photoLineItem.reset();
    }
}

void PhotoTemplateModel::setSlideOnlyOnePhoto_(bool only)
{
    // Switches a segment in and out of the one-photo state. With one still photo A the slideshow's
    // list becomes [A, A] while the tile list keeps one tile; leaving the state undoes the
    // doubling. The early return keeps a repeated call from adding another reference.
    if (only == m_slideOnlyOnePhoto || m_isSinglePhotoTemplate)
        return;
    m_slideOnlyOnePhoto = only;
    if (only) {
        if (m_aryPhotoItems.size() == 1 && m_aryPhotoItems.front()->isVideoItem()) {
            // A segment left with one clip becomes that clip's single entry.
            m_slideLineItem->setMtAryPhotoLineItems({m_aryPhotoItems.front()->photoLineItem()});
            // This also clears the one-photo flag that was set above, and it sets the photo
            // pointer that single mode answers from.
            setIsSinglePhotoTemplate_(true);
            return;
        }
        if (m_slideLineItem->photoCount() == 1)
            m_slideLineItem->addPhotoLineItem(m_slideLineItem->mtAryPhotoLineItems().front());
        return;
    }
    // Drop the later of a doubled reference, so the list mirrors the tiles again.
    auto photos = m_slideLineItem->mtAryPhotoLineItems();
    // Other photos may have been inserted between the two references by now. If B was added at 1,
    // [A, B, A] finds the match at 0 and 2 and drops the one at 2, leaving [A, B] in tile order.
    for (std::size_t i = 0; i < photos.size(); ++i) {
        for (std::size_t j = photos.size(); j-- > i + 1;) {
            if (photos[j] == photos[i]) {
                photos.erase(photos.begin() + std::ptrdiff_t(j));
                m_slideLineItem->setMtAryPhotoLineItems(photos);
                return;
            }
        }
    }
}

PhotoTemplateEntry PhotoTemplateModel::playData_() const
{
    // Only the item that fits the mode is filled in. An entry without tiles returns the mode flag
    // alone, so a caller has to expect both items to be null.
    PhotoTemplateEntry entry;
    entry.isSinglePhotoTemplate_ = m_isSinglePhotoTemplate;
    if (m_aryPhotoItems.empty())
        return entry;
    if (m_isSinglePhotoTemplate)
        entry.photoLineItem = m_photoLineItem;
    else
        entry.slideLineItem = m_slideLineItem;
    return entry;
}

float PhotoTemplateModel::fShowDuration_() const
{
    // The length of the whole show without its transition. For a segment this is not
    // getDuration(), which gives the base length of one slot.
    if (m_isSinglePhotoTemplate)
        return m_photoLineItem ? usable(m_photoLineItem->motionDuration()) : 0.0f;
    return m_aryPhotoItems.empty() ? 0.0f : usable(m_slideLineItem->slideshowDuration());
}

float PhotoTemplateModel::fTransDuration_() const
{
    // The item may still hold a duration while its transition is switched off, so the switch is
    // asked first and the entry's time then starts directly with the show.
    if (!isContainTransition_())
        return 0;
    if (m_isSinglePhotoTemplate)
        return m_photoLineItem ? usable(m_photoLineItem->transitionDuration()) : 0.0f;
    return usable(m_slideLineItem->transitionDuration());
}

float PhotoTemplateModel::fSlideDuration_() const
{
    // Transition plus show, as the model's renderDuration adds them.
    if (m_aryPhotoItems.empty())
        return 0;
    return fTransDuration_() + fShowDuration_();
}

float PhotoTemplateModel::getDuration() const
{
    // The base length passed to the tiles. For a segment, slotDuration() scales it for the first
    // and last tile and adds the length of a clip.
    if (m_aryPhotoItems.empty())
        return 0;
    if (m_isSinglePhotoTemplate)
        return m_photoLineItem ? usable(m_photoLineItem->motionDuration()) : 0.0f;
    return usable(m_slideLineItem->slideshowMetaDuration());
}

float PhotoTemplateModel::getVideoStartRate() const
{
    if (m_isSinglePhotoTemplate)
        return 0;
    // Only NaN and infinity are filtered; the ratio is not held to 0..1 here.
    const double r = m_slideLineItem->slideshowVideoStartRatio();
    return std::isfinite(r) ? static_cast<float>(r) : 0.0f;
}

QImage PhotoTemplateModel::transThumbnailImage() const
{
    if (m_isSinglePhotoTemplate)
        return m_photoLineItem ? m_photoLineItem->imgTransitionThumb() : QImage();
    return m_slideLineItem->imgTransitionThumb();
}

bool PhotoTemplateModel::isContainTransition_() const
{
    if (m_isSinglePhotoTemplate)
        return m_photoLineItem && m_photoLineItem->isTransitionUsed();
    return m_slideLineItem->isTransitionUsed();
}

void PhotoTemplateModel::setIsContainTransition_(bool contains)
{
    if (m_isSinglePhotoTemplate) {
        if (m_photoLineItem)
            m_photoLineItem->useTransitionOrNot(contains);
    } else {
        m_slideLineItem->useTransitionOrNot(contains);
    }
}

void PhotoTemplateModel::refreshPhotoItemPoint()
{
    if (m_aryPhotoItems.empty())
        return;
    // Tile positions count from the entry's left edge. In a segment with tiles 50.5 and 40 wide,
    // the first sits at 4, the second at trunc(4 + 50.5 + 2) = 56, and the entry becomes 98 + 2 =
    // 100 wide. A single tile 60 wide sits at 2 in an entry of 64. An entry without tiles keeps
    // its old width.
    const double gap = m_isSinglePhotoTemplate ? 0 : 2;
    double x = gap + 2;
    for (const auto& tile : m_aryPhotoItems) {
        Rect f = tile->frame();
        f.origin.x = x;
        tile->setFrame(f);
        x = std::trunc(x + f.size.width + gap);
    }
    m_frame.size.width = x + 2;
}

void PhotoTemplateModel::flushZoomValue()
{
    // The tiles go first because placing them reads their widths.
    for (const auto& tile : m_aryPhotoItems)
        tile->flushZoomValue();
    refreshPhotoItemPoint();
}

void PhotoTemplateModel::flushAllphotoItemDuration(float duration)
{
    for (const auto& tile : m_aryPhotoItems)
        tile->flushShowForDuration(duration);
}

// Seconds that tile i takes within the segment's show. With a base of 4, a first ratio of 0.5 and
// a last ratio of 0.25, three stills take 2, 4 and 1; a clip of 6 seconds in the middle takes 4 +
// 6 = 10. An index past the end gives 0.
double PhotoTemplateModel::slotDuration(std::size_t i) const
{
    const std::size_t n = m_aryPhotoItems.size();
    if (i >= n)
        return 0;
    const double M = m_slideLineItem->slideshowMetaDuration();
    double d = M;
    if (i == 0)
        d = M * m_slideLineItem->slideshowFirstRatio();
    else if (i == n - 1)
        d = M * m_slideLineItem->slideshowLastRatio();
    if (const auto& item = m_aryPhotoItems[i]->photoLineItem(); item && m_aryPhotoItems[i]->isVideoItem())
        d += item->videoLength();
    return usable(d);
}

// Maps a time within the entry to a track position. The transition covers 0 to T and is drawn over
// its own view, and the show covers the next S seconds over the entry's frame. With T = 2, S = 8,
// a transition at 10 that is 20 wide and a single entry at 40 that is 100 wide, t = 1 gives 20 and
// t = 6 gives 40 + 4/8 * 100 = 90.
float PhotoTemplateModel::getXPointForTime(float t) const
{
    const float T = fTransDuration_(), S = fShowDuration_();
    const Rect F = m_frame, R = m_transitionViewItem->frame();
    if (!std::isfinite(t))
        return static_cast<float>(F.origin.x);
    // With no transition only a negative time gets here, and it gives the entry's left edge. With
    // one, a negative time is not clamped and lands left of the transition view.
    if (t < T)
        return T > 0 ? static_cast<float>(R.origin.x + (t / T) * R.size.width) : static_cast<float>(F.origin.x);
    float u = t - T;
    if (u > S)
        return static_cast<float>(F.origin.x + F.size.width);
    // One tile fills the entry, so the show maps evenly over the full width and no slots are
    // needed.
    if (m_isSinglePhotoTemplate || m_slideOnlyOnePhoto) {
        if (!(S > 0))
            return static_cast<float>(F.origin.x);
        return static_cast<float>(F.origin.x + (u / S) * F.size.width);
    }
    const std::size_t n = m_aryPhotoItems.size();
    // Walks the slots, taking each one's length off u until the rest falls inside a slot. That
    // rest, as a share of the slot, is then applied to the tile's width.
    for (std::size_t i = 0; i < n; ++i) {
        const float d = static_cast<float>(slotDuration(i));
        if (d >= u) {
            const Rect tile = m_aryPhotoItems[i]->frame();
            double w = std::trunc(tile.size.width);
            // The last tile is stretched to the entry's right edge, so the end of the show meets
            // the edge and not the margin before it.
            if (i == n - 1)
                w = std::trunc(F.size.width - tile.origin.x);
            // The first tile starts a few pixels in; the start of the show is put on the entry's
            // edge instead.
            if (i == 0 && u <= 0.0001f)
                return static_cast<float>(F.origin.x);
            const float fraction = d > 0 ? static_cast<float>((u / d) * w) : 0.0f;
            return static_cast<float>(F.origin.x + tile.origin.x + fraction);
        }
        u -= d;
    }
    // Reached when the slots add up to slightly less than S, for instance through rounding.
    return static_cast<float>(F.origin.x + F.size.width);
}

// The way back from a track position to a time within the entry, with the transition's length
// included. Positions beyond either end are held to the entry's time, so the result can be used
// without a further clamp on the left.
float PhotoTemplateModel::getTimeForXPoint(float x) const
{
    const float T = fTransDuration_(), S = fShowDuration_();
    const Rect F = m_frame, R = m_transitionViewItem->frame();
    if (!std::isfinite(x))
        return 0;
    // Left of the entry lies the transition. The ratio is clamped, so a point before its view
    // gives 0 and a point between the view and the entry gives T.
    if (x < F.origin.x) {
        if (!(R.size.width > 0) || !(T > 0))
            return 0;
        return static_cast<float>(T * clamp01((x - R.origin.x) / R.size.width));
    }
    if (m_isSinglePhotoTemplate || m_slideOnlyOnePhoto) {
        const double r = F.size.width > 0 ? clamp01((x - F.origin.x) / F.size.width) : 0.0;
        return static_cast<float>(S * r + T);
    }
    const float v = static_cast<float>(x - F.origin.x);
    float s = 0;
    for (std::size_t i = 0; i < m_aryPhotoItems.size(); ++i) {
        const Rect tile = m_aryPhotoItems[i]->frame();
        const float d = static_cast<float>(slotDuration(i));
        // The first tile whose right edge reaches the point takes it. A point in the gap before a
        // later tile gives a small negative share, so its time falls just before that tile's
        // start.
        if (tile.origin.x + tile.size.width >= v) {
            if (tile.size.width > 0)
                s += static_cast<float>(d * (v - tile.origin.x) / tile.size.width);
            // The margin before the first tile would give a negative time: with a tile at 4, 50
            // wide and 2 seconds long, v = 1 yields -0.12, which becomes 0.
            if (s <= 0)
                s = 0;
            return s + T;
        }
        s += d;
    }
    return s + T;
}

void PhotoTemplateModel::adoptTile(const std::shared_ptr<PhotoItemModel>& tile)
{
    tile->setDelegate(this);
    tile->setIsSinglePhoto_(m_isSinglePhotoTemplate);
}

void PhotoTemplateModel::releaseTile(const std::shared_ptr<PhotoItemModel>& tile)
{
    // A tile that another entry has already adopted must keep its new delegate.
    if (tile->delegate() == this)
        tile->setDelegate(nullptr);
}

// Adds one tile per readable file from the position on, a negative one meaning the end. Files that
// fail are skipped without stopping the rest, and the result is true when at least one was added.
bool PhotoTemplateModel::loadPhotosFromPaths(const QStringList& paths, int insertPort)
{
    std::size_t p = insertPort < 0 ? m_aryPhotoItems.size()
                                   : std::min<std::size_t>(std::size_t(insertPort), m_aryPhotoItems.size());
    bool taken = false;
    for (const QString& path : paths) {
        if (m_isSinglePhotoTemplate && !m_aryPhotoItems.empty())
            break; // a single entry holds one photo
        // The kind from the name and the file's header: the copy reads the pixels (once, and
        // reduced) and refuses a picture that does not decode.
        const bool picture = !ToolControl::isVideoFileName(path) && QImageReader(path).canRead();
        float length = 0;
        if (!picture) {
            length = VideoDecoding::loadVideoFromPath(path);
            // Written this way round so that NaN is refused along with negative lengths; a length
            // of 0 passes.
            if (!(length >= 0))
                continue;
        }
        auto tile = std::make_shared<PhotoItemModel>();
        adoptTile(tile);
        const bool loaded = picture ? tile->loadImageFromPath(path) : tile->loadVideoFromPath(path);
        if (!loaded || !tile->photoLineItem())
            continue;
        if (!picture)
            tile->setVideoLength(length);
        if (m_isSinglePhotoTemplate)
            m_photoLineItem = tile->photoLineItem();
        // Both lists take the photo at the same index, which keeps them parallel; advancing p
        // afterwards keeps the files in their given order.
        m_aryPhotoItems.insert(m_aryPhotoItems.begin() + std::ptrdiff_t(p), tile);
        m_slideLineItem->insertPhotoLineItem(tile->photoLineItem(), p);
        ++p;
        taken = true;
    }
    // Has to come before the durations: it can turn the segment into a single entry, and
    // getDuration() then reads a different item.
    applyOnePhotoRuleAfterChange();
    if (taken) {
        flushAllphotoItemDuration(getDuration());
        refreshPhotoItemPoint();
    }
    return taken;
}

void PhotoTemplateModel::insertPhotoItems(const Tiles& tiles, int insertPort)
{
    insertTiles(tiles, insertPort, ChooseInserted::WhenNotEmpty);
}

void PhotoTemplateModel::insertLoadedPhotoItems(const Tiles& tiles, int insertPort)
{
    insertTiles(tiles, insertPort, ChooseInserted::Never);
}

int PhotoTemplateModel::dragInsertPointXDrawLine(float x) const
{
    // The insertion index for a drag, switching at each tile's middle. For a first tile at 4 that
    // is 50 wide the middle is 29, so x = 20 gives 0 and x = 40 gives at least 1. The position
    // counts from the entry's left edge.
    for (std::size_t i = 0; i < m_aryPhotoItems.size(); ++i) {
        const Rect f = m_aryPhotoItems[i]->frame();
        if (f.origin.x + f.size.width / 2 > x)
            return static_cast<int>(i);
    }
    return static_cast<int>(m_aryPhotoItems.size());
}

// Takes dropped tiles from this entry or others and inserts them as one run. All of them are
// removed from their old places first, so the insertion works on a settled list.
void PhotoTemplateModel::dragAcceptPhotoItems(const Tiles& tiles, int insertPort)
{
    int p = insertPort < 0 ? int(m_aryPhotoItems.size()) : insertPort;
    Tiles moving;
    for (const auto& tile : tiles) {
        // A tile named twice would otherwise be taken out and shift the position twice.
        if (!tile || std::find(moving.begin(), moving.end(), tile) != moving.end())
            continue;
        const auto own = std::find(m_aryPhotoItems.begin(), m_aryPhotoItems.end(), tile);
        // Removing a tile left of the drop point moves that point one to the left. In [a, b, c],
        // dropping a at 2 lowers p to 1 and gives [b, a, c]. The index is compared before the
        // removal, which invalidates the iterator.
        if (own != m_aryPhotoItems.end()) {
            // Out of this entry without the one-photo rule: a segment of a clip and a photo would
            // otherwise turn into the clip's single entry half-way through the move.
            if (own - m_aryPhotoItems.begin() < p)
                --p;
            const std::shared_ptr<PhotoItemModel> keep = tile;
            removeTileAndItem(keep);
        } else if (PhotoItemDelegate* source = tile->delegate()) {
            // A tile of another entry leaves through its own delegate, so that entry can put
            // itself in order after the loss.
            source->clearPhotoViewFromView(tile);
        }
        moving.push_back(tile);
    }
    insertTiles(moving, p, ChooseInserted::Always);
}

// The shared insertion for drops, moves and imports. Null tiles, tiles without a photo and tiles
// already here are passed over, and a single entry takes one tile at most.
void PhotoTemplateModel::insertTiles(const Tiles& tiles, int insertPort, ChooseInserted choose)
{
    const std::size_t before = m_aryPhotoItems.size();
    std::size_t p = insertPort < 0 ? before : std::min<std::size_t>(std::size_t(insertPort), before);
    for (const auto& tile : tiles) {
        if (!tile || !tile->photoLineItem())
            continue;
        if (std::find(m_aryPhotoItems.begin(), m_aryPhotoItems.end(), tile) != m_aryPhotoItems.end())
            continue;
        if (m_isSinglePhotoTemplate) {
            if (!m_aryPhotoItems.empty())
                break;
            m_photoLineItem = tile->photoLineItem();
        }
        adoptTile(tile);
        m_aryPhotoItems.insert(m_aryPhotoItems.begin() + std::ptrdiff_t(p), tile);
        m_slideLineItem->insertPhotoLineItem(tile->photoLineItem(), p);
        // The count was taken before the loop, so WhenNotEmpty leaves every tile of a first
        // filling unchosen, including those after the first.
        if (choose == ChooseInserted::Always) {
            tile->onlyChooseTheItem(false);
            photoItemCommandChoose(tile);
        } else if (choose == ChooseInserted::WhenNotEmpty && before > 0) {
            photoItemCommandChoose(tile);
        }
        ++p;
    }
    // These steps run even when nothing went in, because dragAcceptPhotoItems() leaves the rule
    // and the layout after its own removals to them.
    applyOnePhotoRuleAfterChange();
    flushAllphotoItemDuration(getDuration());
    refreshPhotoItemPoint();
}

// Takes the tile out of the lists and the choice but leaves the one-photo rule and the layout to
// the caller, so several removals can share one pass. The argument must not refer to an element of
// the lists edited here, since it is still used after the erasing.
void PhotoTemplateModel::removeTileAndItem(const std::shared_ptr<PhotoItemModel>& tile)
{
    const auto item = tile->photoLineItem();
    auto photos = m_slideLineItem->mtAryPhotoLineItems();
    // Removes every reference to the photo, so a doubled [A, A] ends up empty.
    photos.erase(std::remove(photos.begin(), photos.end(), item), photos.end());
    m_slideLineItem->setMtAryPhotoLineItems(std::move(photos));
    m_aryPhotoItems.erase(std::remove(m_aryPhotoItems.begin(), m_aryPhotoItems.end(), tile), m_aryPhotoItems.end());
    m_aryChoosePhotoItems.erase(std::remove(m_aryChoosePhotoItems.begin(), m_aryChoosePhotoItems.end(), tile),
                                m_aryChoosePhotoItems.end());
    tile->onlyChooseTheItem(false);
    releaseTile(tile);
    if (m_isSinglePhotoTemplate && m_photoLineItem == item)
        m_photoLineItem = m_aryPhotoItems.empty() ? nullptr : m_aryPhotoItems.front()->photoLineItem();
}

void PhotoTemplateModel::applyOnePhotoRuleAfterChange()
{
    // For a single entry the setter returns at once. A segment without tiles counts as not being
    // in the one-photo state.
    if (m_isSinglePhotoTemplate)
        setSlideOnlyOnePhoto_(false);
    else
        setSlideOnlyOnePhoto_(m_aryPhotoItems.size() == 1);
}

void PhotoTemplateModel::clearPhotoViewFromView(const std::shared_ptr<PhotoItemModel>& tile)
{
    // A tile that is not in this entry is ignored, so its delegate and choice are left alone.
    if (!tile || std::find(m_aryPhotoItems.begin(), m_aryPhotoItems.end(), tile) == m_aryPhotoItems.end())
        return;
    // The caller's reference may be an element of the tile list; the copy keeps the tile alive and
    // the reference valid through the erasing.
    const std::shared_ptr<PhotoItemModel> keep = tile;
    removeTileAndItem(keep);
    applyOnePhotoRuleAfterChange();
    refreshPhotoItemPoint();
}

bool PhotoTemplateModel::deleteChosenItem()
{
    if (m_aryChoosePhotoItems.empty())
        return false;
    // Each removal also edits the choice list, so the loop walks a copy.
    const Tiles chosen = m_aryChoosePhotoItems;
    for (const auto& tile : chosen)
        removeTileAndItem(tile);
    applyOnePhotoRuleAfterChange();
    refreshPhotoItemPoint();
    return true;
}

bool PhotoTemplateModel::canAcceptInfoDic(const QVariantMap& info) const
{
    if (m_aryPhotoItems.empty())
        return false;
    if (m_isSinglePhotoTemplate)
        return m_photoLineItem && m_photoLineItem->canAcceptInfoDic(info);
    return m_slideLineItem->canAcceptInfoDic(info);
}

void PhotoTemplateModel::setSlideTemplateDicInfo(const QVariantMap& info)
{
    if (m_aryPhotoItems.empty())
        return;
    if (m_isSinglePhotoTemplate) {
        if (m_photoLineItem)
            m_photoLineItem->updateTheInfoDic(info);
    } else {
        m_slideLineItem->updateTheInfoDic(info);
    }
    // A new template can change the slot length, so the tiles get their durations before they are
    // placed by width.
    flushAllphotoItemDuration(getDuration());
    refreshPhotoItemPoint();
    display(); // the title may have changed
}

void PhotoTemplateModel::setTransTemplateDicInfo(const QVariantMap& info)
{
    if (m_aryPhotoItems.empty())
        return;
    QImage thumb;
    // The picture is made from the new info before it is applied. If none comes back, the old
    // thumbnail stays while the info still changes.
    if (auto* render = g_renderController.load())
        thumb = render->thumbnailWithInformation(info);
    const CIImage picture = thumb.isNull() ? CIImage() : CIImage::imageWithQImage(thumb);
    if (m_isSinglePhotoTemplate) {
        if (m_photoLineItem) {
            if (!picture.isNull())
                m_photoLineItem->updateTransitionThumbnail(picture);
            m_photoLineItem->updateTheInfoDic(info);
        }
    } else {
        if (!picture.isNull())
            m_slideLineItem->updateTransitionThumbnail(picture);
        m_slideLineItem->updateTheInfoDic(info);
    }
    m_transitionViewItem->display();
}

void PhotoTemplateModel::setIsAccept_(bool accept)
{
    m_isAccept = accept;
    m_transitionViewItem->setIsAccept_(accept);
    // In a single entry the tile stands for the whole entry and shows the mark too; in a segment
    // the tiles stay unmarked.
    if (m_isSinglePhotoTemplate && !m_aryPhotoItems.empty())
        m_aryPhotoItems.front()->setIsAccept_(accept);
    display();
}

void PhotoTemplateModel::commandChooseTheItem()
{
    // shared_from_this() requires that a shared_ptr owns the entry, so this and the reports below
    // cannot be used on an entry made on the stack or during construction.
    if (m_delegate)
        m_delegate->templateItemCommandChoose(shared_from_this());
}

void PhotoTemplateModel::shiftChooseTheItem()
{
    if (m_delegate)
        m_delegate->templateItemShiftChoose(shared_from_this());
}

void PhotoTemplateModel::choiceStateDidChange()
{
    // The transition view shows the same choice as its entry.
    m_transitionViewItem->setIsChoose_(isChoose_());
    display();
}

void PhotoTemplateModel::reportChoiceToContainer(bool chosen)
{
    // A null entry reports that the choice was dropped. The false marks a choice of the entry
    // itself, where reportTileChoice() passes true for a choice among its tiles.
    if (m_delegate)
        m_delegate->chooseTemplate(chosen ? shared_from_this() : nullptr, false);
}

void PhotoTemplateModel::choosePhotoItem(const std::shared_ptr<PhotoItemModel>& tile)
{
    // A plain click replaces the whole choice, and a null tile clears it; either way the delegate
    // hears of it.
    m_aryChoosePhotoItems.clear();
    if (tile)
        m_aryChoosePhotoItems.push_back(tile);
    reportTileChoice();
}

void PhotoTemplateModel::photoItemCommandChoose(const std::shared_ptr<PhotoItemModel>& tile)
{
    TimelineChoice::commandChoose(m_aryChoosePhotoItems, tile);
    reportTileChoice();
}

void PhotoTemplateModel::photoItemShiftChoose(const std::shared_ptr<PhotoItemModel>& tile)
{
    TimelineChoice::shiftChoose(m_aryChoosePhotoItems, m_aryPhotoItems, tile);
    reportTileChoice();
}

std::shared_ptr<PhotoItemModel> PhotoTemplateModel::choosePhotoItem() const
{
    // With several tiles chosen there is no single answer, so the result is null, just as with
    // none.
    return m_aryChoosePhotoItems.size() == 1 ? m_aryChoosePhotoItems.front() : nullptr;
}

void PhotoTemplateModel::reportTileChoice()
{
    if (m_delegate)
        m_delegate->chooseTemplate(m_aryChoosePhotoItems.empty() ? nullptr : shared_from_this(), true);
}

bool PhotoTemplateModel::isEditing()
{
    return m_delegate && m_delegate->isEditing();
}

void PhotoTemplateModel::editISelectItem()
{
    if (m_delegate)
        m_delegate->editISelectItem();
}

void PhotoTemplateModel::deleteSelectItem()
{
    if (m_delegate)
        m_delegate->deleteSelectItem();
}

void PhotoTemplateModel::changeTheProject()
{
    if (m_delegate)
        m_delegate->changeTheProject();
}

int PhotoTemplateModel::getTempleLocalNum()
{
    // -1 stands for an entry that is in no track.
    return m_delegate ? m_delegate->getTempleLocalNum(this) : -1;
}

QVariantMap PhotoTemplateModel::getDargDicInfo()
{
    QVariantList positions;
    // Walking the tiles and not the choice gives ascending positions: in [a, b, c], choosing c and
    // then a still yields 0, 2.
    for (std::size_t i = 0; i < m_aryPhotoItems.size(); ++i)
        if (std::find(m_aryChoosePhotoItems.begin(), m_aryChoosePhotoItems.end(), m_aryPhotoItems[i])
            != m_aryChoosePhotoItems.end())
            positions.append(qint64(i));
    return {{QStringLiteral("PhotosGragInfo"), positions},
            {QStringLiteral("TemplateLocalNum"), qint64(getTempleLocalNum())}};
}

QImage PhotoTemplateModel::getDragImage()
{
    return m_dragImageHook ? m_dragImageHook() : QImage();
}

float PhotoTemplateModel::getDragPointX(const std::shared_ptr<PhotoItemModel>& tile)
{
    // The drag picture starts at the first chosen tile; answered in the dragged tile's coordinates.
    if (!tile || m_aryChoosePhotoItems.empty())
        return 0;
    // Chosen tiles at 4 and 56 with the one at 56 dragged give 4 - 56 = -52, so the picture begins
    // 52 to the left of the dragged tile.
    double lo = m_aryChoosePhotoItems.front()->frame().origin.x;
    for (const auto& t : m_aryChoosePhotoItems)
        lo = std::min(lo, t->frame().origin.x);
    return static_cast<float>(lo - tile->frame().origin.x);
}

void PhotoTemplateModel::encodeWithCoder(KeyedArchiver& coder)
{
    // The keys must match those the decoding constructor reads. The single entry's photo pointer
    // is not written, as it is taken from the first tile again on loading.
    coder.encodeObject(QStringLiteral("SlideLineData"), m_slideLineItem);
    coder.encodeObject(QStringLiteral("TransitionItem"), m_transitionViewItem);
    coder.encodeObjects(QStringLiteral("AllPhotosData"), m_aryPhotoItems);
    coder.encodeBool(QStringLiteral("IsSinglePhotoTemplate"), m_isSinglePhotoTemplate);
    coder.encodeBool(QStringLiteral("SlideOnlyOnePhoto"), m_slideOnlyOnePhoto);
}

void PhotoTemplateModel::display() const
{
    // Without a view attached there is no hook, and the call does nothing.
    if (m_displayHook)
        m_displayHook();
}
