#pragma once
// The pictures the renderers take of a photo item, through the shared picture cache for still
// photos: each photo file is decoded once per use (motion or slideshow), output size and set of
// picture settings, and then held pre-scaled: a motion picture to cover the output at the
// motion's largest zoom (at most twice), a slideshow picture to cover the output. Clips and
// other kinds go to the item every time.
#include "foundation/Geometry.h"
#include "picture/CIImage.h"
#include "render/PictureCache.h"

#include <QImage>

class PhotoLineItem;

namespace StillPictures {

// Render type 0 takes the small preview pictures, 1 the full-size ones; other values give nothing.
// The motion chain's picture at time seconds (rotated by the motion record, colour-adjusted).
CIImage motionPicture(const PhotoLineItem& item, int renderType, double seconds, const Size& outputSize,
                      PictureCache& cache = PictureCache::shared());

// The slideshow chain's picture at time seconds (rotated and cut by the crop record,
// colour-adjusted, made 4:3), as a picture and as a bitmap for the compositions.
PictureCache::Entry slideshowPicture(const PhotoLineItem& item, int renderType, double seconds, const Size& outputSize,
                                     PictureCache& cache = PictureCache::shared());

// What a cached picture depends on (coverSize: the size it is kept to cover); empty for items
// whose pictures are not cached.
QString motionKey(const PhotoLineItem& item, int renderType, const Size& coverSize);
QString slideshowKey(const PhotoLineItem& item, int renderType, const Size& coverSize);

// The motion's largest magnification, clamped to 1..2 in quarter steps: a motion picture is kept
// large enough to cover the output at that zoom, so no detail the frames show is lost.
double motionCoverFactor(const PhotoLineItem& item);
Size motionCoverSize(const PhotoLineItem& item, const Size& outputSize);

} // namespace StillPictures
