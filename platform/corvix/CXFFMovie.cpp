/*
 * Decodes the pictures and samples of one media file for an encoder, and plays its sound. Impl
 * keeps three separate decoders, for pictures, for read samples and for playback, each under its
 * own mutex and opened at first use; a seek asked for earlier is remembered and applied then.
 * Picture requests go through deliver, either on the calling thread or in order on one worker
 * thread, and come back through the provider's callbacks. Playback pulls from its decoder through
 * AudioPlayback, whose frame count gives the current time. Where locks nest, playMutex comes
 * before playReadMutex and videoMutex before miscMutex.
 */
#include "corvix/CXFFMovie.h"

#include "corvix/AudioPlayback.h"
#include "corvix/CXLog.h"
#include "corvix/FrameConverter.h"
#include "corvix/StreamDecoders.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include <array>
#include <atomic>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace corvix;

QVariant CXFFStream::valueForKey(const QString& key) const
{
    // A bare pointer that does not keep the source alive; the stream's shared_ptr does.
    if (key == QLatin1String("source"))
        return QVariant::fromValue(static_cast<void*>(source.get()));
    if (key == QLatin1String("index"))
        return index;
    return {};
}

namespace {

QVariantMap neutralEffects()
{
    return {
        {"hflip", false},    {"vflip", false},
        {"rotate", 0},       {"saturation", 1.0},
        {"brightness", 0.0}, {"contrast", 1.0},
        {"hue", 0.0},        {"effectName", QString()},
        {"zoomType", 0},     {"cropRectString", QStringLiteral("{{0, 0}, {0, 0}}")},
    };
}

QString sizeString(QSize s)
{
    return QStringLiteral("{%1, %2}").arg(s.width()).arg(s.height());
}

// Reads "{w, h}" and cuts fractions: "{1280, 719.5}" gives 1280x719. Malformed or negative text
// gives the invalid QSize, which counts as empty and so makes effectiveOutputSize fall back to the
// video size.
QSize parseSizeString(const QString& text)
{
    QString t = text;
    t.remove('{').remove('}');
    const QStringList parts = t.split(',');
    if (parts.size() != 2)
        return {};
    bool okW = false, okH = false;
    const double w = parts[0].trimmed().toDouble(&okW);
    const double h = parts[1].trimmed().toDouble(&okH);
    if (!okW || !okH || w < 0 || h < 0)
        return {};
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

// One queued picture request. The provider is a bare pointer that must outlive the answer; dropped
// turns the answer into a null picture but keeps the callback.
struct Request {
    int64_t ticks = 0;
    CXFFMovieProvider* provider = nullptr;
    bool dropped = false;
};

// Read when play() creates an AudioPlayback, so a change does not touch a playback that already
// exists.
std::atomic<bool> g_useNullSink{false};

constexpr int kPlaybackRate = 44100;
constexpr int kPlaybackChannels = 2;

} // namespace

struct CXFFMovie::Impl {
    CXFFMovie* owner = nullptr;
    QString path;
    ProbedFile probe;
    std::vector<CXFFStream> audios, videos;

    // Pictures.
    std::mutex videoMutex;
    VideoStreamDecoder video;
    // Set at the first attempt, so a file that fails to open is not tried again for each picture.
    bool videoTried = false;
    bool videoSeekPending = false;
    int64_t videoSeekTicks = 0;
    FrameConverter converter;
    std::array<QImage, 3> imagePool;
    size_t nextPoolSlot = 0;

    // Samples read for the encoder.
    std::mutex audioMutex;
    AudioStreamDecoder audio;
    bool audioTried = false;
    CXFFAudioFormat audioFormat{AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO, 44100};
    bool audioSeekPending = false;
    int64_t audioSeekTicks = 0;

    // Playback has a reader of its own; playMutex guards the playback state, playReadMutex the reader
    // (the sink may pull samples while play() still holds the state).
    std::mutex playMutex;
    std::mutex playReadMutex;
    AudioStreamDecoder playAudio;
    bool playTried = false;
    std::unique_ptr<AudioPlayback> playback;
    std::atomic<int64_t> playStartTicks{0};
    int64_t playBaseFrames = 0;
    std::atomic<bool> playing{false};

    std::atomic<int64_t> position{0};
    std::atomic<float> volume{1.0f};
    std::atomic<float> playVolume{1.0f};
    std::atomic<bool> exportMovie{false};
    std::atomic<bool> disableVideo{false};

