#pragma once
// The decoding halves of a movie: each opens the file on its own, so seeking or reading one
// never disturbs the other (pictures for the encoder, samples for the encoder, samples for playback).
#include "corvix/CXFormat.h"
#include "corvix/FFmpegPtr.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace corvix {

// What a file holds, found once when a movie opens it.
struct ProbedFile {
    bool ok = false;
    std::vector<int> videoStreams;
    std::vector<int> audioStreams;
    int64_t duration = 0;     // ticks
    int64_t videoEndTime = 0; // ticks: end of the first video stream
    QSize videoSize;          // display size of the first video stream
};
ProbedFile probeFile(const QString& path);

// Opens a file for reading one stream; null when it cannot be opened.
InputContextPtr openInput(const QString& path);

// One stream of a file opened for decoding, the other streams discarded: what both readers share.
class StreamInput {
public:
    bool isOpen() const { return dec_ != nullptr; }

protected:
    bool openStream(const QString& path, int streamIndex, bool video);

    InputContextPtr fmt_;
    CodecContextPtr dec_;
    PacketPtr pkt_;
    int stream_ = -1;
    AVRational tb_{1, 1};
    int64_t startPts_ = 0;
};

// Exact, forward-decoding reader of one video stream.
class VideoStreamDecoder : public StreamInput {
public:
    bool open(const QString& path, int streamIndex);

    // The frame shown at `ticks`: the last frame starting at or before it (the first frame when the time is
    // before it, the last frame past the end). Decodes forward from where the reader stands; seeks only
    // when asked to (seek) or when the time lies before the frame it holds. Null when nothing decodes.
    const AVFrame* frameAt(int64_t ticks);
    // Moves to the key frame at or before `ticks` at the next frameAt.
    void seek(int64_t ticks);
    int seekCount() const { return seekCount_; }

private:
    bool decodeNext(AVFrame* out);
    bool readPacket();
    bool readFromFile();
    bool stillAfterSeek(int64_t target);
    void seekToKey(int64_t target);
    void forgetReplay();
    void doSeek(int64_t ticks);
    int64_t toStream(int64_t ticks) const;
    int64_t ptsOf(const AVFrame* f) const;

    FramePtr cur_, next_, scratch_;
    PacketPtr peeked_; // the key frame a seek found, read first
    bool hasCur_ = false, hasNext_ = false;
    bool inputDone_ = false, decoderDone_ = false;
    int64_t lastPts_ = 0;
    // While frameAt decodes on: its target, and the latest time at or before it of a packet read.
    int64_t skipTarget_ = AV_NOPTS_VALUE;
    int64_t shownUpTo_ = AV_NOPTS_VALUE;
    bool pendingSeek_ = false;
    int64_t pendingSeekTicks_ = 0;
    bool touched_ = false;
    int seekCount_ = 0;
    // A still taken right after a seek drains the decoder instead of waiting for its pipeline to fill.
    // The packets it read are kept and fed again, from the key frame, when decoding goes on from there.
    bool freshSeek_ = false;
    std::vector<PacketPtr> replay_;
    size_t replayPos_ = 0;
    int64_t replayNextPts_ = AV_NOPTS_VALUE; // the first frame after the drained still
};

// Reader of one audio stream, resampled to a chosen interleaved format.
class AudioStreamDecoder : public StreamInput {
public:
    bool open(const QString& path, int streamIndex);

    void setOutputFormat(const CXFFAudioFormat& format);
    CXFFAudioFormat outputFormat() const { return out_; }
    int outputChannels() const { return outChannels_; }
    int bytesPerFrame() const;

    void seek(int64_t ticks);
    // Fills `frames` sample frames; a short last chunk is zero-filled. False at the end or on failure.
    bool read(uint8_t* buffer, int frames);

private:
    bool fillFifo(int frames);
    bool pushFrame(const AVFrame* frame);
    bool ensureResampler(const AVFrame* frame);
    void resetAfterSeek();

    FramePtr frame_;
    SwrPtr swr_;
    AudioFifoPtr fifo_;
    CXFFAudioFormat out_;
    int outChannels_ = 2;
    bool inputDone_ = false, decoderDone_ = false, flushed_ = false;
    bool pendingSeek_ = false;
    int64_t pendingSeekTicks_ = 0;
    int64_t seekTarget_ = 0;
    bool trimPending_ = false;
    std::vector<uint8_t> scratch_;
};

} // namespace corvix
