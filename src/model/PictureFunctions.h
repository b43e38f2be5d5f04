#pragma once
// The plain functions that make a photo item's pictures: quarter turns, colour adjustment, crop,
// and 4:3 by cutting or by filling. None of them fails loudly: each logs one line and returns
// no picture, and a missing picture passes on as a missing picture.
#include "picture/CIImage.h"

#include <QColor>

class CIFilter;
class FilterItem;
class ImageCropItem;

// The ratio the slideshow compositions expect.
inline constexpr double kStandardRatio = 1.3333333333333333;

// Turned counter-clockwise by quarter turns, extent starting at (0, 0); the same picture for 0.
CIImage rotateCIImage(const CIImage& image, unsigned int quarterTurns);
// Colour-adjusted through the filter; the same picture when the record is the identity (or
// absent). Without a filter object the stateless colour-controls call is used. The caller
// keeps calls on one filter object from overlapping.
CIImage filterCIImage(const CIImage& image, const FilterItem* filterItem, CIFilter* filter);
// The crop rectangle of the picture, extent starting at (0, 0); the same picture when the
// record does not crop (or is absent).
CIImage cropCIImage(const CIImage& image, const ImageCropItem* cropItem);
// The largest centred part with that width-to-height ratio; it keeps its position.
CIImage standardRatioCuttedCIImage(const CIImage& image, double ratio);
// The whole picture centred on a canvas of that ratio filled with the colour, extent at (0, 0).
CIImage standardRatioFilledCIImage(const CIImage& image, double ratio, const QColor& color);