    mutable std::mutex miscMutex;
    QSize outputSize;
    CIImage watermark;
    QVariantMap effects = neutralEffects();

    // Asynchronous picture requests, answered in order by one worker.
    std::mutex queueMutex;
    std::condition_variable queueWake, queueIdle;
    std::deque<Request> queue;
    bool busy = false;
    bool quit = false;
    std::thread worker;

    ~Impl()
    {
        {
            // Requests still queued are discarded without a callback; the one being answered is
            // finished before join returns.
            std::lock_guard lock(queueMutex);
            quit = true;
            queue.clear();
        }
        queueWake.notify_all();
        if (worker.joinable())
            worker.join();
        // Ended by hand because its reader uses playVolume, which is declared after playback and
        // would otherwise be destroyed first.
        playback.reset();
    }

    // The caller holds videoMutex. A seek that came before the decoder was open is applied here
    // once, after opening.
    bool ensureVideo()
    {
        if (!videoTried) {
            videoTried = true;
            if (!videos.empty())
                video.open(path, videos.front().index);
        }
        if (video.isOpen() && videoSeekPending) {
            videoSeekPending = false;
            video.seek(videoSeekTicks);
        }
        return video.isOpen();
    }

    bool ensureAudio()
    {
        if (!audioTried) {
            audioTried = true;
            if (!audios.empty() && audio.open(path, audios.front().index))
                audio.setOutputFormat(audioFormat);
        }
        if (audio.isOpen() && audioSeekPending) {
            audioSeekPending = false;
            audio.seek(audioSeekTicks);
        }
        return audio.isOpen();
    }

    bool ensurePlayAudio()
    {
        if (!playTried) {
            playTried = true;
            if (!audios.empty() && playAudio.open(path, audios.front().index)) {
                CXFFAudioFormat f{AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO, kPlaybackRate};
                playAudio.setOutputFormat(f);
                // Playback may have been positioned before its decoder existed, and playStartTicks
                // carries that position. It is atomic because this runs under playReadMutex while
                // its writers hold playMutex.
                playAudio.seek(playStartTicks);
            }
        }
        return playAudio.isOpen();
    }

    // floats counts single values, not frames: 1024 stereo frames are 2048.
    static void scale(uint8_t* buffer, int floats, float gain)
    {
        if (gain == 1.0f)
            return;
        auto* f = reinterpret_cast<float*>(buffer);
        for (int i = 0; i < floats; ++i)
            f[i] *= gain;
    }

    // An image no picture handed out still shares, taken out of the pool so that writing it does not
    // detach; its memory is written again instead of a fresh allocation being faulted in per picture.
    QImage takePooledImage(QSize size, size_t& slot)
    {
        // A slot still shared with a picture handed out fails isDetached. When none fits, the
        // slots are replaced in turn, 0, 1, 2, 0; that drops just the pool's share, and whoever
        // holds the old picture keeps its pixels. The slot stays empty until convert puts the
        // image back.
        for (size_t i = 0; i < imagePool.size(); ++i) {
            if (imagePool[i].size() == size && imagePool[i].isDetached()) {
                slot = i;
                return std::move(imagePool[i]);
            }
        }
        slot = nextPoolSlot;
        nextPoolSlot = (nextPoolSlot + 1) % imagePool.size();
        imagePool[slot] = QImage();
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    }

    // Converts a decoded frame to the output picture; the pixels pass through the provider's buffer.
    bool convert(const AVFrame* frame, QSize size, CXFFMovieProvider* provider, QImage& picture)
    {
        if (size.isEmpty())
            size = QSize(frame->width, frame->height);
        // Four bytes a pixel without row padding, so 1920x1080 asks the provider for 8294400
        // bytes. deliver holds videoMutex during this callback, so the provider must not call
        // methods that take it, such as setCurrentTime.
        const size_t bytes = static_cast<size_t>(size.width()) * size.height() * 4;
        uint8_t* buffer = provider ? provider->movieFormatSize(
                              owner, CXFFVideoFormat{AV_PIX_FMT_BGRA, size.width(), size.height()}, bytes)
                                   : nullptr;
        // Opaque pixels, so premultiplied and straight alpha are the same bytes. Without a buffer of the
        // provider's the picture is converted straight into an image of its own.
        size_t slot = 0;
        QImage image = takePooledImage(size, slot);
        if (image.isNull())
            return false;
        if (!converter.convert(frame, size, buffer ? buffer : image.bits(),
                               buffer ? size.width() * 4 : static_cast<int>(image.bytesPerLine())))
            return false;
        // The provider reuses its buffer for the next picture, and a CIImage may share the pixels it is
        // given: the picture gets a copy of its own.
        if (buffer) {
            // Rows are copied one by one because the image has a stride of its own, whereas the
            // buffer is packed at width * 4.
            const int stride = static_cast<int>(image.bytesPerLine());
            uint8_t* out = image.bits();
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(out + static_cast<size_t>(y) * stride, buffer + static_cast<size_t>(y) * size.width() * 4,
                            static_cast<size_t>(size.width()) * 4);
        }
        // The pool keeps a share, so the slot becomes free again when the last copy of the picture
        // is gone.
        imagePool[slot] = image;
        picture = image;
        return true;
    }

