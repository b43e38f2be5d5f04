/*
 * Encodes pictures and sound and muxes them into one file with FFmpeg. The opening calls create
 * the container context and the encoder streams, startOutput writes the header, the write methods
 * feed the encoders, and stopOutput flushes them and writes the trailer; streams cannot be added
 * once output has started. Pictures are encoded on the calling thread, while sound goes through a
 * bounded queue to a worker that resamples it, gathers it in a FIFO and encodes it in frames. The
 * two paths meet at the muxer, which muxMutex guards, and at failed, which once set makes later
 * writes refuse.
 */
#include "corvix/CXFFMovieFileOutput.h"

#include "corvix/CXLog.h"
#include "corvix/FFmpegPtr.h"
#include "corvix/YuvConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <sys/prctl.h>

#include <QFile>
#include <QFileInfo>
#include "picture/BandPool.h"
#include "picture/CIContext.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace corvix;

namespace {

// x264 asks for transparent huge pages on each of its large buffers. The kernel's collapsing
// thread then fills every 2 MB range such a buffer once touched into a whole huge page, also the
// free holes the allocator keeps between them, so a long export's memory grows with its length
// (about 20 MB from 60 s to 600 s) while the heap in use stays flat. Without huge pages for this
// process the pages are the ones written. Once per process, before the first encoder opens; where
// the kernel refuses, only the memory differs.
void keepEncoderBuffersOffHugePages()
{
    static std::once_flag once;
    std::call_once(once, [] { (void)prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0); });
}

// Opens the encoder and adds its stream to the output; null when either fails.
AVStream* openEncoderStream(AVFormatContext* oc, AVCodecContext* enc, const AVCodec* codec)
{
    // Has to be set before the encoder opens: such containers keep the codec parameters in the
    // file header, so the encoder must put them in its extradata, which is copied to the stream
    // below.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc, codec, nullptr) < 0)
        return nullptr;
    AVStream* st = avformat_new_stream(oc, nullptr);
    if (!st || avcodec_parameters_from_context(st->codecpar, enc) < 0)
        return nullptr;
    // A request to the muxer, which may choose another time base when the header is written;
    // writePackets therefore rescales.
    st->time_base = enc->time_base;
    return st;
}

// A context for codec when it encodes streams of this type and the muxer can hold them; null otherwise.
CodecContextPtr encoderContext(const AVCodec* codec, AVMediaType type, const AVFormatContext* oc)
{
    if (!codec || codec->type != type)
        return nullptr;
    if (avformat_query_codec(oc->oformat, codec->id, FF_COMPLIANCE_NORMAL) == 0) // negative: the muxer cannot tell
        return nullptr;
    return CodecContextPtr(avcodec_alloc_context3(codec));
}

enum class Container { Mov, M4a, Dvd, Other };

// Decides by the last suffix, ignoring case: "clip.MOV" is Mov, "a.mov.mp4" is Other.
Container containerOf(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("mov"))
        return Container::Mov;
    if (ext == QLatin1String("m4a"))
        return Container::M4a;
    if (ext == QLatin1String("dvd"))
        return Container::Dvd;
    return Container::Other;
}

const char* muxerName(Container c)
{
    switch (c) {
    case Container::Mov:
        return "mov";
    case Container::M4a:
        return "ipod";
    case Container::Dvd:
        return "dvd";
    // Null lets avformat_alloc_output_context2 pick the muxer from the file name.
    case Container::Other:
        return nullptr;
    }
    return nullptr;
}

// Planar float when the codec lists it or lists nothing; otherwise its first entry, as for ALAC,
// which takes integer samples.
AVSampleFormat encoderSampleFormat(const AVCodec* codec)
{
    if (!codec->sample_fmts)
        return AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP)
            return *f;
    return codec->sample_fmts[0];
}

} // namespace

