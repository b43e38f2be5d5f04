/*
 * Turns samples and ready packets into a finished container file. The calls go in order: begin()
 * chooses the container, the add functions create the streams, start() opens the scratch file and
 * writes the header, then writeSamples() and writePacket() run in turn until finish(). Sound
 * passes through a fifo that cuts the caller's blocks into encoder frames; its packets and the
 * caller's meet in writePacket(). The output context, the scratch path and headerWritten_ carry
 * the state between calls, and abort() takes all of it back from any stage.
 */
#include "tamsel/MediaFileWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace tamsel {

namespace {

// Lower-cased, dot included, so "Song.M4A" gives ".m4a". The cast to unsigned char is needed
// because tolower() is undefined for negative values, which the bytes of a UTF-8 name can be.
std::string extensionOf(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The muxer is named outright rather than guessed from the file name; "ipod" is FFmpeg's name for
// its .m4a muxer. An unknown or absent extension gets the QuickTime container.
const AVOutputFormat* formatFor(const std::string& path)
{
    const std::string ext = extensionOf(path);
    if (ext == ".m4a")
        return av_guess_format("ipod", nullptr, nullptr);
    if (ext == ".mp4" || ext == ".m4v")
        return av_guess_format("mp4", nullptr, nullptr);
    return av_guess_format("mov", nullptr, nullptr);
}

// Read from /proc: umask() itself would change the mask for every thread for a moment.
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value after the six characters of "Umask:" is octal: "0022" parses to 18,
                // which turns 0666 into 0644 for the new file.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask & 0777);
            }
        }
    }
    // The usual default, for when the line cannot be read.
    return 022;
}

// A scratch file made exclusively beside the destination, with the same extension.
std::string makeScratchFile(const std::string& finalPath)
{
    std::filesystem::path p(finalPath);
    const std::string ext = p.extension().string();
    // For "/a/clip.mov" the template is "/a/.clip.partial-XXXXXX.mov". Staying in the
    // destination's directory keeps the later rename within one file system, where it replaces the
    // target in one step. mkstemps() needs the suffix length to find the X's in front of the
    // extension.
    std::string templ = (p.parent_path() / ("." + p.stem().string() + ".partial-XXXXXX" + ext)).string();
    int fd = mkstemps(templ.data(), static_cast<int>(ext.size()));
    if (fd < 0) {
        qCWarning(lcTamsel, "Cannot create a file beside %s: %s", finalPath.c_str(), std::strerror(errno));
        return {};
    }
    // mkstemps makes the file private; the finished file gets the mode a plain new file would.
    ::fchmod(fd, 0666 & ~processUmask());
    ::close(fd);
    return templ;
}

} // namespace

MediaFileWriter::~MediaFileWriter()
{
    abort();
}

bool MediaFileWriter::begin(const std::string& finalPath)
{
    // Drops whatever an earlier, unfinished run left, so one writer can serve several files in
    // turn. Nothing touches the disk until start().
    abort();
    finalPath_ = finalPath;
    samplesWritten_ = 0;
    const AVOutputFormat* fmt = formatFor(finalPath);
    if (!fmt || avformat_alloc_output_context2(&out_, fmt, nullptr, nullptr) < 0 || !out_) {
        qCWarning(lcTamsel, "No container for %s", finalPath.c_str());
        out_ = nullptr;
        return false;
    }
    return true;
}

bool MediaFileWriter::isAudioOnly() const
{
    return extensionOf(finalPath_) == ".m4a";
}

bool MediaFileWriter::needsGlobalHeader() const
{
    return out_ && (out_->oformat->flags & AVFMT_GLOBALHEADER);
}

int MediaFileWriter::addCopiedStream(const AVStream* source)
{
    if (!out_)
        return -1;
    AVStream* st = avformat_new_stream(out_, nullptr);
    if (!st || avcodec_parameters_copy(st->codecpar, source->codecpar) < 0)
        return -1;
    // The tag belongs to the source's container and may be invalid in this one; zero lets the
    // muxer choose its own.
    st->codecpar->codec_tag = 0;
    // Only a hint: writing the header may change the stream's time base, which is why
    // writePacket() rescales every packet.
    st->time_base = source->time_base;
    st->avg_frame_rate = source->avg_frame_rate;
    st->r_frame_rate = source->r_frame_rate;
    av_dict_copy(&st->metadata, source->metadata, 0);
    return st->index;
}

// The encoder must be open already, since its parameters, global headers included, are copied
// here. needsGlobalHeader() therefore has to be asked before opening it.
int MediaFileWriter::addEncodedStream(const AVCodecContext* encoder)
{
    if (!out_)
        return -1;
    AVStream* st = avformat_new_stream(out_, nullptr);
    if (!st || avcodec_parameters_from_context(st->codecpar, encoder) < 0)
        return -1;
    st->time_base = encoder->time_base;
    st->avg_frame_rate = encoder->framerate;
    return st->index;
}

