#pragma once
// The picture of one slideshow segment of the photo track at a time from the segment's start:
// first the segment's transition from the previous picture, then the slideshow composition
// animating the segment's photos over its background. Clips play inside their photo's slot
// while the composition holds still. Only the photos the template's index composition reports
// as visible hold pictures.
//
// Time scales, in seconds: segment time t (what callers pass), slideshow time st = max(0, t - T)
// with T the transition's duration, photo time (slideshow time less the time clips have
// played) and template time (photo time / m, m the segment's meta ratio; 0 counts as 1).
//
// No lock of its own: the preview player uses it on the render thread under the photo set-up
// lock. The segment, its photo list as it was at set-up and the renderers are held until
// clear() or the next set-up, so what the track drops meanwhile stays valid here.
#include "foundation/Geometry.h"
#include "picture/CIImage.h"
#include "render/EntryRenderers.h"

#include <QVariantList>
#include <memory>
#include <vector>

class PhotoLineItem;
class PlenvorRenderer;
class RenderController;
class SlideLineItem;
class SlideshowRenderer;
class TransitionRenderer;

class SlideshowRenderController : public SlideshowRendering {
public:
    // Bound to the given template store (not owned); g_renderController when none is given.
    explicit SlideshowRenderController(const RenderController* store = nullptr);
    ~SlideshowRenderController() override;
    SlideshowRenderController(const SlideshowRenderController&) = delete;
    SlideshowRenderController& operator=(const SlideshowRenderController&) = delete;

    const RenderController* oRenderController() const { return m_oRenderController; }
    void setORenderController(const RenderController* store) { m_oRenderController = store; }
    // True: each photo is shown whole on black in 4:3; false: cut to fill 4:3.
    bool bKeepStandardRatio() const { return m_bKeepStandardRatio; }
    void setBKeepStandardRatio(bool keep) override { m_bKeepStandardRatio = keep; }

    // Builds the renderers for a segment at an output size and render type (0 small pictures,
    // 1 full-size) and loads the pictures visible at segment time t.
    void setupWith(const std::shared_ptr<SlideLineItem>& slide, const Size& size, int renderType, double t) override;
    // The transition's background and outgoing picture (none: black of the incoming picture's
    // size). Call after setupWith().
    void setupTransitionBackground(const CIImage& background, const CIImage& imageA) override;
    // Loads the pictures of the photos visible at segment time t and drops the others.
    void updateImagesContentAtTime(double t) override;
    // The photo time at slideshow time st, by the clip span last found.
    double realRenderTimeAtTime(double st) override { return photoTimeAt(st); }
    double photoTimeAt(double st) const;
    // The picture at segment time t. A segment without photos shows its background only.
    CIImage snapshotImageAtTime(double t) override;
    // Drops the segment, the renderers and the pictures.
    void clear() override;

    // Slots: photo i lasts f x P + L(i) of slideshow time, P the per-photo duration, L the clip
    // length, f the first ratio for the first photo, the last ratio for the last (of several), else 1.
    double renderDurationOfIndex(int index) const;
    // The photo whose slot holds slideshow time x (the last slot holds its end too); past the
    // slots the last photo, before them the first; -1 without photos.
    int indexForTime(double x) const;
    // The same walk, but past the slots the photo count.
    int videoIndexForTime(double x) const;
    std::shared_ptr<PhotoLineItem> itemForTime(double x) const;
    // Finds the clip span of the photo at slideshow time st and whether a clip plays there.
    void updateVideoInfoAtTime(double st);
    double slideshowTimeFrom(double t) const;
    // The template's time axis stretch; a value of 0 (or not a number) counts as 1.
    double metaRatio() const;

    const std::shared_ptr<SlideLineItem>& oSlideLineItem() const { return m_oSlideLineItem; }
    const std::vector<std::shared_ptr<PhotoLineItem>>& photos() const { return m_photos; }
    double dTransitionDuration() const { return m_dTransitionDuration; }
    bool bIsDisplayingVideo() const { return m_bIsDisplayingVideo; }
    double dVideoStartTime() const { return m_dVideoStartTime; }
    double dVideoEndTime() const { return m_dVideoEndTime; }
    // The pictures as the composition gets them: one dictionary per photo, "Image" while loaded.
    const QVariantList& mtAryImageDics() const { return m_mtAryImageDics; }
    bool isImageLoaded(int index) const;
    TransitionRenderer* oTransitionRenderer() const { return m_oTransitionRenderer.get(); }
    SlideshowRenderer* oSlideshowRenderer() const { return m_oSlideshowRenderer.get(); }
    PlenvorRenderer* oIndexsRenderer() const { return m_oIndexsRenderer.get(); }

private:
    double perPhotoDuration() const;
    double slotStart(int index) const;
    QVariant stillPicture(const PhotoLineItem& photo, double seconds) const;
    CIImage backgroundOnly() const;

    Size m_szDisplaySize;
    int m_enumRenderType = 0;
    const RenderController* m_oRenderController = nullptr;
    std::shared_ptr<SlideLineItem> m_oSlideLineItem;
    std::vector<std::shared_ptr<PhotoLineItem>> m_photos;
    std::vector<double> m_videoLengths;
    std::unique_ptr<TransitionRenderer> m_oTransitionRenderer;
    std::unique_ptr<SlideshowRenderer> m_oSlideshowRenderer;
    std::unique_ptr<PlenvorRenderer> m_oIndexsRenderer;
    QVariantList m_mtAryImageDics;
    CIImage m_background;
    double m_dTransitionDuration = 0;
    bool m_bKeepStandardRatio = false;
    bool m_bIsDisplayingVideo = false;
    double m_dVideoStartTime = 0;
    double m_dVideoEndTime = 0;
};