struct CXFFMovieFileOutput::Impl {
    QString path;
    CXFFMovieFileOutputFormat format = cx_get_default_movie_file_ouput_format();
    OutputContextPtr oc;
    bool started = false;
    // Set from the audio worker as well as the writing thread, hence atomic. It is not cleared
    // again.
    std::atomic<bool> failed{false};
    std::mutex muxMutex;

    CodecContextPtr venc;
    AVStream* vstream = nullptr;
    // The picture writeCGContext converts into, with the helpers of that conversion; made at its
    // first call, as the encoder's own queue of converted pictures needs neither.
    std::unique_ptr<CXVideoFrame> vframe;
    int64_t videoPts = 0;
    std::unique_ptr<picture::detail::BandPool> converters;

    CodecContextPtr aenc;
    AVStream* astream = nullptr;
    // writeAudioData takes packed samples in this format. It stays fixed once output has started,
    // because the worker reads it without a lock.
    CXFFAudioFormat audioInput{};
    SwrPtr swr;
    AudioFifoPtr fifo;
    FramePtr aframe;
    int64_t audioPts = 0;

    // The audio encoder runs on a thread of its own so that it overlaps the picture encoder; the
    // queue holds copies of the written chunks, bounded to keep audio close to video.
    static constexpr size_t kMaxQueuedAudioChunks = 48;
    std::thread audioWorker;
    std::mutex audioMutex;
    std::condition_variable audioChanged;
    std::deque<std::vector<uint8_t>> audioQueue;
    bool audioClosing = false;

    PacketPtr vpkt = makePacket();
    PacketPtr apkt = makePacket();
    std::unique_ptr<CIContext> drawer = CIContext::context();

