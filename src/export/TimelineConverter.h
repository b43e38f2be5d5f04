#pragma once
// Exports the whole timeline to one movie file: on a background thread it mixes every audio piece
// into one sound file, then hands the encoder a TimelineOutputMovie whose sound is that file and
// whose pictures the delegate renders on the render thread. Started, polled and cancelled from
// the main thread; result() tells a success from a failure and from a cancel.
#include "corvix/CXFormat.h"
#include "export/MusicConverter.h"
#include "export/TimelineOutputMovie.h"
#include "export/TimelineOutputMusicItem.h"
#include "export/VCVideoConverter.h"
#include "model/services/MainWndServices.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class VideoJoiner;

// The delegate (the main window) is the TimelineConverterDelegate of the main window's services.
class TimelineConverter : public VCVideoConverterDelegate, public TimelineOutputMovieDelegate {
public:
    static constexpr const char* kAudioTempPrefix = "CONVERT_AUDIO_TEMP_PATH_PREFIX";
    static constexpr const char* kTempPrefix = "CONVERT_TEMP_PATH_PREFIX";
    // Past this many files the mix is flattened into one.
    static constexpr size_t kMaxJoinedFiles = 20;

    TimelineConverter();
    // Cancels a running export and waits for its threads.
    ~TimelineConverter() override;
    TimelineConverter(const TimelineConverter&) = delete;
    TimelineConverter& operator=(const TimelineConverter&) = delete;

    void setFormat(const CXFFMovieFileOutputFormat& format) { format_ = format; }
    CXFFMovieFileOutputFormat format() const { return format_; }
    void setDelegate(TimelineConverterDelegate* delegate) { delegate_ = delegate; }
    // Before exportToFile: shown the pictures as they are drawn, and closed when the export ends.
    void setFrameTap(std::shared_ptr<ExportFrameTap> tap) { frameTap_ = std::move(tap); }
    TimelineConverterDelegate* delegate() const { return delegate_; }

    // Main thread: starts an export to the path and returns at once. Ignored while one runs.
    void exportToFile(const QString& path);
    // From any thread; harmless after the end.
    void cancel();
    bool isCanceled() const { return isCancel_.load(); }
    bool isConvertFinished() const { return !joinerHeld_.load() && !encoderHeld_.load(); }
    double progress() const;
    double audioProgress() const;

    // None before the first export and while one runs.
    VCConvertResult result() const { return result_.load(); }
    QString errorMessage() const;
    QString outputPath() const { return outputPath_; }

    // VCVideoConverterDelegate: drops the joiner and the encoder and removes the scratch folders.
    void converterDidFinished(VCVideoConverter* converter) override;
    static void clearTempResource();

    // Forwarders to the delegate.
    double videoDuration();
    CIImage getVideoImageAtTime(double seconds) override;
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> getMusicItemArrays();

    // The mix (background thread): every piece converted and laid at its start, the filler at 0,
    // exported to outputPath. True when a sound file was written. A piece that opens but cannot
    // be converted, or a mix of pieces that cannot be written, ends it with mixError set.
    bool extractAudioFromTimeline(const QString& outputPath);
    void addAudio(const QString& path, VideoJoiner& joiner, double start);
    void addMovie(const QString& path, VideoJoiner& joiner, double start);
    QString mixError() const;
    // The joiner of the running mix (tests inspect it after extractAudioFromTimeline).
    VideoJoiner* audioJoiner() const;

    // How long the last export's encoder waited for pictures, in seconds.
    double pictureWaitSeconds() const { return pictureWaitSeconds_.load(); }

    double allAudioTime() const { return allAudioTime_.load(); }
    double convertedAudioTime() const { return convertedAudioTime_.load(); }
    double convertingAudioTime() const { return convertingAudioTime_.load(); }
    MusicConverter& musicConverter() { return musicConverter_; }
    std::shared_ptr<VCVideoConverter> videoConverter() const;

    // The filler joined at the start of every mix; empty when the resource is missing.
    static QString fillerPath();

private:
    void mixAndStart(std::shared_ptr<TimelineOutputMovie> movie, QString soundPath);
    void startEncoder(const std::shared_ptr<TimelineOutputMovie>& movie);
    void finishWithoutEncoding(VCConvertResult result, const QString& message);
    void setJoiner(std::unique_ptr<VideoJoiner> joiner);
    bool flatten(const QString& piecePath);
    void setError(const QString& message);
    void setMixError(const QString& message);

    std::atomic<double> allAudioTime_{0};
    std::atomic<double> convertedAudioTime_{0};
    std::atomic<double> convertingAudioTime_{0};
    std::atomic<double> videoGenerateProgress_{0};
    std::atomic<bool> hasVideo_{false};
    std::atomic<bool> hasAudio_{false};
    std::atomic<bool> isCancel_{false};
    std::atomic<double> pictureWaitSeconds_{0};

    mutable std::mutex joinerMutex_;
    std::unique_ptr<VideoJoiner> audioJoiner_;
    std::atomic<bool> joinerHeld_{false};

    MusicConverter musicConverter_;
    TimelineConverterDelegate* delegate_ = nullptr;
    // Set and dropped on the main thread; cancel and progress may read it from elsewhere.
    mutable std::mutex encoderMutex_;
    std::shared_ptr<VCVideoConverter> videoConverter_;
    std::atomic<bool> encoderHeld_{false};
    CXFFMovieFileOutputFormat format_;
    std::shared_ptr<ExportFrameTap> frameTap_;

    QString outputPath_;
    std::atomic<VCConvertResult> result_{VCConvertResult::None};
    mutable std::mutex errorMutex_;
    QString errorMessage_;
    QString mixError_;
    // Audio pieces converted and joined by the running mix.
    std::atomic<int> piecesMixed_{0};

    std::thread mixThread_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};
