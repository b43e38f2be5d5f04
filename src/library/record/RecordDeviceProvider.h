#pragma once
// Where the record dialogs read their microphones and cameras. The system provider asks the
// recording framework (PulseAudio or ALSA, V4L2); tests give the dialogs virtual sources.
#include "tamsel/AudioRecorder.h"
#include "tamsel/VideoRecorder.h"

#include <memory>
#include <vector>

class RecordDeviceProvider {
public:
    virtual ~RecordDeviceProvider() = default;
    virtual std::vector<AudioDevice> audioInputDevices() const = 0;
    virtual std::vector<VideoDevice> videoInputDevices() const = 0;

    static std::shared_ptr<RecordDeviceProvider> system();
};

// A fixed list, changed by hand (a device "unplugged" between two showings).
class FixedRecordDevices : public RecordDeviceProvider {
public:
    FixedRecordDevices(std::vector<AudioDevice> audio, std::vector<VideoDevice> video)
        : audio_(std::move(audio)), video_(std::move(video))
    {
    }
    std::vector<AudioDevice> audioInputDevices() const override { return audio_; }
    std::vector<VideoDevice> videoInputDevices() const override { return video_; }
    void setAudioInputDevices(std::vector<AudioDevice> audio) { audio_ = std::move(audio); }
    void setVideoInputDevices(std::vector<VideoDevice> video) { video_ = std::move(video); }

private:
    std::vector<AudioDevice> audio_;
    std::vector<VideoDevice> video_;
};