    // Bytes of one packed frame: stereo float is 4 * 2 = 8. Both factors are at least 1, so the
    // worker can divide by the result.
    int audioInputFrameBytes() const
    {
        const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(audioInput.sample_fmt));
        return std::max(bytes, 1) * std::max(cx_get_channel_layout_nb_channels(audioInput.channel_layout), 1);
    }

    void startAudioWorker()
    {
        audioClosing = false;
        audioWorker = std::thread([this] { audioWorkerMain(); });
    }

    void audioWorkerMain()
    {
        for (;;) {
            std::vector<uint8_t> chunk;
            {
                std::unique_lock lock(audioMutex);
                audioChanged.wait(lock, [this] { return audioClosing || !audioQueue.empty(); });
                // Empty after the wait means closing: the worker leaves once the queue has run
                // dry, so chunks queued before the close are still taken out.
                if (audioQueue.empty())
                    return;
                chunk = std::move(audioQueue.front());
                audioQueue.pop_front();
            }
            // Tells a writer blocked in queueAudio that there is room. Both sides wait on the same
            // condition variable, hence notify_all.
            audioChanged.notify_all();
            if (failed.load())
                continue; // drain without work so that a waiting writer is released
            const int frames = static_cast<int>(chunk.size() / static_cast<size_t>(audioInputFrameBytes()));
            if (!resampleIntoFifo(chunk.data(), frames) || !encodeFifo(false))
                failed.store(true);
        }
    }

    bool queueAudio(const uint8_t* data, int frames)
    {
        const size_t bytes = static_cast<size_t>(frames) * static_cast<size_t>(audioInputFrameBytes());
        std::vector<uint8_t> chunk(data, data + bytes);
        {
            std::unique_lock lock(audioMutex);
            // Holds the writer back while the queue is full: 48 chunks of 1024 frames at 44100 Hz
            // are about 1.1 s of sound. A failure also ends the wait, and the chunk is then
            // refused.
            audioChanged.wait(lock, [this] { return audioQueue.size() < kMaxQueuedAudioChunks || failed.load(); });
            if (failed.load())
                return false;
            audioQueue.push_back(std::move(chunk));
        }
        audioChanged.notify_all();
        return true;
    }

    // After the join the resampler, the FIFO and the audio encoder belong to the calling thread,
    // which stopOutput relies on to flush them.
    void stopAudioWorker()
    {
        if (!audioWorker.joinable())
            return;
        {
            std::lock_guard lock(audioMutex);
            audioClosing = true;
        }
        audioChanged.notify_all();
        audioWorker.join();
    }

    // Made once, by whichever encoder opens first, and the muxer follows the path at that moment,
    // so setPath has to come before openVideo and openAudio.
    bool ensureContext()
    {
        if (oc)
            return true;
        if (path.isEmpty() || started)
            return false;
        const Container c = containerOf(path);
        const QByteArray local = QFile::encodeName(path);
        AVFormatContext* raw = nullptr;
        if (avformat_alloc_output_context2(&raw, nullptr, muxerName(c), local.constData()) < 0 || !raw)
            return false;
        oc.reset(raw);
        if (c == Container::Dvd) {
            // What DVD authoring expects of a program stream.
            oc->packet_size = 2048;
            oc->max_delay = 700000;
            av_opt_set_int(oc->priv_data, "muxrate", 10080000, 0);
        }
        return true;
    }

    bool writePackets(AVCodecContext* enc, AVStream* st)
    {
        // Each encoder has a packet of its own: the two run on different threads.
        const PacketPtr& pkt = enc == aenc.get() ? apkt : vpkt;
        for (;;) {
            const int r = avcodec_receive_packet(enc, pkt.get());
            // EAGAIN means the encoder wants more input, EOF that it is fully flushed; neither is
            // an error.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            // From encoder ticks to those of the stream: pts 3 in 1/25 becomes 1536 in 1/12800.
            av_packet_rescale_ts(pkt.get(), enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            // The picture and sound threads share one muxer. The write takes over the packet's
            // data and leaves the packet blank for the next round.
            std::lock_guard lock(muxMutex);
            if (av_interleaved_write_frame(oc.get(), pkt.get()) < 0) {
                failed.store(true);
                return false;
            }
        }
    }

    // Sends one frame, or null to begin the flush, and then empties the encoder. Because the
    // output is drained after each send, the next frame is not turned away with EAGAIN.
    bool encode(AVCodecContext* enc, AVStream* st, const AVFrame* frame)
    {
        if (avcodec_send_frame(enc, frame) < 0)
            return false;
        return writePackets(enc, st);
    }

    bool makeResampler()
    {
        AVChannelLayout in{}, out{};
        av_channel_layout_from_mask(&in, audioInput.channel_layout);
        av_channel_layout_copy(&out, &aenc->ch_layout);
        SwrContext* raw = nullptr;
        const int r = swr_alloc_set_opts2(&raw, &out, aenc->sample_fmt, aenc->sample_rate, &in,
                                          static_cast<AVSampleFormat>(audioInput.sample_fmt), audioInput.sample_rate, 0,
                                          nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        swr.reset(raw);
        // r is tested first, so swr_init is not reached after a failed allocation.
        return r >= 0 && swr_init(swr.get()) >= 0;
    }

    // Converts input samples to the encoder's format; null data drains the resampler.
    bool resampleIntoFifo(const uint8_t* data, int frames)
    {
        // An upper bound that includes samples the resampler still holds; zero while draining
        // means there is nothing left.
        const int capacity = swr_get_out_samples(swr.get(), frames);
        if (capacity <= 0)
            return true;
        uint8_t** out = nullptr;
        if (av_samples_alloc_array_and_samples(&out, nullptr, aenc->ch_layout.nb_channels, capacity, aenc->sample_fmt,
                                               0)
            < 0)
            return false;
        const uint8_t* in[1] = {data};
        const int got = swr_convert(swr.get(), out, capacity, data ? in : nullptr, frames);
        // The FIFO grows when needed, so anything but a full write is a failure.
        const bool ok = got >= 0
                        && (got == 0 || av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(out), got) == got);
        // The planes lie in one block that out[0] points to, so freeing it and then the pointer
        // array releases everything.
        av_freep(&out[0]);
        av_freep(&out);
        return ok;
    }

    // Encodes whole frames and leaves the rest for later. With frameSize 1024 and 2500 samples
    // waiting, two frames go out and 452 samples stay. With final set those go out too, as a frame
    // of 452 if the codec takes a short last one, otherwise padded with silence to 1024.
    bool encodeFifo(bool final)
    {
        const int frameSize = aenc->frame_size > 0 ? aenc->frame_size : 1024;
        while (av_audio_fifo_size(fifo.get()) >= frameSize || (final && av_audio_fifo_size(fifo.get()) > 0)) {
            const int available = av_audio_fifo_size(fifo.get());
            int n = std::min(available, frameSize);
            const bool smallLast = aenc->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
            // The encoder may still hold a reference to the previous frame's buffers; this gives
            // the frame new ones in that case before they are overwritten.
            if (av_frame_make_writable(aframe.get()) < 0)
                return false;
            aframe->nb_samples = (n < frameSize && smallLast) ? n : frameSize;
            if (n < frameSize)
                av_samples_set_silence(aframe->data, 0, frameSize, aenc->ch_layout.nb_channels, aenc->sample_fmt);
            // Comes after the silence fill, so the samples replace the first n and the tail stays
            // silent.
            av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(aframe->data), n);
            aframe->pts = audioPts;
            // The audio time base is 1/sample_rate, so the pts is a running sample count.
            audioPts += aframe->nb_samples;
            if (!encode(aenc.get(), astream, aframe.get()))
                return false;
        }
        return true;
    }
};

