/*
 * Answers device queries from the recording framework through one shared provider, created on
 * first use.
 */
#include "library/record/RecordDeviceProvider.h"

namespace {

class SystemRecordDevices : public RecordDeviceProvider {
public:
    // Each query builds a temporary recorder, so no recorder is kept between queries.
    std::vector<AudioDevice> audioInputDevices() const override { return AudioRecorder().audioInputDevices(); }
    std::vector<VideoDevice> videoInputDevices() const override { return VideoRecorder().videoInputDevices(); }
};

} // namespace

std::shared_ptr<RecordDeviceProvider> RecordDeviceProvider::system()
{
    static const auto provider = std::make_shared<SystemRecordDevices>();
    return provider;
}
