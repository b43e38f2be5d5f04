/*
 * Checks sizes for the off-screen renderers and turns their frames into pictures. The factories go
 * through make(), which constructs a renderer once checkSize() has passed and a composition is
 * present. Sharpening is a separate step on a finished picture.
 */
#include "render/PlenvorRenderer.h"

#include "picture/CIFilter.h"
#include "render/RenderLog.h"

#include <cmath>

PlenvorRenderer::PlenvorRenderer(QSize pixels, std::shared_ptr<const QCComposition> composition)
    : QCRenderer(pixels, std::move(composition))
{
}

bool PlenvorRenderer::checkSize(QSizeF size, QSize* pixels)
{
    // The limits are tested before truncation, so a width of 0.9 is refused while 640.7 becomes
    // 640.
    const double w = size.width(), h = size.height();
    // Truncated to whole pixels, as the drawing target is made.
    const bool valid = std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide;
    if (!valid) {
        qCWarning(lcRender, "Invilidate Size");
        return false;
    }
    *pixels = QSize(int(w), int(h));
    return true;
}

std::unique_ptr<PlenvorRenderer>
PlenvorRenderer::initOffScreenWithSize(QSizeF size, std::shared_ptr<const QCComposition> composition)
{
    return make<PlenvorRenderer>(size, std::move(composition));
}

CIImage PlenvorRenderer::sharpenImageOn(const CIImage& image) const
{
    if (image.isNull()) {
        qCWarning(lcRender, "%s:Image is nil", "sharpenImageOn:");
        return {};
    }
    return CIFilter::apply(QStringLiteral("CISharpenLuminance"),
                           {{QStringLiteral("inputImage"), QVariant::fromValue(image)},
                            {QStringLiteral("inputSharpness"), m_dSharpeness}});
}

CIImage PlenvorRenderer::plainSnapshotAtTime(double time)
{
    // The template reads its time from this input, so it must be set before rendering; the
    // renderer's own clock stays at 0.
    setValue(time, QStringLiteral("Time"));
    renderAtTime(0.0);
    return snapshotCIImage();
}