bool CXFFMovieFileOutput::writesContainerOf(const QString& path)
{
    // Other extensions are left to the library's guess, as opening the output does.
    return containerOf(path) != Container::Other
           || av_guess_format(nullptr, QFile::encodeName(QFileInfo(path).fileName()).constData(), nullptr) != nullptr;
}

CXFFMovieFileOutput::CXFFMovieFileOutput() : d(std::make_unique<Impl>())
{
    quietFfmpegLog();
}

// An output still running is finished here, so the trailer is attempted even when stopOutput was
// not called.
CXFFMovieFileOutput::~CXFFMovieFileOutput()
{
    if (d->started)
        stopOutput();
}

void CXFFMovieFileOutput::setPath(const QString& path)
{
    d->path = path;
}
QString CXFFMovieFileOutput::path() const
{
    return d->path;
}
void CXFFMovieFileOutput::setMovieFormat(const CXFFMovieFileOutputFormat& format)
{
    d->format = format;
}
CXFFMovieFileOutputFormat CXFFMovieFileOutput::movieFormat() const
{
    return d->format;
}

// framerate / frameTime is the number of pictures a second. venc and vstream are set at the very
// end, so a failed call leaves isVideoOpen() false.
bool CXFFMovieFileOutput::openVideo()
{
    if (d->venc)
        return true;
    const CXFFMovieFileOutputFormat& f = d->format;
    if (d->started || f.width <= 0 || f.height <= 0 || f.framerate <= 0 || f.frameTime <= 0)
        return false;
    if (containerOf(d->path) == Container::M4a || !d->ensureContext())
        return false;
    const AVCodecID id = static_cast<AVCodecID>(f.video_codec);
    // libx264 is asked for by name because the library's default encoder for the id may be another
    // one; without it that default is used.
    const AVCodec* codec = id == AV_CODEC_ID_H264 ? avcodec_find_encoder_by_name("libx264") : nullptr;
    if (!codec)
        codec = avcodec_find_encoder(id);
    CodecContextPtr enc = encoderContext(codec, AVMEDIA_TYPE_VIDEO, d->oc.get());
    if (!enc)
        return false;
    enc->width = f.width;
    enc->height = f.height;
    // One tick lasts one picture: framerate 50 and frameTime 2 give 2/50, reduced to 1/25, and the
    // inverse, 25/1, as the rate.
    AVRational tb{f.frameTime, f.framerate};
    av_reduce(&tb.num, &tb.den, tb.num, tb.den, INT_MAX);
    enc->time_base = tb;
    enc->framerate = av_inv_q(tb);
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->bit_rate = f.video_bitrate > 0 ? f.video_bitrate : 8000000;
    // The encoder runs its own threads. Its automatic count (1.5 per core) costs about 20 MB a
    // thread in frames held and buys little past a dozen. On slideshow pictures its look-ahead is
    // what holds it back, so that gets a third of the threads (the encoder's own default is a sixth).
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // With 4 cores this gives 6 threads and 2 for look-ahead; with 16 cores, 24 is cut to 12, with
    // 4 for look-ahead. On a single core the clamp keeps look-ahead at 1.
    enc->thread_count = static_cast<int>(std::min(12u, cores + cores / 2));
    const int lookaheadThreads = std::clamp(enc->thread_count / 3, 1, 4);
    // aspect describes the displayed picture, while the encoder wants the shape of a pixel: 16:9
    // at 720x576 is 1.778 * 576 / 720 = 1.422, about 64:45.
    if (f.aspect > 0.0f)
        enc->sample_aspect_ratio = av_d2q(static_cast<double>(f.aspect) * f.height / f.width, 255);
    if (codec->id == AV_CODEC_ID_H264) {
        keepEncoderBuffersOffHugePages();
        av_opt_set(enc->priv_data, "preset", kH264Preset, 0);
        const std::string params = "lookahead-threads=" + std::to_string(lookaheadThreads);
        av_opt_set(enc->priv_data, "x264-params", params.c_str(), 0);
    } else if (codec->id == AV_CODEC_ID_MPEG2VIDEO) {
        // DVD-Video limits.
        enc->gop_size = f.framerate / std::max(f.frameTime, 1) >= 29 ? 18 : 15;
        // The integer division above turns 30000/1001 into 29, which still selects 18; 25/1
        // selects 15.
        enc->max_b_frames = 2;
        enc->rc_max_rate = 9000000;
        enc->rc_min_rate = 0;
        enc->rc_buffer_size = 224 * 1024 * 8;
        enc->bit_rate = std::min<int64_t>(enc->bit_rate, enc->rc_max_rate);
    }
    AVStream* st = openEncoderStream(d->oc.get(), enc.get(), codec);
    if (!st)
        return false;
    st->avg_frame_rate = enc->framerate;
    st->sample_aspect_ratio = enc->sample_aspect_ratio;

    d->venc = std::move(enc);
    d->vstream = st;
    return true;
}

