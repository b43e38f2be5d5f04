#pragma once
// The bitmap context frames are drawn into: a premultiplied ARGB32 image of the writer's output size,
// drawn into with a CIContext or QPainter.
#include <QImage>
#include <memory>

using CGContextRef = std::shared_ptr<QImage>;