    CIImage watermark_() const
    {
        std::lock_guard lock(miscMutex);
        return watermark;
    }

    QSize effectiveOutputSize() const
    {
        std::lock_guard lock(miscMutex);
        return outputSize.isEmpty() ? probe.videoSize : outputSize;
    }

    // Decodes, then answers with two callbacks: the plain picture first, the watermarked one
    // second. With video disabled or decoding failed both still come, carrying a null picture.
    // videoMutex is released before them.
    void deliver(int64_t ticks, CXFFMovieProvider* provider)
    {
        CIImage picture;
        if (!disableVideo.load()) {
            std::lock_guard lock(videoMutex);
            QImage bitmap;
            if (ensureVideo()) {
                if (const AVFrame* frame = video.frameAt(ticks);
                    frame && convert(frame, effectiveOutputSize(), provider, bitmap))
                    picture = CIImage::imageWithQImage(bitmap);
            }
        }
        if (!provider)
            return;
        provider->movieMediaImage(owner, picture);
        const CIImage mark = watermark_();
        // Cropping to the picture's extent keeps a watermark that reaches past the edge from
        // enlarging the result.
        if (!picture.isNull() && !mark.isNull())
            picture = mark.imageByCompositingOverImage(picture).imageByCroppingToRect(picture.extent());
        provider->movieMediaEffectImage(owner, picture);
    }

    void workerLoop()
    {
        std::unique_lock lock(queueMutex);
        for (;;) {
            queueWake.wait(lock, [this] { return quit || !queue.empty(); });
            if (quit)
                return;
            Request r = queue.front();
            queue.pop_front();
            // Provider callbacks run without queueMutex so that they can queue further requests;
            // busy tells waitIdle that the request just taken out is still being answered.
            busy = true;
            lock.unlock();
            if (r.dropped) {
                if (r.provider)
                    r.provider->movieMediaEffectImage(owner, CIImage());
            } else {
                deliver(r.ticks, r.provider);
            }
            lock.lock();
            busy = false;
            if (queue.empty())
                queueIdle.notify_all();
        }
    }

