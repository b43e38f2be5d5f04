#include "corvix/StreamDecoders.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <thread>

namespace corvix {

namespace {

const AVRational kTicks{1, 1000000};

// A decoder that gets this many packets in a row without a frame is taken as broken.
constexpr int kMaxPacketsWithoutFrame = 4096;

// A still after a seek decodes a chain of frames that refer to one another; frame threads overlap them
// row by row. Twice as many threads as cores keep the cores busy while threads wait on the rows they
// refer to; past eight, a still's chain is too short to use them (measured 1..16 on a 1080p clip).
int videoDecodeThreads()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(2 * cores, 2, 8);
}

// How often a seek that lands after its key frame steps back (by 1, 2, 4, 8 seconds): a stream whose
// key frames lie further apart is decoded from where the last step lands.
constexpr int kMaxKeySteps = 4;

// What a drained still may keep for feeding again; past it the still is decoded the usual way.
constexpr size_t kMaxReplayBytes = 64u << 20;

int64_t streamStart(const AVStream* st)
{
    return st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
}

CodecContextPtr openDecoder(AVStream* st, bool video)
{
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0)
        return nullptr;
    ctx->pkt_timebase = st->time_base;
    if (video) {
        // A still drains the decoder, so the frame threads' pipeline costs it nothing.
        ctx->thread_count = videoDecodeThreads();
        ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return nullptr;
    return ctx;
}

// Only the stream being read is demuxed.
void discardAllBut(AVFormatContext* fmt, int keep)
{
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard = static_cast<int>(i) == keep ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

} // namespace

InputContextPtr openInput(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return nullptr;
    AVFormatContext* raw = nullptr;
    // "file:" keeps a name such as "concat:a|b" or "http:x" a plain file, never a protocol.
    const QByteArray url = "file:" + QFile::encodeName(path);
    if (avformat_open_input(&raw, url.constData(), nullptr, nullptr) < 0)
        return nullptr;
    InputContextPtr fmt(raw);
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0)
        return nullptr;
    return fmt;
}

ProbedFile probeFile(const QString& path)
{
    ProbedFile probed;
    InputContextPtr fmt = openInput(path);
    if (!fmt)
        return probed;
    probed.ok = true;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        AVStream* st = fmt->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (!avcodec_find_decoder(par->codec_id))
            continue;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) && par->width > 0
            && par->height > 0) {
            probed.videoStreams.push_back(static_cast<int>(i));
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0 && par->ch_layout.nb_channels > 0) {
            probed.audioStreams.push_back(static_cast<int>(i));
        }
    }
    const int64_t start = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : 0;
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        probed.duration = av_rescale_q(fmt->duration, AVRational{1, AV_TIME_BASE}, kTicks);
    if (!probed.videoStreams.empty()) {
        AVStream* st = fmt->streams[probed.videoStreams.front()];
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
            const int64_t streamOffset = av_rescale_q(streamStart(st), st->time_base, kTicks)
                                         - av_rescale_q(start, AVRational{1, AV_TIME_BASE}, kTicks);
            probed.videoEndTime = streamOffset + av_rescale_q(st->duration, st->time_base, kTicks);
        } else {
            probed.videoEndTime = probed.duration;
        }
        int w = st->codecpar->width, h = st->codecpar->height;
        const AVRational sar = av_guess_sample_aspect_ratio(fmt.get(), st, nullptr);
        if (sar.num > 0 && sar.den > 0 && av_cmp_q(sar, AVRational{1, 1}) != 0)
            w = static_cast<int>(av_rescale(w, sar.num, sar.den));
        probed.videoSize = QSize(w, h);
    }
    return probed;
}

// ---------------------------------------------------------------------------------------------------- stream

bool StreamInput::openStream(const QString& path, int streamIndex, bool video)
{
    fmt_ = openInput(path);
    if (!fmt_ || streamIndex < 0 || streamIndex >= static_cast<int>(fmt_->nb_streams))
        return false;
    AVStream* st = fmt_->streams[streamIndex];
    dec_ = openDecoder(st, video);
    if (!dec_)
        return false;
    discardAllBut(fmt_.get(), streamIndex);
    stream_ = streamIndex;
    tb_ = st->time_base;
    startPts_ = fmt_->start_time != AV_NOPTS_VALUE ? av_rescale_q(fmt_->start_time, AVRational{1, AV_TIME_BASE}, tb_)
                                                   : streamStart(st);
    return true;
}