int MediaFileWriter::addSoundStream(SoundCodec kind)
{
    // One sound track per writer: the encoder, fifo and frames exist once.
    if (!out_ || sound_)
        return -1;
    const bool lossless = kind == SoundCodec::Alac;
    const AVCodec* codec = avcodec_find_encoder(lossless ? AV_CODEC_ID_ALAC : AV_CODEC_ID_AAC);
    if (!codec)
        return -1;
    sound_.reset(avcodec_alloc_context3(codec));
    sound_->sample_rate = kSampleRate;
    // 16-bit planar for the lossless codec: the mix is clamped to [-1, 1] already.
    sound_->sample_fmt = lossless ? AV_SAMPLE_FMT_S16P : kMixFormat;
    sound_->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    if (!lossless)
        sound_->bit_rate = 192000;
    // Scratch mixes are read once more and deleted: stored verbatim (about 10 MB a minute), they
    // cost no encoding time, where the packed form takes a second or so per minute of sound.
    if (lossless)
        sound_->compression_level = 0;
    // One tick per sample, so timestamps are plain sample counts.
    sound_->time_base = AVRational{1, kSampleRate};
    if (needsGlobalHeader())
        sound_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int err = avcodec_open2(sound_.get(), codec, nullptr);
    if (err < 0) {
        qCWarning(lcTamsel, "Cannot open the %s encoder: %s", codec->name, errorText(err).c_str());
        sound_.reset();
        return -1;
    }
    AVStream* st = avformat_new_stream(out_, nullptr);
    if (!st || avcodec_parameters_from_context(st->codecpar, sound_.get()) < 0)
        return -1;
    st->time_base = sound_->time_base;
    soundStream_ = st->index;
    // 4096 is just the starting capacity; the fifo grows when a write needs more room.
    fifo_.reset(av_audio_fifo_alloc(kMixFormat, kChannels, 4096));
    mixFrame_ = makeFrame();
    frame_ = makeFrame();
    packet_ = makePacket();
    return soundStream_;
}

bool MediaFileWriter::start()
{
    if (!out_ || headerWritten_)
        return false;
    // From here on a file exists on disk, so the failures below go through abort() to remove it.
    scratchPath_ = makeScratchFile(finalPath_);
    if (scratchPath_.empty())
        return false;
    av_freep(&out_->url);
    out_->url = av_strdup(scratchPath_.c_str());
    // "file:" keeps a name with a colon or a protocol-like prefix a plain file.
    int err = avio_open(&out_->pb, ("file:" + scratchPath_).c_str(), AVIO_FLAG_WRITE);
    if (err < 0) {
        qCWarning(lcTamsel, "Cannot write %s: %s", scratchPath_.c_str(), errorText(err).c_str());
        abort();
        return false;
    }
    err = avformat_write_header(out_, nullptr);
    if (err < 0) {
        qCWarning(lcTamsel, "Cannot start %s: %s", finalPath_.c_str(), errorText(err).c_str());
        abort();
        return false;
    }
    headerWritten_ = true;
    return true;
}

// Sends one frame and writes every packet the encoder has ready; nullptr flushes it. EAGAIN means
// it wants more input and EOF that it is empty, both a normal end. Emptying it each time is what
// lets the next send be accepted.
bool MediaFileWriter::encodeFrame(AVFrame* frame)
{
    int err = avcodec_send_frame(sound_.get(), frame);
    if (err < 0 && err != AVERROR_EOF)
        return false;
    while (true) {
        err = avcodec_receive_packet(sound_.get(), packet_.get());
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return true;
        if (err < 0)
            return false;
        if (!writePacket(packet_.get(), soundStream_, sound_->time_base))
            return false;
    }
}

bool MediaFileWriter::writeSamples(const float* const* planes, int frames)
{
    if (!headerWritten_ || !sound_)
        return false;
    if (frames <= 0)
        return true;
    void* data[kChannels] = {const_cast<float*>(planes[0]), const_cast<float*>(planes[1])};
    if (av_audio_fifo_write(fifo_.get(), data, frames) < frames)
        return false;
    // Encoders take frames of a fixed size, and only the last may be shorter. With a size of 1024,
    // a call with 2500 samples encodes two frames and leaves 452 in the fifo for the next call or
    // finish(). An encoder that reports 0 accepts any size, so 1024 is used.
    const int frameSize = sound_->frame_size > 0 ? sound_->frame_size : 1024;
    while (av_audio_fifo_size(fifo_.get()) >= frameSize) {
        if (!drainEncoder())
            return false;
    }
    return true;
}

