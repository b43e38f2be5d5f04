#pragma once
// Rendered frames to the planes the video encoders take, on the calling thread. The general
// scaler spreads this over a pool of slice threads that compete with the encoder's own; a frame
// of 1280 x 720 costs well under a millisecond here.
#include <cstddef>
#include <cstdint>

namespace corvix {

struct Yuv420Planes {
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    ptrdiff_t yStride = 0, uStride = 0, vStride = 0;
};

// Premultiplied 0xAARRGGBB pixels (colours as shown over black) to 4:2:0 BT.601 limited range,
// what untagged H.264 and MPEG-2 video is read as. Each chroma sample is the mean of its 2 x 2
// pixels; an odd last row or column pairs with itself. Vector loops are used as the picture
// layer's kernel choice allows (picture::detail::setVectorKernels).
void convertToYuv420(const uint8_t* pixels, ptrdiff_t stride, int width, int height, const Yuv420Planes& out);

} // namespace corvix