// ---------------------------------------------------------------------------------------------------- video

bool VideoStreamDecoder::open(const QString& path, int streamIndex)
{
    if (!openStream(path, streamIndex, true))
        return false;
    pkt_ = makePacket();
    cur_ = makeFrame();
    next_ = makeFrame();
    scratch_ = makeFrame();
    return pkt_ && cur_ && next_ && scratch_;
}

int64_t VideoStreamDecoder::toStream(int64_t ticks) const
{
    return av_rescale_q_rnd(ticks, kTicks, tb_, static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX))
           + startPts_;
}

int64_t VideoStreamDecoder::ptsOf(const AVFrame* f) const
{
    return f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
}

void VideoStreamDecoder::seek(int64_t ticks)
{
    pendingSeek_ = true;
    pendingSeekTicks_ = ticks;
}

void VideoStreamDecoder::doSeek(int64_t ticks)
{
    pendingSeek_ = false;
    freshSeek_ = false;
    // A fresh reader already stands at the start.
    if (!touched_ && ticks <= 0)
        return;
    const int64_t target = toStream(std::max<int64_t>(ticks, 0));
    if (hasCur_ && !decoderDone_ && target >= ptsOf(cur_.get())) {
        // No key frame between the frame held and the target: decoding on is quicker than seeking.
        AVStream* st = fmt_->streams[stream_];
        const int idx = av_index_search_timestamp(st, target, AVSEEK_FLAG_BACKWARD);
        const AVIndexEntry* key = idx >= 0 ? avformat_index_get_entry(st, idx) : nullptr;
        if (key && key->timestamp <= ptsOf(cur_.get()))
            return;
    }
    ++seekCount_;
    seekToKey(target);
    freshSeek_ = true;
}

