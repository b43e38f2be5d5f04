/*
 * Opens a finished export with FFmpeg and reduces it to numbers a test can compare: codec names,
 * sizes, packet counts, mean brightness per picture and the left sound channel. One packet and one
 * frame are reused for the whole read, so each is unreferenced after use, and the decoders are
 * drained once the packets run out. The remaining code supports the exports themselves: a listing
 * of leftover scratch files, a decoder producing a constant signal, and a scope that redirects the
 * temporary base.
 */
#include "ExportFixtures.h"

#include "model/FileManagerExtention.h"
#include "tamsel/FFmpeg.h"

#include <QDirIterator>
#include <QFile>

#include <cmath>

namespace exportfixtures {

namespace {

// Runs during static initialisation, so FFmpeg's log level is set before a test reads a file; the
// bool just gives the call a place to run.
const bool quietLibraries = [] {
    av_log_set_level(AV_LOG_ERROR);
    return true;
}();

} // namespace

// A file that cannot be opened gives a default Probe with opened false, so callers assert that
// before reading the other fields.
Probe probe(const QString& path, bool decodePictures)
{
    Probe p;
    // The file: prefix makes FFmpeg take the rest as a plain path, so a colon in a name is not
    // read as a protocol.
    auto input = tamsel::openInput("file:" + path.toStdString());
    if (!input)
        return p;
    p.opened = true;
    AVFormatContext* ctx = input.get();
    const int a = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const int v = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    tamsel::CodecContextPtr adec, vdec;
    if (v >= 0) {
        const AVCodecParameters* par = ctx->streams[v]->codecpar;
        p.videoCodec = avcodec_get_name(par->codec_id);
        p.width = par->width;
        p.height = par->height;
        // Without this flag vdec stays null: packets are still counted, but frameLuma stays empty.
        if (decodePictures)
            vdec = tamsel::openDecoder(ctx->streams[v]);
    }
    if (a >= 0) {
        const AVCodecParameters* par = ctx->streams[a]->codecpar;
        p.audioCodec = avcodec_get_name(par->codec_id);
        p.sampleRate = par->sample_rate;
        p.channels = par->ch_layout.nb_channels;
        adec = tamsel::openDecoder(ctx->streams[a]);
    }
    auto pkt = tamsel::makePacket();
    auto frame = tamsel::makeFrame();
    auto takeAudio = [&] {
        while (adec && avcodec_receive_frame(adec.get(), frame.get()) >= 0) {
            // Planar audio keeps the left channel in a plane of its own, so sample 3 is at index
            // 3; interleaved stereo has it at index 6.
            for (int i = 0; i < frame->nb_samples; ++i) {
                // The left channel of what the encoders write: float (AAC) or lossless 16/32-bit.
                const int step = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format))
                                     ? i
                                     : i * frame->ch_layout.nb_channels;
                float l = 0;
                switch (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(frame->format))) {
                case AV_SAMPLE_FMT_FLT:
                    l = reinterpret_cast<const float*>(frame->extended_data[0])[step];
                    break;
                case AV_SAMPLE_FMT_S16:
                    l = reinterpret_cast<const int16_t*>(frame->extended_data[0])[step] / 32768.0f;
                    break;
                case AV_SAMPLE_FMT_S32:
                    // Divides in double and narrows once at the end; 1073741824 becomes 0.5.
                    l = static_cast<float>(reinterpret_cast<const int32_t*>(frame->extended_data[0])[step]
                                           / 2147483648.0);
                    break;
                default:
                    break;
                }
                p.left.push_back(l);
            }
            av_frame_unref(frame.get());
        }
    };
    auto takeVideo = [&] {
        while (vdec && avcodec_receive_frame(vdec.get(), frame.get()) >= 0) {
            double sum = 0;
            // Rows are linesize bytes apart, which may exceed the width through padding, so only
            // the visible columns enter the mean.
            for (int y = 0; y < frame->height; ++y)
                for (int x = 0; x < frame->width; ++x)
                    sum += frame->data[0][y * frame->linesize[0] + x];
            p.frameLuma.push_back(sum / (static_cast<double>(frame->width) * frame->height));
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(ctx, pkt.get()) >= 0) {
        if (pkt->stream_index == a && adec) {
            avcodec_send_packet(adec.get(), pkt.get());
            takeAudio();
        } else if (pkt->stream_index == v) {
            // Counts packets, not decoded pictures; comparing it with frameLuma.size() shows
            // whether each packet gave a picture.
            ++p.videoFrames;
            if (vdec) {
                avcodec_send_packet(vdec.get(), pkt.get());
                takeVideo();
            }
        }
        av_packet_unref(pkt.get());
    }
    if (adec) {
        // A null packet starts draining; without it the frames the decoder still holds back would
        // be missing from the end.
        avcodec_send_packet(adec.get(), nullptr);
        takeAudio();
    }
    if (vdec) {
        avcodec_send_packet(vdec.get(), nullptr);
        takeVideo();
    }
    return p;
}

QStringList scratchEntries()
{
    QStringList names;
    const QString root = FileManagerExtention::processTemporaryFolder();
    if (root.isEmpty())
        return names;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(root.size() + 1);
    // The iterator promises no order, so sorting makes the list comparable.
    names.sort();
    return names;
}

bool ConstantDecoder::readSample(uint8_t* buffer, int frames)
{
    // Counted before the failure check, so refused reads count too.
    ++reads;
    if (fail.load())
        return false;
    auto* f = reinterpret_cast<float*>(buffer);
    // The buffer must hold frames * channels_ floats: 512 stereo frames fill 1024.
    for (int i = 0; i < frames * channels_; ++i)
        f[i] = value_;
    return true;
}

ScratchScope::ScratchScope()
{
    FileManagerExtention::setTemporaryBase(dir_.path());
}

ScratchScope::~ScratchScope()
{
    // Runs before dir_ is destroyed, so the base no longer points at the folder when it is
    // removed.
    FileManagerExtention::setTemporaryBase(QString());
}

} // namespace exportfixtures
