#pragma once
// Lists the capture devices libavdevice knows of.
#include <QString>
#include <vector>

namespace tamsel {

struct ListedDevice {
    QString name;        // what the format opens
    QString description; // what a person reads
};

// The devices of one capture format ("pulse", "alsa", "v4l2"); empty when there are none or the
// format cannot list them.
std::vector<ListedDevice> listCaptureDevices(const char* format);

} // namespace tamsel
