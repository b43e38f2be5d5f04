#include "MediaFixtures.h"

#include "tamsel/FFmpeg.h"

#include <QFile>
#include <QProcess>
#include <cmath>
#include <cstring>

namespace fixtures {

namespace {

// The coders' chatter drowns the test output.
const bool quietLibraries = [] {
    av_log_set_level(AV_LOG_ERROR);
    return true;
}();

void put32(QByteArray& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void put16(QByteArray& b, uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }

} // namespace

void writeWav(const QString& path, int rate, const std::vector<std::vector<float>>& channels)
{
    const uint16_t nch = static_cast<uint16_t>(channels.size());
    const uint32_t frames = static_cast<uint32_t>(channels.front().size());
    const uint32_t dataBytes = frames * nch * 4;
    QByteArray b;
    b.append("RIFF");
    put32(b, 36 + dataBytes);
    b.append("WAVEfmt ");
    put32(b, 16);
    put16(b, 3); // IEEE float
    put16(b, nch);
    put32(b, static_cast<uint32_t>(rate));
    put32(b, static_cast<uint32_t>(rate) * nch * 4);
    put16(b, static_cast<uint16_t>(nch * 4));
    put16(b, 32);
    b.append("data");
    put32(b, dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (const auto& ch : channels)
            b.append(reinterpret_cast<const char*>(&ch[i]), 4);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(b);
}

std::vector<float> sine(int rate, double seconds, double freq, double amp)
{
    std::vector<float> v(static_cast<size_t>(std::llround(seconds * rate)));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(amp * std::sin(2 * M_PI * freq * static_cast<double>(i) / rate));
    return v;
}

std::vector<float> silence(int rate, double seconds) { return std::vector<float>(static_cast<size_t>(std::llround(seconds * rate)), 0.0f); }

std::vector<float> concat(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool runFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(TAMSEL_TEST_FFMPEG), QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

Decoded decode(const QString& path)
{
    Decoded d;
    auto input = tamsel::openInput("file:" + path.toStdString());
    if (!input)
        return d;
    d.opened = true;
    AVFormatContext* ctx = input.get();
    const int a = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    int v = -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            v = static_cast<int>(i);
    if (v >= 0) {
        d.videoCodec = avcodec_get_name(ctx->streams[v]->codecpar->codec_id);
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
                    l = reinterpret_cast<float*>(frame->data[0])[i * ch];
                    r = reinterpret_cast<float*>(frame->data[0])[i * ch + (ch > 1 ? 1 : 0)];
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
        avcodec_send_packet(dec.get(), nullptr);
        take();
    }
    return d;
}

double rms(const std::vector<float>& s, int rate, double from, double to)
{
    const size_t a = static_cast<size_t>(from * rate), b = std::min(s.size(), static_cast<size_t>(to * rate));
    if (b <= a)
        return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

double peak(const std::vector<float>& s, int rate, double from, double to)
{
    const size_t a = static_cast<size_t>(from * rate), b = std::min(s.size(), static_cast<size_t>(to * rate));
    double m = 0;
    for (size_t i = a; i < b; ++i)
        m = std::max(m, static_cast<double>(std::fabs(s[i])));
    return m;
}

} // namespace fixtures
