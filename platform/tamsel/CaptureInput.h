#pragma once
// A capture device opened through libavdevice ("pulse", "alsa", "v4l2", or "lavfi" for the
// virtual sources), decoded frame by frame at the pace of real time.
#include "tamsel/FFmpeg.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace tamsel {

class CaptureInput {
public:
    // nullptr (with a log line) when the device cannot be opened or has no stream of that type.
    // A set quit flag interrupts a blocking read.
    static std::unique_ptr<CaptureInput> open(const std::string& format, const std::string& device, AVMediaType type,
                                              const std::atomic<bool>* quit);

    // The next frame, or nullptr at the end of the source, on an error or when quit is set.
    // Valid until the next call.
    AVFrame* nextFrame();

    const AVStream* stream() const { return input_->streams[index_]; }
    const AVCodecContext* decoder() const { return decoder_.get(); }

private:
    CaptureInput() = default;
    void pace(const AVFrame* frame);
    static int interrupt(void* opaque);

    const std::atomic<bool>* quit_ = nullptr;
    InputFormatPtr input_;
    int index_ = -1;
    CodecContextPtr decoder_;
    PacketPtr packet_;
    FramePtr frame_;
    bool draining_ = false;
    bool paced_ = false;
    std::chrono::steady_clock::time_point wallStart_;
    double mediaStart_ = 0;
};

} // namespace tamsel
