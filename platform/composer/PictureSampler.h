#pragma once
// Bilinear drawing of a picture under any affine transform, on the calling thread alone.
// QPainter's smooth transforms split their work over Qt's thread pool, which on a busy or
// single core costs far more than the sampling itself; this draws the same picture in one pass.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <cstdint>

namespace composer {

// The picture a QPainter with smooth picture transforms and antialiasing would draw for
// drawImage(dst, img, src) under the device transform device, restricted to the pixels of
// bounds. The result is premultiplied ARGB32, transparent outside the picture, and covers
// the device pixels from *origin on; it is null when nothing of the picture falls in bounds.
// img must be premultiplied ARGB32 or RGB32.
QImage sampleTransformed(const QImage& img, const QRectF& src, const QRectF& dst, const QTransform& device,
                         const QRect& bounds, QPoint* origin);

// The same picture blended (source over) onto canvas, whose first pixel is the device pixel
// canvasOrigin, faded to alpha / 255 as QPainter fades a picture by its opacity. Drawn onto
// canvas, or drawn by sampleTransformed and blended with blendOnto: the very same pixels.
// canvas must be premultiplied ARGB32.
void sampleOnto(QImage& canvas, QPoint canvasOrigin, const QImage& img, const QRectF& src, const QRectF& dst,
                const QTransform& device, uint32_t alpha = 255);

// sprite, whose first pixel is the device pixel spriteOrigin, blended (source over) onto canvas,
// faded to alpha / 255. Both must be premultiplied ARGB32.
void blendOnto(QImage& canvas, QPoint canvasOrigin, const QImage& sprite, QPoint spriteOrigin, uint32_t alpha);

} // namespace composer
