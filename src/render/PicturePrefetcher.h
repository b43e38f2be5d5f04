#pragma once
// Decodes and pre-scales the photos of the entries after the one being rendered into the
// picture cache, so that an export does not stall at each photo change while a large photo is
// decoded. It makes exactly what the motion renderer of a single photo entry would make (the
// same key, cover size and picture, through StillPictures::motionPicture), so it never changes
// what is drawn: a frame finds its picture ready, or waits for the decode in flight instead of
// decoding again, or makes it itself as before. It makes no more entries ahead than the cache's
// byte limit leaves room for beside the ones the renderers hold (aheadFor), so that what it makes is
// not dropped before its frame comes and the cache stays within its limit.
//
// Ownership and threads: one owner (the preview player during an export) makes it, tells it
// from the render thread before each frame where the render is (at(), which never waits for a
// decode), and stops it. stop() and the destructor wake the prefetch thread and join it: that
// waits at most for the one decode in flight, never for the rest. The prefetch thread reads the
// photo track (its published snapshots, as the render thread does) and the entries' photo items
// (read only; nothing edits them while an export runs, the window being modal) and writes only
// into the cache. The track must outlive the prefetcher.
#include "foundation/Geometry.h"
#include "render/PictureCache.h"
#include "render/TimelineSources.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class PhotoLineItem;

class PicturePrefetcher {
public:
    // Entries decoded ahead of the one being rendered.
    static constexpr int kAhead = 2;
    // What is made of each entry ahead (tests replace it); by default its motion picture.
    using Warm = std::function<void(const PhotoLineItem& item)>;

    // Pictures of renderType (0 small, 1 full size) for output frames of outputSize.
    PicturePrefetcher(PhotoTrackSource& track, const Size& outputSize, int renderType,
                      PictureCache& cache = PictureCache::shared(), Warm warm = {});
    ~PicturePrefetcher();
    PicturePrefetcher(const PicturePrefetcher&) = delete;
    PicturePrefetcher& operator=(const PicturePrefetcher&) = delete;

    // The render is at timeline time t. Render thread; cheap until t leaves the current entry.
    void at(float t);
    // Wakes and joins the prefetch thread; nothing is made after it returns.
    void stop();

    const Size& outputSize() const { return outputSize_; }
    int renderType() const { return renderType_; }
    // Entries made so far (each one decode at most).
    int warmed() const;

    // How many entries ahead fit in a cache of byteLimit next to the ones the renderers hold
    // (the current entry, the one before it for its transition, and one set up again), for
    // pictures kept to cover coverSize: kAhead, fewer in a small cache, 0 when none fit.
    static int aheadFor(std::int64_t byteLimit, const Size& coverSize);

private:
    void run();
    // Makes the entries after the one under t; false once stopped.
    bool warmAfter(float t);
    bool stopped();

    PhotoTrackSource& track_;
    const Size outputSize_;
    const int renderType_;
    PictureCache& cache_;
    const Warm warm_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_: the newest render time, whether it is still to be looked at, and the
    // span of the entry last looked at (times inside it need no look).
    float time_ = 0;
    bool pending_ = false;
    float lookedFrom_ = 0;
    float lookedUntil_ = 0;
    bool stop_ = false;
    int warmed_ = 0;
    std::thread worker_;
};
