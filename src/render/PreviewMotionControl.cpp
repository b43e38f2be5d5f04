/*
 * Drives one slide's preview from a 20 ms timer. setPlayData() fixes the time range and prepares
 * the renderer, play() notes the start, and each tick turns the elapsed clock time into a slide
 * time whose picture goes to the delegate. As time is not counted in ticks, a late tick skips
 * ahead instead of slowing the motion.
 */
#include "render/PreviewMotionControl.h"

#include "foundation/MonotonicClock.h"
#include "model/Globals.h"
#include "model/items/PhotoLineItem.h"
#include "render/PlaybackMath.h"
#include "render/PlayerTimer.h"

using playback::finiteOr;

PreviewMotionControl::PreviewMotionControl() : PreviewMotionControl(makeSingleSlideRendering())
{
}

PreviewMotionControl::PreviewMotionControl(std::unique_ptr<SingleSlideRendering> unionRenderController)
    : unionRenderController_(std::move(unionRenderController))
{
}

PreviewMotionControl::~PreviewMotionControl()
{
    // The timer's callback holds this pointer, so it must not fire after the control is gone.
    retireTimer(timerPlay_);
}

void PreviewMotionControl::setPlayData(const std::shared_ptr<PhotoLineItem>& item)
{
    if (!item)
        return;
    item_ = item;
    // transitionDuration() is 0 when the transition is not used.
    playStartTime_ = float(finiteOr(item->transitionDuration(), 0));
    playEndTime_ = float(finiteOr(item->renderDuration(), 0));
    if (unionRenderController_) {
        unionRenderController_->setupWith(item, g_exportSize(), 0);
        unionRenderController_->setupTransitionBackground(CIImage(), CIImage());
    }
}

void PreviewMotionControl::play()
{
    retireTimer(timerPlay_);
    startTimeMach_ = MonotonicClock::nanoseconds();
    timerPlay_ = RunLoopTimer::scheduledTimer(0.02, true, [this](RunLoopTimer&) { playProcess(); });
}

void PreviewMotionControl::stop()
{
    retireTimer(timerPlay_);
}

CIImage PreviewMotionControl::getImageForTime(float t)
{
    return unionRenderController_ ? unionRenderController_->snapshotImageAtTime(t) : CIImage();
}

void PreviewMotionControl::playProcess()
{
    const uint64_t now = MonotonicClock::nanoseconds();
    const double elapsed = now >= startTimeMach_ ? double(now - startTimeMach_) / 1e9 : 0.0;
    const float t = float(elapsed + playStartTime_);
    // With a 1 s transition and a render duration of 5 s, t starts at 1 and the preview ends at
    // the first tick from 4.9 on.
    if (t >= playEndTime_ - 0.1f) {
        stop();
        if (delegate_)
            delegate_->previewTheMotionEnd(); // may destroy this control: nothing after it
        return;
    }
    if (delegate_)
        delegate_->showPlayImage(getImageForTime(t));
}