bool CXFFMovieFileOutput::isVideoOpen() const
{
    return d->venc != nullptr;
}

bool CXFFMovieFileOutput::openAudio()
{
    if (d->aenc)
        return true;
    const CXFFMovieFileOutputFormat& f = d->format;
    if (d->started || f.sample_rate <= 0 || !d->ensureContext())
        return false;
    const AVCodec* codec = avcodec_find_encoder(static_cast<AVCodecID>(f.audio_codec));
    CodecContextPtr enc = encoderContext(codec, AVMEDIA_TYPE_AUDIO, d->oc.get());
    if (!enc)
        return false;
    // A layout without channels falls back to stereo.
    const uint64_t layout = cx_get_channel_layout_nb_channels(f.channel_layout) > 0 ? f.channel_layout
                                                                                    : AV_CH_LAYOUT_STEREO;
    av_channel_layout_from_mask(&enc->ch_layout, layout);
    enc->sample_rate = f.sample_rate;
    enc->sample_fmt = encoderSampleFormat(codec);
    enc->bit_rate = f.audio_bitrate > 0 ? f.audio_bitrate : 128000;
    // Lossless sound here is a scratch piece, read once more and deleted: stored verbatim, it costs
    // no encoding time.
    if (codec->id == AV_CODEC_ID_ALAC)
        enc->compression_level = 0;
    enc->time_base = AVRational{1, f.sample_rate};
    AVStream* st = openEncoderStream(d->oc.get(), enc.get(), codec);
    if (!st)
        return false;

    FramePtr frame = makeFrame();
    frame->format = enc->sample_fmt;
    // Allocated once at full size and reused. encodeFifo assumes the same 1024 for codecs that
    // leave frame_size at 0, so the two places must agree.
    frame->nb_samples = enc->frame_size > 0 ? enc->frame_size : 1024;
    frame->sample_rate = enc->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    d->fifo.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 8192));
    if (!d->fifo)
        return false;

    d->aenc = std::move(enc);
    d->astream = st;
    d->aframe = std::move(frame);
    // Callers deliver packed float at the encoder's rate and layout by default. This overwrites an
    // earlier setting, so setAudioInputFormat belongs between openAudio and startOutput.
    d->audioInput = CXFFAudioFormat{AV_SAMPLE_FMT_FLT, layout, f.sample_rate};
    return true;
}

