#pragma once
// Decoded frames to 32-bit BGRA pictures of a chosen size, with the colour matrix and range the frame
// declares. The scaler is kept while the sizes and formats stay and runs on a few threads of its own.
#include "corvix/FFmpegPtr.h"

#include <QSize>

#include <cstdint>

namespace corvix {

class FrameConverter {
public:
    // Writes the frame, scaled to `size`, as BGRA rows of `stride` bytes at `dst`; false when it cannot.
    bool convert(const AVFrame* frame, QSize size, uint8_t* dst, int stride);

private:
    bool prepare(const AVFrame* frame, QSize size);

    SwsPtr sws_;
    FramePtr out_;
    int srcWidth_ = 0, srcHeight_ = 0, srcFormat_ = -1;
    QSize size_;
};

} // namespace corvix
