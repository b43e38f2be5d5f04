/*
 * Opens a live source through libavdevice, picks one stream and hands out its decoded frames.
 * open() sets up demuxer, decoder and buffers; nextFrame() then alternates between emptying the
 * decoder and feeding it packets, while pace() holds back timestamped frames that come early. The
 * caller's quit flag is polled throughout by pointer, so it must outlive the object.
 */
#include "tamsel/CaptureInput.h"

#include <thread>

namespace tamsel {

// FFmpeg calls this during blocking operations; 1 makes the operation give up with an error.
// Without a flag nothing is interrupted.
int CaptureInput::interrupt(void* opaque)
{
    const auto* quit = static_cast<const std::atomic<bool>*>(opaque);
    return quit && quit->load() ? 1 : 0;
}

std::unique_ptr<CaptureInput> CaptureInput::open(const std::string& format, const std::string& device, AVMediaType type,
                                                 const std::atomic<bool>* quit)
{
    registerDevices();
    const AVInputFormat* fmt = av_find_input_format(format.c_str());
    if (!fmt) {
        qCWarning(lcTamsel, "No capture format %s", format.c_str());
        return nullptr;
    }
    std::unique_ptr<CaptureInput> c(new CaptureInput);
    c->quit_ = quit;
    // Allocated by hand so that the callback is in place before the open, which can itself block.
    AVFormatContext* raw = avformat_alloc_context();
    raw->interrupt_callback.callback = &CaptureInput::interrupt;
    raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(quit);
    int err = avformat_open_input(&raw, device.c_str(), fmt, nullptr);
    // On failure avformat_open_input() has freed the context already, so input_ takes ownership
    // only after this check.
    if (err < 0) {
        qCWarning(lcTamsel, "Cannot open the %s device %s: %s", format.c_str(), device.c_str(), errorText(err).c_str());
        return nullptr;
    }
    c->input_.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return nullptr;
    c->index_ = av_find_best_stream(raw, type, -1, -1, nullptr, 0);
    if (c->index_ < 0) {
        qCWarning(lcTamsel, "The %s device %s has no %s", format.c_str(), device.c_str(),
                  type == AVMEDIA_TYPE_AUDIO ? "sound" : "picture");
        return nullptr;
    }
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (static_cast<int>(i) != c->index_)
            raw->streams[i]->discard = AVDISCARD_ALL;
    c->decoder_ = openDecoder(raw->streams[c->index_]);
    if (!c->decoder_) {
        qCWarning(lcTamsel, "Cannot decode the %s device %s", format.c_str(), device.c_str());
        return nullptr;
    }
    c->packet_ = makePacket();
    c->frame_ = makeFrame();
    return c;
}

AVFrame* CaptureInput::nextFrame()
{
    while (!(quit_ && quit_->load())) {
        av_frame_unref(frame_.get());
        // The decoder is asked first because one packet can yield several frames; a new packet is
        // read only when it has none ready.
        int err = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (err >= 0) {
            pace(frame_.get());
            return frame_.get();
        }
        if (err == AVERROR_EOF || draining_)
            return nullptr;
        err = av_read_frame(input_.get(), packet_.get());
        // Nothing has arrived yet: the short sleep avoids a busy loop, and quit is checked again
        // on the way round.
        if (err == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (err < 0) {
            // A read error counts as the end of the source. The null packet makes the decoder
            // release the frames it still holds before nullptr is returned.
            draining_ = true;
            avcodec_send_packet(decoder_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == index_)
            avcodec_send_packet(decoder_.get(), packet_.get());
        av_packet_unref(packet_.get());
    }
    return nullptr;
}

// Devices deliver in real time by themselves; the virtual sources would run as fast as they can.
void CaptureInput::pace(const AVFrame* frame)
{
    const int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        return;
    const double t = static_cast<double>(ts) * av_q2d(stream()->time_base);
    const auto now = std::chrono::steady_clock::now();
    // The first timestamped frame ties stream time to the clock. If it is stamped 5.0 s, a frame
    // stamped 5.5 s is due half a second after it; a late frame is not delayed.
    if (!paced_) {
        paced_ = true;
        wallStart_ = now;
        mediaStart_ = t;
        return;
    }
    const auto due = wallStart_
                     + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(t - mediaStart_));
    // Sleeps at most 10 ms at a time, so quit is noticed during a long wait.
    while (std::chrono::steady_clock::now() < due && !(quit_ && quit_->load()))
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            due - std::chrono::steady_clock::now(), std::chrono::milliseconds(10)));
}

} // namespace tamsel
