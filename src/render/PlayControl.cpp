/*
 * Drives preview playback and renders single frames for export. A 30 Hz timer turns the monotonic
 * clock into a timeline time, passes it to the delegate and audio players, and queues a frame
 * request; the finished picture comes back to the main thread. Export calls getVideoImageAtTime()
 * instead, which renders on the calling thread and keeps a prefetcher informed. Both ways meet in
 * Core::imageForTime() under the play data lock. Where prefetchMutex_ and that lock are both held,
 * prefetchMutex_ is taken first; the reverse order could deadlock.
 */
#include "render/PlayControl.h"

#include "foundation/MainThread.h"
#include "foundation/MonotonicClock.h"
#include "model/Globals.h"
#include "model/OperationThreadQueue.h"
#include "render/FrameRaster.h"
#include "render/PicturePrefetcher.h"
#include "render/PlayDataLocks.h"
#include "render/PlayerTimer.h"

#include <mutex>

// What the render thread works on. Held by shared_ptr by the player and by every queued frame
// request, so a request that runs after the player is gone finds it closed.
struct PlayControl::Core {
    // Guarded by playDataInitForPhoto().
    std::unique_ptr<VideoPlayControl> video;
    // Not owned: the track must stay alive until it is replaced or the player is destroyed.
    PhotoTrackSource* track = nullptr;
    PhotoTemplateEntry current;
    bool closed = false;

    // Written on the main thread, read and cleared on the render thread; a lost race only
    // renders a newer time.
    std::atomic<bool> needFlushCurrentFrameImage{false};
    // Timeline time of the newest request; each new request overwrites it.
    std::atomic<float> getImageTime{0};

    // Main thread only; none once the player is gone.
    PlayControl* owner = nullptr;

    // Finds the entry under timeline time t and draws it at u, the time within that entry. The
    // video player is set up again only when the entry changes, so frames inside one entry skip
    // that work.
    CIImage imageForTime(float t)
    {
        std::lock_guard lock(playDataInitForPhoto());
        if (closed || !track || !video)
            return {};
        const PhotoTemplateEntry entry = track->getPhotoTemplateForTime(t);
        if (entry.isNull())
            return {};
        const float u = track->getTimeForTemplateTime(t);
        if (!(entry == current)) {
            current = entry;
            video->setDataSource(entry, track->getPreTemplateItemForItem(entry), u);
        }
        return video->getImageForTime(u);
    }

    // A queued frame request, on the render thread.
    static void flushCurrentFrameImage(const std::shared_ptr<Core>& core)
    {
        // The first queued request to run takes the flag and draws the newest time; the others
        // find it cleared and return. If three ticks queue up behind a slow frame, one picture is
        // drawn, not three.
        if (!core->needFlushCurrentFrameImage.exchange(false))
            return;
        const CIImage image = playback::rasterizedFrame(core->imageForTime(core->getImageTime.load()));
        // Handed over without waiting: the main thread may itself be waiting for this thread.
        performOnMainThread(
            [core, image] {
                if (core->owner)
                    core->owner->flushPlayImage(image);
            },
            false);
    }
};

PlayControl::PlayControl() : PlayControl(std::make_unique<VideoPlayControl>())
{
}

PlayControl::PlayControl(std::unique_ptr<VideoPlayControl> videoPlayControl)
    : core_(std::make_shared<Core>()), musicPlayControl_(std::make_unique<AudioTimeLinePlayControl>()),
      photoMusicPlayControl_(std::make_unique<AudioTimeLinePlayControl>()),
      recordAudioPlayControl_(std::make_unique<AudioTimeLinePlayControl>())
{
    core_->video = std::move(videoPlayControl);
    core_->owner = this;
    musicPlayControl_->setDelegate(this);
    photoMusicPlayControl_->setDelegate(this);
    recordAudioPlayControl_->setDelegate(this);
}

// The prefetcher goes first because it reads the track. Clearing owner makes pictures already on
// their way to the main thread drop out, and taking the lock waits for a frame being drawn;
// requests still queued then find the core closed.
PlayControl::~PlayControl()
{
    stopPrefetch();
    retireTimer(playTimer_);
    core_->owner = nullptr;
    std::lock_guard lock(playDataInitForPhoto());
    core_->closed = true;
    core_->track = nullptr;
    core_->current = {};
    if (core_->video)
        core_->video->clear();
}

void PlayControl::setPhotoLineViewController(PhotoTrackSource* track)
{
    // The prefetch thread reads the track it was given: it ends before the track changes.
    std::lock_guard prefetchLock(prefetchMutex_);
    prefetcher_.reset();
    std::lock_guard lock(playDataInitForPhoto());
    core_->track = track;
    // Forgotten so that the first frame from the new track sets up the video player again.
    core_->current = {};
}

void PlayControl::setMusicLineViewController(MusicTrackSource* track)
{
    musicPlayControl_->setMusicLineViewController(track);
}

void PlayControl::setPhotoMusicLineView(MusicTrackSource* track)
{
    photoMusicPlayControl_->setMusicLineViewController(track);
}

void PlayControl::setRecordAudioLineViewController(MusicTrackSource* track)
{
    recordAudioPlayControl_->setMusicLineViewController(track);
}

