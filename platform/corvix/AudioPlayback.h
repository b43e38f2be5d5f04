#pragma once
// Plays samples pulled from a reader: through Qt Multimedia's audio sink when an output device exists,
// otherwise through a null sink that consumes them in real time, so playback behaves the same everywhere.
#include <QIODevice>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QAudioSink;

namespace corvix {

class AudioPlayback {
public:
    // Fills `frames` interleaved float frames; false once the source has nothing more (silence is played).
    using Reader = std::function<bool(uint8_t* buffer, int frames)>;

    AudioPlayback(Reader reader, int sampleRate, int channels, bool forceNullSink);
    ~AudioPlayback();
    AudioPlayback(const AudioPlayback&) = delete;
    AudioPlayback& operator=(const AudioPlayback&) = delete;

    void start();
    void pause();
    // Sample frames played since start.
    int64_t playedFrames() const;
    bool usesNullSink() const { return !sink_; }

private:
    class PullDevice;
    void nullSinkLoop();

    Reader reader_;
    int rate_;
    int channels_;
    std::unique_ptr<PullDevice> device_;
    std::unique_ptr<QAudioSink> sink_;
    bool started_ = false;

    // Null sink.
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool quit_ = false;
    std::atomic<int64_t> consumed_{0};
};

} // namespace corvix
