#pragma once
// Single pictures out of one video file, for the clips of the photo/video track.
#include "corvix/CXFFMovie.h"
#include "picture/CIImage.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class VideoDecoding : public CXFFMovieProvider {
public:
    // The decoder of a wrapper opened from the path, or null.
    static std::shared_ptr<CXFFMovie> movieWithPath(const QString& path);
    // The length in seconds of a file with at least one video stream, else -1.
    static float loadVideoFromPath(const QString& path);

    // Opens the file for reading pictures; false when it cannot be used.
    bool loadMovieFromPath(const QString& path);
    float videoLength() const;

    // The picture at t seconds, or the null picture. Near the end (within 0.1 s) the picture 0.3 s before
    // the end is shown. Forward steps under a second decode on; a step back or a jump of a second seeks.
    CIImage getSourceImageForTime(float t);
    CIImage getPreviewImageForTime(float t) { return getSourceImageForTime(t); }

    CXFFMovie* video() const { return video_.get(); }
    const CIImage& videoFrameImage() const { return videoFrameImage_; }
    double lastImageTime() const { return lastImageTime_; }
    bool isShowBigImage() const { return isShowBigImage_; }
    void setIsShowBigImage(bool big) { isShowBigImage_ = big; }

    // Provider callbacks.
    void movieMediaEffectImage(CXMovieDecoder* movie, const CIImage& picture) override;
    uint8_t* movieFormatSize(CXMovieDecoder* movie, CXFFVideoFormat format, size_t size) override;
    void movieMediaImage(CXMovieDecoder*, const CIImage&) override {}

private:
    // The clip model asks from the main thread (thumbnails) and the render thread (frames).
    std::mutex mutex_;
    std::shared_ptr<CXFFMovie> video_;
    CIImage videoFrameImage_;
    std::vector<uint8_t> imageData_;
    double lastImageTime_ = 0;
    bool isShowBigImage_ = false;
};
