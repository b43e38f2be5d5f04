/*
 * Opens inputs, decoders and resamplers, reporting failure as a null pointer. The steps build on
 * each other: openInput() finds the streams, openDecoder() takes one of them, and makeResampler()
 * reads layout, sample format and rate from the opened decoder. Results sit in owning pointers
 * early, so the later error returns release them.
 */
#include "tamsel/FFmpeg.h"

#include <mutex>

Q_LOGGING_CATEGORY(lcTamsel, "studio.tamsel")

namespace tamsel {

std::string errorText(int err)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

void registerDevices()
{
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

InputFormatPtr openInput(const std::string& url, const char* format, AVDictionary** options)
{
    const AVInputFormat* fmt = nullptr;
    // With a null or empty format, fmt stays null and FFmpeg detects the format itself.
    if (format && *format) {
        registerDevices();
        fmt = av_find_input_format(format);
        if (!fmt) {
            qCWarning(lcTamsel, "Unknown input format %s", format);
            return nullptr;
        }
    }
    AVFormatContext* raw = nullptr;
    int err = avformat_open_input(&raw, url.c_str(), fmt, options);
    // FFmpeg frees the context when opening fails, so ctx takes it over only afterwards.
    if (err < 0) {
        qCWarning(lcTamsel, "Cannot open %s: %s", url.c_str(), errorText(err).c_str());
        return nullptr;
    }
    InputFormatPtr ctx(raw);
    err = avformat_find_stream_info(ctx.get(), nullptr);
    if (err < 0) {
        qCWarning(lcTamsel, "Cannot read the streams of %s: %s", url.c_str(), errorText(err).c_str());
        return nullptr;
    }
    return ctx;
}

CodecContextPtr openDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0)
        return nullptr;
    // Tells the decoder the unit of the packet timestamps, which it needs to adjust them, for
    // instance when it trims samples.
    ctx->pkt_timebase = stream->time_base;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return nullptr;
    return ctx;
}

SwrPtr makeResampler(const AVCodecContext* decoder)
{
    AVChannelLayout inLayout{};
    // A source that names no layout gets the default one for its channel count, and one without a
    // count is taken as mono.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, decoder->ch_layout.nb_channels > 0 ? decoder->ch_layout.nb_channels : 1);
    else
        av_channel_layout_copy(&inLayout, &decoder->ch_layout);
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* raw = nullptr;
    int err = swr_alloc_set_opts2(&raw, &outLayout, kMixFormat, kSampleRate, &inLayout, decoder->sample_fmt,
                                  decoder->sample_rate, 0, nullptr);
    SwrPtr swr(raw);
    // Read now, because the uninit below clears the layout.
    const bool mono = inLayout.nb_channels == 1;
    av_channel_layout_uninit(&inLayout);
    if (err < 0 || !swr)
        return nullptr;
    // A mono voice belongs in both ears at the level it was recorded, not 3 dB down.
    if (mono) {
        // One gain per output channel for the single input: left = 1.0 x mono, right = 1.0 x mono.
        // The matrix has to be set before swr_init().
        const double both[2] = {1.0, 1.0};
        swr_set_matrix(swr.get(), both, 1);
    }
    if (swr_init(swr.get()) < 0)
        return nullptr;
    return swr;
}

} // namespace tamsel
