/*
 * Turns a slide's picture and key frames into one output frame at a ratio of its motion.
 * setupWith() must run after the display size is set: it builds the mask, fetches the still
 * picture and reads the key frames into plain members. For clips, updateVideoFrameAtTime() then
 * swaps the picture alone. snapshotCIImageAtTime() only combines these members, so frames can be
 * asked for in any order, and it answers with an empty picture where no usable scale exists.
 */
#include "render/MotionRenderer.h"

#include "model/ImageExtention.h"
#include "model/items/PhotoLineItem.h"
#include "render/RenderController.h"
#include "render/StillPictures.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kSharpness = 0.4;

// NaN needs its own test: it compares false with both bounds, so std::clamp would hand it back.
double clampedRatio(double ratio)
{
    if (std::isnan(ratio))
        return 0;
    return std::clamp(ratio, 0.0, 1.0);
}

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// NaN fails these comparisons too. The upper bound also keeps the mask bitmap within 16384 x 16384
// pixels, 1 GiB at 4 bytes each.
bool isDrawableSize(const Size& size)
{
    constexpr double kMaxSide = 16384;
    return size.width >= 1 && size.height >= 1 && size.width <= kMaxSide && size.height <= kMaxSide;
}

} // namespace

MotionRenderer::MotionRenderer() = default;

std::unique_ptr<MotionRenderer> MotionRenderer::motionRenderWithInformation(const RenderController& store,
                                                                            const QVariantMap& info)
{
    QSizeF size;
    if (!store.motionItemWithInformation(info, &size))
        return nullptr;
    auto renderer = std::make_unique<MotionRenderer>();
    renderer->setSzDisplaySize(makeSize(size.width(), size.height()));
    return renderer;
}

// Stores the size only. The mask is drawn for the size known at setupWith(), so a new size needs
// another set-up.
void MotionRenderer::setSzDisplaySize(const Size& size)
{
    m_szDisplaySize = size;
}

void MotionRenderer::setupWith(std::shared_ptr<PhotoLineItem> item, int renderType)
{
    m_oCurrentPhotoLineItem = std::move(item);
    // Without a slide only the mask goes; the picture, duration and key frames stay from before.
    if (!m_oCurrentPhotoLineItem) {
        m_cimgMaskImage = CIImage();
        return;
    }
    const PhotoLineItem& slide = *m_oCurrentPhotoLineItem;
    makeMaskImageWith(slide);
    if (renderType == 0 || renderType == 1)
        setDisplayImage(StillPictures::motionPicture(slide, renderType, 0, m_szDisplaySize));
    m_dDuration = slide.motionDuration();
    // Runs after the picture is set, as it reads no key frames while there is none.
    setupMotionStatusStart(slide);
}

void MotionRenderer::updateVideoFrameAtTime(double seconds, const PhotoLineItem& item, int renderType)
{
    if (renderType == 1)
        setDisplayImage(item.sourceMotionCIImageAtTime(seconds));
    else if (renderType == 0)
        setDisplayImage(item.smallMotionCIImageAtTime(seconds));
}

// Keeps picture and size in step, since preResizeRatio() works from the size; a clip frame of
// other dimensions is therefore scaled correctly.
void MotionRenderer::setDisplayImage(const CIImage& image)
{
    m_cimgDisplayImage = image;
    const CIRect extent = image.extent();
    m_szImageSize = image.isNull() ? Size() : makeSize(extent.width, extent.height);
}

void MotionRenderer::makeMaskImageWith(const PhotoLineItem& item)
{
    // Cleared first, so an unmasked slide does not inherit the mask of the slide before it.
    m_cimgMaskImage = CIImage();
    if (!item.isMasked() || !isDrawableSize(m_szDisplaySize))
        return;
    const auto mask = item.oMaskItem();
    const double w = m_szDisplaySize.width, h = m_szDisplaySize.height;
    QImage bitmap(int(std::lround(w)), int(std::lround(h)), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    // The mask item holds fractions of the display size, with y counted up from the bottom: dY 0
    // and dHeight 0.5 on 1080 rows fill the lower 540.
    const double x = w * mask->dX(), y = h * mask->dY(), mw = w * mask->dWidth(), mh = h * mask->dHeight();
    // A mask from a damaged archive leaves nothing visible rather than feeding the painter non-numbers.
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(mw) && std::isfinite(mh)) {
        QPainter painter(&bitmap);
        // The bitmap's top row is the picture's top: flip the rectangle's y.
        painter.fillRect(QRectF(x, h - y - mh, mw, mh), Qt::white);
    }
    m_cimgMaskImage = CIImage::imageWithQImage(bitmap);
}

