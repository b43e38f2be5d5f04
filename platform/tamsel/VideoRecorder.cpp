/*
 * Runs a camera on its own thread, showing each frame as a preview and encoding it to H.264 while
 * an output path is set. start() opens the device and hands it to captureLoop(), which converts
 * frames for preview_ and gives them to the current PictureFile. The public methods steer that
 * thread through two things: quit_, which ends it, and the path with its serial under mutex_,
 * where a changed serial closes one file and begins the next. The thread has to be joined before
 * another is started or the object goes away.
 */
#include "tamsel/VideoRecorder.h"

#include "tamsel/CaptureInput.h"
#include "tamsel/CaptureView.h"
#include "tamsel/DeviceList.h"
#include "tamsel/MediaFileWriter.h"
#include "tamsel/PreviewFrame.h"

using namespace tamsel;

namespace {

// One recording's encoder and file, made from the first frame it receives.
class PictureFile {
public:
    // Size and format come from the frame, the clock and frame rate from the camera's stream. On
    // failure the object is to be discarded, which also drops any scratch file.
    bool open(const std::string& path, const AVFrame* frame, const AVStream* source)
    {
        // The options set below are libx264's own, so it is tried first. Another encoder leaves
        // those it doesn't know in the dictionary, which is freed after opening.
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            codec = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!codec) {
            qCWarning(lcTamsel, "VideoRecorder: no H.264 encoder");
            return false;
        }
        if (!writer_.begin(path))
            return false;
        encoder_.reset(avcodec_alloc_context3(codec));
        // 4:2:0 colour is stored at half size both ways, so odd sizes are rounded down: 641
        // becomes 640.
        encoder_->width = frame->width & ~1;
        encoder_->height = frame->height & ~1;
        encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
        // Sharing the camera's time base lets frame timestamps reach the encoder without
        // rescaling.
        encoder_->time_base = source->time_base;
        AVRational rate = source->avg_frame_rate.num > 0 ? source->avg_frame_rate : source->r_frame_rate;
        if (rate.num > 0)
            encoder_->framerate = rate;
        if (writer_.needsGlobalHeader())
            encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "preset", "veryfast", 0);
        av_dict_set(&opts, "tune", "zerolatency", 0);
        av_dict_set(&opts, "crf", "23", 0);
        const int err = avcodec_open2(encoder_.get(), codec, &opts);
        av_dict_free(&opts);
        if (err < 0 || encoder_->width <= 0 || encoder_->height <= 0) {
            qCWarning(lcTamsel, "VideoRecorder: cannot open the encoder: %s", errorText(err).c_str());
            return false;
        }
        stream_ = writer_.addEncodedStream(encoder_.get());
        if (stream_ < 0 || !writer_.start())
            return false;
        yuv_ = makeFrame();
        yuv_->format = AV_PIX_FMT_YUV420P;
        yuv_->width = encoder_->width;
        yuv_->height = encoder_->height;
        packet_ = makePacket();
        return av_frame_get_buffer(yuv_.get(), 0) >= 0;
    }

    bool write(const AVFrame* frame)
    {
        int64_t ts = frame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = lastPts_ + 1;
        if (firstPts_ == AV_NOPTS_VALUE)
            firstPts_ = ts;
        // The recording starts at zero: a first frame at 5000 gets 0, one at 5033 gets 33. A
        // second frame at 5033 is dropped by the check below, as encoders need rising timestamps,
        // and this doesn't count as a failure.
        const int64_t pts = ts - firstPts_;
        if (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_)
            return true; // a late or repeated frame
        lastPts_ = pts;
        // sws_getCachedContext() returns the old context or frees it and makes a new one, so
        // ownership is released to it first. If the camera changes size or format midway, frames
        // are scaled to the encoder's fixed size.
        sws_.reset(sws_getCachedContext(sws_.release(), frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), encoder_->width, encoder_->height,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        // The encoder may still refer to the last picture's buffer; this gives yuv_ a buffer of
        // its own before it is overwritten.
        if (!sws_ || av_frame_make_writable(yuv_.get()) < 0)
            return false;
        sws_scale(sws_.get(), frame->data, frame->linesize, 0, frame->height, yuv_->data, yuv_->linesize);
        yuv_->pts = pts;
        return encode(yuv_.get());
    }

    bool finish()
    {
        const bool ok = encode(nullptr);
        // writer_.finish() stands first so that it runs even when the flush failed.
        return writer_.finish() && ok;
    }

private:
    // Takes a frame, or nullptr to flush, and writes out each packet that is ready. One call may
    // produce none or several.
    bool encode(const AVFrame* frame)
    {
        if (avcodec_send_frame(encoder_.get(), frame) < 0)
            return false;
        while (avcodec_receive_packet(encoder_.get(), packet_.get()) >= 0) {
            if (!writer_.writePacket(packet_.get(), stream_, encoder_->time_base))
                return false;
        }
        return true;
    }

    MediaFileWriter writer_;
    CodecContextPtr encoder_;
    SwsPtr sws_;
    FramePtr yuv_;
    PacketPtr packet_;
    int stream_ = -1;
    int64_t firstPts_ = AV_NOPTS_VALUE;
    int64_t lastPts_ = AV_NOPTS_VALUE;
};

} // namespace

