#pragma once
// One joined file while an export runs: its sound as 44.1 kHz stereo planar float from the chosen
// range, and, when asked, its picture packets shifted to the file's place in the result.
#include "tamsel/FFmpeg.h"
#include "tamsel/VideoJoiner.h"

#include <deque>
#include <memory>
#include <vector>

namespace tamsel {

class JoinSource {
public:
    // nullptr (with a log line) when the file cannot be read or holds nothing to take.
    static std::unique_ptr<JoinSource> open(const VideoJoiner::Track& track, bool takePicture);

    bool hasAudio() const { return audioIndex_ >= 0; }
    bool hasPicture() const { return videoIndex_ >= 0; }

    // First sample of this file in the result.
    int64_t startSample() const { return startSample_; }
    // Expected end in the result, in samples, for progress; may be off or unknown (startSample).
    int64_t expectedEndSample() const { return expectedEnd_; }

    // Up to frames samples into left/right; fewer only when the range or the file has ended.
    int readAudio(float* left, float* right, int frames);

    // The next picture packet (timestamps already in the result's time line), or nullptr at the end.
    AVPacket* peekPicture();
    void popPicture();
    const AVStream* pictureStream() const;
    // The end of the picture taken so far, in seconds of the result.
    double pictureEnd() const { return pictureEnd_; }

private:
    JoinSource() = default;
    bool demuxOne();
    void receiveFrames();
    void resample(const AVFrame* frame);
    void dropSkipped();

    InputFormatPtr input_;
    int audioIndex_ = -1;
    int videoIndex_ = -1;
    CodecContextPtr decoder_;
    SwrPtr swr_;
    AudioFifoPtr fifo_;
    FramePtr frame_;
    PacketPtr packet_;
    std::vector<float> scratch_[kChannels];
    std::deque<PacketPtr> pictures_;
    bool eof_ = false;

    double rangeStart_ = 0;
    double rangeDuration_ = 0;
    double position_ = 0;
    int64_t startSample_ = 0;
    int64_t expectedEnd_ = 0;
    int64_t limit_ = -1; // samples to deliver, -1 until the file ends
    int64_t delivered_ = 0;
    int64_t skip_ = -1;        // samples before the range start still to drop; -1 before the first frame
    int64_t pictureShift_ = 0; // in the picture stream's time base
    double pictureEnd_ = 0;
};

} // namespace tamsel
