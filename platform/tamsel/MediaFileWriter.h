#pragma once
// Writes a movie or sound file: a sound track (AAC, or lossless ALAC for scratch mixes that are
// encoded again later) fed with planar float samples, plus streams whose
// packets the caller supplies (a copied picture, or one the caller encodes). The file is written
// under a scratch name beside the destination and renamed into place only when it is complete.
#include "tamsel/FFmpeg.h"
#include "tamsel/SoundCodec.h"

#include <string>

namespace tamsel {

class MediaFileWriter {
public:
    MediaFileWriter() = default;
    ~MediaFileWriter();
    MediaFileWriter(const MediaFileWriter&) = delete;
    MediaFileWriter& operator=(const MediaFileWriter&) = delete;

    // Picks the container from the destination's extension (".m4a", ".mov", ...; ".mov" otherwise).
    bool begin(const std::string& finalPath);
    // True when the container holds sound only (".m4a"): pictures have no place in it.
    bool isAudioOnly() const;

    // Streams, added before start(). Each returns the output stream index, or -1.
    int addCopiedStream(const AVStream* source);
    int addEncodedStream(const AVCodecContext* encoder);
    int addSoundStream(SoundCodec codec);
    // Whether the encoder the caller is about to open must put its headers in the container.
    bool needsGlobalHeader() const;

    bool start();
    // Planar float samples at kSampleRate, kChannels planes.
    bool writeSamples(const float* const* planes, int frames);
    // A packet in timeBase, for the stream index given.
    bool writePacket(AVPacket* packet, int streamIndex, AVRational timeBase);
    // Flushes, closes and renames into place; false (and nothing at the destination) on failure.
    bool finish();
    // Drops the scratch file.
    void abort();

    int64_t samplesWritten() const { return samplesWritten_; }

private:
    bool encodeFrame(AVFrame* frame);
    bool drainEncoder();
    void closeFile();

    std::string finalPath_;
    std::string scratchPath_;
    AVFormatContext* out_ = nullptr;
    bool headerWritten_ = false;
    CodecContextPtr sound_;
    int soundStream_ = -1;
    AudioFifoPtr fifo_;
    FramePtr mixFrame_; // kMixFormat, as read from the fifo
    FramePtr frame_;    // in the encoder's own sample format
    PacketPtr packet_;
    int64_t nextPts_ = 0;
    int64_t samplesWritten_ = 0;
};

} // namespace tamsel
