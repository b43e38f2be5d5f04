/*
 * Turns a segment time into a picture in two stages: set-up builds the renderers and loads the
 * still pictures in view, then a snapshot asks either the transition renderer or the slideshow
 * composition. Times pass from segment time through slideshow time and photo time to template
 * time. The clip span found by updateVideoInfoAtTime() is shared state that photoTimeAt() reads,
 * so it has to be refreshed for the same slideshow time first. The image list keeps one dictionary
 * per photo, in photo order, and goes to the composition as a whole.
 */
#include "render/SlideshowRenderController.h"

#include "model/Globals.h"
#include "model/ImageExtention.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "render/PlenvorRenderer.h"
#include "render/RenderController.h"
#include "render/SlideshowRenderer.h"
#include "render/StillPictures.h"
#include "render/TransitionRenderer.h"

#include <QVariantMap>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString kImage = QStringLiteral("Image");
const QString kImages = QStringLiteral("Images");

// The dictionary is taken by value, so the caller's stays as it was; sizes already in it are
// replaced.
QVariantMap withRenderingSize(QVariantMap info, const Size& size)
{
    info.insert(QStringLiteral("RenderingWidth"), size.width);
    info.insert(QStringLiteral("RenderingHeight"), size.height);
    return info;
}

// Numbers from archives may be missing (0) or damaged: what is not a number counts as 0.
double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0;
}

// Negative, infinite and NaN values become 0, so a clip length or transition duration taken
// through here cannot move time backwards.
double nonNegative(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0;
}

// The picture stretched from its extent over (0, 0, width, height).
CIImage fittedTo(const CIImage& picture, const Size& size)
{
    const CIRect e = picture.extent();
    // An infinite extent gives no usable scale factor, so such a picture is cropped to the frame
    // instead of stretched.
    if (picture.isNull() || e.isInfinite())
        return picture.imageByCroppingToRect(CIRect(0, 0, size.width, size.height));
    // An empty extent would lead to a division by zero below.
    if (e.isEmpty())
        return {};
    // Moving the corner to the origin first makes the scaled result start there too. A 400 x 300
    // picture at (10, 20) moves to (0, 0) and is scaled by 2 and 2 for an 800 x 600 output. The
    // two factors are independent, so the aspect ratio may change.
    return picture.imageByTranslating(-e.x, -e.y).imageByScaling(size.width / e.width, size.height / e.height);
}

} // namespace

// The global store is read once, here; a later change of it is not followed. If it is null as
// well, setupWith() makes no renderers.
SlideshowRenderController::SlideshowRenderController(const RenderController* store)
    : m_oRenderController(store ? store : g_renderController.load())
{
}

// Defined here because the header only forward-declares the renderer types, and unique_ptr needs
// them complete to delete them.
SlideshowRenderController::~SlideshowRenderController() = default;

// The store, output size, render type and aspect setting are left as they are.
void SlideshowRenderController::clear()
{
    m_oSlideLineItem.reset();
    m_photos.clear();
    m_videoLengths.clear();
    m_oTransitionRenderer.reset();
    m_oSlideshowRenderer.reset();
    m_oIndexsRenderer.reset();
    m_mtAryImageDics.clear();
    m_background = CIImage();
    m_dTransitionDuration = 0;
    m_bIsDisplayingVideo = false;
    m_dVideoStartTime = 0;
    m_dVideoEndTime = 0;
}

