#pragma once
// Bilinear drawing of a picture under any affine transform, on the calling thread alone.
// QPainter's smooth transforms split their work over Qt's thread pool, which on a busy or
// single core costs far more than the sampling itself; this draws the same picture in one pass.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QTransform>

namespace composer {

// The picture a QPainter with smooth picture transforms and antialiasing would draw for
// drawImage(dst, img, src) under the device transform device, restricted to the pixels of
// bounds. The result is premultiplied ARGB32, transparent outside the picture, and covers
// the device pixels from *origin on; it is null when nothing of the picture falls in bounds.
// img must be premultiplied ARGB32 or RGB32.
QImage sampleTransformed(const QImage& img, const QRectF& src, const QRectF& dst, const QTransform& device,
                         const QRect& bounds, QPoint* origin);

// The same picture blended (source over) onto canvas, whose first pixel is the device pixel
// canvasOrigin. canvas must be premultiplied ARGB32.
void sampleOnto(QImage& canvas, QPoint canvasOrigin, const QImage& img, const QRectF& src, const QRectF& dst,
                const QTransform& device);

} // namespace composer