void MotionRenderer::setupMotionStatusStart(const PhotoLineItem& item)
{
    if (!(m_szDisplaySize.width > 0 || m_szDisplaySize.height > 0) || m_cimgDisplayImage.isNull())
        return;
    const auto status = item.oMotionStatusItem();
    const _MotionStatus_ start = status->sMotionStatusStart();
    const _MotionStatus_ end = status->sMotionStatusEnd();
    // A zoom of 0 (an archive without the number) counts as 1; so do positions that are not numbers.
    m_dImageZoomStart = 1 / usableZoomRatio(start.dZoomRatio);
    m_pntCenterStart = makePoint(finiteOr(start.dXRatio, 0), finiteOr(start.dYRatio, 0));
    m_dImageZoomEnd = 1 / usableZoomRatio(end.dZoomRatio);
    m_pntCenterEnd = makePoint(finiteOr(end.dXRatio, 0), finiteOr(end.dYRatio, 0));
}

Point MotionRenderer::centerForRatio(double ratio) const
{
    const double r = clampedRatio(ratio);
    return makePoint(m_pntCenterStart.x + (m_pntCenterEnd.x - m_pntCenterStart.x) * r,
                     m_pntCenterStart.y + (m_pntCenterEnd.y - m_pntCenterStart.y) * r);
}

// Ratio 0 gives the end member and ratio 1 the start member: with start 2 and end 1.25, the ratio
// 0.5 gives 1.25 + 0.75 * 0.5 = 1.625.
double MotionRenderer::imageZoomForRatio(double ratio) const
{
    const double r = clampedRatio(ratio);
    return m_dImageZoomEnd + (m_dImageZoomStart - m_dImageZoomEnd) * r;
}

double MotionRenderer::preResizeRatio() const
{
    const double dw = m_szDisplaySize.width, dh = m_szDisplaySize.height;
    const double iw = m_szImageSize.width, ih = m_szImageSize.height;
    if (!(iw > 0) || !(ih > 0) || !(dh > 0))
        return 0;
    // The larger of the two side ratios: a 4000 x 3000 picture on 1920 x 1080 takes 1920 / 4000 =
    // 0.48 and becomes 1920 x 1440.
    return dw / dh >= iw / ih ? dw / iw : dh / ih;
}

CIImage MotionRenderer::snapshotCIImageAtTime(double ratio) const
{
    const double dw = m_szDisplaySize.width, dh = m_szDisplaySize.height;
    if (!isDrawableSize(m_szDisplaySize) || m_cimgDisplayImage.isNull())
        return {};
    const double s = imageZoomForRatio(ratio) * preResizeRatio();
    if (!std::isfinite(s) || !(s > 0))
        return {};
    const Point centre = centerForRatio(ratio);
    // Maps centre coordinates from -1..1 to fractions 0..1 of the picture. In the 1920 x 1440
    // case, centre y 0 shifts the picture by 540 - 720 = -180.
    const double ax = (centre.x + 1) / 2, ay = (centre.y + 1) / 2;
    const double iw = m_szImageSize.width, ih = m_szImageSize.height;
    const CIRect extent = m_cimgDisplayImage.extent();
    using namespace ImageExtention;
    const CIImage atOrigin = translateImageWithSize(m_cimgDisplayImage, makeSize(-extent.x, -extent.y));
    const CIImage scaled = scaleImageWithSize(atOrigin, makeSize(s, s));
    const CIImage placed = translateImageWithSize(scaled, makeSize(dw / 2 - iw * s * ax, dh / 2 - ih * s * ay));
    CIImage frame = sourceOverImage(placed, imagewithColor(Qt::black));
    // Masked after the black is laid under, so gaps inside the mask are black and everything
    // outside it is transparent.
    if (!m_cimgMaskImage.isNull())
        frame = sourceInImage(frame, m_cimgMaskImage);
    frame = frame.imageByCroppingToRect(CIRect(0, 0, dw, dh));
    return frame.imageBySharpeningLuminance(kSharpness);
}