void SlideshowRenderController::setupWith(const std::shared_ptr<SlideLineItem>& slide, const Size& size, int renderType,
                                          double t)
{
    const bool keep = m_bKeepStandardRatio;
    // oSlideLineItem() hands out a reference to the field that clear() resets, so reading the
    // argument after that call could find it null.
    std::shared_ptr<SlideLineItem> segmentHeld = slide; // the argument may be our own field
    clear();
    m_bKeepStandardRatio = keep;
    m_oSlideLineItem = std::move(segmentHeld);
    m_szDisplaySize = size;
    m_enumRenderType = renderType;
    if (!m_oSlideLineItem)
        return;
    const SlideLineItem& segment = *m_oSlideLineItem;
    m_photos = segment.mtAryPhotoLineItems();
    // Later code dereferences the entries without a check. The removal comes before the clip
    // lengths are gathered, so that both vectors share the same indexes.
    m_photos.erase(std::remove(m_photos.begin(), m_photos.end(), nullptr), m_photos.end());
    for (const auto& photo : m_photos)
        m_videoLengths.push_back(nonNegative(photo->videoLength()));
    m_dTransitionDuration = nonNegative(segment.transitionDuration());

    if (m_oRenderController) {
        const RenderController& store = *m_oRenderController;
        if (segment.isTransitionUsed())
            m_oTransitionRenderer = store.transitionRenderWithInformation(
                withRenderingSize(segment.transitionRenderInfoDic(), size));
        // One dictionary serves both renderers, so the visible indexes are reported for the same
        // template that is drawn.
        const QVariantMap info = withRenderingSize(segment.oSlideshowItem()->slideshowRenderInfoDic(), size);
        m_oSlideshowRenderer = store.slideshowRendererWithInformation(info);
        m_oIndexsRenderer = store.indexsRenderWithInformation(info);
    }
    // Kept in a field besides being sent to the composition, because backgroundOnly() draws it
    // when there are no photos.
    m_background = fittedTo(segment.oSlideshowBGItem()->backgroundImageOfSize(size), size);
    if (m_oSlideshowRenderer)
        m_oSlideshowRenderer->updateBackground(m_background);
    // The photo count has to be set before the index composition first runs, which happens in the
    // update at the end of this method.
    if (m_oIndexsRenderer)
        m_oIndexsRenderer->setValue(int(m_photos.size()), QStringLiteral("Count"));
    // The update assigns entries by index, so an empty dictionary must stand for each photo
    // beforehand.
    for (std::size_t i = 0; i < m_photos.size(); ++i)
        m_mtAryImageDics.append(QVariantMap());
    updateImagesContentAtTime(t);
}

// During the transition the slideshow stands at its start: with a transition of 2 seconds, segment
// time 1.5 gives 0 and 5 gives 3.
double SlideshowRenderController::slideshowTimeFrom(double t) const
{
    const double st = t - m_dTransitionDuration;
    return st > 0 ? st : 0; // also for a time that is not a number
}

// A damaged duration counts as 0, which leaves slots made of clip lengths alone.
double SlideshowRenderController::perPhotoDuration() const
{
    return m_oSlideLineItem ? finiteOr0(m_oSlideLineItem->slideshowMetaDuration()) : 0;
}

// Callers divide by the result, so 0 and values that are not finite are replaced.
double SlideshowRenderController::metaRatio() const
{
    const double m = m_oSlideLineItem ? m_oSlideLineItem->slideshowMetaRatio() : 1;
    return (m == 0 || !std::isfinite(m)) ? 1 : m;
}

// With 4 seconds per photo, a first ratio of 0.5, a last ratio of 1.5 and three photos, the middle
// one a clip of 3 seconds, the slots last 2, 7 and 6. A sole photo takes the first ratio, since
// index 0 is tested first.
double SlideshowRenderController::renderDurationOfIndex(int index) const
{
    const int n = int(m_photos.size());
    if (index < 0 || index >= n)
        return 0;
    double f = 1;
    if (index == 0)
        f = finiteOr0(m_oSlideLineItem->slideshowFirstRatio());
    else if (index == n - 1)
        f = finiteOr0(m_oSlideLineItem->slideshowLastRatio());
    return f * perPhotoDuration() + m_videoLengths[std::size_t(index)];
}

// Slots lie end to end, so slots of 2, 7 and 6 seconds start at 0, 2 and 9.
double SlideshowRenderController::slotStart(int index) const
{
    double start = 0;
    for (int i = 0; i < index; ++i)
        start += renderDurationOfIndex(i);
    return start;
}

int SlideshowRenderController::indexForTime(double x) const
{
    const int n = int(m_photos.size());
    if (n == 0)
        return -1;
    const int found = videoIndexForTime(x);
    // Past the slots the walk gives the photo count, which would be out of range for the vectors.
    return found >= n ? n - 1 : found;
}

int SlideshowRenderController::videoIndexForTime(double x) const
{
    const int n = int(m_photos.size());
    double start = 0;
    for (int i = 0; i < n; ++i) {
        const double end = start + renderDurationOfIndex(i);
        // Slots exclude their end, so a boundary belongs to the next photo: with slots of 2, 7 and
        // 6, time 2 gives photo 1, 15 still gives photo 2, and 15.1 gives 3.
        if (x >= start && (x < end || (i == n - 1 && x <= end)))
            return i;
        start = end;
    }
    // Comparisons with NaN are false, so NaN gives 0, as a negative time does.
    return x >= 0 ? n : 0;
}

std::shared_ptr<PhotoLineItem> SlideshowRenderController::itemForTime(double x) const
{
    const int i = indexForTime(x);
    return i < 0 ? nullptr : m_photos[std::size_t(i)];
}

