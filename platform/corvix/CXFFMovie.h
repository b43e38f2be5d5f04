#pragma once
// A movie opened from a media source: stream lists, exact decoding of pictures and samples, and playback.
#include "corvix/CXMediaSource.h"
#include "corvix/CXMovieDecoder.h"

#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// One stream of a movie; key "source" answers the media source it came from.
struct CXFFStream {
    int index = -1;
    std::shared_ptr<CXMediaSource> source;
    QVariant valueForKey(const QString& key) const;
};

class CXFFMovie : public CXMovieDecoder {
public:
    CXFFMovie();
    ~CXFFMovie() override;
    CXFFMovie(const CXFFMovie&) = delete;
    CXFFMovie& operator=(const CXFFMovie&) = delete;

    // Opens the first media; false (and no streams) when it cannot be read.
    bool openMedias(const std::vector<std::shared_ptr<CXMediaSource>>& medias);

    const std::vector<CXFFStream>& audios() const;
    const std::vector<CXFFStream>& videos() const;
    bool hasAudio() const { return !audios().empty(); }
    int64_t duration() const;
    QSize videoSize() const;

    // While playing: the played position, which runs on past the duration at the end of the stream.
    int64_t currentTime() const override;
    void setCurrentTime(int64_t ticks) override;
    void flushOperation() override;
    void setExportMovie(bool exportMovie) override;
    bool isExportMovie() const;
    void setDisableVideo(bool disable) override;
    void configOutputFormat(const CXFFAudioFormat& format) override;
    CXFFAudioFormat outputFormat() const;
    bool readSample(uint8_t* buffer, int frames) override;

    // Returns after the provider has been called back.
    void decodeImageAtTime(int64_t ticks, CXFFMovieProvider* provider);
    void decodeImageAtTime(int64_t ticks, CXFFMovieProvider* provider, bool waitUntilDone) override;
    int64_t currentVideoMediaMaxTime() const override;

    void play();
    void pause();
    void stop();
    bool isPlay() const;
    void setVolume(float volume);
    float volume() const;
    void setPlayVolume(float volume);
    float playVolume() const;
    // Plays into a sink that consumes samples in real time even where an output device exists.
    static void setUseNullAudioSink(bool useNull);

    // The picture at a time, scaled to size (the video size when empty); seeks first.
    CIImage thumbnailAtTime(int64_t ticks, QSize size);
    void setOutputVideoSize(QSize size);
    // The set output size, or the video size when none is set.
    QSize outputVideoSize() const;
    // Composited over every decoded picture at its own position; the null picture removes it.
    void setWatermark(const CIImage& watermark);
    CIImage watermark() const;
    bool hasWatermark() const;

    // The picture effect keys ("hflip", "rotate", "cropRectString", "outputVideoSizeString", ...) are
    // stored as given and do not change the decoded picture.
    QVariant valueForKey(const QString& key) const;
    void setValueForKey(const QVariant& value, const QString& key);

    // Seeks made by the picture reader so far (diagnostics for tests and benchmarks).
    int videoSeekCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
