#pragma once
// Small RAII owners for the FFmpeg objects the recording framework uses.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QLoggingCategory>
#include <memory>
#include <string>

Q_DECLARE_LOGGING_CATEGORY(lcTamsel)

namespace tamsel {

struct InputFormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct SwsFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct AudioFifoFreer {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFreer>;

inline FramePtr makeFrame()
{
    return FramePtr(av_frame_alloc());
}
inline PacketPtr makePacket()
{
    return PacketPtr(av_packet_alloc());
}

// The sound every file of this framework carries: 44.1 kHz stereo, planar float while mixing.
inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr AVSampleFormat kMixFormat = AV_SAMPLE_FMT_FLTP;

std::string errorText(int err);

// Registers the capture devices once per process.
void registerDevices();

// Opens a media file, or a capture device when format is given; nullptr with a log line on failure.
InputFormatPtr openInput(const std::string& url, const char* format = nullptr, AVDictionary** options = nullptr);

// A decoder for one stream of an opened input; nullptr when there is none for its codec.
CodecContextPtr openDecoder(const AVStream* stream);

// A resampler from the decoder's sound to kSampleRate / kChannels / kMixFormat.
// Mono is spread to both channels at full level.
SwrPtr makeResampler(const AVCodecContext* decoder);

} // namespace tamsel
