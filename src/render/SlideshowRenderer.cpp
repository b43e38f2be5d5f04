/*
 * Hands the background to the composition as an input and sharpens the pictures it draws.
 */
#include "render/SlideshowRenderer.h"

void SlideshowRenderer::updateBackground(const CIImage& image)
{
    setValue(QVariant::fromValue(image), QStringLiteral("BackgroundImage"));
}

CIImage SlideshowRenderer::snapshotCIImageAtTime(double time)
{
    return sharpenImageOn(plainSnapshotAtTime(time));
}
