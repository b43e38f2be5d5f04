/*
 * Turns a time within a photo-track entry into a picture. setDataSource() first draws the previous
 * entry's last picture with the same controllers, then sets them up for the new entry and hands
 * that picture over for the transition. From then on getImageForTime() asks the single-slide
 * controller directly for a photo or clip; for a segment it first compares the time with two
 * stored marks to see whether a full set-up or an image refresh is due. At most one of
 * photoLineItem_ and slideLineItem_ is set, and that picks the path.
 */
#include "render/VideoPlayControl.h"

#include "model/Globals.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/SlideLineItem.h"
#include "render/FrameRaster.h"
#include "render/PlayDataLocks.h"
#include "render/PlaybackMath.h"
#include "render/RenderLog.h"

#include <algorithm>
#include <cmath>

using playback::finiteOr;
using playback::safeDivide;
using playback::wholePart;

VideoPlayControl::VideoPlayControl() : VideoPlayControl(makeSingleSlideRendering(), makeSlideshowRendering())
{
}

VideoPlayControl::VideoPlayControl(std::unique_ptr<SingleSlideRendering> unionRenderController,
                                   std::unique_ptr<SlideshowRendering> slideshowRenderController)
    : unionRenderController_(std::move(unionRenderController)),
      slideshowRenderController_(std::move(slideshowRenderController))
{
}

VideoPlayControl::~VideoPlayControl() = default;

int VideoPlayControl::renderType() const
{
    return g_isConverting.load() ? 1 : 0;
}

void VideoPlayControl::clear()
{
    std::lock_guard lock(playDataInitForPhoto());
    if (unionRenderController_)
        unionRenderController_->clear();
    if (slideshowRenderController_)
        slideshowRenderController_->clear();
    photoLineItem_.reset();
    slideLineItem_.reset();
}

// Leaves the controller it used set up for the given entry, so setDataSource() has to call it
// before setting up the new one. It takes no lock itself and relies on the caller's.
CIImage VideoPlayControl::lastPictureOf(const PhotoTemplateEntry& entry)
{
    if (entry.isNull())
        return {};
    const Size size = g_exportSize();
    const double length = finiteOr(entry.renderDuration(), 0);
    if (entry.isSinglePhotoTemplate_) {
        if (!unionRenderController_)
            return {};
        unionRenderController_->setupWith(entry.photoLineItem, size, renderType());
        return unionRenderController_->snapshotImageAtTime(length);
    }
    if (!slideshowRenderController_)
        return {};
    slideshowRenderController_->setupWith(entry.slideLineItem, size, renderType(), length);
    return slideshowRenderController_->snapshotImageAtTime(length);
}

void VideoPlayControl::setDataSource(const PhotoTemplateEntry& entry, const PhotoTemplateEntry& prePhotoItem, float u)
{
    std::lock_guard lock(playDataInitForPhoto());
    if (unionRenderController_)
        unionRenderController_->clear();
    if (slideshowRenderController_) {
        slideshowRenderController_->clear();
        slideshowRenderController_->setBKeepStandardRatio(!g_AutoCrop.load());
    }
    photoLineItem_.reset();
    slideLineItem_.reset();
    if (entry.isNull())
        return;

    // Made once here: the transition draws it on each of its frames.
    const CIImage previous = playback::rasterizedFrame(lastPictureOf(prePhotoItem));
    if (entry.isSinglePhotoTemplate_) {
        // The slideshow controller only served the previous picture: let its pictures go.
        if (!prePhotoItem.isNull() && !prePhotoItem.isSinglePhotoTemplate_ && slideshowRenderController_)
            slideshowRenderController_->clear();
        photoLineItem_ = entry.photoLineItem;
        if (unionRenderController_) {
            unionRenderController_->setupWith(photoLineItem_, g_exportSize(), renderType());
            unionRenderController_->setupTransitionBackground(CIImage(), previous);
        }
        return;
    }
    if (!prePhotoItem.isNull() && prePhotoItem.isSinglePhotoTemplate_ && unionRenderController_)
        unionRenderController_->clear();
    // Stored first, because flushRenderAtTime() does nothing while slideLineItem_ is null.
    slideLineItem_ = entry.slideLineItem;
    flushRenderAtTime(u);
    if (slideshowRenderController_)
        slideshowRenderController_->setupTransitionBackground(CIImage(), previous);
}

// Needs slideLineItem_. With a transition of 1 s and 3 s per photo, u = 10 gives (10 - 1) / 3 = 3.
// During the transition the result is negative, and the callers raise it to 0.
double VideoPlayControl::segmentPosition(float u) const
{
    const double T = finiteOr(slideLineItem_->transitionDuration(), 0);
    // A per-photo duration of 0 gives position 0.
    return safeDivide(double(u) - T, slideLineItem_->slideshowMetaDuration(), 0);
}

double VideoPlayControl::templateTime(float u) const
{
    if (!slideshowRenderController_)
        return 0;
    const double T = finiteOr(slideLineItem_->transitionDuration(), 0);
    const double photoTime = slideshowRenderController_->realRenderTimeAtTime(double(u) - T);
    // A photo time of 12 s at a ratio of 2 gives a template time of 6 s.
    double m = slideLineItem_->slideshowMetaRatio();
    if (m == 0 || !std::isfinite(m))
        m = 1; // an unscaled template time
    return finiteOr(photoTime / m, 0);
}

void VideoPlayControl::flushRenderAtTime(float u)
{
    // setDataSource() and getImageForTime() come here with the lock already held, so it has to be
    // one the same thread can take again.
    std::lock_guard lock(playDataInitForPhoto());
    if (!slideLineItem_)
        return;
    if (slideshowRenderController_)
        slideshowRenderController_->setupWith(slideLineItem_, g_exportSize(), renderType(), u);
    // A full set-up counts as an image refresh too, so both marks move.
    flushRenderTime_ = std::max(0, wholePart(segmentPosition(u)));
    flushImageTime_ = std::max(0, wholePart(templateTime(u)));
}

void VideoPlayControl::flushImageAtTime(float u)
{
    std::lock_guard lock(playDataInitForPhoto());
    if (!slideLineItem_)
        return;
    if (slideshowRenderController_)
        slideshowRenderController_->updateImagesContentAtTime(u);
    flushImageTime_ = std::max(0, wholePart(templateTime(u)));
}

CIImage VideoPlayControl::getImageForTime(float u)
{
    std::lock_guard lock(playDataInitForPhoto());
    if (photoLineItem_)
        return unionRenderController_ ? unionRenderController_->snapshotImageAtTime(u) : CIImage();
    if (!slideLineItem_ || !slideshowRenderController_)
        return {};

    const double p = std::max(0.0, segmentPosition(u));
    // The mark is a whole number: a set-up at position 2.9 stores 2, so the next one comes at 10,
    // not at 10.9. A jump back by 8 or more triggers it as well.
    if (std::fabs(p - flushRenderTime_) >= 8) {
        flushRenderAtTime(u);
        qCInfo(lcRender).noquote() << "flush";
    }
    // Read after the possible set-up, which moves flushImageTime_. With a mark of 4, times from 4
    // up to just below 5 keep the images, while 5.0 and 3.9 both refresh them.
    const double v = std::max(0.0, templateTime(u));
    if (v - flushImageTime_ >= 1 || flushImageTime_ > v)
        flushImageAtTime(u);
    return slideshowRenderController_->snapshotImageAtTime(u);
}
