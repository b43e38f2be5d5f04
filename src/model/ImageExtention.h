#pragma once
// Additions to the picture class that the model and the renderers share: move, scale, rotate,
// composite and a picture of one colour. Every result is a new picture.
#include "foundation/Geometry.h"
#include "picture/CIImage.h"

#include <QColor>
#include <QString>

namespace ImageExtention {

// Moved by (dx, dy) = (offset.width, offset.height).
CIImage translateImageWithSize(const CIImage& image, const Size& offset);
// Scaled about the origin by (sx, sy) = (scale.width, scale.height).
CIImage scaleImageWithSize(const CIImage& image, const Size& scale);
// Rotated counter-clockwise about the origin.
CIImage rotateImageWithAngle(const CIImage& image, float radians);
// The named compositing filter's output for image over background.
CIImage composition(const QString& filterName, const CIImage& image, const CIImage& background);
// image over background ("CISourceOverCompositing").
CIImage sourceOverImage(const CIImage& image, const CIImage& background);
// image where mask is opaque, transparent elsewhere ("CISourceInCompositing").
CIImage sourceInImage(const CIImage& image, const CIImage& mask);
// An endless picture of one colour.
CIImage imagewithColor(const QColor& color);

} // namespace ImageExtention
