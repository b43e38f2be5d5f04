/*
 * Thin free functions over the picture class: each hands its arguments on and returns a new
 * picture, leaving its inputs untouched. The two compositing helpers go through composition, which
 * runs a filter chosen by name, while the geometric ones call the picture directly.
 */
#include "model/ImageExtention.h"

#include "model/ColorExtention.h"
#include "picture/CIFilter.h"

namespace ImageExtention {

CIImage translateImageWithSize(const CIImage& image, const Size& offset)
{
    return image.imageByTranslating(offset.width, offset.height);
}

CIImage scaleImageWithSize(const CIImage& image, const Size& scale)
{
    return image.imageByScaling(scale.width, scale.height);
}

CIImage rotateImageWithAngle(const CIImage& image, float radians)
{
    return image.imageByRotating(radians);
}

CIImage composition(const QString& filterName, const CIImage& image, const CIImage& background)
{
    // The filter finds its pictures by these exact keys, so they must stay as spelled;
    // sourceInImage passes its mask under the background key too.
    return CIFilter::apply(filterName, {{QStringLiteral("inputImage"), QVariant::fromValue(image)},
                                        {QStringLiteral("inputBackgroundImage"), QVariant::fromValue(background)}});
}

CIImage sourceOverImage(const CIImage& image, const CIImage& background)
{
    return composition(QStringLiteral("CISourceOverCompositing"), image, background);
}

CIImage sourceInImage(const CIImage& image, const CIImage& mask)
{
    return composition(QStringLiteral("CISourceInCompositing"), image, mask);
}

CIImage imagewithColor(const QColor& color)
{
    return CIImage::imageWithColor(ColorExtention::cicolor(color));
}

} // namespace ImageExtention
