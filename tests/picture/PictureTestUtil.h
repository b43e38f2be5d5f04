#pragma once
// Small helpers of the picture tests: bitmaps to draw and probes in the y-up space.
#include "picture/CIContext.h"
#include "picture/CIImage.h"

#include <QColor>
#include <QImage>

namespace picturetest {

inline QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// The destination pixel at (x, y) counted from the bottom-left corner, premultiplied.
inline QRgb pixelUp(const QImage& img, int x, int y)
{
    return img.pixel(x, img.height() - 1 - y);
}

// Renders the picture's pixels in rect (y-up) into a fresh transparent bitmap.
inline QImage render(const CIImage& image, const CIRect& rect)
{
    return CIContext().createQImage(image, rect);
}

inline bool near(QRgb a, QRgb b, int tol = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol
           && std::abs(qBlue(a) - qBlue(b)) <= tol && std::abs(qAlpha(a) - qAlpha(b)) <= tol;
}

} // namespace picturetest