    // Blocks until the queue is empty and the worker is between requests. It must not be called
    // from a callback on the worker, since busy stays true until that callback returns. With drop,
    // waiting requests are answered with null pictures instead of being decoded.
    void waitIdle(bool drop)
    {
        std::unique_lock lock(queueMutex);
        if (drop)
            for (Request& r : queue)
                r.dropped = true;
        queueIdle.wait(lock, [this] { return (queue.empty() && !busy) || quit; });
    }
};

CXFFMovie::CXFFMovie() : d(std::make_unique<Impl>())
{
    quietFfmpegLog();
    d->owner = this;
}

CXFFMovie::~CXFFMovie() = default;

bool CXFFMovie::openMedias(const std::vector<std::shared_ptr<CXMediaSource>>& medias)
{
    if (medias.empty() || !medias.front())
        return false;
    const std::shared_ptr<CXMediaSource>& source = medias.front();
    d->path = source->path();
    d->probe = probeFile(d->path);
    d->audios.clear();
    d->videos.clear();
    for (int index : d->probe.audioStreams)
        d->audios.push_back(CXFFStream{index, source});
    for (int index : d->probe.videoStreams)
        d->videos.push_back(CXFFStream{index, source});
    return d->probe.ok;
}

const std::vector<CXFFStream>& CXFFMovie::audios() const
{
    return d->audios;
}
const std::vector<CXFFStream>& CXFFMovie::videos() const
{
    return d->videos;
}
int64_t CXFFMovie::duration() const
{
    return d->probe.duration;
}
QSize CXFFMovie::videoSize() const
{
    return d->probe.videoSize;
}

int64_t CXFFMovie::currentTime() const
{
    std::lock_guard lock(d->playMutex);
    if (d->playback) {
        // Frames since the last seek, turned into ticks: with 66150 played and a base of 22050,
        // the remaining 44100 frames are one second and add cx_default_time_base() ticks.
        const int64_t frames = d->playback->playedFrames() - d->playBaseFrames;
        return d->playStartTicks + frames * cx_default_time_base() / kPlaybackRate;
    }
    return d->position.load();
}

// Repositions the three decoders one after the other, each under its own lock; one that is not
// open yet gets the position when it opens.
void CXFFMovie::setCurrentTime(int64_t ticks)
{
    d->position = ticks;
    {
        std::lock_guard lock(d->videoMutex);
        if (d->video.isOpen())
            d->video.seek(ticks);
        else {
            d->videoSeekPending = true;
            d->videoSeekTicks = ticks;
        }
    }
    {
        std::lock_guard lock(d->audioMutex);
        if (d->audio.isOpen())
            d->audio.seek(ticks);
        else {
            d->audioSeekPending = true;
            d->audioSeekTicks = ticks;
        }
    }
    std::lock_guard lock(d->playMutex);
    d->playStartTicks = std::max<int64_t>(ticks, 0);
    // The sink's count runs on across a seek, so its present value becomes the new zero.
    d->playBaseFrames = d->playback ? d->playback->playedFrames() : 0;
    std::lock_guard readLock(d->playReadMutex);
    if (d->playAudio.isOpen())
        d->playAudio.seek(d->playStartTicks);
}

// On return the requests queued before the call have been answered, so their providers are no
// longer referred to.
void CXFFMovie::flushOperation()
{
    d->waitIdle(true);
}

void CXFFMovie::setExportMovie(bool exportMovie)
{
    d->exportMovie = exportMovie;
}
bool CXFFMovie::isExportMovie() const
{
    return d->exportMovie.load();
}
void CXFFMovie::setDisableVideo(bool disable)
{
    d->disableVideo = disable;
}

void CXFFMovie::configOutputFormat(const CXFFAudioFormat& format)
{
    std::lock_guard lock(d->audioMutex);
    d->audioFormat = format;
    if (d->audio.isOpen()) {
        d->audio.setOutputFormat(format);
        // Reads the format back from the decoder so that audioFormat agrees with what
        // outputFormat() reports.
        d->audioFormat = d->audio.outputFormat();
    }
}

CXFFAudioFormat CXFFMovie::outputFormat() const
{
    std::lock_guard lock(d->audioMutex);
    return d->audio.isOpen() ? d->audio.outputFormat() : d->audioFormat;
}

bool CXFFMovie::readSample(uint8_t* buffer, int frames)
{
    std::lock_guard lock(d->audioMutex);
    if (!d->ensureAudio())
        return false;
    if (!d->audio.read(buffer, frames))
        return false;
    // The gain loop works on interleaved floats, so samples in other formats are handed out
    // without the volume applied.
    if (d->audio.outputFormat().sample_fmt == AV_SAMPLE_FMT_FLT)
        Impl::scale(buffer, frames * d->audio.outputChannels(), d->volume.load());
    return true;
}

void CXFFMovie::decodeImageAtTime(int64_t ticks, CXFFMovieProvider* provider)
{
    decodeImageAtTime(ticks, provider, true);
}

void CXFFMovie::decodeImageAtTime(int64_t ticks, CXFFMovieProvider* provider, bool waitUntilDone)
{
    if (waitUntilDone) {
        d->waitIdle(false); // keeps the answers in request order
        d->deliver(ticks, provider);
        return;
    }
    std::lock_guard lock(d->queueMutex);
    // The worker starts with the first asynchronous request; a movie used synchronously never has
    // one.
    if (!d->worker.joinable())
        d->worker = std::thread([impl = d.get()] { impl->workerLoop(); }); // never reads d itself
    d->queue.push_back(Request{ticks, provider, false});
    d->queueWake.notify_one();
}

int64_t CXFFMovie::currentVideoMediaMaxTime() const
{
    // A file without pictures answers with its whole duration.
    return d->videos.empty() ? d->probe.duration : d->probe.videoEndTime;
}

void CXFFMovie::play()
{
    std::lock_guard lock(d->playMutex);
    if (d->playing)
        return;
    if (!d->playback) {
        d->playback = std::make_unique<AudioPlayback>(
            [impl = d.get()](uint8_t* buffer, int frames) {
                // Takes playReadMutex alone: if start() pulls samples at once, play() still holds
                // playMutex, and locking that here would deadlock.
                std::lock_guard lock(impl->playReadMutex);
                if (!impl->ensurePlayAudio() || !impl->playAudio.read(buffer, frames))
                    return false;
                Impl::scale(buffer, frames * kPlaybackChannels, impl->playVolume.load());
                return true;
            },
            kPlaybackRate, kPlaybackChannels, g_useNullSink.load());
        d->playBaseFrames = 0;
    }
    d->playing = true;
    d->playback->start();
}

void CXFFMovie::pause()
{
    std::lock_guard lock(d->playMutex);
    if (!d->playing)
        return;
    d->playing = false;
    if (d->playback)
        d->playback->pause();
}

void CXFFMovie::stop()
{
    std::unique_ptr<AudioPlayback> ended;
    {
        std::lock_guard lock(d->playMutex);
        d->playing = false;
        // From here on currentTime() answers from position, and the next play() makes a new sink
        // whose count starts at 0, hence the zero base.
        ended = std::move(d->playback);
        d->playStartTicks = 0;
        d->playBaseFrames = 0;
        std::lock_guard readLock(d->playReadMutex);
        if (d->playAudio.isOpen())
            d->playAudio.seek(0);
    }
    d->position = 0;
    ended.reset(); // joins the sink thread outside the locks it takes
}

bool CXFFMovie::isPlay() const
{
    return d->playing.load();
}
void CXFFMovie::setVolume(float volume)
{
    d->volume = volume;
}
float CXFFMovie::volume() const
{
    return d->volume.load();
}
void CXFFMovie::setPlayVolume(float volume)
{
    // A negative gain would turn the waveform over, so it becomes silence; gains above 1 amplify.
    d->playVolume = std::max(0.0f, volume);
}
float CXFFMovie::playVolume() const
{
    return d->playVolume.load();
}

CIImage CXFFMovie::thumbnailAtTime(int64_t ticks, QSize size)
{
    std::lock_guard lock(d->videoMutex);
    if (!d->ensureVideo())
        return {};
    // The decoder is shared with deliver, so a thumbnail moves its read position. Without a
    // provider, convert writes straight into the pooled image.
    d->video.seek(ticks);
    const AVFrame* frame = d->video.frameAt(ticks);
    QImage picture;
    if (!frame || !d->convert(frame, size.isEmpty() ? d->probe.videoSize : size, nullptr, picture))
        return {};
    return CIImage::imageWithQImage(picture);
}

void CXFFMovie::setOutputVideoSize(QSize size)
{
    std::lock_guard lock(d->miscMutex);
    d->outputSize = size;
}

QSize CXFFMovie::outputVideoSize() const
{
    return d->effectiveOutputSize();
}

void CXFFMovie::setWatermark(const CIImage& watermark)
{
    std::lock_guard lock(d->miscMutex);
    d->watermark = watermark;
}

CIImage CXFFMovie::watermark() const
{
    std::lock_guard lock(d->miscMutex);
    return d->watermark;
}

bool CXFFMovie::hasWatermark() const
{
    std::lock_guard lock(d->miscMutex);
    return !d->watermark.isNull();
}

QVariant CXFFMovie::valueForKey(const QString& key) const
{
    // Answered before miscMutex is taken, because outputVideoSize() locks it itself and the mutex
    // is not recursive.
    if (key == QLatin1String("outputVideoSizeString"))
        return sizeString(outputVideoSize());
    std::lock_guard lock(d->miscMutex);
    return d->effects.value(key);
}

void CXFFMovie::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == QLatin1String("outputVideoSizeString")) {
        setOutputVideoSize(parseSizeString(value.toString()));
        return;
    }
    // No value for an effect key restores its neutral value.
    const QVariant stored = value.isValid() ? value : neutralEffects().value(key);
    std::lock_guard lock(d->miscMutex);
    // An invalid value resets a known key, "rotate" to 0 for example; a key that has no neutral
    // value is removed.
    if (stored.isValid())
        d->effects.insert(key, stored);
    else
        d->effects.remove(key);
}

int CXFFMovie::videoSeekCount() const
{
    std::lock_guard lock(d->videoMutex);
    return d->video.seekCount();
}

void CXFFMovie::setUseNullAudioSink(bool useNull)
{
    g_useNullSink = useNull;
}
