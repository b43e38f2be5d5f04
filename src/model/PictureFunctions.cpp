/*
 * Turns one picture into the next stage of a photo's picture: quarter turns, colour adjustment,
 * crop, then a fixed ratio by cutting or filling. Each function first refuses a null or unusable
 * picture with an empty result, next returns the input itself when there is nothing to change, and
 * only then builds a new picture. Since an empty result is a valid input to the next function, the
 * calls can be chained without checks between them.
 */
#include "model/PictureFunctions.h"

#include "model/ImageExtention.h"
#include "model/ModelLog.h"
#include "model/items/FilterItem.h"
#include "model/items/ImageCropItem.h"
#include "picture/CIFilter.h"

#include <cmath>

namespace {

// Pictures of no area (and endless ones, which have no size to turn, crop or cut) are refused.
bool isValidSize(const CIRect& extent)
{
    // The comparisons with 0.01 are false for NaN, so a NaN width or height is refused here as
    // well.
    return extent.width >= 0.01 && extent.height >= 0.01 && std::isfinite(extent.width) && std::isfinite(extent.height)
           && std::isfinite(extent.x) && std::isfinite(extent.y);
}

void logLine(const char* line)
{
    qCWarning(lcModel).noquote() << QString::fromLatin1(line);
}

// The rect of the given width/height ratio centred on the extent: the largest inside it, or the
// smallest around it.
CIRect centredRectWithRatio(const CIRect& e, double ratio, bool inside)
{
    double w = e.width;
    double h = e.height;
    // One test serves both modes: the width changes when a too wide picture is cut or a too narrow
    // one is surrounded, otherwise the height does. For 1600 x 900 and 4:3, inside gives 1200 x
    // 900 and around gives 1600 x 1200.
    if ((w / h > ratio) == inside)
        w = h * ratio;
    else
        h = w / ratio;
    // A rect larger than the extent gets a negative offset: 1600 x 1200 around 1600 x 900 at (0,
    // 0) starts at y = -150.
    return CIRect(e.x + (e.width - w) / 2, e.y + (e.height - h) / 2, w, h);
}

} // namespace

CIImage rotateCIImage(const CIImage& image, unsigned int quarterTurns)
{
    if (image.isNull()) {
        logLine("RotateCIImage: Image is nil");
        return {};
    }
    if (!isValidSize(image.extent())) {
        logLine("RotateCIImage: Imagesize isn't valid");
        return {};
    }
    // A count outside 0..3 (an archive of -1 arrives as 2^32 - 1) is the same quarter turn.
    quarterTurns %= 4;
    // Leaves before the row is cut and the origin is moved, so an unturned picture keeps its
    // extent exactly.
    if (quarterTurns == 0)
        return image;

    CIImage turned = image;
    if (quarterTurns == 1 || quarterTurns == 3) {
        // The top row goes, as the stored projects' crops were made against it.
        const CIRect e = turned.extent();
        // With y up, one less in height from the same origin removes the top row: 400 x 300
        // becomes 400 x 299, and 299 x 400 after the turn.
        turned = turned.imageByCroppingToRect(CIRect(e.x, e.y, e.width, e.height - 1));
    }
    const CIRect e = turned.extent();
    turned = turned.imageByTranslating(-e.width / 2, -e.height / 2);
    const double angle = quarterTurns * 0.5 * 3.1415926;
    turned = ImageExtention::rotateImageWithAngle(turned, static_cast<float>(angle));
    // The turn moves the extent to a new origin, so it is read again here and shifted back to (0,
    // 0), where the callers expect it.
    const CIRect r = turned.extent();
    return turned.imageByTranslating(-r.x, -r.y);
}

CIImage filterCIImage(const CIImage& image, const FilterItem* filterItem, CIFilter* filter)
{
    if (image.isNull()) {
        logLine("FilterCIImage: Image is nil");
        return {};
    }
    const CIRect e = image.extent();
    // Written as a negated comparison so that NaN is refused. Unlike isValidSize it lets an
    // endless picture through, since colour adjustment needs no finite size.
    if (!(e.width >= 0.01) || !(e.height >= 0.01)) {
        logLine("FilterCIImage: Imagesize isn't valid");
        return {};
    }
    if (!filterItem)
        return image;
    const FilterItem::Values v = filterItem->values();
    if (v.saturation == 1 && v.brightness == 0 && v.contrast == 1)
        return image;
    if (!filter)
        return image.imageByApplyingColorControls(v.saturation, v.brightness, v.contrast);
    // The filter object keeps its values between calls, so all four inputs are set before the
    // output is asked for; leaving one out would reuse the last picture's value.
    filter->setValue(image, QStringLiteral("inputImage"));
    filter->setValue(v.saturation, QStringLiteral("inputSaturation"));
    filter->setValue(v.brightness, QStringLiteral("inputBrightness"));
    filter->setValue(v.contrast, QStringLiteral("inputContrast"));
    return filter->outputImage();
}

CIImage cropCIImage(const CIImage& image, const ImageCropItem* cropItem)
{
    if (image.isNull()) {
        logLine("CropCIImage: Image is nil");
        return {};
    }
    if (!isValidSize(image.extent())) {
        logLine("CropCIImage: Imagesize isn't valid");
        return {};
    }
    if (!cropItem || !cropItem->isCropped())
        return image;
    const ImageCropItem::Rectangle c = cropItem->cropRectangle();
    const CIRect e = image.extent();
    // The record holds fractions of the extent, with the centre rather than a corner. For 400 x
    // 300 at (0, 0), centre 0.5, 0.5 and size 0.5, 0.5 give w = 200, h = 150, x = 100, y = 75.
    const double w = e.width * c.width;
    const double h = e.height * c.height;
    const double x = e.x + e.width * c.centerX - w * 0.5;
    const double y = e.y + e.height * c.centerY - h * 0.5;
    return image.imageByTranslating(-x, -y).imageByCroppingToRect(CIRect(0, 0, w, h));
}

CIImage standardRatioCuttedCIImage(const CIImage& image, double ratio)
{
    if (image.isNull()) {
        logLine("standardRatioCuttedCIImage: Image is nil");
        return {};
    }
    if (!isValidSize(image.extent())) {
        logLine("standardRatioCuttedCIImage: Imagesize isn't valid");
        return {};
    }
    const CIRect e = image.extent();
    if (e.width / e.height == ratio)
        return image;
    return image.imageByCroppingToRect(centredRectWithRatio(e, ratio, true));
}

CIImage standardRatioFilledCIImage(const CIImage& image, double ratio, const QColor& color)
{
    if (image.isNull()) {
        logLine("standardRatioFilledCIImage: Image is nil");
        return {};
    }
    const CIRect e = image.extent();
    // An endless picture has no canvas to centre on.
    if (!std::isfinite(e.width) || !std::isfinite(e.height) || !std::isfinite(e.x) || !std::isfinite(e.y))
        return {};
    if (e.width / e.height == ratio)
        return image;
    const CIRect canvas = centredRectWithRatio(e, ratio, false);
    // Moves the picture into canvas coordinates: with canvas.y = -150, a 1600 x 900 picture rises
    // by 150 and leaves equal bands below and above. The crop that follows is what bounds the
    // result, because the colour behind it is endless.
    const CIImage moved = image.imageByTranslating(-canvas.x, -canvas.y);
    return ImageExtention::sourceOverImage(moved, ImageExtention::imagewithColor(color))
        .imageByCroppingToRect(CIRect(0, 0, canvas.width, canvas.height));
}
