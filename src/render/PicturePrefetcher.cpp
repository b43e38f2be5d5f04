#include "render/PicturePrefetcher.h"

#include "model/items/PhotoLineItem.h"
#include "render/RenderLog.h"
#include "render/StillPictures.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// The renderers hold these besides the entries ahead: the current entry, the one before it
// (drawn under the current one's transition) and one more, set up again after a transition.
constexpr int kHeld = 3;

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

PicturePrefetcher::PicturePrefetcher(PhotoTrackSource& track, const Size& outputSize, int renderType,
                                     PictureCache& cache, Warm warm)
    : track_(track), outputSize_(outputSize), renderType_(renderType), cache_(cache), warm_(std::move(warm)),
      worker_([this] { run(); })
{
}

PicturePrefetcher::~PicturePrefetcher()
{
    stop();
}

void PicturePrefetcher::at(float t)
{
    {
        std::lock_guard lock(mutex_);
        if (stop_ || (t >= lookedFrom_ && t < lookedUntil_))
            return;
        time_ = t;
        pending_ = true;
    }
    wake_.notify_one();
}

void PicturePrefetcher::stop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

int PicturePrefetcher::warmed() const
{
    std::lock_guard lock(mutex_);
    return warmed_;
}

int PicturePrefetcher::aheadFor(std::int64_t byteLimit, const Size& coverSize)
{
    const double entryBytes = PictureCache::countedBytes(coverSize);
    if (!(entryBytes >= 1) || !std::isfinite(entryBytes) || byteLimit <= 0)
        return 0;
    const double fits = std::floor(double(byteLimit) / entryBytes);
    return int(std::clamp(fits - kHeld, 0.0, double(kAhead)));
}

bool PicturePrefetcher::stopped()
{
    std::lock_guard lock(mutex_);
    return stop_;
}

void PicturePrefetcher::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || pending_; });
        if (stop_)
            return;
        pending_ = false;
        const float t = time_;
        lock.unlock();
        const bool going = warmAfter(t);
        lock.lock();
        if (!going)
            return;
    }
}

bool PicturePrefetcher::warmAfter(float t)
{
    PhotoTemplateEntry previous = track_.getPhotoTemplateForTime(t);
    double from = t, until = std::numeric_limits<double>::infinity();
    if (!previous.isNull()) {
        from = double(t) - finiteOr(track_.getTimeForTemplateTime(t), 0);
        // A length that does not reach t (rounding) has the next frame look again.
        until = std::max(from + finiteOr(previous.renderDuration(), 0), double(t));
    }
    {
        std::lock_guard lock(mutex_);
        lookedFrom_ = float(from);
        lookedUntil_ = float(until);
    }
    if (previous.isNull())
        return true;

    double end = until;
    for (int k = 0; k < kAhead; ++k) {
        // The first entry past the end: just after it, or further should rounding land in the
        // same entry again.
        PhotoTemplateEntry next;
        float probe = 0;
        for (double step = 1e-3; step < 2; step *= 4) {
            probe = float(end + step);
            next = track_.getPhotoTemplateForTime(probe);
            if (!(next == previous))
                break;
        }
        if (next.isNull() || next == previous)
            return true;
        const double nextStart = double(probe) - finiteOr(track_.getTimeForTemplateTime(probe), 0);
        end = std::max(nextStart + finiteOr(next.renderDuration(), 0), double(probe));
        previous = next;
        // Only a single photo entry's motion picture is cached; clips and slideshows are left alone.
        if (!next.isSinglePhotoTemplate_ || !next.photoLineItem)
            continue;
        const PhotoLineItem& item = *next.photoLineItem;
        const Size cover = StillPictures::motionCoverSize(item, outputSize_);
        if (k >= aheadFor(cache_.byteLimit(), cover) || StillPictures::motionKey(item, renderType_, cover).isEmpty())
            continue;
        if (stopped())
            return false;
        try {
            if (warm_)
                warm_(item);
            else
                StillPictures::motionPicture(item, renderType_, 0, outputSize_, cache_);
        } catch (const std::exception& e) {
            // The frame that needs the picture makes it itself, and reports what goes wrong there.
            qCWarning(lcRender) << "PicturePrefetcher:" << e.what();
        }
        std::lock_guard lock(mutex_);
        ++warmed_;
    }
    return true;
}