void PlayControl::play()
{
    retireTimer(playTimer_);
    hadPlayTime_ = playTime_.load();
    if (!audioMute_) {
        for (AudioTimeLinePlayControl* player :
             {photoMusicPlayControl_.get(), musicPlayControl_.get(), recordAudioPlayControl_.get()}) {
            // Each audio player is restarted from the same position, so the three begin in step
            // with the picture.
            player->stop();
            player->seekPlayTime(hadPlayTime_);
            player->play();
        }
    }
    playState_ = PlayStatePlaying;
    // Taken after the audio players have started, so the time spent on them does not count as
    // played.
    startTimeMach_ = MonotonicClock::nanoseconds();
    playTimer_ = RunLoopTimer::scheduledTimer(1.0 / 30.0, true, [this](RunLoopTimer&) { playProcess(); });
}

void PlayControl::playProcess()
{
    const uint64_t now = MonotonicClock::nanoseconds();
    const double elapsed = now >= startTimeMach_ ? double(now - startTimeMach_) / 1e9 : 0.0;
    // Computed from the start rather than summed per tick, so late or missed ticks cause no drift:
    // started at 12 s, a tick 0.5 s later gives 12.5 however many came between.
    const float t = float(hadPlayTime_ + elapsed);
    flushPlayTime(t);
    flushNewThreadPlayImage(t);
}

// playTime_ keeps the last tick's time, which play() takes as its new starting point.
void PlayControl::pause()
{
    musicPlayControl_->pause();
    photoMusicPlayControl_->pause();
    recordAudioPlayControl_->pause();
    playState_ = PlayStatePaused;
    retireTimer(playTimer_);
}

void PlayControl::seekPlayTime(float t)
{
    musicPlayControl_->seekPlayTime(t);
    photoMusicPlayControl_->seekPlayTime(t);
    recordAudioPlayControl_->seekPlayTime(t);
    flushPlayTime(t);
    // Moves the base and the clock start together, as the timer may be running. After 5 s of play,
    // a seek to 30 s would otherwise show 35 s at the next tick.
    hadPlayTime_ = playTime_.load();
    startTimeMach_ = MonotonicClock::nanoseconds();
    flushNewThreadPlayImage(t);
}

void PlayControl::flushPlayTime(float t)
{
    PlayControlDelegate* delegate = delegate_.load();
    // Without a delegate, playTime_ keeps its last value and the audio players are not fed.
    if (!delegate)
        return;
    playTime_ = t;
    if (!audioMute_) {
        musicPlayControl_->flushPlaySource(t);
        photoMusicPlayControl_->flushPlaySource(t);
        recordAudioPlayControl_->flushPlaySource(t);
    }
    delegate->flushPlayTime(t);
}

// The delegate may answer with another picture, which getVideoImageAtTime() returns; the preview
// path ignores the answer.
CIImage PlayControl::flushPlayImage(const CIImage& image)
{
    PlayControlDelegate* delegate = delegate_.load();
    return delegate ? delegate->flushPlayImage(image) : image;
}

void PlayControl::flushNewThreadPlayImage(float t)
{
    // The time is stored before the flag, so a request that sees the flag reads this time or a
    // newer one.
    core_->getImageTime = t;
    core_->needFlushCurrentFrameImage = true;
    OperationThreadQueue::share()->addOperation([core = core_] { Core::flushCurrentFrameImage(core); });
}

// Keeps the track, so a later frame can still be drawn; with current forgotten, that frame sets
// its entry up afresh.
void PlayControl::clearPlay()
{
    stopPrefetch();
    std::lock_guard lock(playDataInitForPhoto());
    core_->current = {};
    if (core_->video)
        core_->video->clear();
}

CIImage PlayControl::getImageForTime(float t)
{
    return core_->imageForTime(t);
}

// Draws in the caller's thread and returns the finished frame. The prefetcher is told first, so it
// can decode later photos while this one is drawn.
CIImage PlayControl::getVideoImageAtTime(double t)
{
    videoConvertedTime_ = float(t);
    prefetchFor(float(t));
    return flushPlayImage(getImageForTime(float(t)));
}

// Switching on starts nothing by itself: the prefetcher is made at the next frame of an export.
void PlayControl::setPrefetchesPictures(bool on)
{
    prefetchesPictures_ = on;
    if (!on)
        stopPrefetch();
}

bool PlayControl::isPrefetching() const
{
    std::lock_guard lock(prefetchMutex_);
    return prefetcher_ != nullptr;
}

void PlayControl::prefetchFor(float t)
{
    if (!g_isConverting.load() || !prefetchesPictures_.load())
        return;
    std::lock_guard lock(prefetchMutex_);
    // An export renders the full-size pictures at the export size, as VideoPlayControl does.
    const Size size = g_exportSize();
    // A prefetcher's size is fixed, and its pictures are cached for that size, so a changed export
    // size needs a new one.
    if (prefetcher_ && !(prefetcher_->outputSize() == size))
        prefetcher_.reset();
    if (!prefetcher_) {
        PhotoTrackSource* track = nullptr;
        {
            std::lock_guard playLock(playDataInitForPhoto());
            if (!core_->closed)
                track = core_->track;
        }
        if (!track)
            return;
        // The track is used here after the play data lock is released. It cannot be swapped
        // meanwhile, because setPhotoLineViewController() needs prefetchMutex_, which is still
        // held.
        prefetcher_ = std::make_unique<PicturePrefetcher>(*track, size, 1);
    }
    prefetcher_->at(t);
}

void PlayControl::stopPrefetch()
{
    // Joined under the lock, so no frame starts another one on what is being let go.
    std::lock_guard lock(prefetchMutex_);
    prefetcher_.reset();
}
