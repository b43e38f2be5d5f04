#pragma once
// An immutable picture: an extent in pixels (bottom-left origin, y up) over lazily evaluated content.
// A CIImage is a cheap, copyable handle to a shared, immutable graph of operations; copies may be used
// from any thread at once. Nothing is computed until a CIContext draws the picture, and then only the
// pixels that land in the destination are evaluated.
#include "picture/CIColor.h"
#include "picture/CIGeometry.h"

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QTransform>
#include <memory>

namespace picture::detail {
struct Node;
}

class CIImage {
public:
    // The null picture: "no picture". Every operation on it gives the null picture again.
    CIImage() = default;

    // Reads a picture file whatever its name (the format is sniffed from the content) and applies its
    // EXIF orientation. Unreadable, missing or broken files give the null picture.
    static CIImage imageWithContentsOfFile(const QString& path);
    // The same, decoded at a reduced size: the picture fits inside maxSize (after orientation), keeping
    // its aspect; it is never enlarged. An invalid or empty maxSize decodes at full size.
    static CIImage imageWithContentsOfFile(const QString& path, const QSize& maxSize);
    // The bitmap's pixels, extent (0, 0, width, height); the bitmap's top row is the picture's top.
    // A null QImage gives the null picture.
    static CIImage imageWithQImage(const QImage& image);
    // An endless picture of one colour (infinite extent).
    static CIImage imageWithColor(const CIColor& color);

    bool isNull() const { return !m_node; }
    explicit operator bool() const { return bool(m_node); }

    // The null rectangle (0, 0, 0, 0) for the null picture.
    CIRect extent() const;

    // Geometry. Every result is a new picture; the receiver is unchanged.
    // Keeps only what lies inside rect: extent = extent ∩ rect, positions kept.
    CIImage imageByCroppingToRect(const CIRect& rect) const;
    CIImage imageByTranslating(double dx, double dy) const;
    // Scales about the origin (0, 0).
    CIImage imageByScaling(double sx, double sy) const;
    // Rotates counter-clockwise about the origin by radians; the extent becomes the bounding box.
    CIImage imageByRotating(double radians) const;
    // Maps every point p of the picture to transform.map(p), in the y-up space (so a positive
    // QTransform().rotate(90) turns the picture counter-clockwise as seen on screen).
    CIImage imageByApplyingTransform(const QTransform& transform) const;

    // The filters as plain calls (CIFilter forwards to these).
    // "CIColorControls": saturation 1, brightness 0, contrast 1 leave the picture as it is.
    CIImage imageByApplyingColorControls(double saturation, double brightness, double contrast) const;
    // "CISharpenLuminance": sharpens the luminance of edges; flat areas stay.
    CIImage imageBySharpeningLuminance(double sharpness) const;
    // "CISourceOverCompositing": the receiver over background. Extent: the union of both.
    // A null receiver or background gives the null picture.
    CIImage imageByCompositingOverImage(const CIImage& background) const;
    // "CISourceInCompositing": the receiver where mask is opaque (scaled by the mask's alpha),
    // transparent elsewhere. Extent: the intersection of both.
    CIImage imageByCompositingInImage(const CIImage& mask) const;

    // True when both handles share the same node: the very same picture, not merely equal pixels.
    friend bool operator==(const CIImage& a, const CIImage& b) { return a.m_node == b.m_node; }

    // For the layer's own evaluator.
    const std::shared_ptr<const picture::detail::Node>& node() const { return m_node; }
    explicit CIImage(std::shared_ptr<const picture::detail::Node> node);

private:
    std::shared_ptr<const picture::detail::Node> m_node;
};

Q_DECLARE_METATYPE(CIImage)
