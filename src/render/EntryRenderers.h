#pragma once
// What the players use of the single-slide and slideshow render controllers. The players own
// one of each through these interfaces, which the real controllers answer through small
// adapters (makeSingleSlideRendering / makeSlideshowRendering); tests hand in fakes.
//
// The players hold the models they set up by shared_ptr, so a model the main thread drops
// during playback stays alive until the next set-up.
#include "foundation/Geometry.h"
#include "picture/CIImage.h"

#include <memory>

class PhotoLineItem;
class SlideLineItem;

// One photo or clip entry: transition, then eased motion.
class SingleSlideRendering {
public:
    virtual ~SingleSlideRendering() = default;
    virtual void clear() = 0;
    virtual void setupWith(const std::shared_ptr<PhotoLineItem>& slide, const Size& size, int renderType) = 0;
    virtual void setupTransitionBackground(const CIImage& background, const CIImage& imageA) = 0;
    // Seconds from the slide's start, its transition included.
    virtual CIImage snapshotImageAtTime(double t) = 0;
};

// One slideshow segment.
class SlideshowRendering {
public:
    virtual ~SlideshowRendering() = default;
    virtual void clear() = 0;
    virtual void setBKeepStandardRatio(bool keep) = 0;
    // Segment time t: seconds from the segment's start, its transition included.
    virtual void setupWith(const std::shared_ptr<SlideLineItem>& segment, const Size& size, int renderType,
                           double t) = 0;
    virtual void setupTransitionBackground(const CIImage& background, const CIImage& imageA) = 0;
    virtual void updateImagesContentAtTime(double t) = 0;
    // The photo time at a slideshow time, with the clip span found last.
    virtual double realRenderTimeAtTime(double slideshowTime) = 0;
    virtual CIImage snapshotImageAtTime(double t) = 0;
};

// The real controllers, bound to g_renderController.
std::unique_ptr<SingleSlideRendering> makeSingleSlideRendering();
std::unique_ptr<SlideshowRendering> makeSlideshowRendering();
