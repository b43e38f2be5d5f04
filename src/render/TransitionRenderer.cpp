/*
 * Wraps each picture in a QVariant for its input port. A snapshot takes a fraction, not seconds,
 * and is sharpened, unlike the text renderer's.
 */
#include "render/TransitionRenderer.h"

void TransitionRenderer::updateBackground(const CIImage& image)
{
    setValue(QVariant::fromValue(image), QStringLiteral("BackgroundImage"));
}

void TransitionRenderer::updateImageA(const CIImage& image)
{
    setValue(QVariant::fromValue(image), QStringLiteral("ImageA"));
}

void TransitionRenderer::updateImageB(const CIImage& image)
{
    setValue(QVariant::fromValue(image), QStringLiteral("ImageB"));
}

CIImage TransitionRenderer::snapshotCIImageAtTime(double time)
{
    return sharpenImageOn(plainSnapshotAtTime(time));
}
