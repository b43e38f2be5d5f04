#pragma once
// The picture of one photo or clip entry of the photo track at a time from the entry's start:
// first its transition from the previous picture, then its pan and zoom on eased timing; a
// clip starts playing when the transition ends.
//
// No lock of its own: the preview player uses it on the render thread under the photo set-up
// lock, the motion preview its own instance on the main thread. The slide and the renderers are
// held until clear() or the next set-up, so a slide the track drops meanwhile stays valid here.
#include "foundation/Geometry.h"
#include "model/items/MotionItem.h"
#include "picture/CIImage.h"
#include "render/EntryRenderers.h"

#include <memory>

class MotionRenderer;
class PhotoLineItem;
class RenderController;
class TransitionRenderer;

class UnionRenderController : public SingleSlideRendering {
public:
    // Bound to the given template store (not owned); g_renderController when none is given.
    explicit UnionRenderController(const RenderController* store = nullptr);
    ~UnionRenderController() override;
    UnionRenderController(const UnionRenderController&) = delete;
    UnionRenderController& operator=(const UnionRenderController&) = delete;

    const RenderController* oRenderController() const { return m_oRenderController; }
    void setORenderController(const RenderController* store) { m_oRenderController = store; }

    // Forgets the slide and drops both renderers.
    void clear() override;
    // Prepares the renderers for a slide at an output size and render type (0 small pictures,
    // 1 full-size). A motion renderer of the same size is kept whatever motion the slide names.
    void setupWith(const std::shared_ptr<PhotoLineItem>& item, const Size& size, int renderType) override;
    // The transition's background and outgoing picture (none: black of the incoming picture's
    // size). Call after setupWith().
    void setupTransitionBackground(const CIImage& background, const CIImage& imageA) override;
    // The picture at seconds from the slide's start, its transition included; nothing without a
    // slide or when the renderer of that phase is missing.
    CIImage snapshotImageAtTime(double seconds) override;

    // The slide's transition duration (0 when it is off or not a positive number).
    double transitionDuration() const;
    // The ratio of the motion shown at seconds after the transition (0 for a motion duration of 0).
    double motionRatioAtTime(double seconds) const;

    // The eased motion time: the pan and zoom follows a cubic Bezier curve through (0, 0),
    // (fade-in, 0), (end-at - fade-out, D), (end-at, D) in the plane (real time, motion time).
    static double computeTimeFor(const MotionItem::Timing& timing, double seconds);
    // The curve parameter s whose real time lies within 0.01 s above seconds, by bisection
    // between lower and upper; it gives up after kMaxHalvings halvings (values that are not
    // numbers never meet the test) and then answers the last midpoint.
    static double getVariableFor(const MotionItem::Timing& timing, double seconds, double lower, double upper);
    static constexpr int kMaxHalvings = 60;

    const std::shared_ptr<PhotoLineItem>& oPhotoLineItem() const { return m_oPhotoLineItem; }
    MotionRenderer* oMotionRenderer() const { return m_oMotionRenderer.get(); }
    TransitionRenderer* oTransitionRenderer() const { return m_oTransitionRenderer.get(); }
    Size szDisplaySize() const { return m_szDisplaySize; }
    int enumRenderType() const { return m_enumRenderType; }

private:
    void updateVideoFrameAtTime(double seconds);

    Size m_szDisplaySize;
    int m_enumRenderType = 0;
    const RenderController* m_oRenderController = nullptr;
    std::shared_ptr<PhotoLineItem> m_oPhotoLineItem;
    std::unique_ptr<MotionRenderer> m_oMotionRenderer;
    std::unique_ptr<TransitionRenderer> m_oTransitionRenderer;
};
