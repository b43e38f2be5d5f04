#pragma once
// Turns one audio clip of the timeline into a sound file of its own: the used range of an opened
// movie, with its fades, written as 44.1 kHz stereo in whole chunks of 1024 sample frames.
#include "corvix/CXFormat.h"
#include "corvix/CXMovieDecoder.h"

#include <QString>

#include <atomic>
#include <functional>

class MusicConverter {
public:
    MusicConverter();
    MusicConverter(const MusicConverter&) = delete;
    MusicConverter& operator=(const MusicConverter&) = delete;

    // The framework's default output format in stereo at 44.1 kHz and 192 kbit/s.
    static CXFFMovieFileOutputFormat defaultFormat();

    // Converts [leftTrimTime, rightTrimTime] (seconds) of the movie with the fades into
    // exportPath, on the caller's thread. The clip's volume is the movie's own (setVolume).
    // True when the file is complete; false, with no file left, when the writer did not start,
    // a chunk could not be written, or the conversion was cancelled.
    bool startConverterMusic(CXMovieDecoder* movie, float leftTrimTime, float rightTrimTime, float fadeInTime,
                             float fadeOutTime, const QString& exportPath);

    // From any thread.
    double progress() const { return progress_.load(); }
    void cancel() { cancel_.store(true); }
    bool isCanceled() const { return cancel_.load(); }
    // A further stop condition tested with the flag once per chunk (the exporter's own cancel,
    // which a new conversion must not forget the way it clears its own flag).
    void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }

    CXFFMovieFileOutputFormat movieFormat() const { return movieFormat_; }
    void setMovieFormat(const CXFFMovieFileOutputFormat& format) { movieFormat_ = format; }
    double convertingTime() const { return convertingTime_.load(); }
    double gap() const { return gap_; }

private:
    bool stopRequested() const { return cancel_.load() || (cancelCheck_ && cancelCheck_()); }

    std::atomic<double> progress_{0.0};
    std::atomic<bool> cancel_{false};
    CXFFMovieFileOutputFormat movieFormat_;
    std::atomic<double> convertingTime_{0.0};
    double gap_ = 0.0;
    std::function<bool()> cancelCheck_;
};
