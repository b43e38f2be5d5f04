#pragma once
// Turns an entry of the photo track and a time into a picture: through the single-slide
// controller for a photo or clip, through the slideshow controller for a segment. Every set-up
// and picture runs inside the lock "playDataInitForPhoto"; the render thread calls it there.
#include "render/EntryRenderers.h"
#include "render/TimelineSources.h"

#include <memory>

class VideoPlayControl {
public:
    // The real controllers, bound to g_renderController.
    VideoPlayControl();
    // Given controllers (either may be none: its pictures are then empty).
    VideoPlayControl(std::unique_ptr<SingleSlideRendering> unionRenderController,
                     std::unique_ptr<SlideshowRendering> slideshowRenderController);
    virtual ~VideoPlayControl();
    VideoPlayControl(const VideoPlayControl&) = delete;
    VideoPlayControl& operator=(const VideoPlayControl&) = delete;

    // Sets the renderers up for an entry; u is the time from the entry's start. The previous
    // entry's last picture becomes the transition's outgoing picture.
    virtual void setDataSource(const PhotoTemplateEntry& entry, const PhotoTemplateEntry& prePhotoItem, float u);
    // The current entry's picture at u seconds from its start.
    virtual CIImage getImageForTime(float u);
    // Drops the renderers' state and the models they hold.
    virtual void clear();

    // Full set-up and picture refresh of the current segment.
    void flushRenderAtTime(float u);
    void flushImageAtTime(float u);

    // The segment position (per-photo durations) at the last full set-up, and the template
    // time (whole seconds) at the last refresh.
    int flushRenderTime() const { return flushRenderTime_; }
    int flushImageTime() const { return flushImageTime_; }

private:
    int renderType() const;
    CIImage lastPictureOf(const PhotoTemplateEntry& entry);
    // (u - T) / P and realRenderTimeAtTime(u - T) / m of the current segment, guarded.
    double segmentPosition(float u) const;
    double templateTime(float u) const;

    std::unique_ptr<SingleSlideRendering> unionRenderController_;
    std::unique_ptr<SlideshowRendering> slideshowRenderController_;
    std::shared_ptr<PhotoLineItem> photoLineItem_;
    std::shared_ptr<SlideLineItem> slideLineItem_;
    int flushRenderTime_ = 0;
    int flushImageTime_ = 0;
};
