/*
 * Opens a movie file and decodes single pictures from it. After loadMovieFromPath() succeeds,
 * getSourceImageForTime() seeks if needed, passes itself to the movie as provider and returns the
 * picture movieMediaEffectImage() last stored. Both hold mutex_, since they share the movie's
 * position and lastImageTime_.
 */
#include "model/VideoDecoding.h"

#include "model/VCMovie.h"

std::shared_ptr<CXFFMovie> VideoDecoding::movieWithPath(const QString& path)
{
    const std::shared_ptr<VCMovie> wrapper = VCMovie::movieWithPath(path);
    return wrapper ? wrapper->sharedMovie() : nullptr;
}

float VideoDecoding::loadVideoFromPath(const QString& path)
{
    const std::shared_ptr<CXFFMovie> movie = movieWithPath(path);
    if (!movie || movie->videos().empty())
        return -1.0f;
    return static_cast<float>(cx_ff_time_to_double(movie->duration()));
}

bool VideoDecoding::loadMovieFromPath(const QString& path)
{
    std::lock_guard lock(mutex_);
    video_ = movieWithPath(path);
    lastImageTime_ = 0;
    if (!video_)
        return false;
    video_->setExportMovie(true);
    video_->setCurrentTime(0);
    return true;
}

float VideoDecoding::videoLength() const
{
    return video_ ? static_cast<float>(cx_ff_time_to_double(video_->duration())) : 0.0f;
}

CIImage VideoDecoding::getSourceImageForTime(float t)
{
    std::lock_guard lock(mutex_);
    if (!video_)
        return {};
    // videoLength() takes no lock, so it can run here while the non-recursive mutex_ is held. In a
    // 10 s clip, 9.95 becomes 9.7.
    const float length = videoLength();
    if (t >= length - 0.1f)
        t = length - 0.3f;
    // A clip shorter than 0.3 s would ask for a time before its start.
    t = std::max(t, 0.0f);
    const float step = t - static_cast<float>(lastImageTime_);
    const auto ticks = static_cast<int64_t>(t * static_cast<float>(cx_default_time_base()));
    // With the last picture at 2.0, a request for 2.5 decodes on, while 3.0 or 1.9 seeks first.
    if (step < 0.0f || step >= 1.0f)
        video_->setCurrentTime(ticks);
    lastImageTime_ = t;
    video_->decodeImageAtTime(ticks, this);
    return videoFrameImage_;
}

void VideoDecoding::movieMediaEffectImage(CXMovieDecoder*, const CIImage& picture)
{
    videoFrameImage_ = picture;
}

uint8_t* VideoDecoding::movieFormatSize(CXMovieDecoder*, CXFFVideoFormat, size_t size)
{
    // The buffer is reused until another size is asked for; that may move it and end earlier
    // pointers.
    if (imageData_.size() != size)
        imageData_.assign(size, 0);
    return imageData_.data();
}
