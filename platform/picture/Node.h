#pragma once
// The immutable operation graph behind CIImage.
#include "picture/Affine.h"
#include "picture/BitmapSource.h"
#include "picture/CIGeometry.h"

#include <cstdint>
#include <memory>

namespace picture::detail {

enum class NodeKind { Bitmap, Color, Transform, Crop, ColorControls, Sharpen, SourceOver, SourceIn };

struct Node {
    NodeKind kind = NodeKind::Color;
    CIRect extent;
    std::shared_ptr<const Node> input;      // the picture operated on (foreground of a composite)
    std::shared_ptr<const Node> background; // background of source-over, mask of source-in
    std::shared_ptr<const BitmapSource> bitmap;
    Affine transform;              // Transform: input space -> this space
    CIRect rect;                   // Crop
    uint32_t color = 0;            // Color: premultiplied 0xAARRGGBB
    double p0 = 0, p1 = 0, p2 = 0; // filter parameters
};

using NodePtr = std::shared_ptr<const Node>;

} // namespace picture::detail
