/*
 * Builds the graph behind a picture: an operation wraps the receiver's node in a new one that
 * records the parameters and the resulting extent, without computing pixels. Nodes are filled in
 * as locals and become const once shared, so pictures can share subgraphs. Geometry calls other
 * than cropping go through one helper that folds chained transforms. A null receiver gives a null
 * picture.
 */
#include "picture/CIImage.h"

#include "picture/ImageFile.h"
#include "picture/Node.h"

#include <algorithm>
#include <cmath>

using picture::detail::Affine;
using picture::detail::Node;
using picture::detail::NodeKind;
using picture::detail::NodePtr;

namespace {

// Packs the colour as 0xAARRGGBB with the channels multiplied by alpha. NaN and infinities count
// as 0, the rest is clamped to 0..1. Pure red at alpha 0.5 gives 127.5, rounded to 128, for both
// alpha and red: 0x80800000. No channel can exceed alpha, as premultiplied pixels require.
uint32_t premultipliedPixel(const CIColor& c)
{
    auto unit = [](float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); };
    const float a = unit(c.alpha);
    auto chan = [&](float v) { return uint32_t(std::lround(unit(v) * a * 255.0f)); };
    return (uint32_t(std::lround(a * 255.0f)) << 24) | (chan(c.red) << 16) | (chan(c.green) << 8) | chan(c.blue);
}

CIImage make(Node&& n)
{
    return CIImage(std::make_shared<const Node>(std::move(n)));
}

CIImage transformed(const NodePtr& input, const Affine& m)
{
    if (!input)
        return {};
    // NaN or infinity in the matrix gives the null picture; a merely singular matrix, such as a
    // scale by 0, gives a non-null picture with an empty extent.
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) || !std::isfinite(m.tx)
        || !std::isfinite(m.ty))
        return {};
    // A solid colour is the same everywhere; moving it changes nothing.
    if (input->kind == NodeKind::Color && m.isInvertible())
        return CIImage(input);
    Node n;
    n.kind = NodeKind::Transform;
    // Consecutive transforms fold into one, so a chain is sampled once.
    if (input->kind == NodeKind::Transform) {
        n.input = input->input;
        // The earlier transform stands on the right and acts first: scaling by 2, then translating
        // by 10, takes x = 3 to 6 and then to 16.
        n.transform = m * input->transform;
    } else {
        n.input = input;
        n.transform = m;
    }
    // The box is mapped from the untransformed input, so two successive 45-degree rotations do not
    // enlarge it twice.
    n.extent = n.transform.isInvertible() ? n.transform.mapRect(n.input->extent) : CIRect();
    return make(std::move(n));
}

} // namespace

CIImage::CIImage(std::shared_ptr<const picture::detail::Node> node) : m_node(std::move(node))
{
}

CIImage CIImage::imageWithContentsOfFile(const QString& path)
{
    return imageWithQImage(picture::readImageFile(path));
}

CIImage CIImage::imageWithContentsOfFile(const QString& path, const QSize& maxSize)
{
    return imageWithQImage(picture::readImageFile(path, maxSize));
}

CIImage CIImage::imageWithQImage(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    Node n;
    n.kind = NodeKind::Bitmap;
    n.bitmap = std::make_shared<const picture::detail::BitmapSource>(image);
    n.extent = CIRect(0, 0, image.width(), image.height());
    return make(std::move(n));
}

CIImage CIImage::imageWithColor(const CIColor& color)
{
    Node n;
    n.kind = NodeKind::Color;
    n.color = premultipliedPixel(color);
    n.extent = CIRect::infinite();
    return make(std::move(n));
}

CIRect CIImage::extent() const
{
    return m_node ? m_node->extent : CIRect();
}

CIImage CIImage::imageByCroppingToRect(const CIRect& rect) const
{
    if (!m_node)
        return {};
    if (rect.isInfinite())
        return *this;
    Node n;
    n.kind = NodeKind::Crop;
    n.input = m_node;
    // An empty or NaN rectangle becomes the zero one, giving a non-null picture with nothing in
    // it. The rectangle is kept besides the extent because under a rotation the evaluator tests
    // each pixel centre against it.
    n.rect = rect.isEmpty() || std::isnan(rect.x) || std::isnan(rect.y) ? CIRect() : rect;
    n.extent = m_node->extent.intersected(n.rect);
    return make(std::move(n));
}

CIImage CIImage::imageByTranslating(double dx, double dy) const
{
    return transformed(m_node, Affine::translation(dx, dy));
}

CIImage CIImage::imageByScaling(double sx, double sy) const
{
    return transformed(m_node, Affine::scaling(sx, sy));
}

CIImage CIImage::imageByRotating(double radians) const
{
    return transformed(m_node, Affine::rotation(radians));
}

CIImage CIImage::imageByApplyingTransform(const QTransform& transform) const
{
    return transformed(m_node, Affine::fromQTransform(transform));
}

CIImage CIImage::imageByApplyingColorControls(double saturation, double brightness, double contrast) const
{
    if (!m_node)
        return {};
    Node n;
    n.kind = NodeKind::ColorControls;
    n.input = m_node;
    // Non-finite settings fall back to the values that leave the picture unchanged.
    n.p0 = std::isfinite(saturation) ? saturation : 1.0;
    n.p1 = std::isfinite(brightness) ? brightness : 0.0;
    n.p2 = std::isfinite(contrast) ? contrast : 1.0;
    // Premultiplied: brightness lifts a pixel in proportion to its alpha, so transparency stays and so does the extent.
    n.extent = m_node->extent;
    return make(std::move(n));
}

CIImage CIImage::imageBySharpeningLuminance(double sharpness) const
{
    if (!m_node)
        return {};
    Node n;
    n.kind = NodeKind::Sharpen;
    n.input = m_node;
    // With 0 the evaluator skips the sharpening and passes the input through.
    n.p0 = std::isfinite(sharpness) ? sharpness : 0.0;
    n.extent = m_node->extent;
    return make(std::move(n));
}

CIImage CIImage::imageByCompositingOverImage(const CIImage& background) const
{
    if (!m_node || !background.m_node)
        return {};
    Node n;
    n.kind = NodeKind::SourceOver;
    n.input = m_node;
    n.background = background.m_node;
    // With a solid colour on either side the union is infinite, so the result needs a crop or an
    // explicit rectangle before createQImage can make a bitmap of it.
    n.extent = m_node->extent.united(background.m_node->extent);
    return make(std::move(n));
}

CIImage CIImage::imageByCompositingInImage(const CIImage& mask) const
{
    if (!m_node || !mask.m_node)
        return {};
    Node n;
    n.kind = NodeKind::SourceIn;
    n.input = m_node;
    n.background = mask.m_node;
    n.extent = m_node->extent.intersected(mask.m_node->extent);
    return make(std::move(n));
}
