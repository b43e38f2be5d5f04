#pragma once
// Records a microphone to an ".m4a" file (AAC, 44.1 kHz stereo) and meters its level. Once a device
// is chosen it is captured all the time, so the level moves before recording starts; start() and
// stop() write a file from what arrives in between. The file grows under a scratch name and is
// renamed to outputPath() when it stops.
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tamsel/FFmpeg.h"

namespace tamsel {
class CaptureInput;
class MediaFileWriter;
} // namespace tamsel

struct AudioDevice {
    QString deviceName;  // what the user reads
    QString inputFormat; // the FFmpeg capture format: "pulse", "alsa", or "lavfi" for a virtual source
    QString device;      // what that format opens

    bool operator==(const AudioDevice&) const = default;
};

class AudioRecorder {
public:
    AudioRecorder();
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // The microphones: PulseAudio's sources when it runs, else ALSA's capture devices.
    std::vector<AudioDevice> audioInputDevices() const;

    // Captures from that device from now on; nullptr captures nothing. False when it cannot be opened.
    bool configAudioDevice(const AudioDevice* device);

    // Gain applied to what is recorded and metered; 1 leaves it unchanged.
    void setRecordVolume(double volume);
    double recordVolume() const { return volume_.load(); }

    void setOutputPath(const QString& path);
    QString outputPath() const;

    // Begins recording into outputPath(); false when no device runs or the file cannot be made.
    bool start();
    // Ends recording; the file is complete when this returns.
    void stop();
    bool isStart() const { return recording_.load(); }
    // True while the chosen device delivers sound; false once it ends (unplugged) or none is chosen.
    bool isCapturing() const { return capturing_.load(); }

    // The level of the latest input: RMS amplitude 0..1 (0 silence), and as powers in dB.
    double audioLevel() const { return level_.load(); }
    double averagePowerDB() const;
    double peakPowerDB() const;

private:
    void stopCapture();
    void captureLoop(std::unique_ptr<tamsel::CaptureInput> input, tamsel::SwrPtr swr);

    std::atomic<double> volume_{1.0};
    std::atomic<double> level_{0.0};
    std::atomic<double> peak_{0.0};
    std::atomic<bool> recording_{false};
    std::atomic<bool> capturing_{false};
    std::atomic<bool> quit_{false};
    std::thread thread_;

    mutable std::mutex mutex_; // guards the path and the writer, shared with the capture thread
    QString outputPath_;
    std::unique_ptr<tamsel::MediaFileWriter> writer_;
};