// Encodes one frame of what the fifo holds (a full frame, or the short last one).
bool MediaFileWriter::drainEncoder()
{
    const int frameSize = sound_->frame_size > 0 ? sound_->frame_size : 1024;
    const int n = std::min(frameSize, av_audio_fifo_size(fifo_.get()));
    // Starts from an unreferenced frame because the encoder may still hold the previous buffer.
    // Format, sample count and layout must be set before av_frame_get_buffer(), which computes the
    // size from them.
    const auto fill = [&](AVFrame* f, AVSampleFormat format) {
        av_frame_unref(f);
        f->nb_samples = n;
        f->format = format;
        f->sample_rate = kSampleRate;
        av_channel_layout_copy(&f->ch_layout, &sound_->ch_layout);
        return av_frame_get_buffer(f, 0) >= 0;
    };
    const bool convert = sound_->sample_fmt != kMixFormat;
    // Without conversion the fifo is read straight into the frame that gets encoded; otherwise
    // mixFrame_ takes the floats first.
    AVFrame* mix = convert ? mixFrame_.get() : frame_.get();
    if (!fill(mix, kMixFormat) || (convert && !fill(frame_.get(), sound_->sample_fmt)))
        return false;
    if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(mix->data), n) < n)
        return false;
    if (convert) {
        for (int c = 0; c < kChannels; ++c) {
            const auto* src = reinterpret_cast<const float*>(mix->data[c]);
            auto* dst = reinterpret_cast<int16_t*>(frame_->data[c]);
            // Scaling by 32767 keeps both ends inside 16 bits: 1.0 becomes 32767, -1.0 becomes
            // -32767 and 0.5 becomes 16384.
            for (int i = 0; i < n; ++i)
                dst[i] = static_cast<int16_t>(std::lrint(std::clamp(src[i], -1.0f, 1.0f) * 32767.0f));
        }
    }
    frame_->pts = nextPts_;
    nextPts_ += n;
    samplesWritten_ += n;
    return encodeFrame(frame_.get());
}

// Shared by the sound encoder and outside callers. The muxer takes over the packet's reference and
// leaves the packet blank, so packet_ can be filled again at once, but a caller that still needs
// the data must keep its own reference.
bool MediaFileWriter::writePacket(AVPacket* packet, int streamIndex, AVRational timeBase)
{
    if (!headerWritten_ || streamIndex < 0 || streamIndex >= static_cast<int>(out_->nb_streams))
        return false;
    packet->stream_index = streamIndex;
    av_packet_rescale_ts(packet, timeBase, out_->streams[streamIndex]->time_base);
    // A copied packet still carries its byte offset in the source file, which means nothing here.
    packet->pos = -1;
    int err = av_interleaved_write_frame(out_, packet);
    if (err < 0) {
        qCWarning(lcTamsel, "Cannot write to %s: %s", finalPath_.c_str(), errorText(err).c_str());
        return false;
    }
    return true;
}

bool MediaFileWriter::finish()
{
    if (!headerWritten_) {
        abort();
        return false;
    }
    bool ok = true;
    if (sound_) {
        // Each pass takes up to one frame, so the remainder goes out as a short last frame before
        // the encoder is flushed.
        while (ok && av_audio_fifo_size(fifo_.get()) > 0)
            ok = drainEncoder();
        ok = ok && encodeFrame(nullptr);
    }
    // Runs even after an encoding error, since a written header has to be paired with a trailer
    // for the muxer to release its state.
    int err = av_write_trailer(out_);
    headerWritten_ = false;
    ok = ok && err >= 0;
    // Closing flushes buffered bytes, so a full disk may show up only here; the result counts
    // before the rename.
    err = avio_closep(&out_->pb);
    ok = ok && err >= 0;
    if (!ok) {
        qCWarning(lcTamsel, "Cannot complete %s", finalPath_.c_str());
        abort();
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(scratchPath_, finalPath_, ec);
    if (ec) {
        qCWarning(lcTamsel, "Cannot move the finished file to %s: %s", finalPath_.c_str(), ec.message().c_str());
        abort();
        return false;
    }
    // Cleared so that a later abort(), such as the destructor's, has no path left to delete.
    scratchPath_.clear();
    closeFile();
    return true;
}

// Releases everything except the paths and samplesWritten_, which stays readable until the next
// begin().
void MediaFileWriter::closeFile()
{
    if (out_) {
        if (out_->pb)
            avio_closep(&out_->pb);
        avformat_free_context(out_);
        out_ = nullptr;
    }
    headerWritten_ = false;
    sound_.reset();
    soundStream_ = -1;
    fifo_.reset();
    nextPts_ = 0;
}

// May be called in any state and repeatedly. The file is closed before it is removed, and errors
// from the removal are ignored.
void MediaFileWriter::abort()
{
    closeFile();
    if (!scratchPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(scratchPath_, ec);
        scratchPath_.clear();
    }
}

} // namespace tamsel
