#pragma once
// The whole timeline as one input of the encoder: its sound is the mixed sound file, its pictures
// are rendered on demand on the render thread and drawn straight into the encoder's contexts.
#include "corvix/CXFFMovie.h"
#include "export/ExportFrameTap.h"
#include "export/VCConverterInput.h"
#include "model/OperationThreadQueue.h"
#include "picture/CIContext.h"
#include "picture/CIImage.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class VCMovie;

class TimelineOutputMovieDelegate {
public:
    virtual ~TimelineOutputMovieDelegate() = default;
    // The finished picture at a time; called on the render thread.
    virtual CIImage getVideoImageAtTime(double seconds)
    {
        (void)seconds;
        return {};
    }
};

class TimelineOutputMovie : public VCConverterInput, public CXMovieDecoder {
public:
    TimelineOutputMovie(double durationSeconds, TimelineOutputMovieDelegate* delegate);
    // Waits until the render thread has drawn (or skipped) every frame asked of this movie.
    ~TimelineOutputMovie() override;
    TimelineOutputMovie(const TimelineOutputMovie&) = delete;
    TimelineOutputMovie& operator=(const TimelineOutputMovie&) = delete;

    void setAudio(std::shared_ptr<VCMovie> audio) { audio_ = std::move(audio); }
    // Before the encode: shown every picture as it is drawn.
    void setFrameTap(std::shared_ptr<ExportFrameTap> tap) { tap_ = std::move(tap); }
    const std::shared_ptr<VCMovie>& audio() const { return audio_; }
    double durationSeconds() const { return duration_; }

    // VCConverterInput.
    CXMovieDecoder* movie() override { return this; }
    int64_t trimStart() const override { return 0; }
    int64_t trimDuration() const override;
    bool hasAudio() const override;
    bool hasVideo() const override { return true; }

    // CXMovieDecoder: sound requests go to the mixed file, nothing without one.
    void configOutputFormat(const CXFFAudioFormat& format) override;
    void setDisableVideo(bool disable) override;
    void setExportMovie(bool exportMovie) override;
    int64_t currentTime() const override { return 0; }
    void setCurrentTime(int64_t ticks) override;
    void flushOperation() override;
    int64_t currentVideoMediaMaxTime() const override;
    // Queues the frame on the render thread and returns at once. The render thread only builds
    // the picture; the drawing threads of this movie take the frames in turn and evaluate them
    // into the encoder's contexts, two frames at once, while the next ones render; the provider
    // queues them in request order (its frame turns).
    void decodeImageAtTime(int64_t ticks, CXFFMovieProvider* provider, bool waitUntilDone) override;
    bool readSample(uint8_t* buffer, int frames) override;

    CIImage getVideoImageAtTime(double seconds);
    // Draws the picture stretched over the whole context, or black without one.
    void drawPicture(const CIImage& picture, QImage& context);

private:
    CXFFMovie* audioMovie() const;

    TimelineOutputMovieDelegate* delegate_;
    std::shared_ptr<VCMovie> audio_;
    std::shared_ptr<ExportFrameTap> tap_;
    double duration_;
    std::unique_ptr<CIContext> drawer_;
    static constexpr int kDrawThreads = 2;
    OperationThreadQueue drawQueues_[kDrawThreads];
    // Requests handed to the drawing threads, the render thread's own count.
    int64_t built_ = 0;
    // Pictures built on the render thread and not yet drawn: one ready for each drawing thread.
    static constexpr int kMaxBuiltPictures = 2 * kDrawThreads;
    std::mutex builtMutex_;
    std::condition_variable builtDrawn_;
    int builtWaiting_ = 0;
};
