/*
 * Stateless conversions between rectangles laid over a picture and the ratios that describe them.
 * Motion statuses give a centre as an offset from the picture's middle plus a zoom, while crop
 * ratios give centre and size as fractions measured from the picture's origin. Each direction has
 * its inverse here, and a pair must change together or a round trip no longer returns the same
 * values.
 */
#include "editors/MotionCropGeometry.h"

#include <cmath>

namespace MotionCropGeometry {

double aspectOf(const Size& size)
{
    // The negated comparisons also catch NaN, and the 0 returned lets callers test for a usable
    // size with a plain "> 0".
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return 0;
    return size.width / size.height;
}

bool isUsableRect(const Rect& rect)
{
    return aspectOf(rect.size) > 0 && std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y);
}

Rect fittedRect(const Rect& area, double r)
{
    const double W = area.size.width, H = area.size.height;
    if (!(r > 0) || !(H > 0))
        return makeRect(area.origin.x, area.origin.y, 0, 0);
    double w = 0, h = 0;
    // An aspect wider than the area takes its full width, otherwise its full height. In a 400 x
    // 300 area, an aspect of 2 gives 400 x 200 moved up by 50, and an aspect of 1 gives 300 x 300
    // moved right by 50.
    if (r > W / H) {
        w = W;
        h = W / r;
    } else {
        h = H;
        w = H * r;
    }
    return makeRect(area.origin.x + (W - w) / 2, area.origin.y + (H - h) / 2, w, h);
}

Size frameSizeOfZoom(const Rect& picture, double r, double zoom)
{
    const double q = aspectOf(picture.size);
    // Zoom scales the side that touches the picture first, so zoom 1 is the largest frame of
    // aspect r that fits. For a 400 x 200 picture, r = 1 and zoom 0.5 give 100 x 100. r must be
    // above zero.
    if (r >= q) {
        const double w = picture.size.width * zoom;
        return makeSize(w, w / r);
    }
    const double h = picture.size.height * zoom;
    return makeSize(h * r, h);
}

double zoomOfFrame(const Rect& picture, double r, const Rect& frame)
{
    const double q = aspectOf(picture.size);
    // Has to choose the side by the same test as frameSizeOfZoom, or the zoom read back would
    // differ.
    return r >= q ? frame.size.width / picture.size.width : frame.size.height / picture.size.height;
}

Rect rectAround(const Point& centre, const Size& size)
{
    return makeRect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

Point centreOf(const Rect& rect)
{
    return makePoint(midX(rect), midY(rect));
}

namespace {

Point centreOfStatus(const Rect& picture, const _MotionStatus_& status)
{
    // Ratios count in half pictures from the middle: 0 is the centre and 1 the right or top edge.
    // In a picture 400 wide starting at 0, 0.5 gives 300.
    return makePoint(midX(picture) + status.dXRatio * picture.size.width / 2,
                     midY(picture) + status.dYRatio * picture.size.height / 2);
}

_MotionStatus_ statusOfCentre(const Rect& picture, const Point& centre, double zoom)
{
    return {(centre.x - midX(picture)) / (picture.size.width / 2),
            (centre.y - midY(picture)) / (picture.size.height / 2), zoom};
}

} // namespace

MotionFrames framesFromStatus(const Rect& picture, double r, const _MotionStatus_& start, const _MotionStatus_& end)
{
    // The zooms are crossed: the start frame takes its size from the end status and the end frame
    // from the start status, while the centres are not. statusFromFrames crosses them back.
    return {rectAround(centreOfStatus(picture, start), frameSizeOfZoom(picture, r, end.dZoomRatio)),
            rectAround(centreOfStatus(picture, end), frameSizeOfZoom(picture, r, start.dZoomRatio))};
}

MotionStatusPair statusFromFrames(const Rect& picture, double r, const Rect& startFrame, const Rect& endFrame)
{
    return {statusOfCentre(picture, centreOf(startFrame), zoomOfFrame(picture, r, endFrame)),
            statusOfCentre(picture, centreOf(endFrame), zoomOfFrame(picture, r, startFrame))};
}

Rect cropRectFromRatios(const Rect& picture, const ImageCropItem::Rectangle& ratios)
{
    const Size size = makeSize(picture.size.width * ratios.width, picture.size.height * ratios.height);
    return rectAround(makePoint(picture.origin.x + picture.size.width * ratios.centerX,
                                picture.origin.y + picture.size.height * ratios.centerY),
                      size);
}

ImageCropItem::Rectangle ratiosFromCropRect(const Rect& picture, const Rect& crop)
{
    // Divides by the picture's sides, so neither may be zero. A crop 100 wide centred at 300 in a
    // picture 400 wide starting at 0 gives a centre of 0.75 and a width of 0.25.
    return {(midX(crop) - picture.origin.x) / picture.size.width, (midY(crop) - picture.origin.y) / picture.size.height,
            crop.size.width / picture.size.width, crop.size.height / picture.size.height};
}

} // namespace MotionCropGeometry
