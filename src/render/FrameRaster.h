#pragma once
// Evaluates a picture into a bitmap-backed picture with the same extent, splitting the work into
// horizontal bands on a small pool. The preview's frames are made this way on the render thread,
// so the main thread only scales a finished bitmap into the view. One draw at a time.
#include "picture/CIImage.h"

namespace playback {

// The picture itself when it is empty, not finite in size, or far larger than any frame.
CIImage rasterizedFrame(const CIImage& picture);

} // namespace playback
