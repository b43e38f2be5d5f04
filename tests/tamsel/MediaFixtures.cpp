/*
 * decode() opens a file, notes the codec details of its streams, then reads it packet by packet.
 * Sound packets go through the decoder into two float vectors, and picture packets are only
 * counted, never decoded. A file that does not open gives a Decoded with opened false and the
 * other fields at their defaults.
 */
#include "MediaFixtures.h"

#include "tamsel/FFmpeg.h"

#include <QFile>
#include <cmath>
#include <cstring>

namespace fixtures {

namespace {

// The coders' chatter drowns the test output.
const bool quietLibraries = [] {
    // Runs during static initialisation, and the level holds for the whole process.
    av_log_set_level(AV_LOG_ERROR);
    return true;
}();

} // namespace

std::vector<float> concat(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Decoded decode(const QString& path)
{
    Decoded d;
    // The "file:" prefix keeps a name with colons, such as one holding a time, from being read as
    // a protocol.
    auto input = tamsel::openInput("file:" + path.toStdString());
    if (!input)
        return d;
    d.opened = true;
    AVFormatContext* ctx = input.get();
    const int a = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    int v = -1;
    // With several picture streams the last one wins.
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            v = static_cast<int>(i);
    if (v >= 0) {
        d.videoCodec = avcodec_get_name(ctx->streams[v]->codecpar->codec_id);
        // An unknown duration is negative in FFmpeg, and videoSeconds then stays 0.
        if (ctx->streams[v]->duration > 0)
            d.videoSeconds = static_cast<double>(ctx->streams[v]->duration) * av_q2d(ctx->streams[v]->time_base);
    }
    tamsel::CodecContextPtr dec;
    if (a >= 0) {
        const AVCodecParameters* par = ctx->streams[a]->codecpar;
        d.audioCodec = avcodec_get_name(par->codec_id);
        d.sampleRate = par->sample_rate;
        d.channels = par->ch_layout.nb_channels;
        dec = tamsel::openDecoder(ctx->streams[a]);
    }
    auto pkt = tamsel::makePacket();
    auto frame = tamsel::makeFrame();
    // Empties the decoder of finished frames. Mono sound is copied to both sides, and a sample
    // format not handled here yields zeros, so the length stays right.
    auto take = [&] {
        while (avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
            const int n = frame->nb_samples;
            const int ch = frame->ch_layout.nb_channels;
            for (int i = 0; i < n; ++i) {
                float l = 0, r = 0;
                if (frame->format == AV_SAMPLE_FMT_FLTP) {
                    l = reinterpret_cast<float*>(frame->extended_data[0])[i];
                    r = reinterpret_cast<float*>(frame->extended_data[ch > 1 ? 1 : 0])[i];
                } else if (frame->format == AV_SAMPLE_FMT_FLT) {
                    // Packed samples alternate between channels: in stereo, frame 3 is at 6 and 7.
                    l = reinterpret_cast<float*>(frame->data[0])[i * ch];
                    r = reinterpret_cast<float*>(frame->data[0])[i * ch + (ch > 1 ? 1 : 0)];
                } else if (frame->format == AV_SAMPLE_FMT_S16P) {
                    // Scales 16-bit samples to -1 up to just under 1.
                    l = reinterpret_cast<int16_t*>(frame->extended_data[0])[i] / 32768.0f;
                    r = reinterpret_cast<int16_t*>(frame->extended_data[ch > 1 ? 1 : 0])[i] / 32768.0f;
                }
                d.left.push_back(l);
                d.right.push_back(r);
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(ctx, pkt.get()) >= 0) {
        if (pkt->stream_index == a && dec) {
            avcodec_send_packet(dec.get(), pkt.get());
            take();
        } else if (pkt->stream_index == v) {
            ++d.videoPackets;
        }
        av_packet_unref(pkt.get());
    }
    if (dec) {
        // A null packet makes the decoder release the frames it still holds; without it the end of
        // the sound would be missing.
        avcodec_send_packet(dec.get(), nullptr);
        take();
    }
    return d;
}

} // namespace fixtures
