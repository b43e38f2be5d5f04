/*
 * Plays a reader's samples through one of two back ends, chosen once in the constructor: a
 * QAudioSink that pulls from a QIODevice, or a thread that reads and discards frames at the pace
 * of the steady clock. A non-null sink_ marks the first, and start, pause and playedFrames branch
 * on it. For the thread, mutex_ guards running_ and quit_, which it rechecks about every 10 ms
 * while it plays, and consumed_ is its frame count.
 */
#include "corvix/AudioPlayback.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>

#include <chrono>
#include <cstring>
#include <vector>

namespace corvix {

class AudioPlayback::PullDevice : public QIODevice {
public:
    PullDevice(Reader& reader, int bytesPerFrame) : reader_(reader), bytesPerFrame_(bytesPerFrame) {}

protected:
    qint64 readData(char* data, qint64 maxlen) override
    {
        // Rounds down to whole frames, so a request never splits one: at 8 bytes a frame, maxlen
        // 4100 gives 512 frames and 4096 bytes.
        const int frames = static_cast<int>(maxlen / bytesPerFrame_);
        if (frames <= 0)
            return 0;
        auto* out = reinterpret_cast<uint8_t*>(data);
        if (!reader_(out, frames))
            std::memset(out, 0, static_cast<size_t>(frames) * bytesPerFrame_); // past the end: silence, time runs on
        return static_cast<qint64>(frames) * bytesPerFrame_;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 20; }

private:
    Reader& reader_;
    int bytesPerFrame_;
};

AudioPlayback::AudioPlayback(Reader reader, int sampleRate, int channels, bool forceNullSink)
    : reader_(std::move(reader)), rate_(sampleRate > 0 ? sampleRate : 44100), channels_(channels > 0 ? channels : 2)
{
    // Qt's sink lives on the GUI thread's event loop; elsewhere, or without a device, the null sink plays.
    const bool onGuiThread = QCoreApplication::instance()
                             && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (forceNullSink || !onGuiThread)
        return;
    const QAudioDevice out = QMediaDevices::defaultAudioOutput();
    if (out.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(rate_);
    format.setChannelCount(channels_);
    format.setSampleFormat(QAudioFormat::Float);
    if (!out.isFormatSupported(format))
        return;
    // The device refers to reader_ and the sink pulls from the device; the members are declared in
    // that order, so the sink is destroyed first.
    device_ = std::make_unique<PullDevice>(reader_, channels_ * static_cast<int>(sizeof(float)));
    device_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(out, format);
}

AudioPlayback::~AudioPlayback()
{
    if (sink_)
        sink_->stop();
    {
        // quit_ changes under the mutex so that the thread cannot miss the notification between
        // testing its predicate and going to sleep.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void AudioPlayback::start()
{
    if (sink_) {
        if (!started_)
            sink_->start(device_.get());
        else
            sink_->resume();
        started_ = true;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        running_ = true;
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { nullSinkLoop(); });
    wake_.notify_all();
}

void AudioPlayback::pause()
{
    if (sink_) {
        sink_->suspend();
        return;
    }
    std::lock_guard lock(mutex_);
    running_ = false;
}

int64_t AudioPlayback::playedFrames() const
{
    if (sink_)
        return sink_->processedUSecs() * rate_ / 1000000;
    return consumed_.load();
}

void AudioPlayback::nullSinkLoop()
{
    using clock = std::chrono::steady_clock;
    std::vector<uint8_t> scratch;
    std::unique_lock lock(mutex_);
    while (!quit_) {
        wake_.wait(lock, [this] { return running_ || quit_; });
        if (quit_)
            break;
        // Each resume takes a new time origin and the count so far, so paused time is not counted.
        const clock::time_point resumedAt = clock::now();
        const int64_t base = consumed_.load();
        while (running_ && !quit_) {
            wake_.wait_for(lock, std::chrono::milliseconds(10));
            if (!running_ || quit_)
                break;
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - resumedAt).count();
            // Worked out from the whole time since the resume, so rounding and late wake-ups do
            // not add up: at 44100 Hz, 25 ms after a resume from 0 with 441 frames consumed, 1102
            // - 441 = 661 are due.
            const int64_t due = base + elapsed * rate_ / 1000000 - consumed_.load();
            if (due <= 0)
                continue;
            scratch.resize(static_cast<size_t>(due) * channels_ * sizeof(float));
            // The reader runs unlocked so that pause() need not wait for it.
            lock.unlock();
            reader_(scratch.data(), static_cast<int>(due));
            lock.lock();
            consumed_ += due;
        }
    }
}

} // namespace corvix
