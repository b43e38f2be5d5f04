/*
 * Asks libavdevice for the sources of one capture format and copies their names into Qt strings,
 * so the result does not depend on FFmpeg's list once that is freed.
 */
#include "tamsel/DeviceList.h"

#include "tamsel/FFmpeg.h"

namespace tamsel {

std::vector<ListedDevice> listCaptureDevices(const char* format)
{
    registerDevices();
    std::vector<ListedDevice> out;
    const AVInputFormat* fmt = av_find_input_format(format);
    if (!fmt)
        return out;
    AVDeviceInfoList* list = nullptr;
    // A negative result, as from a format that cannot list, leaves the vector empty.
    if (avdevice_list_input_sources(fmt, nullptr, nullptr, &list) >= 0 && list) {
        for (int i = 0; i < list->nb_devices; ++i) {
            const AVDeviceInfo* d = list->devices[i];
            if (!d || !d->device_name)
                continue;
            const QString name = QString::fromUtf8(d->device_name);
            // A missing or empty description falls back to the name.
            const QString description = d->device_description ? QString::fromUtf8(d->device_description) : name;
            out.push_back(ListedDevice{name, description.isEmpty() ? name : description});
        }
    }
    avdevice_free_list_devices(&list);
    return out;
}

} // namespace tamsel
