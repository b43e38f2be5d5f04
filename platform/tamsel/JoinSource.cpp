/*
 * Reads one track of a join as resampled sound and as compressed picture packets moved to the
 * joined timeline. open() chooses the streams, seeks and works out the offsets. After that
 * readAudio() and peekPicture() both pull packets through demuxOne(), so asking for one kind can
 * queue up the other in memory. Sound passes through decoder, resampler and FIFO, where samples
 * before the range are cut. Nothing here locks, so a source must be used by one thread at a time.
 */
#include "tamsel/JoinSource.h"

#include <cmath>

namespace tamsel {

namespace {

// Rounds to the nearest sample at the output rate: 0.5 s is 22050.
int64_t toSamples(double seconds)
{
    return static_cast<int64_t>(std::llround(seconds * kSampleRate));
}

// The n-th sound stream of the file; the best one when n is none.
int audioStreamIndex(AVFormatContext* ctx, std::optional<int> n)
{
    if (!n)
        return av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    int seen = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        // seen advances only on sound streams, so n counts those from zero: in a file of picture,
        // sound, sound, n = 1 gives stream 2.
        if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && seen++ == *n)
            return static_cast<int>(i);
    }
    return -1;
}

int pictureStreamIndex(AVFormatContext* ctx)
{
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        // Cover art is stored as a video stream too; passing over it keeps a song with artwork
        // from counting as a film.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

std::unique_ptr<JoinSource> JoinSource::open(const VideoJoiner::Track& track, bool takePicture)
{
    const std::string path = track.path.toStdString();
    std::unique_ptr<JoinSource> s(new JoinSource);
    // The prefix keeps FFmpeg from reading a protocol into a path that contains a colon.
    s->input_ = openInput("file:" + path);
    if (!s->input_) {
        qCWarning(lcTamsel, "VideoJoiner: skipping unreadable file %s", path.c_str());
        return nullptr;
    }
    AVFormatContext* ctx = s->input_.get();
    // Negative times become 0, and a duration of 0 means up to the end of the file.
    s->rangeStart_ = std::max(0.0, track.range.time.seconds());
    s->rangeDuration_ = std::max(0.0, track.range.duration.seconds());
    s->position_ = std::max(0.0, track.position.seconds());
    s->startSample_ = toSamples(s->position_);

    s->audioIndex_ = audioStreamIndex(ctx, track.track);
    if (s->audioIndex_ >= 0) {
        const AVStream* st = ctx->streams[s->audioIndex_];
        s->decoder_ = openDecoder(st);
        if (s->decoder_)
            s->swr_ = makeResampler(s->decoder_.get());
        // Sound that cannot be decoded does not reject the file, which may still give its picture.
        // The empty decoder_ is what makes readAudio() return 0.
        if (!s->decoder_ || !s->swr_) {
            qCWarning(lcTamsel, "VideoJoiner: cannot decode the sound of %s", path.c_str());
            s->audioIndex_ = -1;
            s->decoder_.reset();
        }
    }
    // A track chosen by number contributes sound only.
    if (takePicture && !track.track)
        s->videoIndex_ = pictureStreamIndex(ctx);
    if (s->audioIndex_ < 0 && s->videoIndex_ < 0) {
        qCWarning(lcTamsel, "VideoJoiner: skipping %s, it holds nothing to join", path.c_str());
        return nullptr;
    }

    // Only the streams taken are demuxed.
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        if (static_cast<int>(i) != s->audioIndex_ && static_cast<int>(i) != s->videoIndex_)
            ctx->streams[i]->discard = AVDISCARD_ALL;
    }

    if (s->rangeStart_ > 0) {
        const int64_t ts = static_cast<int64_t>(s->rangeStart_ * AV_TIME_BASE);
        // The upper bound ts makes the seek land at or before the start, as landing later would
        // lose sound. Sound that comes too early is cut through skip_.
        if (avformat_seek_file(ctx, -1, INT64_MIN, ts, ts, 0) < 0)
            av_seek_frame(ctx, -1, ts, AVSEEK_FLAG_BACKWARD);
    }
    if (s->rangeDuration_ > 0)
        s->limit_ = toSamples(s->rangeDuration_);

    double fileDuration = ctx->duration > 0 ? static_cast<double>(ctx->duration) / AV_TIME_BASE : 0.0;
    double used = s->rangeDuration_ > 0 ? s->rangeDuration_ : std::max(0.0, fileDuration - s->rangeStart_);
    // With position 10 s, range start 20 s, no duration and a 60 s file, 40 s are used and the end
    // is expected at 50 s, sample 2205000.
    s->expectedEnd_ = s->startSample_ + toSamples(used);

    if (s->videoIndex_ >= 0) {
        const AVStream* st = ctx->streams[s->videoIndex_];
        // The origin is the file time that falls on position_. For position 10 s, origin 2 s and a
        // time base of 1/1000 the shift is 8000, so a packet at 2500 moves to 10500, which is 10.5
        // s.
        double origin = s->rangeStart_;
        if (origin == 0 && st->start_time != AV_NOPTS_VALUE)
            origin = static_cast<double>(st->start_time) * av_q2d(st->time_base);
        s->pictureShift_ = static_cast<int64_t>(std::llround((s->position_ - origin) / av_q2d(st->time_base)));
        s->pictureEnd_ = s->position_;
    }

    s->fifo_.reset(av_audio_fifo_alloc(kMixFormat, kChannels, 4096));
    s->frame_ = makeFrame();
    s->packet_ = makePacket();
    return s;
}