bool CXFFMovieFileOutput::isAudioOpen() const
{
    return d->aenc != nullptr;
}

CXFFAudioFormat CXFFMovieFileOutput::audioInputFormat() const
{
    return d->audioInput;
}

void CXFFMovieFileOutput::setAudioInputFormat(const CXFFAudioFormat& format)
{
    if (d->started)
        return;
    d->audioInput = format;
}

CXFFAudioFormat CXFFMovieFileOutput::outputAudioFormat() const
{
    if (!d->aenc)
        return {};
    return CXFFAudioFormat{d->aenc->sample_fmt, d->aenc->ch_layout.u.mask, d->aenc->sample_rate};
}

bool CXFFMovieFileOutput::startOutput()
{
    if (d->started)
        return true;
    if (!d->oc || (!d->venc && !d->aenc))
        return false;
    if (d->aenc) {
        CXFFAudioFormat& in = d->audioInput;
        // A planar format becomes its packed twin, FLTP turning into FLT, because callers pass a
        // single pointer and the resampler is given one plane. A negative format means unset and
        // becomes float.
        in.sample_fmt = av_get_packed_sample_fmt(
            static_cast<AVSampleFormat>(in.sample_fmt < 0 ? AV_SAMPLE_FMT_FLT : in.sample_fmt));
        if (cx_get_channel_layout_nb_channels(in.channel_layout) <= 0)
            in.channel_layout = d->aenc->ch_layout.u.mask;
        if (in.sample_rate <= 0)
            in.sample_rate = d->aenc->sample_rate;
        if (!d->makeResampler())
            return false;
    }
    const QByteArray url = "file:" + QFile::encodeName(d->path); // a plain file whatever its name
    if (!(d->oc->oformat->flags & AVFMT_NOFILE) && avio_open(&d->oc->pb, url.constData(), AVIO_FLAG_WRITE) < 0)
        return false;
    AVDictionary* options = nullptr;
    if (containerOf(d->path) == Container::Dvd)
        av_dict_set(&options, "preload", "500000", 0);
    const int r = avformat_write_header(d->oc.get(), &options);
    // The muxer leaves options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (r < 0) {
        // The file has been created by now; closing and removing it keeps a failed start from
        // leaving an incomplete one behind.
        avio_closep(&d->oc->pb);
        QFile::remove(d->path);
        return false;
    }
    d->started = true;
    // The worker writes packets, which the muxer accepts after the header, so it is started last.
    if (d->aenc)
        d->startAudioWorker();
    return true;
}