// In the first photo's slot the clip starts at once; later ones show a still part first. With 4
// seconds per photo and a video start ratio of 0.5, a 3 second clip in the slot from 2 to 9 spans
// 4 to 7. The last photo uses the last ratio instead, which puts its clip at the very end of the
// slot.
void SlideshowRenderController::updateVideoInfoAtTime(double st)
{
    const int n = int(m_photos.size());
    const int i = indexForTime(st);
    if (i < 0) {
        m_bIsDisplayingVideo = false;
        m_dVideoStartTime = m_dVideoEndTime = 0;
        return;
    }
    double start = slotStart(i);
    if (i > 0) {
        const double ratio = i != n - 1 ? m_oSlideLineItem->slideshowVideoStartRatio()
                                        : m_oSlideLineItem->slideshowLastRatio();
        start += perPhotoDuration() * finiteOr0(ratio);
    }
    const double length = m_videoLengths[std::size_t(i)];
    m_dVideoStartTime = start;
    m_dVideoEndTime = start + length;
    // Both ends are excluded: exactly at the start or end the composition's own time applies, and
    // photoTimeAt() gives the same value from either side.
    m_bIsDisplayingVideo = length > 0 && start < st && st < m_dVideoEndTime;
}

// Takes the clip time already played out of slideshow time. For a clip spanning 4 to 7 with no
// clip before it, 3 stays 3, 5 is held at 4, and 8 becomes 5. In the next photo's slot the whole 3
// seconds are subtracted, so 9 becomes 6 and the axis has no jump.
double SlideshowRenderController::photoTimeAt(double st) const
{
    const int i = indexForTime(st);
    if (i < 0)
        return st;
    double before = 0;
    for (int j = 0; j < i; ++j)
        before += m_videoLengths[std::size_t(j)];
    if (m_bIsDisplayingVideo)
        return m_dVideoStartTime - before;
    if (st <= m_dVideoStartTime)
        return st - before;
    if (st >= m_dVideoEndTime)
        return st - before - m_videoLengths[std::size_t(i)];
    return 0;
}

// An unloaded photo keeps its place as an empty dictionary, so the key decides, not the entry's
// presence.
bool SlideshowRenderController::isImageLoaded(int index) const
{
    if (index < 0 || index >= m_mtAryImageDics.size())
        return false;
    return m_mtAryImageDics[index].toMap().contains(kImage);
}

// When neither form is there the result is an invalid QVariant; the caller then leaves the entry
// empty and tries again at its next update.
QVariant SlideshowRenderController::stillPicture(const PhotoLineItem& photo, double seconds) const
{
    const PictureCache::Entry entry = StillPictures::slideshowPicture(photo, m_enumRenderType, seconds,
                                                                      m_szDisplaySize);
    // The composition takes bitmaps as they are; a lazy picture it would have to draw first.
    if (!entry.bitmap.isNull())
        return entry.bitmap;
    if (!entry.picture.isNull())
        return QVariant::fromValue(entry.picture);
    return {};
}

void SlideshowRenderController::updateImagesContentAtTime(double t)
{
    if (!m_oSlideLineItem)
        return;
    const double st = slideshowTimeFrom(t);
    // Has to come before photoTimeAt(), which relies on the span stored here.
    updateVideoInfoAtTime(st);
    const double templateTime = photoTimeAt(st) / metaRatio();

    // This starting range is empty, so without a usable index no photo counts as visible and
    // loaded ones are dropped.
    int lo = INT_MAX, hi = 0;
    if (m_oIndexsRenderer) {
        // The time goes in as an input value, and the composition must be rendered after that and
        // before its output is read.
        m_oIndexsRenderer->setValue(templateTime, QStringLiteral("Time"));
        m_oIndexsRenderer->renderAtTime(0.0);
        const QVariantMap indexes = m_oIndexsRenderer->valueForOutputKey(QStringLiteral("Indexs")).toMap();
        for (const QVariant& v : indexes) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            // Only finite numbers in range are converted to indexes.
            if (!ok || !std::isfinite(d) || d < INT_MIN || d > INT_MAX)
                continue;
            // Fractions are cut off. Only the lowest and highest index are kept, so reported
            // indexes 1, 2 and 4 also load photo 3.
            const int index = int(d);
            lo = std::min(lo, index);
            hi = std::max(hi, index);
        }
    }

    bool changed = false;
    const int videoIndex = videoIndexForTime(t);
    for (int i = 0; i < int(m_photos.size()); ++i) {
        PhotoLineItem& photo = *m_photos[std::size_t(i)];
        // Set before the picture is made, because the flag is part of the slideshow cache key. A
        // photo already loaded keeps its picture.
        photo.setBKeepStandardRatio(m_bKeepStandardRatio);
        const bool visible = i >= lo && i <= hi;
        const bool loaded = isImageLoaded(i);
        if (!visible && loaded) {
            // The entry is emptied, not removed, so the other photos keep their positions.
            m_mtAryImageDics[i] = QVariantMap();
            changed = true;
        } else if (visible && !loaded) {
            // A clip shows its last frame once the time has passed its slot, else its first.
            double still = 0;
            if (dynamic_cast<const PhotoLineItemVideo*>(&photo))
                still = videoIndex > i ? m_videoLengths[std::size_t(i)] : 0;
            const QVariant picture = stillPicture(photo, still);
            if (picture.isValid()) {
                m_mtAryImageDics[i] = QVariantMap{{kImage, picture}};
                changed = true;
            }
        }
    }
    // The list is sent once after the loop, and only if an entry changed.
    if (changed && m_oSlideshowRenderer)
        m_oSlideshowRenderer->setValue(m_mtAryImageDics, kImages);
}

