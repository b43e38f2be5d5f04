/*
 * Keeps one crop record behind the lock from recordMutex() and moves it to and from a keyed
 * archive. Decoding and encoding share the ICI_ keys, so a key has to change on both sides at
 * once. isCropped() works on the snapshot that cropRectangle() takes, so a concurrent
 * standardize() can't leave it with a mix of old and new ratios.
 */
#include "model/items/ImageCropItem.h"

#include "foundation/KeyedUnarchiver.h"

#include <cmath>

ImageCropItem::ImageCropItem()
{
    // The header initialises the ratios to 0, so without this call a new record would hold an
    // empty crop.
    standardize();
}

ImageCropItem::ImageCropItem(KeyedUnarchiver& coder)
{
    m_enumRotationDegree = coder.decodeInt(QStringLiteral("ICI_RotationDegree"));
    m_dCenterXRatio = coder.decodeDouble(QStringLiteral("ICI_CenterXRatio"));
    m_dCenterYRatio = coder.decodeDouble(QStringLiteral("ICI_CenterYRatio"));
    m_dWidthRatio = coder.decodeDouble(QStringLiteral("ICI_WidthRatio"));
    m_dHeightRatio = coder.decodeDouble(QStringLiteral("ICI_HeightRatio"));
    m_bIsFreeCroped = coder.decodeBool(QStringLiteral("ICI_IsFreeCroped"));
}

ImageCropItem::Rectangle ImageCropItem::cropRectangle() const
{
    std::lock_guard<std::mutex> lock(recordMutex());
    return {m_dCenterXRatio, m_dCenterYRatio, m_dWidthRatio, m_dHeightRatio};
}

void ImageCropItem::standardize()
{
    std::lock_guard<std::mutex> lock(recordMutex());
    m_dCenterXRatio = 0.5;
    m_dCenterYRatio = 0.5;
    m_dWidthRatio = 1;
    m_dHeightRatio = 1;
    m_bIsFreeCroped = true;
}

bool ImageCropItem::compareFloat(double value, double target, double tolerance)
{
    // The sign of the tolerance doesn't matter. A NaN value fails both comparisons and so equals
    // nothing.
    const double t = std::abs(tolerance);
    return value >= target - t && value <= target + t;
}

bool ImageCropItem::isCropped() const
{
    // cropRectangle() takes the non-recursive lock itself, so the caller must not hold it. A width
    // of 0.9995 still counts as whole, 0.998 as cropped.
    const Rectangle r = cropRectangle();
    constexpr double tolerance = 0.001;
    return !compareFloat(r.centerX, 0.5, tolerance) || !compareFloat(r.centerY, 0.5, tolerance)
           || !compareFloat(r.width, 1, tolerance) || !compareFloat(r.height, 1, tolerance);
}

void ImageCropItem::encodeWithCoder(KeyedArchiver& coder)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    coder.encodeInt(QStringLiteral("ICI_RotationDegree"), m_enumRotationDegree);
    coder.encodeDouble(QStringLiteral("ICI_CenterXRatio"), m_dCenterXRatio);
    coder.encodeDouble(QStringLiteral("ICI_CenterYRatio"), m_dCenterYRatio);
    coder.encodeDouble(QStringLiteral("ICI_WidthRatio"), m_dWidthRatio);
    coder.encodeDouble(QStringLiteral("ICI_HeightRatio"), m_dHeightRatio);
    coder.encodeBool(QStringLiteral("ICI_IsFreeCroped"), m_bIsFreeCroped);
}