bool CXFFMovieFileOutput::stopOutput()
{
    if (!d->started)
        return false;
    // The order matters: worker, resampler, FIFO and audio encoder each hand their remainder to
    // the next, and the trailer follows the last packet. The calls stand before "&& ok" so that
    // later steps still run after a failure.
    d->stopAudioWorker();
    bool ok = !d->failed.load();
    if (d->aenc) {
        if (d->swr)
            ok = d->resampleIntoFifo(nullptr, 0) && ok; // what the resampler still holds
        ok = d->encodeFifo(true) && ok;
        ok = d->encode(d->aenc.get(), d->astream, nullptr) && ok;
    }
    if (d->venc)
        ok = d->encode(d->venc.get(), d->vstream, nullptr) && ok;
    ok = av_write_trailer(d->oc.get()) >= 0 && ok;
    ok = avio_closep(&d->oc->pb) >= 0 && ok;
    d->started = false;
    d->oc.reset();
    d->venc.reset();
    d->aenc.reset();
    // failed is read again because the flushing above may have set it.
    return ok && !d->failed.load();
}

CGContextRef CXFFMovieFileOutput::createCGContext() const
{
    // Dimensions below 1 are raised to 1, so an unset format still gives a valid image.
    const int w = std::max(d->format.width, 1), h = std::max(d->format.height, 1);
    auto context = std::make_shared<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
    if (context->isNull())
        return nullptr;
    context->fill(Qt::black);
    return context;
}

void CXFFMovieFileOutput::drawImage(const CIImage& picture, QImage& context) const
{
    // An empty or infinite extent offers no rectangle to draw from; the context then keeps its
    // former content.
    if (picture.isNull() || context.isNull() || picture.extent().isEmpty() || picture.extent().isInfinite())
        return;
    // The frame replaces what the context held before; transparent parts show black.
    context.fill(Qt::black);
    d->drawer->drawImage(picture, context, CIRect(0, 0, context.width(), context.height()), picture.extent());
}

bool CXFFMovieFileOutput::writeCGContext(const QImage& context)
{
    if (!d->started || !d->venc || d->failed.load())
        return false;
    // Made once and refilled for each picture. vframe is stored after the null check, so a failed
    // allocation is tried again at the next call.
    if (!d->vframe) {
        auto frame = std::make_unique<CXVideoFrame>(d->venc->width, d->venc->height);
        if (frame->isNull())
            return false;
        d->vframe = std::move(frame);
        d->converters = std::make_unique<picture::detail::BandPool>(3);
    }
    return d->vframe->convertFrom(context, d->converters.get()) && writeVideoFrame(*d->vframe);
}

// Needs openVideo first, as the size comes from the encoder; writeVideoFrame accepts frames of
// exactly that size.
CXVideoFrameRef CXFFMovieFileOutput::createVideoFrame() const
{
    if (!d->venc)
        return nullptr;
    auto frame = std::make_shared<CXVideoFrame>(d->venc->width, d->venc->height);
    return frame->isNull() ? nullptr : frame;
}

bool CXFFMovieFileOutput::writeVideoFrame(const CXVideoFrame& frame)
{
    if (!d->started || !d->venc || d->failed.load() || frame.isNull() || frame.width() != d->venc->width
        || frame.height() != d->venc->height)
        return false;
    // The encoder copies the picture before it returns, so the frame may be refilled at once.
    frame.frame()->pts = d->videoPts++;
    // The pts is the running picture number: 50 in a time base of 1/25 is two seconds.
    return d->encode(d->venc.get(), d->vstream, frame.frame());
}

bool CXFFMovieFileOutput::writeAudioData(const uint8_t* data)
{
    // The buffer must hold at least 1024 frames in the audio input format.
    return writeAudioData(data, 1024);
}

bool CXFFMovieFileOutput::writeAudioData(const uint8_t* data, int frames)
{
    if (!d->started || !d->aenc || !d->swr || !data || frames <= 0 || d->failed.load())
        return false;
    // True means queued, not encoded. The data is copied, so the caller may reuse its buffer, and
    // a later encoding error shows at a following write or in the result of stopOutput.
    return d->queueAudio(data, frames);
}

int64_t CXFFMovieFileOutput::writtenVideoFrames() const
{
    // Counts pictures handed to the encoder, which may still be holding some of them back.
    return d->videoPts;
}