// Black lies beneath, so transparent parts of the background come out black; cropping last gives
// exactly the output frame.
CIImage SlideshowRenderController::backgroundOnly() const
{
    const CIRect frame(0, 0, m_szDisplaySize.width, m_szDisplaySize.height);
    const CIImage black = ImageExtention::imagewithColor(Qt::black);
    const CIImage picture = m_background.isNull() ? black : ImageExtention::sourceOverImage(m_background, black);
    return picture.imageByCroppingToRect(frame);
}

void SlideshowRenderController::setupTransitionBackground(const CIImage& background, const CIImage& imageA)
{
    if (!m_oTransitionRenderer)
        return;
    m_oTransitionRenderer->updateBackground(background);
    // The incoming picture is the slideshow at template time 0, so the pictures loaded by
    // setupWith() must already be in place.
    CIImage imageB;
    if (m_photos.empty())
        imageB = backgroundOnly();
    else if (m_oSlideshowRenderer)
        imageB = m_oSlideshowRenderer->snapshotCIImageAtTime(0);
    CIImage outgoing = imageA;
    if (outgoing.isNull())
        outgoing = ImageExtention::imagewithColor(Qt::black).imageByCroppingToRect(imageB.isNull() ? CIRect()
                                                                                                   : imageB.extent());
    m_oTransitionRenderer->updateImageA(outgoing);
    m_oTransitionRenderer->updateImageB(imageB);
}

CIImage SlideshowRenderController::snapshotImageAtTime(double t)
{
    if (!m_oSlideLineItem || std::isnan(t))
        return {};
    if (t < m_dTransitionDuration) {
        if (!m_oTransitionRenderer)
            return {};
        // The transition runs on progress, not seconds: with a duration of 2, segment time 0.5
        // gives 0.25. A time before the segment gives 0.
        return m_oTransitionRenderer->snapshotCIImageAtTime(std::clamp(t / m_dTransitionDuration, 0.0, 1.0));
    }
    const double st = slideshowTimeFrom(t);
    updateVideoInfoAtTime(st);
    // Tested before the slideshow renderer, so a segment without photos shows its background even
    // when no composition could be made.
    if (m_photos.empty())
        return backgroundOnly();
    if (m_bIsDisplayingVideo) {
        const int i = indexForTime(st);
        const auto& photo = m_photos[std::size_t(i)];
        if (dynamic_cast<const PhotoLineItemVideo*>(photo.get()) && m_oSlideshowRenderer) {
            // Clip time counts from the start of the span: for a span of 4 to 7, slideshow time 5
            // asks for the frame at 1.
            const double at = st - m_dVideoStartTime;
            const CIImage frame = m_enumRenderType == 1 ? photo->sourceSlideshowCIImageAtTime(at)
                                                        : photo->smallSlideshowCIImageAtTime(at);
            // A frame the decoder cannot give keeps the one shown before.
            if (!frame.isNull()) {
                // The frame replaces the photo's still, and the last one set stays after the clip
                // ends, until the photo leaves the visible range.
                m_mtAryImageDics[i] = QVariantMap{{kImage, QVariant::fromValue(frame)}};
                m_oSlideshowRenderer->setValue(m_mtAryImageDics, kImages);
            }
        }
    }
    if (!m_oSlideshowRenderer)
        return {};
    // Drawn after the frame is handed over; while a clip plays, the template time stays the same
    // and only the picture changes.
    return m_oSlideshowRenderer->snapshotCIImageAtTime(photoTimeAt(st) / metaRatio());
}
