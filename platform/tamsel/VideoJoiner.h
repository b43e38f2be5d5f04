#pragma once
// Lays media files at positions on one time line and exports the result: every file's sound
// resampled to 44.1 kHz stereo, summed, clamped to [-1, 1] and encoded as AAC (or lossless, for a
// mix that is encoded again later), as long as the latest end; with a whole-file join into a movie,
// the file's picture is copied alongside.
#include "tamsel/HelperCommunication.h"
#include "tamsel/SoundCodec.h"
#include "tamsel/QTTime.h"

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class VideoJoiner {
public:
    struct Track {
        QString path;
        // A number picks that sound track of the file (0 the first) and takes only its sound;
        // none takes the whole file, picture and sound alike.
        std::optional<int> track;
        // The part of the file used; a zero duration means from the range's start to the file's end.
        QTTimeRange range;
        // Where that part starts in the result.
        QTTime position;
    };

    VideoJoiner() = default;
    static std::unique_ptr<VideoJoiner> create() { return std::make_unique<VideoJoiner>(); }

    void join(const QString& path, std::optional<int> track, QTTimeRange range, QTTime position);
    // The files joined so far, in order.
    const std::vector<Track>& tracks() const { return tracks_; }

    void setPath(const QString& path) { path_ = path; }
    const QString& path() const { return path_; }
    void setSoundCodec(tamsel::SoundCodec codec) { soundCodec_ = codec; }
    tamsel::SoundCodec soundCodec() const { return soundCodec_; }

    // Writes the result to path() (".m4a" a sound file, otherwise a ".mov" movie) and returns when it
    // is complete. An unreadable file is skipped with a log line. False, with nothing written, when
    // no file could be read, the path cannot be written, or the export was cancelled.
    bool exportMovie();

    // From any thread: stops a running export (it returns false) and the next one.
    void cancel() { canceled_.store(true); }
    bool isCanceled() const { return canceled_.load(); }

    // From any thread: how far the running export is, 0..1.
    double progress() const { return communication_.progress(); }
    HelperCommunication& helperCommunication() { return communication_; }

private:
    std::vector<Track> tracks_;
    QString path_;
    tamsel::SoundCodec soundCodec_ = tamsel::SoundCodec::Aac;
    std::atomic<bool> canceled_{false};
    HelperCommunication communication_;
};
