#pragma once
// Plays the pan and zoom of one slide once, in real time, for the motion and crop editor: from
// the end of the slide's transition to 0.1 s before the slide's end. It renders on the main
// thread with its own single-slide controller and hands every picture to its delegate.
#include "foundation/RunLoopTimer.h"
#include "model/services/ItemEditServices.h"
#include "render/EntryRenderers.h"

#include <cstdint>
#include <memory>

class PhotoLineItem;

class PreviewMotionControl {
public:
    // With the real single-slide controller.
    PreviewMotionControl();
    explicit PreviewMotionControl(std::unique_ptr<SingleSlideRendering> unionRenderController);
    ~PreviewMotionControl();
    PreviewMotionControl(const PreviewMotionControl&) = delete;
    PreviewMotionControl& operator=(const PreviewMotionControl&) = delete;

    void setDelegate(PreviewMotionControlDelegate* delegate) { delegate_ = delegate; }
    // Sets the controller up for the slide (preview pictures at g_exportSize); none is ignored.
    void setPlayData(const std::shared_ptr<PhotoLineItem>& item);
    void play();
    void stop();
    // The picture at t seconds from the slide's start.
    CIImage getImageForTime(float t);

    // One tick. The delegate may drop this control from previewTheMotionEnd.
    void playProcess();

    float playStartTime() const { return playStartTime_; }
    float playEndTime() const { return playEndTime_; }
    bool isPlaying() const { return timerPlay_ && timerPlay_->isValid(); }

private:
    std::unique_ptr<SingleSlideRendering> unionRenderController_;
    std::shared_ptr<PhotoLineItem> item_;
    std::unique_ptr<RunLoopTimer> timerPlay_;
    float playStartTime_ = 0;
    float playEndTime_ = 0;
    uint64_t startTimeMach_ = 0;
    PreviewMotionControlDelegate* delegate_ = nullptr;
};
