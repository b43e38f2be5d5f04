#pragma once
// Captures a camera for a live preview and records its picture to a ".mov" (H.264) from the moment
// an output path is set. stop() returns at once; the file is finished on the capture thread and
// isStart() answers true until it is complete.
#include "tamsel/FFmpeg.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CaptureView;
namespace tamsel {
class CaptureInput;
class PreviewFrame;
} // namespace tamsel

struct VideoDevice {
    QString localizedDisplayName; // what the user reads
    QString inputFormat;          // the FFmpeg capture format: "v4l2", or "lavfi" for a virtual source
    QString device;               // what that format opens

    bool operator==(const VideoDevice&) const = default;
};

class VideoRecorder {
public:
    VideoRecorder();
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // The V4L2 cameras.
    std::vector<VideoDevice> videoInputDevices() const;

    // The camera that start() captures; a running capture stops.
    void configVideoDevice(const VideoDevice& device);

    // Capture and preview run; false when there is no camera or it cannot be opened.
    bool start();
    // While capture runs, writing to path begins at once (a file being written is finished first).
    // A path set while capture does not run records nothing.
    void setOutputPath(const QString& path);
    QString outputPath() const;
    // Writing ends and capture stops; the file is finished in the background.
    void stop();
    // True from start() until capture has stopped and the file is complete (safe from any thread).
    bool isStart() const { return running_.load(); }
    bool isStopped() const { return !isStart(); }

    // The latest picture (null before the first one).
    QImage previewImage() const;
    // A view that shows the live picture; made on first use, on the GUI thread. When nobody has
    // given it a parent it goes with the recorder.
    CaptureView* captureView();

private:
    void captureLoop(std::unique_ptr<tamsel::CaptureInput> input, uint64_t fileSerial);
    void joinThread();

    VideoDevice device_;
    bool hasDevice_ = false;
    std::shared_ptr<tamsel::PreviewFrame> preview_;
    QPointer<CaptureView> view_;

    std::atomic<bool> running_{false};
    std::atomic<bool> quit_{false};
    std::thread thread_;

    mutable std::mutex mutex_; // guards the output path, shared with the capture thread
    QString outputPath_;
    uint64_t pathSerial_ = 0;
};
