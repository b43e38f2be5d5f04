#pragma once
// The timeline's preview player. A 1/30 s clock on the main thread computes the play time from
// the monotonic clock, feeds the three audio track players and asks for the picture at that
// time; the picture is rendered on the render thread (OperationThreadQueue::share), where
// waiting requests collapse to the newest time, and handed back to the delegate on the main
// thread. getVideoImageAtTime() is the export's frame source, on the caller's thread.
//
// Threads: the render thread works on a shared core that outlives the player, so a frame still
// queued when the player (or the track's models) go away finds nothing to draw. The current
// entry and clearPlay() are guarded by "playDataInitForPhoto"; the request fields are atomic;
// the render thread never waits for the main thread.
//
// During an export the player decodes the photos of the next entries ahead (PicturePrefetcher):
// the prefetch thread starts with the first export frame and is stopped and joined by
// clearPlay() (which ends every export), by a new photo track and by the player's end.
#include "foundation/RunLoopTimer.h"
#include "model/services/MainWndServices.h"
#include "render/AudioTimeLinePlayControl.h"
#include "render/TimelineSources.h"
#include "render/VideoPlayControl.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class PicturePrefetcher;

// PlayState.
enum PlayState : int { PlayStateIdle = 0, PlayStatePlaying = 1, PlayStatePaused = 2 };

class PlayControl : public AudioTimeLinePlayControlDelegate {
public:
    // With the real render controllers.
    PlayControl();
    // With the given entry renderer (tests).
    explicit PlayControl(std::unique_ptr<VideoPlayControl> videoPlayControl);
    ~PlayControl() override;
    PlayControl(const PlayControl&) = delete;
    PlayControl& operator=(const PlayControl&) = delete;

    // Track controllers, set once by the main window (not owned).
    void setPhotoLineViewController(PhotoTrackSource* track);
    void setMusicLineViewController(MusicTrackSource* track);
    void setPhotoMusicLineView(MusicTrackSource* track);
    void setRecordAudioLineViewController(MusicTrackSource* track);
    void setDelegate(PlayControlDelegate* delegate) { delegate_ = delegate; }
    PlayControlDelegate* delegate() const { return delegate_.load(); }
    // While muted the clock leaves the audio players alone (a seek still moves them).
    void setAudioMute(bool mute) { audioMute_ = mute; }
    bool audioMute() const { return audioMute_; }

    void play();
    void pause();
    void seekPlayTime(float t);

    float playTime() const { return playTime_.load(); }
    int playState() const override { return playState_.load(); }
    float videoConvertedTime() const { return videoConvertedTime_.load(); }

    // Forgets the current entry, so the next picture sets the renderers up anew.
    void clearPlay();
    // The photo track's picture at timeline time t (no text); none past the end.
    CIImage getImageForTime(float t);
    // Export: records t as videoConvertedTime and returns the delegate's composited picture.
    CIImage getVideoImageAtTime(double t);
    // Whether an export decodes the next photos ahead (on unless turned off, to measure it).
    void setPrefetchesPictures(bool on);
    bool prefetchesPictures() const { return prefetchesPictures_.load(); }
    // A prefetch thread is running (between an export's first frame and its clearPlay()).
    bool isPrefetching() const;

    // To the delegate: stores the time, feeds the audio players (unless muted), reports it.
    void flushPlayTime(float t);
    CIImage flushPlayImage(const CIImage& image);

    // One clock tick.
    void playProcess();
    // Asks for the picture at t on the render thread; the newest request wins.
    void flushNewThreadPlayImage(float t);

    AudioTimeLinePlayControl* musicPlayControl() const { return musicPlayControl_.get(); }
    AudioTimeLinePlayControl* photoMusicPlayControl() const { return photoMusicPlayControl_.get(); }
    AudioTimeLinePlayControl* recordAudioPlayControl() const { return recordAudioPlayControl_.get(); }
    bool isClockRunning() const { return playTimer_ && playTimer_->isValid(); }

private:
    struct Core;
    // Render thread: the export frame at t is next.
    void prefetchFor(float t);
    void stopPrefetch();

    std::shared_ptr<Core> core_;
    std::unique_ptr<AudioTimeLinePlayControl> musicPlayControl_;
    std::unique_ptr<AudioTimeLinePlayControl> photoMusicPlayControl_;
    std::unique_ptr<AudioTimeLinePlayControl> recordAudioPlayControl_;
    uint64_t startTimeMach_ = 0;
    std::unique_ptr<RunLoopTimer> playTimer_;
    std::atomic<float> playTime_{0};
    float hadPlayTime_ = 0;
    std::atomic<int> playState_{PlayStateIdle};
    bool audioMute_ = false;
    std::atomic<float> videoConvertedTime_{0};
    std::atomic<PlayControlDelegate*> delegate_{nullptr};
    std::atomic<bool> prefetchesPictures_{true};
    // Made on the render thread, stopped on the main thread; taken before playDataInitForPhoto.
    mutable std::mutex prefetchMutex_;
    std::unique_ptr<PicturePrefetcher> prefetcher_;
};
