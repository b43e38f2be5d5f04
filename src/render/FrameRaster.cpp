#include "render/FrameRaster.h"

#include "model/Globals.h"
#include "picture/CIContext.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace playback {

CIImage rasterizedFrame(const CIImage& picture)
{
    if (picture.isNull())
        return picture;
    CIRect extent = picture.extent();
    if (!std::isfinite(extent.x) || !std::isfinite(extent.y) || !std::isfinite(extent.width)
        || !std::isfinite(extent.height)) {
        const Size size = g_exportSize();
        extent = CIRect(0, 0, size.width, size.height);
    }
    // Nothing to draw, or a picture far larger than any frame: left as it is.
    if (!(extent.width >= 1 && extent.height >= 1) || extent.width * extent.height > 64.0e6)
        return picture;
    static const int bands = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
    static const CIContext context(CIContext::Options{bands});
    // One draw at a time: its band pool is shared (the render thread is the usual caller).
    static std::mutex drawing;
    QImage pixels;
    {
        std::lock_guard lock(drawing);
        pixels = context.createQImage(picture, extent);
    }
    if (pixels.isNull())
        return picture;
    return CIImage::imageWithQImage(pixels).imageByTranslating(extent.x, extent.y);
}

} // namespace playback