bool JoinSource::demuxOne()
{
    if (eof_)
        return false;
    int err = av_read_frame(input_.get(), packet_.get());
    if (err < 0) {
        // Any read error ends the file, and eof_ makes the flush happen once. The order matters:
        // the decoder gives up its last frames first, then the resampler its tail.
        eof_ = true;
        if (decoder_) {
            avcodec_send_packet(decoder_.get(), nullptr);
            receiveFrames();
            resample(nullptr);
        }
        return false;
    }
    if (packet_->stream_index == audioIndex_ && decoder_) {
        // A damaged packet is dropped; the rest of the file still plays.
        if (avcodec_send_packet(decoder_.get(), packet_.get()) >= 0)
            receiveFrames();
    } else if (packet_->stream_index == videoIndex_) {
        const AVStream* st = input_->streams[videoIndex_];
        const double tb = av_q2d(st->time_base);
        const int64_t ts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
        // Compared on the joined timeline: with position 10 s and duration 5 s, packets from 15 s
        // on are dropped. A packet without any timestamp is kept.
        const bool pastRange = rangeDuration_ > 0 && ts != AV_NOPTS_VALUE
                               && (ts + pictureShift_) * tb >= position_ + rangeDuration_;
        if (!pastRange) {
            PacketPtr copy = makePacket();
            // Moves the payload without copying it and leaves packet_ blank, ready for the next
            // read. Both timestamps get the same shift, so their distance stays as it was.
            av_packet_move_ref(copy.get(), packet_.get());
            if (copy->pts != AV_NOPTS_VALUE)
                copy->pts += pictureShift_;
            if (copy->dts != AV_NOPTS_VALUE)
                copy->dts += pictureShift_;
            pictures_.push_back(std::move(copy));
        }
    }
    av_packet_unref(packet_.get());
    return true;
}

void JoinSource::receiveFrames()
{
    while (avcodec_receive_frame(decoder_.get(), frame_.get()) >= 0) {
        // A negative skip_ means no frame has been decoded yet. The first one fixes the cut: a
        // range starting at 10.0 s and a frame at 9.98 s give 882 samples. This has to come before
        // resample(), which applies it.
        if (skip_ < 0) {
            skip_ = 0;
            const int64_t ts = frame_->best_effort_timestamp;
            if (rangeStart_ > 0 && ts != AV_NOPTS_VALUE) {
                const double t = static_cast<double>(ts) * av_q2d(input_->streams[audioIndex_]->time_base);
                skip_ = std::max<int64_t>(0, toSamples(rangeStart_ - t));
            }
        }
        resample(frame_.get());
        av_frame_unref(frame_.get());
    }
}

// Converts one decoded frame, or drains the resampler when frame is null.
void JoinSource::resample(const AVFrame* frame)
{
    const int inCount = frame ? frame->nb_samples : 0;
    // With no input the estimate covers what the resampler still holds; 32 samples are added as a
    // margin.
    const int room = swr_get_out_samples(swr_.get(), inCount) + 32;
    if (room <= 0)
        return;
    for (auto& plane : scratch_)
        plane.resize(static_cast<size_t>(room));
    uint8_t* out[kChannels] = {reinterpret_cast<uint8_t*>(scratch_[0].data()),
                               reinterpret_cast<uint8_t*>(scratch_[1].data())};
    const int n = swr_convert(swr_.get(), out, room,
                              frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inCount);
    if (n > 0)
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(out), n);
    dropSkipped();
}

void JoinSource::dropSkipped()
{
    if (skip_ <= 0)
        return;
    // skip_ counts output samples, so the cut is made after resampling and may span several
    // frames: 1500 to skip with 1024 queued drains them all and leaves 476.
    const int n = static_cast<int>(std::min<int64_t>(skip_, av_audio_fifo_size(fifo_.get())));
    av_audio_fifo_drain(fifo_.get(), n);
    skip_ -= n;
}

int JoinSource::readAudio(float* left, float* right, int frames)
{
    if (!decoder_)
        return 0;
    // The range is kept by count: with a limit of 44100 and 44000 delivered, a request for 1024 is
    // cut to 100.
    if (limit_ >= 0)
        frames = static_cast<int>(std::min<int64_t>(frames, limit_ - delivered_));
    if (frames <= 0)
        return 0;
    // Reads on until enough sound is queued or the file ends, so a short count is not a temporary
    // shortage. Picture packets met on the way wait in pictures_.
    while (av_audio_fifo_size(fifo_.get()) < frames && demuxOne()) {}
    const int n = std::min(frames, av_audio_fifo_size(fifo_.get()));
    void* planes[kChannels] = {left, right};
    const int got = n > 0 ? av_audio_fifo_read(fifo_.get(), planes, n) : 0;
    delivered_ += std::max(got, 0);
    return std::max(got, 0);
}

AVPacket* JoinSource::peekPicture()
{
    if (videoIndex_ < 0)
        return nullptr;
    while (pictures_.empty() && demuxOne()) {}
    // The queue keeps ownership; the pointer is valid until popPicture() removes the packet.
    return pictures_.empty() ? nullptr : pictures_.front().get();
}

void JoinSource::popPicture()
{
    if (pictures_.empty())
        return;
    const AVPacket* p = pictures_.front().get();
    const double tb = av_q2d(input_->streams[videoIndex_]->time_base);
    const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    // Packets come in decoding order, so their display times can step back. The maximum keeps the
    // furthest end: after 10.12 s, a packet ending at 10.04 s changes nothing.
    if (ts != AV_NOPTS_VALUE)
        pictureEnd_ = std::max(pictureEnd_, static_cast<double>(ts + std::max<int64_t>(p->duration, 0)) * tb);
    pictures_.pop_front();
}

const AVStream* JoinSource::pictureStream() const
{
    return videoIndex_ >= 0 ? input_->streams[videoIndex_] : nullptr;
}

} // namespace tamsel
