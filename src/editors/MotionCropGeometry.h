#pragma once
// The conversions between the stored motion and crop records and the rectangles the motion and
// crop editor shows over the picture, in points, bottom-left origin, y up.
//
// W is the picture rectangle, r the output's aspect (width / height). A frame of zoom Z is
// W width x Z wide when r >= W's own aspect, else W height x Z high, and always of aspect r.
// The zooms are crossed: the start key frame's zoom sizes the END frame and the end key
// frame's the START frame; stored projects, motion templates and the renderer all read the
// records so, and both directions here keep it.
#include "foundation/Geometry.h"
#include "model/items/ImageCropItem.h"
#include "model/items/MotionStatusItem.h"

namespace MotionCropGeometry {

// The output's aspect; 0 for a size without a positive width and height.
double aspectOf(const Size& size);
// True when both sides of the rectangle are positive and finite.
bool isUsableRect(const Rect& rect);

// The largest rectangle of aspect r fitted into the area and centred in it: full width when r is
// wider than the area, else full height (the editor's output-shaped area and fitted picture).
Rect fittedRect(const Rect& area, double r);

// The size of a frame of zoom Z in the picture rectangle at aspect r.
Size frameSizeOfZoom(const Rect& picture, double r, double zoom);
// The zoom of a frame: its width (r >= q) or height relative to the picture's.
double zoomOfFrame(const Rect& picture, double r, const Rect& frame);

// The rectangle of that size centred on the point.
Rect rectAround(const Point& centre, const Size& size);
Point centreOf(const Rect& rect);

struct MotionFrames {
    Rect start;
    Rect end;
};
// The start and end frames of a record: each centred by its own key frame, sized by the other's zoom.
MotionFrames framesFromStatus(const Rect& picture, double r, const _MotionStatus_& start, const _MotionStatus_& end);
struct MotionStatusPair {
    _MotionStatus_ start;
    _MotionStatus_ end;
};
// The key frames of two frames, crossed the same way.
MotionStatusPair statusFromFrames(const Rect& picture, double r, const Rect& startFrame, const Rect& endFrame);

// The crop rectangle of a record's ratios (centre and size as fractions of the picture).
Rect cropRectFromRatios(const Rect& picture, const ImageCropItem::Rectangle& ratios);
ImageCropItem::Rectangle ratiosFromCropRect(const Rect& picture, const Rect& crop);

} // namespace MotionCropGeometry
