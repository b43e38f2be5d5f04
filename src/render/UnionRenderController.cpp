/*
 * Plays one photo item on its own time axis: first the transition from the previous picture, then
 * the motion, whose time starts at the transition's end. Call setupWith() first, then
 * setupTransitionBackground(), as the latter fills the transition renderer made by the former.
 * Motion time passes through an easing curve before it reaches the motion renderer as a ratio.
 */
#include "render/UnionRenderController.h"

#include "model/Globals.h"
#include "model/ImageExtention.h"
#include "model/items/PhotoLineItemVideo.h"
#include "render/MotionRenderer.h"
#include "render/RenderController.h"
#include "render/TransitionRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

QVariantMap withRenderingSize(QVariantMap info, const Size& size)
{
    info.insert(QStringLiteral("RenderingWidth"), size.width);
    info.insert(QStringLiteral("RenderingHeight"), size.height);
    return info;
}

// Real time of the curve at parameter s.
double curveX(const MotionItem::Timing& timing, double s)
{
    const double r = 1 - s;
    return 3 * s * r * r * timing.fadeIn + 3 * s * s * r * (timing.motionEndAt - timing.fadeOut)
           + s * s * s * timing.motionEndAt;
}

} // namespace

UnionRenderController::UnionRenderController(const RenderController* store)
    : m_oRenderController(store ? store : g_renderController.load())
{
}

UnionRenderController::~UnionRenderController() = default;

// The display size stays, but without a motion renderer the next set-up makes a new one even at
// that size.
void UnionRenderController::clear()
{
    m_oPhotoLineItem.reset();
    m_oMotionRenderer.reset();
    m_oTransitionRenderer.reset();
}

void UnionRenderController::setupWith(const std::shared_ptr<PhotoLineItem>& item, const Size& size, int renderType)
{
    // Must be compared before the new size is stored below.
    const bool sameSize = size == m_szDisplaySize;
    m_oPhotoLineItem = item;
    m_szDisplaySize = size;
    m_enumRenderType = renderType;
    if (!m_oPhotoLineItem)
        return;
    const PhotoLineItem& slide = *m_oPhotoLineItem;
    // A motion renderer is kept while the size stays the same; the set-up at the end hands it the
    // new item.
    if (!(sameSize && m_oMotionRenderer)) {
        m_oMotionRenderer = m_oRenderController ? MotionRenderer::motionRenderWithInformation(
                                *m_oRenderController, withRenderingSize(slide.motionRenderInfoDic(), size))
                                                : nullptr;
    }
    // Made anew on each set-up, so its pictures have to be supplied again each time.
    if (slide.isTransitionUsed() && m_oRenderController)
        m_oTransitionRenderer = m_oRenderController->transitionRenderWithInformation(
            withRenderingSize(slide.transitionRenderInfoDic(), size));
    else
        m_oTransitionRenderer.reset();
    if (m_oMotionRenderer)
        m_oMotionRenderer->setupWith(m_oPhotoLineItem, renderType);
}

void UnionRenderController::setupTransitionBackground(const CIImage& background, const CIImage& imageA)
{
    if (!m_oTransitionRenderer)
        return;
    m_oTransitionRenderer->updateBackground(background);
    // The transition leads into the motion's picture at its start.
    const CIImage imageB = m_oMotionRenderer ? m_oMotionRenderer->snapshotCIImageAtTime(0) : CIImage();
    CIImage outgoing = imageA;
    if (outgoing.isNull()) {
        // An empty rectangle when there is no incoming picture either.
        const CIRect rect = imageB.isNull() ? CIRect() : imageB.extent();
        // With no outgoing picture, the transition starts from black cut to the incoming picture's
        // extent.
        outgoing = ImageExtention::imagewithColor(Qt::black).imageByCroppingToRect(rect);
    }
    m_oTransitionRenderer->updateImageA(outgoing);
    m_oTransitionRenderer->updateImageB(imageB);
}

double UnionRenderController::transitionDuration() const
{
    if (!m_oPhotoLineItem)
        return 0;
    const double t = m_oPhotoLineItem->transitionDuration();
    // A negative, infinite or NaN length counts as no transition, so the motion starts at 0.
    return std::isfinite(t) && t > 0 ? t : 0;
}

CIImage UnionRenderController::snapshotImageAtTime(double seconds)
{
    if (!m_oPhotoLineItem || std::isnan(seconds))
        return {};
    const double transition = transitionDuration();
    if (seconds < transition) {
        if (!m_oTransitionRenderer)
            return {};
        // With a 2 s transition, 0.5 s gives 0.25; times before the start are held at 0.
        return m_oTransitionRenderer->snapshotCIImageAtTime(std::clamp(seconds / transition, 0.0, 1.0));
    }
    const double u = seconds - transition;
    if (!m_oMotionRenderer)
        return {};
    // The clip's frame has to be in place before the motion renders. At 5 s with a 2 s transition,
    // it is the frame for 3 s.
    updateVideoFrameAtTime(u);
    return m_oMotionRenderer->snapshotCIImageAtTime(motionRatioAtTime(u));
}

void UnionRenderController::updateVideoFrameAtTime(double seconds)
{
    // The cast gives null for items that are not clips, and those need no frame update.
    const auto* clip = dynamic_cast<const PhotoLineItemVideo*>(m_oPhotoLineItem.get());
    if (clip && m_oMotionRenderer)
        m_oMotionRenderer->updateVideoFrameAtTime(seconds, *clip, m_enumRenderType);
}

double UnionRenderController::motionRatioAtTime(double seconds) const
{
    if (!m_oPhotoLineItem)
        return 0;
    const MotionItem::Timing timing = m_oPhotoLineItem->oMotionItem()->timing();
    const double d = timing.duration;
    // A motion of no length (or of a length that is not a number) stays at its start.
    if (!std::isfinite(d) || d == 0)
        return 0;
    const double ratio = computeTimeFor(timing, seconds) / d;
    return std::isfinite(ratio) ? ratio : 0;
}

// Finds the curve parameter for the time, then evaluates a second Bezier curve with the values 0,
// 0, d and d, which starts and ends slowly. With fades of 1 and an end and duration of 4, 2 s
// gives s = 0.5 and a result of 2, so the ratio is 0.5. From motionEndAt on, the motion stays at
// its end.
double UnionRenderController::computeTimeFor(const MotionItem::Timing& timing, double seconds)
{
    if (seconds >= timing.motionEndAt)
        return timing.duration;
    const double s = getVariableFor(timing, seconds, 0, 1);
    const double d = timing.duration;
    return 3 * d * s * s * (1 - s) + d * s * s * s;
}

// Halves the interval until the curve's time is at or less than 0.01 s above the wanted one; this
// relies on curveX() rising with s. A time just below does not end the search. For 3 s on the
// curve above, 0.5 gives 2 (too low), 0.75 gives about 3.09 (too high), and 0.625 is next.
double UnionRenderController::getVariableFor(const MotionItem::Timing& timing, double seconds, double lower,
                                             double upper)
{
    double s = (lower + upper) / 2;
    for (int i = 0; i < kMaxHalvings; ++i) {
        s = (lower + upper) / 2;
        const double x = curveX(timing, s);
        if (seconds > x)
            lower = s;
        else if (x - seconds < 0.01)
            return s;
        else
            upper = s;
    }
    // When the halvings run out, the last midpoint is the answer, so the loop ends for any timing
    // values.
    return s;
}