VideoRecorder::VideoRecorder() : preview_(std::make_shared<PreviewFrame>())
{
}

VideoRecorder::~VideoRecorder()
{
    // The thread uses this object's members, so it must have ended before they are destroyed.
    stop();
    joinThread();
    // A view placed in a parent is left for that parent to delete, as Qt does; one without a
    // parent is deleted here.
    if (view_ && !view_->parent())
        std::unique_ptr<CaptureView>(view_.data()).reset();
}

std::vector<VideoDevice> VideoRecorder::videoInputDevices() const
{
    std::vector<VideoDevice> out;
    for (const auto& d : listCaptureDevices("v4l2"))
        out.push_back(VideoDevice{d.description, QStringLiteral("v4l2"), d.name});
    return out;
}

// Ends a running capture and waits for it, so the caller has to call start() again for the new
// device.
void VideoRecorder::configVideoDevice(const VideoDevice& device)
{
    stop();
    joinThread();
    device_ = device;
    hasDevice_ = true;
}

// Blocks until the loop has ended and its file is finished. A thread that ended by itself is still
// joinable, and assigning to thread_ in that state would terminate the program.
void VideoRecorder::joinThread()
{
    if (thread_.joinable())
        thread_.join();
}

bool VideoRecorder::start()
{
    // Already capturing. If a stop was requested but the loop is still winding down, the code goes
    // on and waits for it.
    if (running_.load() && !quit_.load())
        return true;
    joinThread();
    if (!hasDevice_) {
        qCWarning(lcTamsel, "VideoRecorder: no camera chosen");
        return false;
    }
    // Cleared only after the join: the old loop would otherwise miss its stop request and keep
    // running. It must also be clear before the device is opened with it.
    quit_.store(false);
    auto input = CaptureInput::open(device_.inputFormat.toStdString(), device_.device.toStdString(), AVMEDIA_TYPE_VIDEO,
                                    &quit_);
    if (!input)
        return false;
    // Only a path set from now on is written: a restarted preview must not record over the
    // previous recording's file.
    uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        serial = pathSerial_;
    }
    // Set before the thread exists, so it cannot overwrite the false that the loop stores when it
    // ends.
    running_.store(true);
    thread_ = std::thread([this, in = std::move(input), serial]() mutable { captureLoop(std::move(in), serial); });
    return true;
}

void VideoRecorder::setOutputPath(const QString& path)
{
    std::lock_guard lock(mutex_);
    outputPath_ = path;
    // Counts calls rather than different paths, so setting the same path again also starts a new
    // file. An empty path ends the recording while the preview goes on.
    ++pathSerial_;
}

QString VideoRecorder::outputPath() const
{
    std::lock_guard lock(mutex_);
    return outputPath_;
}

// Only asks: it returns at once, and the capture thread finishes the file afterwards.
void VideoRecorder::stop()
{
    quit_.store(true);
}

QImage VideoRecorder::previewImage() const
{
    return preview_->image();
}

CaptureView* VideoRecorder::captureView()
{
    if (!view_)
        view_ = new CaptureView(preview_);
    return view_.data();
}

// Owns the input and the current file, so both are used and closed on this thread. fileSerial is
// the serial last acted on: starting with 3, nothing is recorded until setOutputPath() makes it 4.
void VideoRecorder::captureLoop(std::unique_ptr<CaptureInput> input, uint64_t fileSerial)
{
    std::unique_ptr<PictureFile> file;
    SwsPtr toRgb;
    while (!quit_.load()) {
        AVFrame* frame = input->nextFrame();
        if (!frame)
            break;
        toRgb.reset(sws_getCachedContext(toRgb.release(), frame->width, frame->height,
                                         static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                         AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (toRgb) {
            // A new image per frame, because the previous one was moved into the preview and may
            // be in use there.
            QImage image(frame->width, frame->height, QImage::Format_RGB32);
            uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
            int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
            sws_scale(toRgb.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            preview_->set(std::move(image));
        }

        QString path;
        uint64_t serial = 0;
        {
            // Held just for the copy, so setOutputPath() doesn't wait for encoding.
            std::lock_guard lock(mutex_);
            path = outputPath_;
            serial = pathSerial_;
        }
        if (serial != fileSerial) {
            // A new path: the file so far is finished and the next one begins.
            fileSerial = serial;
            if (file && !file->finish())
                qCWarning(lcTamsel, "VideoRecorder: a recording could not be completed");
            file.reset();
            if (!path.isEmpty()) {
                file = std::make_unique<PictureFile>();
                // The frame that opens the file is also its first picture, written just below.
                if (!file->open(path.toStdString(), frame, input->stream()))
                    file.reset();
            }
        }
        if (file && !file->write(frame)) {
            qCWarning(lcTamsel, "VideoRecorder: writing %s failed", path.toUtf8().constData());
            // The serial is already taken over, so a failed file isn't retried until a path is set
            // again; the preview continues.
            file.reset();
        }
    }
    if (file && !file->finish())
        qCWarning(lcTamsel, "VideoRecorder: the recording could not be completed");
    file.reset();
    // The device is closed before running_ turns false.
    input.reset();
    running_.store(false);
}