void VideoStreamDecoder::seekToKey(int64_t target)
{
    avcodec_flush_buffers(dec_.get());
    forgetReplay();
    peeked_.reset();
    hasCur_ = hasNext_ = false;
    inputDone_ = decoderDone_ = false;
    touched_ = false;
    // A file without an index (a program stream) is sought by its times, which may land after the key
    // frame the target needs, or at the end: decoding would then start without it. Such a landing steps
    // back until the first packet is a key frame, or the start is reached.
    const int64_t second = std::max<int64_t>(av_rescale_q(1, AVRational{1, 1}, tb_), 1);
    int64_t at = target;
    for (int step = 0;; ++step) {
        // Sought by times, even the start's own time may land after the first frame: the last try asks for
        // a time before the start.
        const bool last = step == kMaxKeySteps || at < startPts_;
        if (av_seek_frame(fmt_.get(), stream_, at, AVSEEK_FLAG_BACKWARD) < 0) {
            av_seek_frame(fmt_.get(), stream_, startPts_, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
            return;
        }
        PacketPtr first = makePacket();
        if (!first)
            return;
        bool found = false;
        for (int packets = 0; packets < kMaxPacketsWithoutFrame && av_read_frame(fmt_.get(), first.get()) >= 0;
             ++packets) {
            if (first->stream_index == stream_) {
                found = true;
                break;
            }
            av_packet_unref(first.get());
        }
        if (found && ((first->flags & AV_PKT_FLAG_KEY) || last)) {
            peeked_ = std::move(first); // read again first: decoding starts with it
            return;
        }
        if (last)
            return; // nothing to read from here: decoding goes on as it can
        at = at > startPts_ ? std::max(at - (second << step), startPts_) : startPts_ - second;
    }
}

void VideoStreamDecoder::forgetReplay()
{
    replay_.clear();
    replayPos_ = 0;
    replayNextPts_ = AV_NOPTS_VALUE;
}

bool VideoStreamDecoder::readFromFile()
{
    if (peeked_) {
        av_packet_move_ref(pkt_.get(), peeked_.get());
        peeked_.reset();
        return true;
    }
    return av_read_frame(fmt_.get(), pkt_.get()) >= 0;
}

bool VideoStreamDecoder::readPacket()
{
    if (replayPos_ < replay_.size()) {
        av_packet_move_ref(pkt_.get(), replay_[replayPos_++].get());
        if (replayPos_ == replay_.size())
            forgetReplay();
        return true;
    }
    return readFromFile();
}

// Reads from the key frame just sought to until no later packet can show at or before the target: a
// frame is preceded in decoding order by at most has_b_frames frames that show after it. Only what the
// still needs goes to the decoder: the packet showing last at or before the target (the candidate) and,
// without their unreferenced frames, the packets before it. A packet waits until a later candidate shows
// it is needed; what comes after the final candidate is never decoded. Then the decoder is drained, so
// the still needs neither the frame after it nor the frame threads' pipeline filled.
// False when the stream gives no way to tell (packets without times, or too much to keep); the reader
// then stands at the key frame again for the usual decoding.
bool VideoStreamDecoder::stillAfterSeek(int64_t target)
{
    freshSeek_ = false;
    const AVStream* st = fmt_->streams[stream_];
    const int maxLater = std::max(dec_->has_b_frames, st->codecpar->video_delay);
    size_t kept = 0;
    int later = 0, packets = 0;
    bool gaveUp = false;
    int64_t nextPts = AV_NOPTS_VALUE;
    hasCur_ = hasNext_ = false;
    bool hasFirst = false;

    const auto receive = [&] {
        while (avcodec_receive_frame(dec_.get(), scratch_.get()) == 0) {
            int64_t pts = ptsOf(scratch_.get());
            if (pts == AV_NOPTS_VALUE) {
                pts = lastPts_ + 1;
                scratch_->best_effort_timestamp = pts;
            }
            lastPts_ = pts;
            if (pts <= target) {
                if (!hasCur_ || pts >= ptsOf(cur_.get())) {
                    std::swap(cur_, scratch_);
                    hasCur_ = true;
                }
            } else if (!hasCur_ && (!hasFirst || pts < ptsOf(next_.get()))) {
                // Before the first frame the first frame shows.
                std::swap(next_, scratch_);
                hasFirst = true;
            }
            av_frame_unref(scratch_.get());
        }
    };
    // Packets replay_[sent, end) wait; a frame of theirs that no other frame refers to is not needed.
    size_t sent = 0;
    const auto sendUpTo = [&](size_t end, bool lastShows) {
        for (; sent < end; ++sent) {
            const bool shows = lastShows && sent + 1 == end;
            dec_->skip_frame = shows ? AVDISCARD_DEFAULT : AVDISCARD_NONREF;
            avcodec_send_packet(dec_.get(), replay_[sent].get()); // a broken packet is skipped
            receive();
        }
    };
    size_t candidate = SIZE_MAX; // index in replay_
    int64_t candidatePts = AV_NOPTS_VALUE;

    while (++packets <= kMaxPacketsWithoutFrame) {
        if (!readFromFile())
            break;
        touched_ = true;
        if (pkt_->stream_index != stream_) {
            av_packet_unref(pkt_.get());
            continue;
        }
        const int64_t pts = pkt_->pts;
        kept += static_cast<size_t>(pkt_->size);
        if (pts == AV_NOPTS_VALUE || kept > kMaxReplayBytes) {
            gaveUp = true;
            break;
        }
        replay_.emplace_back(av_packet_clone(pkt_.get()));
        av_packet_unref(pkt_.get());
        if (!replay_.back()) {
            gaveUp = true;
            break;
        }
        if (pts > target) {
            nextPts = nextPts == AV_NOPTS_VALUE ? pts : std::min(nextPts, pts);
            if (++later > maxLater)
                break;
        } else if (candidate == SIZE_MAX || pts >= candidatePts) {
            // The earlier candidate no longer shows; it and what waited before it go to the decoder.
            if (candidate != SIZE_MAX)
                sendUpTo(candidate + 1, false);
            candidate = replay_.size() - 1;
            candidatePts = pts;
        }
    }
    if (gaveUp) {
        av_packet_unref(pkt_.get());
        dec_->skip_frame = AVDISCARD_DEFAULT;
        seekToKey(target);
        return false;
    }
    if (candidate == SIZE_MAX && !replay_.empty()) {
        // Nothing shows at or before the target: the first frame in showing order does.
        candidate = sent;
        for (size_t i = sent; i < replay_.size(); ++i)
            if (replay_[i]->pts < replay_[candidate]->pts)
                candidate = i;
    }
    if (candidate != SIZE_MAX)
        sendUpTo(candidate + 1, true);
    dec_->skip_frame = AVDISCARD_DEFAULT;
    avcodec_send_packet(dec_.get(), nullptr);
    receive();
    avcodec_flush_buffers(dec_.get());
    // With nothing after the target (its end) the still holds for any later time.
    replayNextPts_ = nextPts == AV_NOPTS_VALUE ? INT64_MAX : nextPts;
    replayPos_ = 0;
    if (replay_.empty())
        replayNextPts_ = AV_NOPTS_VALUE;
    if (!hasCur_ && hasFirst) {
        std::swap(cur_, next_);
        hasCur_ = true;
    }
    return true;
}

bool VideoStreamDecoder::decodeNext(AVFrame* out)
{
    int packetsWithoutFrame = 0;
    while (!decoderDone_) {
        const int r = avcodec_receive_frame(dec_.get(), out);
        if (r == 0) {
            touched_ = true;
            int64_t pts = ptsOf(out);
            if (pts == AV_NOPTS_VALUE) {
                pts = lastPts_ + 1;
                out->best_effort_timestamp = pts;
            }
            lastPts_ = pts;
            return true;
        }
        if (r != AVERROR(EAGAIN)) {
            decoderDone_ = true;
            break;
        }
        if (inputDone_ || ++packetsWithoutFrame > kMaxPacketsWithoutFrame) {
            decoderDone_ = true;
            break;
        }
        const bool read = readPacket();
        touched_ = true;
        if (!read) {
            // End of file, or an unreadable rest: drain what the decoder holds.
            inputDone_ = true;
            avcodec_send_packet(dec_.get(), nullptr);
            continue;
        }
        if (pkt_->stream_index == stream_) {
            // A frame that no other frame refers to needs no decoding when a frame read before it shows
            // later but still at or before the target: it can never be the one shown.
            const int64_t pts = pkt_->pts;
            bool hidden = false;
            if (pts != AV_NOPTS_VALUE && skipTarget_ != AV_NOPTS_VALUE && pts <= skipTarget_) {
                hidden = shownUpTo_ != AV_NOPTS_VALUE && pts < shownUpTo_;
                if (!hidden)
                    shownUpTo_ = pts;
            }
            dec_->skip_frame = hidden ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            avcodec_send_packet(dec_.get(), pkt_.get()); // a broken packet is skipped
        }
        av_packet_unref(pkt_.get());
    }
    return false;
}

const AVFrame* VideoStreamDecoder::frameAt(int64_t ticks)
{
    if (!dec_)
        return nullptr;
    const int64_t target = toStream(ticks);
    if (pendingSeek_)
        doSeek(pendingSeekTicks_);
    else if (hasCur_ && target < ptsOf(cur_.get()) && (touched_ || ticks > 0))
        doSeek(ticks);
    if (freshSeek_ && stillAfterSeek(target))
        return hasCur_ ? cur_.get() : nullptr;
    // After a drained still the same frame shows until the time of the one after it.
    if (replayPos_ < replay_.size() && hasCur_ && replayNextPts_ != AV_NOPTS_VALUE && target < replayNextPts_)
        return cur_.get();

    if (hasNext_ && ptsOf(next_.get()) <= target) {
        std::swap(cur_, next_);
        hasCur_ = true;
        hasNext_ = false;
    }
    if (hasNext_)
        return hasCur_ ? cur_.get() : next_.get();

    skipTarget_ = target;
    shownUpTo_ = hasCur_ ? ptsOf(cur_.get()) : AV_NOPTS_VALUE;
    while (decodeNext(next_.get())) {
        if (ptsOf(next_.get()) <= target) {
            std::swap(cur_, next_);
            hasCur_ = true;
            av_frame_unref(next_.get());
            continue;
        }
        hasNext_ = true;
        break;
    }
    skipTarget_ = shownUpTo_ = AV_NOPTS_VALUE;
    if (hasCur_)
        return cur_.get();
    return hasNext_ ? next_.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------------- audio

bool AudioStreamDecoder::open(const QString& path, int streamIndex)
{
    if (!openStream(path, streamIndex, false))
        return false;
    pkt_ = makePacket();
    frame_ = makeFrame();
    CXFFAudioFormat def;
    def.sample_fmt = AV_SAMPLE_FMT_FLT;
    def.channel_layout = AV_CH_LAYOUT_STEREO;
    def.sample_rate = 44100;
    setOutputFormat(def);
    return pkt_ && frame_;
}

int AudioStreamDecoder::bytesPerFrame() const
{
    const int bps = av_get_bytes_per_sample(static_cast<AVSampleFormat>(out_.sample_fmt));
    return std::max(bps, 1) * outChannels_;
}

void AudioStreamDecoder::setOutputFormat(const CXFFAudioFormat& format)
{
    CXFFAudioFormat f = format;
    // Only interleaved output is offered; a planar request gets its interleaved twin.
    if (f.sample_fmt < 0 || av_get_bytes_per_sample(static_cast<AVSampleFormat>(f.sample_fmt)) <= 0)
        f.sample_fmt = AV_SAMPLE_FMT_FLT;
    f.sample_fmt = av_get_packed_sample_fmt(static_cast<AVSampleFormat>(f.sample_fmt));
    if (cx_get_channel_layout_nb_channels(f.channel_layout) <= 0)
        f.channel_layout = AV_CH_LAYOUT_STEREO;
    if (f.sample_rate <= 0)
        f.sample_rate = 44100;
    const bool same = f.sample_fmt == out_.sample_fmt && f.channel_layout == out_.channel_layout
                      && f.sample_rate == out_.sample_rate;
    out_ = f;
    outChannels_ = cx_get_channel_layout_nb_channels(f.channel_layout);
    if (!same) {
        swr_.reset();
        fifo_.reset();
        // The position stays; what was buffered in the old format is decoded again.
        if (dec_)
            seek(seekTarget_);
    }
}

void AudioStreamDecoder::seek(int64_t ticks)
{
    pendingSeek_ = true;
    pendingSeekTicks_ = std::max<int64_t>(ticks, 0);
}

void AudioStreamDecoder::resetAfterSeek()
{
    pendingSeek_ = false;
    seekTarget_ = pendingSeekTicks_;
    if (av_seek_frame(fmt_.get(), stream_, av_rescale_q(seekTarget_, kTicks, tb_) + startPts_, AVSEEK_FLAG_BACKWARD)
        < 0)
        av_seek_frame(fmt_.get(), stream_, startPts_, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    avcodec_flush_buffers(dec_.get());
    swr_.reset();
    if (fifo_)
        av_audio_fifo_reset(fifo_.get());
    inputDone_ = decoderDone_ = flushed_ = false;
    trimPending_ = true;
}

bool AudioStreamDecoder::ensureResampler(const AVFrame* frame)
{
    if (swr_)
        return true;
    AVChannelLayout outLayout{};
    av_channel_layout_from_mask(&outLayout, out_.channel_layout);
    AVChannelLayout inLayout{};
    if (frame->ch_layout.nb_channels > 0)
        av_channel_layout_copy(&inLayout, &frame->ch_layout);
    else
        av_channel_layout_default(&inLayout, dec_->ch_layout.nb_channels > 0 ? dec_->ch_layout.nb_channels : 2);
    SwrContext* raw = nullptr;
    const int r = swr_alloc_set_opts2(&raw, &outLayout, static_cast<AVSampleFormat>(out_.sample_fmt), out_.sample_rate,
                                      &inLayout, static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                      nullptr);
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&inLayout);
    SwrPtr swr(raw);
    if (r < 0 || swr_init(swr.get()) < 0)
        return false;
    swr_ = std::move(swr);
    if (!fifo_)
        fifo_.reset(av_audio_fifo_alloc(static_cast<AVSampleFormat>(out_.sample_fmt), outChannels_, 4096));
    return fifo_ != nullptr;
}

bool AudioStreamDecoder::pushFrame(const AVFrame* frame)
{
    if (frame && (frame->sample_rate <= 0 || frame->nb_samples <= 0))
        return true;
    if (frame && !ensureResampler(frame))
        return false;
    if (!swr_)
        return true;
    const int inSamples = frame ? frame->nb_samples : 0;
    const int capacity = swr_get_out_samples(swr_.get(), inSamples);
    if (capacity <= 0)
        return true;
    scratch_.resize(static_cast<size_t>(capacity) * bytesPerFrame());
    uint8_t* outPlanes[1] = {scratch_.data()};
    const int got = swr_convert(swr_.get(), outPlanes, capacity,
                                frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
    if (got <= 0)
        return got == 0;
    int skip = 0;
    if (trimPending_ && frame) {
        // Samples before the seek target are dropped, so reads start exactly there.
        trimPending_ = false;
        const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        if (pts != AV_NOPTS_VALUE) {
            const int64_t frameTicks = av_rescale_q(pts - startPts_, tb_, kTicks);
            if (seekTarget_ > frameTicks)
                skip = static_cast<int>(std::min<int64_t>(
                    av_rescale(seekTarget_ - frameTicks, out_.sample_rate, cx_default_time_base()), got));
        }
    }
    void* data[1] = {scratch_.data() + static_cast<size_t>(skip) * bytesPerFrame()};
    if (got > skip)
        av_audio_fifo_write(fifo_.get(), data, got - skip);
    return true;
}

bool AudioStreamDecoder::fillFifo(int frames)
{
    int packetsWithoutFrame = 0;
    while ((!fifo_ || av_audio_fifo_size(fifo_.get()) < frames) && !flushed_) {
        const int r = avcodec_receive_frame(dec_.get(), frame_.get());
        if (r == 0) {
            packetsWithoutFrame = 0;
            const bool ok = pushFrame(frame_.get());
            av_frame_unref(frame_.get());
            if (!ok) {
                flushed_ = decoderDone_ = true;
                break;
            }
            continue;
        }
        if (r != AVERROR(EAGAIN) || inputDone_ || ++packetsWithoutFrame > kMaxPacketsWithoutFrame) {
            decoderDone_ = true;
            pushFrame(nullptr); // what the resampler still holds
            flushed_ = true;
            break;
        }
        const int rr = av_read_frame(fmt_.get(), pkt_.get());
        if (rr < 0) {
            inputDone_ = true;
            avcodec_send_packet(dec_.get(), nullptr);
            continue;
        }
        if (pkt_->stream_index == stream_)
            avcodec_send_packet(dec_.get(), pkt_.get());
        av_packet_unref(pkt_.get());
    }
    return fifo_ && av_audio_fifo_size(fifo_.get()) > 0;
}

bool AudioStreamDecoder::read(uint8_t* buffer, int frames)
{
    if (!dec_ || !buffer || frames <= 0)
        return false;
    if (pendingSeek_)
        resetAfterSeek();
    if (!fillFifo(frames))
        return false;
    const int n = std::min(frames, av_audio_fifo_size(fifo_.get()));
    void* data[1] = {buffer};
    const int got = av_audio_fifo_read(fifo_.get(), data, n);
    if (got < frames)
        std::memset(buffer + static_cast<size_t>(std::max(got, 0)) * bytesPerFrame(), 0,
                    static_cast<size_t>(frames - std::max(got, 0)) * bytesPerFrame());
    seekTarget_ += av_rescale(frames, cx_default_time_base(), out_.sample_rate);
    return got > 0;
}

} // namespace corvix
