/*
 * Draws one frame of a composition into a bitmap, reading port values through a Scope.
 * paintDocument copies or paints the leading still layers and gives the rest to a Painter, whose
 * paintLayer sets clips, transform and opacity and then branches by layer type; groups, masks and
 * replicators come back through paintLayers. Animated numbers go through evaluate, which gives
 * finite results. Composition coordinates run upward from the bottom left and Qt's downward, so y
 * is flipped wherever rectangles and points are made. Costly results are kept as device-space
 * sprites, keyed by what their pixels depend on.
 */
#include "composer/CompositionPainter.h"

#include "composer/ComposerLog.h"
#include "composer/PictureSampler.h"
#include "composer/SpriteCache.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

namespace composer {

namespace {

// Text sizes are given in points at a 592-wide picture and placed inside the picture inset by
// 8 of those points, as the on-picture text editor shows them.
constexpr double kTextReferenceWidth = 592.0;
constexpr double kTextInset = 8.0;
// Array items past this count are neither drawn by a replicator nor listed by visibleIndexes.
constexpr int kMaxItems = 100000;

// Port values come from files and drags, so every length, position and factor is cut to a range
// past which nothing more can be seen: positions and sizes to a few canvases (fractions of the
// output or of a frame), factors to kMaxScale. Device coordinates then stay far inside what Qt's
// rasteriser and int pixel rectangles hold, and no drawing allocates much more than the canvas.
constexpr double kMaxReach = 8;
constexpr double kMaxScale = 32;
// A transform composed down nested groups may still grow; a layer whose device transform leaves
// these bounds (factors, translation in canvases) is not drawn.
constexpr double kMaxDeviceScale = 64;
constexpr double kMaxDeviceShift = 64;
// Layer draws a frame may make (replicators multiply them); a mask costs one more per 64 K
// pixels of the canvas, as it paints two canvases of its own. Masks nest at most this deep.
constexpr long kMaxDraws = 100000;
constexpr int kMaxMaskDepth = 4;
// The largest text kept as a picture, in canvases; a larger one is drawn directly each time.
constexpr double kMaxTextCacheCanvases = 4;

// evaluate() gives finite numbers only.
double bounded(double v, double limit)
{
    return std::clamp(v, -limit, limit);
}

// Accepts a transform without perspective whose entries are finite and within the limits. With a
// canvas side of 1000 the translation may reach 64000 pixels either way.
bool saneDeviceTransform(const QTransform& t, double canvasSide)
{
    const double shift = kMaxDeviceShift * canvasSide;
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22())
           && std::isfinite(t.dx()) && std::isfinite(t.dy()) && std::abs(t.m11()) <= kMaxDeviceScale
           && std::abs(t.m12()) <= kMaxDeviceScale && std::abs(t.m21()) <= kMaxDeviceScale
           && std::abs(t.m22()) <= kMaxDeviceScale && std::abs(t.dx()) <= shift && std::abs(t.dy()) <= shift
           && t.type() < QTransform::TxProject;
}

// Steps down nested dictionaries, beginning at parts[from]. With no parts left v comes back
// unchanged; a missing key, or a step into something that is not a dictionary, gives an invalid
// value, which makes Scope::value turn to the port's default.
QVariant lookupPath(QVariant v, const QStringList& parts, int from)
{
    for (int i = from; i < parts.size(); ++i) {
        if (v.typeId() != QMetaType::QVariantMap)
            return {};
        const QVariantMap m = v.toMap();
        auto it = m.constFind(parts[i]);
        if (it == m.constEnd())
            return {};
        v = *it;
    }
    return v;
}

// Text that reads as a number counts, so "2.5" gives 2.5, and true gives 1. What does not convert,
// or converts to infinity or NaN, becomes 0, so evaluate starts from a finite key.
double toNumber(const QVariant& v)
{
    if (!v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

// A port may hold a colour or the text of one, such as "#ff0000". A missing port, unreadable text
// or a value of another type falls back to the constant.
QColor resolveColor(const ColorSpec& c, const Scope& s)
{
    if (c.input.isEmpty())
        return c.constant;
    const QVariant v = s.value(c.input);
    if (v.typeId() == QMetaType::QColor)
        return v.value<QColor>();
    if (v.typeId() == QMetaType::QString) {
        const QColor col = QColor::fromString(v.toString());
        if (col.isValid())
            return col;
    }
    return c.constant;
}

// An empty string set on the port is still valid and replaces the constant, so a text layer can be
// blanked from outside; only a missing value brings the constant back.
QString resolveString(const StringSpec& spec, const Scope& s)
{
    if (spec.input.isEmpty())
        return spec.constant;
    const QVariant v = s.value(spec.input);
    return v.isValid() ? v.toString() : spec.constant;
}

QRect deviceRect(const QPainter& p)
{
    return QRect(0, 0, p.device()->width(), p.device()->height());
}

// The device pixels a draw can reach: the device, cut to the clip's bounds.
QRect reachable(const QPainter& p)
{
    QRect r = deviceRect(p);
    // The clip bounds come in the painter's own coordinates, so they are mapped to device space
    // and rounded outward to whole pixels.
    if (p.hasClipping())
        r &= p.transform().mapRect(p.clipBoundingRect()).toAlignedRect();
    return r;
}

SpriteKey& operator<<(SpriteKey& k, const QRectF& r)
{
    return k << r.x() << r.y() << r.width() << r.height();
}

SpriteKey& operator<<(SpriteKey& k, const QRect& r)
{
    return k << r.x() << r.y() << r.width() << r.height();
}

// A sprite's pixels hold for one device transform only, so all nine entries go into its key.
SpriteKey& operator<<(SpriteKey& k, const QTransform& t)
{
    return k << t.m11() << t.m12() << t.m13() << t.m21() << t.m22() << t.m23() << t.m31() << t.m32() << t.m33();
}

// The tolerance takes up the rounding left by multiplying fractions with canvas sizes:
// 639.9999999999 counts as whole.
bool whole(double v)
{
    return std::abs(v - std::round(v)) < 1e-9;
}

// With smooth picture transforms on, Qt samples and hands the spans to its thread pool even for a
// draw that lands unscaled on whole pixels, where smoothing changes nothing: such a draw (aligned)
// is made without the hint, in one pass on this thread.
template <typename Draw>
void drawUnsmoothedWhenAligned(QPainter& p, bool aligned, Draw draw)
{
    // A painter whose hint is already off takes this way too; otherwise the last line would switch
    // on a hint it never had.
    if (!aligned || !p.testRenderHint(QPainter::SmoothPixmapTransform)) {
        draw();
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    draw();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// Draws src of img at dst.
void drawPicture(QPainter& p, const QRectF& dst, const QImage& img, const QRectF& src)
{
    const QTransform& t = p.transform();
    // Aligned means no scaling or turning, equal sizes and whole positions on both sides. It is
    // the device position that counts: a target at x 10.25 under a shift of 0.75 lands on pixel 11
    // and passes.
    const bool aligned = t.type() <= QTransform::TxTranslate && std::abs(src.width() - dst.width()) < 1e-9
                         && std::abs(src.height() - dst.height()) < 1e-9 && whole(dst.x() + t.dx())
                         && whole(dst.y() + t.dy()) && whole(src.x()) && whole(src.y());
    drawUnsmoothedWhenAligned(p, aligned, [&] { p.drawImage(dst, img, src); });
}

// Draws img whole at at: Qt blends this form faster than the one with rectangles.
void drawPicture(QPainter& p, const QPointF& at, const QImage& img)
{
    const QTransform& t = p.transform();
    const bool aligned = t.type() <= QTransform::TxTranslate && whole(at.x() + t.dx()) && whole(at.y() + t.dy());
    drawUnsmoothedWhenAligned(p, aligned, [&] { p.drawImage(at, img); });
}

// The bitmap p paints on, when its pictures can be blended onto it here with QPainter's own
// arithmetic: a premultiplied bitmap, no clip, plain source over. Null otherwise.
QImage* directCanvas(QPainter& p)
{
    QPaintDevice* device = p.device();
    // The device type is tested before the cast, as a painter may be working on something other
    // than a QImage.
    if (!device || device->devType() != QInternal::Image || p.hasClipping()
        || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    return image->format() == QImage::Format_ARGB32_Premultiplied ? image : nullptr;
}

// The painter's opacity as QPainter fades a picture by it, in 1/255: cut to 1/256, then scaled.
uint32_t fadeOf(const QPainter& p)
{
    // An opacity of 0.5 gives 128, then 128 * 255 / 256 cut to 127; full opacity gives 256 and so
    // exactly 255.
    const int alpha256 = std::clamp(int(p.opacity() * 256), 0, 256);
    return uint32_t(alpha256 * 255) >> 8;
}

// Draws a device-space sprite at its place, whatever the painter's transform.
void blit(QPainter& p, const SpriteCache::Sprite& sprite)
{
    if (sprite.image.isNull())
        return;
    // The origin is already in device pixels, so neither way may apply the painter's transform:
    // the direct blend never looks at it, and the fallback resets it and puts it back. Opacity
    // counts in both, through fadeOf or the painter itself.
    if (QImage* canvas = directCanvas(p)) {
        blendOnto(*canvas, QPoint(0, 0), sprite.image, sprite.origin, fadeOf(p));
        return;
    }
    const QTransform t = p.transform();
    p.resetTransform();
    drawPicture(p, sprite.origin, sprite.image);
    p.setTransform(t);
}

// A transparent device-space sprite over box; none when box is empty.
SpriteCache::Sprite blankSprite(const QRect& box)
{
    SpriteCache::Sprite sprite;
    // The null image returned here is passed on by the sprite makers, and blit skips it.
    if (box.isEmpty())
        return sprite;
    sprite.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
    sprite.image.fill(Qt::transparent);
    sprite.origin = box.topLeft();
    return sprite;
}

// Points sp, painting on sprite, at the device space of p.
void aimAtSprite(QPainter& sp, const QPainter& p, const QTransform& device, const SpriteCache::Sprite& sprite)
{
    sp.setRenderHints(p.renderHints());
    // The shift comes after the device transform. With an origin of (280, 150), a point that p
    // would put at device pixel (300, 200) falls on sprite pixel (20, 50).
    sp.setTransform(device * QTransform::fromTranslate(-sprite.origin.x(), -sprite.origin.y()));
}

// A value that is not a picture gives a null image, just as a missing one does, and paintImage
// then draws nothing.
QImage resolveImage(const ImageSource& src, const Scope& s)
{
    switch (src.kind) {
    case ImageSource::Kind::File:
        return src.file;
    case ImageSource::Kind::Input: {
        const QVariant v = s.value(src.name);
        return v.typeId() == QMetaType::QImage ? v.value<QImage>() : QImage();
    }
    case ImageSource::Kind::Item: {
        // paintReplicator sets the current item; without one there is no dictionary to look in.
        if (!s.item)
            return {};
        const QVariant v = s.item->value(src.name);
        return v.typeId() == QMetaType::QImage ? v.value<QImage>() : QImage();
    }
    case ImageSource::Kind::None:
        break;
    }
    return {};
}

// For a constant, evaluate reads neither name, ramp nor frames, so its result cannot change with
// the scope.
bool fixed(const Anim& a)
{
    return a.kind == Anim::Kind::Constant;
}

// A layer that draws the same at every frame, whatever the ports but its pictures' inputs.
bool isStill(const Layer& l)
{
    if (l.type == Layer::Type::Text || l.type == Layer::Type::Mask || l.type == Layer::Type::Replicator)
        return false;
    // The picture differs from one replicator item to the next, so it cannot be part of a shared
    // base.
    if (l.type == Layer::Type::Image && l.source.kind == ImageSource::Kind::Item)
        return false;
    if (!l.color.input.isEmpty())
        return false;
    // An animated field added to Layer and used by a group, picture, solid or gradient belongs in
    // this list, or the base kept by paintDocument would go on showing its first value. The text
    // fields are absent because text layers were turned away above.
    for (const Anim* a :
         {&l.x,        &l.y,     &l.w,      &l.h,      &l.anchorX, &l.anchorY,     &l.translateX, &l.translateY,
          &l.rotation, &l.scale, &l.scaleX, &l.scaleY, &l.opacity, &l.visible,     &l.cropL,      &l.cropB,
          &l.cropR,    &l.cropT, &l.focusX, &l.focusY, &l.zoom,    &l.borderWidth, &l.shadowX,    &l.shadowY,
          &l.fromX,    &l.fromY, &l.toX,    &l.toY,    &l.radius})
        if (!fixed(*a))
            return false;
    for (const Clip& c : l.clips) {
        for (const Anim* a : {&c.x, &c.y, &c.w, &c.h, &c.cx, &c.cy, &c.r})
            if (!fixed(*a))
                return false;
        for (const auto& [px, py] : c.points)
            if (!fixed(px) || !fixed(py))
                return false;
    }
    // A group is still only when each layer in it is; one without layers passes.
    return std::all_of(l.layers.begin(), l.layers.end(), isStill);
}

// The pictures a still layer draws, by identity.
void addPictures(SpriteKey& key, const Layer& l, const Scope& s);

// Paints layers onto one target and keeps count of the work. The draw count and mask depth are
// shared by all nested calls, so one budget covers groups, masks and replicators together.
// paintDocument uses a separate instance, with its own count, when it builds the still base.
class Painter {
public:
    // The mask cost grows with the canvas: 1920 x 1080 is 2073600 pixels, which gives 31 whole
    // blocks of 65536 and a cost of 32 draws for each mask.
    Painter(QImage& target)
        : m_target(target), m_w(target.width()), m_h(target.height()),
          m_maskCost(1 + long(target.width()) * target.height() / 65536)
    {
    }

    // Paints in list order, so a later layer covers an earlier one.
    void paintLayers(QPainter& p, std::span<const Layer> layers, const Scope& s)
    {
        for (const Layer& l : layers)
            paintLayer(p, l, s);
    }

    // The count runs on past the limit, so this is true only when something was left out: draw
    // 100000 is still made, and the next one is refused.
    bool budgetSpent() const { return m_draws > kMaxDraws; }

private:
    // A position or length in fractions of the output or of a frame.
    static double reach(const Anim& a, const Scope& s) { return bounded(evaluate(a, s), kMaxReach); }

    // The rectangle [x, x + w] x [y, y + h] in fractions of the output, its edges (not its size)
    // cut to the reach, so a frame that covers the output still covers it.
    QRectF outputRect(double x, double y, double w, double h) const
    {
        // Cutting the edges turns x -10 with width 20 into the span from -8 to 8, which still
        // covers the output. For the flip, y 0.25 with height 0.5 on a canvas 400 high gives a top
        // edge at 100 and a height of 200.
        const double x0 = bounded(x, kMaxReach), x1 = bounded(x + w, kMaxReach);
        const double y0 = bounded(y, kMaxReach), y1 = bounded(y + h, kMaxReach);
        return QRectF(x0 * m_w, (1.0 - y1) * m_h, (x1 - x0) * m_w, (y1 - y0) * m_h);
    }

    QRectF frameOf(const Layer& l, const Scope& s) const
    {
        return outputRect(evaluate(l.x, s), evaluate(l.y, s), evaluate(l.w, s), evaluate(l.h, s));
    }

    // A shadow's offset in pixels (y down); fractions of the output's height.
    QPointF shadowOffset(const Layer& l, const Scope& s) const
    {
        return QPointF(reach(l.shadowX, s) * m_h, -reach(l.shadowY, s) * m_h);
    }

    QPainterPath clipPath(const Clip& c, const Scope& s) const
    {
        QPainterPath path;
        switch (c.shape) {
        case Clip::Shape::Rect:
        case Clip::Shape::Ellipse: {
            // A negative size is taken as 0, so a clip rectangle cannot turn inside out.
            const QRectF r = outputRect(evaluate(c.x, s), evaluate(c.y, s), std::max(0.0, evaluate(c.w, s)),
                                        std::max(0.0, evaluate(c.h, s)));
            if (c.shape == Clip::Shape::Rect)
                path.addRect(r);
            else
                path.addEllipse(r);
            break;
        }
        case Clip::Shape::Circle: {
            // Half the diagonal makes a centred circle of radius 1 reach the corners. On 800 x 600
            // the diagonal is 1000, so r 0.5 gives 250 pixels.
            const double half = std::hypot(m_w, m_h) / 2.0;
            const double r = std::clamp(evaluate(c.r, s), 0.0, kMaxReach) * half;
            path.addEllipse(QPointF(reach(c.cx, s) * m_w, (1.0 - reach(c.cy, s)) * m_h), r, r);
            break;
        }
        case Clip::Shape::Polygon: {
            QPolygonF poly;
            for (const auto& [px, py] : c.points)
                poly << QPointF(reach(px, s) * m_w, (1.0 - reach(py, s)) * m_h);
            path.addPolygon(poly);
            path.closeSubpath();
            break;
        }
        }
        if (c.invert) {
            QPainterPath all;
            // The surrounding rectangle goes one pixel past the canvas on each side, so that its
            // own smoothed edge stays off the picture when no transform moves it.
            all.addRect(QRectF(-1, -1, m_w + 2, m_h + 2));
            path = all.subtracted(path);
        }
        return path;
    }

    void paintLayer(QPainter& p, const Layer& l, const Scope& s)
    {
        // The draw is counted before the visibility test, so hidden layers use up budget as well
        // and their evaluation stays bounded too. Visibility is a number, and 0.5 or more shows
        // the layer.
        if (++m_draws > kMaxDraws || evaluate(l.visible, s) < 0.5)
            return;
        const double opacity = std::clamp(evaluate(l.opacity, s), 0.0, 1.0);
        if (opacity <= 0.0)
            return;
        const QRectF frame = frameOf(l, s);

        // Each early return from here on must restore, or this layer's clip and transform would
        // carry over to the next one.
        p.save();
        // A picture cut to a shape is filled into the shape with a picture brush, which is
        // much cheaper than a path clip and keeps the edge smooth.
        const bool shapeFill = (l.type == Layer::Type::Image && !l.hasBorder && !l.hasShadow)
                               || l.type == Layer::Type::Gradient || l.type == Layer::Type::Solid;
        std::optional<QPainterPath> shape;
        for (const Clip& c : l.clips) {
            // Clips are set before the layer's own transform, so they stay in place while the
            // layer moves or turns beneath them.
            if (c.shape == Clip::Shape::Rect && !c.invert) {
                const QPainterPath path = clipPath(c, s);
                p.setClipRect(path.boundingRect(), Qt::IntersectClip);
            } else if (shapeFill) {
                const QPainterPath path = clipPath(c, s);
                // Several clips intersect, so only what lies inside all of them is drawn.
                shape = shape ? shape->intersected(path) : path;
            } else {
                p.setClipPath(clipPath(c, s), Qt::IntersectClip);
            }
        }

        // Text turns about its own centre, so that its animations stay with the letters.
        QFont font;
        QString text;
        QRectF textBox;
        if (l.type == Layer::Type::Text) {
            text = resolveString(l.text, s);
            // Empty text is dropped before it is measured.
            if (text.isEmpty()) {
                p.restore();
                return;
            }
            textBox = layoutText(l, s, frame, text, font);
        }

        QPointF anchor(frame.x() + reach(l.anchorX, s) * frame.width(),
                       frame.y() + (1.0 - reach(l.anchorY, s)) * frame.height());
        if (l.type == Layer::Type::Text)
            anchor = textBox.center();
        // The limit applies to the product: scale 10 with scaleX 5 gives 32, not 50. A negative
        // factor is kept and mirrors the layer.
        const double sx = bounded(evaluate(l.scale, s) * evaluate(l.scaleX, s), kMaxScale);
        const double sy = bounded(evaluate(l.scale, s) * evaluate(l.scaleY, s), kMaxScale);
        const double rot = std::fmod(evaluate(l.rotation, s), 360.0);
        const double tx = reach(l.translateX, s) * m_w, ty = -reach(l.translateY, s) * m_h;
        if (sx != 1.0 || sy != 1.0 || rot != 0.0 || tx != 0.0 || ty != 0.0) {
            // A factor this close to 0 flattens the layer to nothing, and t would have no usable
            // inverse for the shape below.
            if (std::abs(sx) < 1e-6 || std::abs(sy) < 1e-6) {
                p.restore();
                return;
            }
            // Qt applies these calls to a point from last to first: the anchor goes to the origin,
            // the layer is scaled and turned there, and then it is moved back along with the
            // translation. Qt turns clockwise for positive angles, so the minus sign makes a
            // positive rotation run counterclockwise.
            QTransform t;
            t.translate(anchor.x() + tx, anchor.y() + ty);
            t.rotate(-rot);
            t.scale(sx, sy);
            t.translate(-anchor.x(), -anchor.y());
            p.setTransform(t, true);
            if (!saneDeviceTransform(p.transform(), std::max(m_w, m_h))) {
                p.restore();
                return;
            }
            // The fill will pass through t, so the shape is first mapped by the inverse and ends
            // up where its clip put it. Under a shift of 30 pixels, an edge at x 100 becomes 70
            // here and is drawn at 100 again.
            if (shape)
                shape = t.inverted().map(*shape);
        }
        // Opacity multiplies down the tree: a layer at 0.5 in a group at 0.5 is drawn at 0.25. The
        // layers of a group fade one by one, so overlapping ones show through each other.
        p.setOpacity(p.opacity() * opacity);

        switch (l.type) {
        case Layer::Type::Group:
            paintLayers(p, l.layers, s);
            break;
        case Layer::Type::Image:
            paintImage(p, l, s, frame, shape ? &*shape : nullptr);
            break;
        case Layer::Type::Solid:
            if (shape)
                fillShape(p, *shape, frame, resolveColor(l.color, s));
            else
                p.fillRect(frame, resolveColor(l.color, s));
            break;
        case Layer::Type::Gradient:
            paintGradient(p, l, s, frame, shape ? &*shape : nullptr);
            break;
        case Layer::Type::Text:
            paintText(p, l, s, textBox, font, text);
            break;
        case Layer::Type::Mask:
            paintMask(p, l, s);
            break;
        case Layer::Type::Replicator:
            paintReplicator(p, l, s);
            break;
        }
        p.restore();
    }

    void paintImage(QPainter& p, const Layer& l, const Scope& s, const QRectF& frame, const QPainterPath* shape)
    {
        const QImage img = resolveImage(l.source, s);
        if (img.isNull() || frame.isEmpty())
            return;
        const double iw = img.width(), ih = img.height();
        const double cl = std::clamp(evaluate(l.cropL, s), 0.0, 1.0);
        const double cb = std::clamp(evaluate(l.cropB, s), 0.0, 1.0);
        const double cr = std::clamp(evaluate(l.cropR, s), 0.0, 1.0);
        const double ct = std::clamp(evaluate(l.cropT, s), 0.0, 1.0);
        // Crops that meet, such as 0.5 from the left and 0.5 from the right, leave nothing to
        // draw.
        if (cl + cr >= 1.0 || cb + ct >= 1.0)
            return;

        QRectF content = frame;
        double scale = 1;
        switch (l.fit) {
        case Layer::Fit::Stretch:
            break;
        case Layer::Fit::Fit: {
            // The smaller ratio lets the whole picture fit: 400 x 200 in a 200 x 200 frame is
            // scaled by 0.5 to 200 x 100 and centred.
            scale = std::min(frame.width() / iw, frame.height() / ih);
            const QSizeF sz(iw * scale, ih * scale);
            content = QRectF(frame.center() - QPointF(sz.width() / 2, sz.height() / 2), sz);
            break;
        }
        case Layer::Fit::Fill: {
            double zoom = std::min(evaluate(l.zoom, s), kMaxScale);
            // A zoom of 0 or less would leave no content to sample, so it counts as 1.
            if (!(zoom > 1e-6))
                zoom = 1;
            scale = std::max(frame.width() / iw, frame.height() / ih) * zoom;
            // Focus runs from -1 to 1 and picks the point of the picture that lies on the frame's
            // centre: 0 is its middle, -1 its left or bottom edge, 1 its right or top edge.
            const double ax = (reach(l.focusX, s) + 1.0) / 2.0;
            const double ay = (reach(l.focusY, s) + 1.0) / 2.0;
            const QPointF c = frame.center();
            content = QRectF(c.x() - ax * iw * scale, c.y() - (1.0 - ay) * ih * scale, iw * scale, ih * scale);
            break;
        }
        }
        // The crop cuts the visible window; a filled picture is also cut to its frame.
        const QRectF base = l.fit == Layer::Fit::Fill ? frame : content;
        QRectF window(base.x() + cl * base.width(), base.y() + ct * base.height(), base.width() * (1.0 - cl - cr),
                      base.height() * (1.0 - cb - ct));
        // A filled picture may leave part of its frame uncovered, with a zoom below 1 or a focus
        // off the middle, so the window is cut to where there are pixels.
        const QRectF dst = window.intersected(content);
        if (dst.isEmpty())
            return;
        // Maps the visible part back to picture pixels. A 400 x 200 picture filling a 200 x 200
        // frame at zoom 1 has its content start 100 to the left of the frame, so src begins at x
        // 100 and is 200 wide.
        const double kx = iw / content.width(), ky = ih / content.height();
        const QRectF src((dst.x() - content.x()) * kx, (dst.y() - content.y()) * ky, dst.width() * kx,
                         dst.height() * ky);

        const QRectF shadow = l.hasShadow ? dst.translated(shadowOffset(l, s)) : QRectF();
        const double bw = l.hasBorder ? std::clamp(evaluate(l.borderWidth, s), 0.0, kMaxReach) * m_h : 0;
        // The border is a larger rectangle painted before the picture, which then covers its
        // middle.
        const QRectF border = l.hasBorder ? dst.adjusted(-bw, -bw, bw, bw) : QRectF();
        const QTransform device = p.transform();
        const bool oneToOne = device.type() <= QTransform::TxTranslate && std::abs(src.width() - dst.width()) < 1e-9
                              && std::abs(src.height() - dst.height()) < 1e-9;

        // A print with its frame and shadow is kept whole while opaque; when it fades, its parts
        // must fade each on its own, as the shadow shows through the picture.
        const QRect bounds = reachable(p);
        if (!shape && s.sprites && (l.hasShadow || l.hasBorder) && p.opacity() >= 1.0) {
            // The letter keeps the kinds of sprite apart. The rest must change whenever the
            // drawing below would: crop, fit and zoom are covered by src and dst, the border width
            // by the border rectangle.
            SpriteKey key('F');
            key << img.cacheKey() << src << dst << device << bounds << shadow << l.shadowColor.rgba64() << border
                << l.borderColor.rgba64();
            blit(p, s.sprites->sprite(key.bytes(), img, [&] {
                SpriteCache::Sprite sprite = blankSprite(device.mapRect(dst | shadow | border).toAlignedRect()
                                                         & bounds);
                if (sprite.image.isNull())
                    return sprite;
                QPainter sp(&sprite.image);
                aimAtSprite(sp, p, device, sprite);
                if (l.hasShadow)
                    sp.fillRect(shadow, l.shadowColor);
                if (l.hasBorder)
                    sp.fillRect(border, l.borderColor);
                if (oneToOne) {
                    drawPicture(sp, dst, img, src);
                } else {
                    // sampleOnto works on the bitmap itself, so the painter still open on it is
                    // ended first.
                    sp.end();
                    sampleOnto(sprite.image, sprite.origin, img, src, dst, device);
                }
                return sprite;
            }));
            return;
        }

        if (l.hasShadow)
            p.fillRect(shadow, l.shadowColor);
        if (l.hasBorder)
            p.fillRect(border, l.borderColor);
        if (shape) {
            QPainterPath window;
            window.addRect(dst);
            const QPainterPath area = shape->intersected(window);
            if (area.isEmpty())
                return;
            // A texture brush starts at the coordinate origin, so it is moved and scaled until
            // picture pixel (0, 0) lies on the corner of the content. The texture would repeat
            // beyond the content, but area lies within dst, which never leaves it.
            QTransform bt;
            bt.translate(content.x(), content.y());
            bt.scale(content.width() / iw, content.height() / ih);
            QBrush brush(img);
            brush.setTransform(bt);
            // drawPath would also stroke the outline with a pen.
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.drawPath(area);
            return;
        }
        if (oneToOne || !s.sprites) {
            drawPicture(p, dst, img, src);
            return;
        }
        // Resampled once into device space, then only blended: opacity and clip stay the painter's.
        // A moving picture is drawn straight onto the frame instead, as it would not be kept.
        SpriteKey plain('I');
        plain << img.cacheKey() << src << dst << device << bounds;
        // All items of a replicator share one layer address, so the index goes along to tell them
        // apart. Without a direct canvas the question is not asked, and the picture goes through a
        // sprite.
        if (QImage* canvas = directCanvas(p); canvas && !s.sprites->isStill(&l, s.index, plain.bytes())) {
            sampleOnto(*canvas, QPoint(0, 0), img, src, dst, device, fadeOf(p));
            return;
        }
        blit(p, s.sprites->sprite(plain.bytes(), img, [&] {
            SpriteCache::Sprite sprite;
            sprite.image = sampleTransformed(img, src, dst, device, bounds, &sprite.origin);
            return sprite;
        }));
    }

    static void fillShape(QPainter& p, const QPainterPath& shape, const QRectF& frame, const QBrush& brush)
    {
        // A clip may reach past the layer's frame, so the shape is cut to it before filling.
        QPainterPath window;
        window.addRect(frame);
        p.fillPath(shape.intersected(window), brush);
    }

    void paintGradient(QPainter& p, const Layer& l, const Scope& s, const QRectF& frame, const QPainterPath* shape)
    {
        // Turns fractions of the frame, y up, into a point: (0, 0) is the frame's bottom left
        // corner and (0, 1) its top left.
        auto at = [&](double fx, double fy) {
            return QPointF(frame.x() + fx * frame.width(), frame.y() + (1.0 - fy) * frame.height());
        };
        QGradientStops stops;
        for (const auto& st : l.stops)
            stops << QGradientStop(st.at, st.color);
        if (l.radial) {
            // The radius is a fraction of the longer side: 0.5 on a 400 x 200 frame is 200 pixels.
            // The lower limit of 0.001 replaces zero and negative values.
            const double r = std::clamp(evaluate(l.radius, s), 1e-3, kMaxReach)
                             * std::max(frame.width(), frame.height());
            const QPointF centre = at(reach(l.fromX, s), reach(l.fromY, s));
            QRadialGradient g(centre, r);
            g.setStops(stops);
            if (!shape && s.sprites) {
                // A radial fill costs much more per pixel than blending its stored result.
                const QTransform device = p.transform();
                const QRect bounds = reachable(p);
                // Opacity is left out of the key because blit applies it when the sprite is drawn,
                // so a fading gradient goes on using the same sprite.
                SpriteKey key('R');
                key << frame << device << bounds << centre.x() << centre.y() << r;
                for (const QGradientStop& st : stops)
                    key << st.first << st.second.rgba64();
                blit(p, s.sprites->sprite(key.bytes(), QImage(), [&] {
                    SpriteCache::Sprite sprite = blankSprite(device.mapRect(frame).toAlignedRect() & bounds);
                    if (sprite.image.isNull())
                        return sprite;
                    QPainter sp(&sprite.image);
                    aimAtSprite(sp, p, device, sprite);
                    sp.fillRect(frame, g);
                    return sprite;
                }));
                return;
            }
            if (shape)
                fillShape(p, *shape, frame, g);
            else
                p.fillRect(frame, g);
        } else {
            QLinearGradient g(at(reach(l.fromX, s), reach(l.fromY, s)), at(reach(l.toX, s), reach(l.toY, s)));
            g.setStops(stops);
            if (shape)
                fillShape(p, *shape, frame, g);
            else
                p.fillRect(frame, g);
        }
    }

    // Prepares the font and returns the box that paintText draws in. paintLayer needs the box
    // before it sets the transform, as its centre is the anchor.
    QRectF layoutText(const Layer& l, const Scope& s, const QRectF& frame, const QString& text, QFont& font) const
    {
        const QString family = resolveString(l.font, s);
        if (!family.isEmpty())
            font.setFamily(family);
        // Sizes follow the width of the picture: 36 points on a canvas 1184 wide give a factor of
        // 2 and so 72 pixels.
        const double k = m_w / kTextReferenceWidth;
        const double px = std::clamp(evaluate(l.fontSize, s) * k, 1.0, 4.0 * m_h);
        font.setPixelSize(std::max(1, int(std::lround(px))));
        font.setBold(l.bold);
        font.setItalic(l.italic);
        const QFontMetricsF fm(font);
        // Only the size of this rectangle is used; its position comes from the frame or from the
        // editor placement below.
        const QRectF br = fm.boundingRect(QRectF(), Qt::AlignCenter, text);
        const double bw = std::ceil(br.width()) + 1, bh = std::ceil(br.height()) + 1;
        QPointF centre = frame.center();
        if (l.placement == Layer::Placement::Editor) {
            const double inset = kTextInset * k;
            const double rx = reach(l.textX, s), ry = reach(l.textY, s);
            // At 0 the box ends exactly at the left inset, at 1 it begins at the right one, and
            // 0.5 centres it, so the range carries text fully in and out of the inset area. With a
            // canvas 592 wide and a box of 100, the centre goes from -42 through 296 to 634.
            const double cx = inset - bw / 2 + (m_w - 2 * inset + bw) * rx;
            const double cyUp = inset - bh / 2 + (m_h - 2 * inset + bh) * ry;
            centre = QPointF(cx, m_h - cyUp);
        }
        return QRectF(centre.x() - bw / 2, centre.y() - bh / 2, bw, bh);
    }

    void paintText(QPainter& p, const Layer& l, const Scope& s, const QRectF& box, const QFont& font,
                   const QString& text)
    {
        const QColor color = resolveColor(l.color, s);
        // An outline is at most as wide as the letters are high.
        const double ow = l.hasOutline
                              ? std::max(0.5, std::clamp(evaluate(l.outlineWidth, s), 0.0, 1.0) * font.pixelSize())
                              : 0;
        // A shadow thrown wholly off the picture is left out: it would only widen the kept text.
        QPointF shadow = l.hasShadow ? shadowOffset(l, s) : QPointF();
        const bool shadowShows =
            l.hasShadow
            && p.transform().mapRect(box.translated(shadow).adjusted(-ow, -ow, ow, ow)).intersects(reachable(p));
        // With the offset set to zero it no longer enters the padding or the key, so shadows that
        // are out of sight at different offsets share one kept text.
        if (!shadowShows)
            shadow = QPointF();
        const double sx = shadow.x(), sy = shadow.y();
        // One margin serves all four sides, so the larger shadow offset counts: an outline of 2.5
        // with a shadow at (4, -10) needs 12.5, rounded up to 13, plus 2 to spare.
        const int pad = int(std::ceil(ow + std::max(std::abs(sx), std::abs(sy)))) + 2;
        const double cachedPixels = (box.width() + 2.0 * pad) * (box.height() + 2.0 * pad);
        if (!s.textCache || cachedPixels > kMaxTextCacheCanvases * m_w * m_h) {
            drawTextAt(p, l, box, font, text, color, shadowShows, sx, sy, ow);
            return;
        }
        // The painter's transform and opacity are not in the key, as they act when the kept
        // picture is drawn. Whatever else drawTextAt is made to depend on has to be added here.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                                .arg(text, font.key())
                                .arg(color.rgba())
                                .arg(l.hasOutline ? l.outlineColor.rgba() : 0)
                                .arg(ow)
                                .arg(shadowShows ? l.shadowColor.rgba() : 0)
                                .arg(sx)
                                .arg(sy)
                                .arg(QStringLiteral("%1x%2").arg(box.width()).arg(box.height()));
        auto it = s.textCache->images.find(key);
        if (it == s.textCache->images.end()) {
            // The cache is emptied as a whole when a new text finds more than 32 pictures in it,
            // so it holds at most 33.
            if (s.textCache->images.size() > 32)
                s.textCache->images.clear();
            QImage img(int(std::ceil(box.width())) + 2 * pad, int(std::ceil(box.height())) + 2 * pad,
                       QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            {
                // The inner block ends this painter before the picture goes into the cache.
                QPainter tp(&img);
                tp.setRenderHints(p.renderHints());
                drawTextAt(tp, l, QRectF(pad, pad, box.width(), box.height()), font, text, color, shadowShows, sx, sy,
                           ow);
            }
            it = s.textCache->images.insert(key, img);
        }
        // Takes the margin off again, so the letters land on box just as in the direct drawing.
        drawPicture(p, QPointF(box.x() - pad, box.y() - pad), *it);
    }

    static void drawTextAt(QPainter& p, const Layer& l, const QRectF& box, const QFont& font, const QString& text,
                           const QColor& color, bool shadow, double sx, double sy, double ow)
    {
        p.setFont(font);
        if (shadow) {
            p.setPen(l.shadowColor);
            p.drawText(box.translated(sx, sy), Qt::AlignCenter, text);
        }
        if (l.hasOutline) {
            p.setPen(l.outlineColor);
            // The outline is the text drawn eight times around its place, under the final letters.
            // The diagonal factor 0.7 keeps the distance nearly equal: at a width of 4 the copy
            // moves by 2.8 each way, about 3.96 in all.
            static const double dirs[8][2] = {{1, 0},     {-1, 0},     {0, 1},      {0, -1},
                                              {0.7, 0.7}, {-0.7, 0.7}, {0.7, -0.7}, {-0.7, -0.7}};
            for (const auto& d : dirs)
                p.drawText(box.translated(d[0] * ow, d[1] * ow), Qt::AlignCenter, text);
        }
        p.setPen(color);
        p.drawText(box, Qt::AlignCenter, text);
    }

    void paintMask(QPainter& p, const Layer& l, const Scope& s)
    {
        // Each mask paints two canvases of its own: they count against the frame's draws, and
        // masks inside masks hold theirs at once.
        m_draws += m_maskCost;
        // The depth is 0 outside any mask, so four nested masks are painted and a fifth is left
        // out. The cost was added before this test, so a refused mask is charged too.
        if (m_maskDepth >= kMaxMaskDepth || m_draws > kMaxDraws)
            return;
        // Lowers the depth again when paintMask is left, so masks side by side do not add up.
        struct Nesting {
            int& depth;
            explicit Nesting(int& d) : depth(++d) {}
            ~Nesting() { --depth; }
        } nesting(m_maskDepth);
        QImage content(m_target.size(), QImage::Format_ARGB32_Premultiplied);
        content.fill(Qt::transparent);
        QImage mask(m_target.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            // Both canvases are as large as the target and take over its transform, so their
            // pixels line up with it. Clip and opacity of p are not passed on; they act once at
            // the end, so the masked result fades as one picture. The block closes both painters
            // before the canvases are combined.
            QPainter cp(&content);
            cp.setRenderHints(p.renderHints());
            cp.setTransform(p.transform());
            paintLayers(cp, l.layers, s);
            QPainter mp(&mask);
            mp.setRenderHints(p.renderHints());
            mp.setTransform(p.transform());
            paintLayers(mp, l.maskLayers, s);
        }
        {
            QPainter cp(&content);
            // Multiplies the content by the mask's alpha; the mask's colours play no part. Where
            // no mask layer paints, nothing of the content is left.
            cp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            cp.drawImage(0, 0, mask);
        }
        p.save();
        // The content already holds device pixels, so the transform must not be applied a second
        // time.
        p.resetTransform();
        drawPicture(p, QPointF(0, 0), content);
        p.restore();
    }

    void paintReplicator(QPainter& p, const Layer& l, const Scope& s)
    {
        const QVariant v = s.value(l.array);
        // A port that is missing or holds something other than a list draws nothing.
        if (v.typeId() != QMetaType::QVariantList)
            return;
        const QVariantList list = v.toList();
        const int n = std::min<int>(list.size(), kMaxItems);
        const double time = s.number(QStringLiteral("Time"));
        for (int k = 0; k < n; ++k) {
            // Reverse changes the order of painting only: of three items, 2, 1 and 0 are drawn in
            // turn, which leaves item 0 on top. Each keeps its own index and time slot.
            const int i = l.reverse ? n - 1 - k : k;
            if (!slotVisible(i, time, l.period, l.startOffset, l.visibleFrom, l.visibleTo))
                continue;
            const QVariantMap item = list[i].toMap();
            // The copy keeps the outer scope intact, and a replicator inside this one replaces
            // index, local time and item for its own layers. The item pointer refers to the loop's
            // local variable, so it holds only during this round.
            Scope child = s;
            child.index = i;
            // At time 7, with an offset of 1 and a period of 2, item 2 has a local time of 7 - 1 -
            // 4 = 2.
            child.localTime = time - l.startOffset - i * l.period;
            child.item = &item;
            paintLayers(p, l.layers, child);
        }
    }

    QImage& m_target;
    double m_w, m_h;
    long m_maskCost;
    long m_draws = 0;
    int m_maskDepth = 0;
};

} // namespace

namespace {

// A new picture on an input port brings a new cache key, so paintDocument builds a new base
// instead of showing the former one. Groups are followed down to their innermost layers.
void addPictures(SpriteKey& key, const Layer& l, const Scope& s)
{
    if (l.type == Layer::Type::Image)
        key << resolveImage(l.source, s).cacheKey();
    for (const Layer& child : l.layers)
        addPictures(key, child, s);
}

// A plain fill, or a picture layer with no picture: painting it again costs less than copying.
bool cheapToRepaint(const Layer& l, const Scope& s)
{
    if (!l.clips.empty() || l.hasShadow || l.hasBorder)
        return false;
    return l.type == Layer::Type::Solid || (l.type == Layer::Type::Image && resolveImage(l.source, s).isNull());
}

} // namespace

// Splits the path at its dots: "Info.Title.Size" looks up the port "Info" and then goes through
// "Title" and "Size". The fallback works on the whole path, so a dictionary that lacks one key
// still gets that key from the default.
QVariant Scope::value(const QString& path) const
{
    const int dot = path.indexOf(QLatin1Char('.'));
    const QString head = dot < 0 ? path : path.left(dot);
    QStringList parts;
    if (dot >= 0)
        parts = path.mid(dot + 1).split(QLatin1Char('.'));
    auto it = values ? values->constFind(head) : QHash<QString, QVariant>::const_iterator();
    if (values && it != values->constEnd()) {
        const QVariant v = lookupPath(*it, parts, 0);
        if (v.isValid())
            return v;
    }
    // What the value set on a port lacks is taken from the port's default.
    if (composition) {
        const QVariant v = lookupPath(composition->defaultValueForInputKey(head), parts, 0);
        if (v.isValid())
            return v;
    }
    return {};
}

// While index is 0 or more, Index and LocalTime come from the replicator and hide ports of the
// same name. With a negative index they are looked up like other ports.
double Scope::number(const QString& name) const
{
    if (index >= 0) {
        if (name == QLatin1String("Index"))
            return index;
        if (name == QLatin1String("LocalTime"))
            return localTime;
    }
    return toNumber(value(name));
}

// Shapes the way from one key frame to the next. At t 0.25, In gives 0.0625, Out 0.4375 and InOut
// 0.15625. Hold stays at 0, so the earlier value lasts until evaluate moves on to the next frame.
double ease(Ease e, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::In:
        return t * t;
    case Ease::Out:
        return 1.0 - (1.0 - t) * (1.0 - t);
    case Ease::InOut:
        return t * t * (3.0 - 2.0 * t);
    case Ease::Hold:
        return 0.0;
    }
    return t;
}

// Works in a fixed order: key, ramp, div, mod, frames, then scale and offset, inversion and
// limits. Frame values and ramp ends are Anims themselves and are evaluated in the same scope, so
// a curve may run between values that move.
double evaluate(const Anim& a, const Scope& s)
{
    double v = a.constant;
    if (a.kind != Anim::Kind::Constant) {
        double k = s.number(a.name);
        if (a.rampFrom) {
            const double from = evaluate(*a.rampFrom, s), to = evaluate(*a.rampTo, s);
            // rampTo is read whenever rampFrom is set, so the two must come as a pair. A ramp from
            // 2 to 6 turns key 3 into 0.25. If the end is not above the start there is no span to
            // divide by, and the ramp becomes a step from 0 to 1 at the end value.
            k = to > from ? std::clamp((k - from) / (to - from), 0.0, 1.0) : (k >= to ? 1.0 : 0.0);
        }
        // Turns a running key into a step number: with div 5, a key of 17 gives 3.
        if (a.div > 0)
            k = std::floor(k / a.div);
        // floor makes negative keys wrap upward as well: with mod 3, key 4 gives 1 and key -1
        // gives 2.
        if (a.mod > 0)
            k = k - a.mod * std::floor(k / a.mod);
        v = k;
        if (!a.frames.empty()) {
            const auto& f = a.frames;
            // Outside the frames the first or last value holds; nothing is extrapolated.
            if (k <= f.front().at) {
                v = evaluate(f.front().value, s);
            } else if (k >= f.back().at) {
                v = evaluate(f.back().value, s);
            } else {
                size_t i = 0;
                // Finds the frame at or before the key, with the list in ascending order. The key
                // lies below the last frame here, so f[i + 1] exists after the loop. Of frames at
                // the same position, the last one is taken.
                while (i + 1 < f.size() && !(k < f[i + 1].at))
                    ++i;
                const double span = f[i + 1].at - f[i].at;
                const double t = span > 0 ? (k - f[i].at) / span : 1.0;
                const double v0 = evaluate(f[i].value, s), v1 = evaluate(f[i + 1].value, s);
                // The ease of the earlier frame shapes the span. Between 10 at key 0 and 30 at key
                // 2, key 1 gives 20 with Linear and 15 with In.
                v = v0 + (v1 - v0) * ease(f[i].ease, t);
            }
        }
    }
    v = v * a.scale + a.offset;
    // Inversion follows scale and offset: 4 with scale 0.5 and offset 1 becomes 3, then one third.
    // A value next to 0 gives 0 instead of a huge number.
    if (a.invert)
        v = std::abs(v) > 1e-9 ? 1.0 / v : 0.0;
    if (a.hasMin)
        v = std::max(v, a.min);
    // The upper limit comes last and wins if the two cross.
    if (a.hasMax)
        v = std::min(v, a.max);
    return std::isfinite(v) ? v : 0.0;
}

// Tells whether item i is inside its time window, both ends included. With period 2, no offset and
// a window from 0 to 1, item 2 shows from time 4 to 5. paintReplicator and visibleIndexes both ask
// here, so they agree on the same settings.
bool slotVisible(int i, double time, double period, double offset, double from, double to)
{
    const double local = time - offset - i * period;
    return local >= from && local <= to;
}

// Numbers the visible items from "0" and maps each number to its index. The map sorts its keys as
// text, with "10" before "2", so entries are to be fetched by key and not by position.
QVariantMap visibleIndexes(int count, double time, double period, double offset, double from, double to)
{
    QVariantMap out;
    if (count <= 0 || period <= 0 || !std::isfinite(time))
        return out;
    count = std::min(count, kMaxItems);
    // Solves the window for i to avoid testing all items, with one spare slot on each side against
    // rounding; slotVisible has the last word. At time 5, period 2 and a window from 0 to 1, items
    // 1 to 4 are tested and only 2 stays.
    const double lo = std::floor((time - offset - to) / period) - 1;
    const double hi = std::ceil((time - offset - from) / period) + 1;
    // Clamped while still a double, as a time far outside the range would not fit an int.
    const int first = int(std::clamp(lo, 0.0, double(count - 1)));
    const int last = int(std::clamp(hi, 0.0, double(count - 1)));
    int n = 0;
    for (int i = first; i <= last; ++i)
        if (slotVisible(i, time, period, offset, from, to))
            out.insert(QString::number(n++), i);
    return out;
}

void paintDocument(QImage& target, const Document& doc, const Scope& scope)
{
    constexpr auto hints = QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing;
    // fill replaces the pixels and does not blend. With a fully transparent background the target
    // keeps what it held before.
    if (doc.background.alpha() > 0)
        target.fill(doc.background);
    std::span<const Layer> layers(doc.layers);

    // Leading layers that do not move (a background, a vignette) are drawn once and copied.
    size_t still = 0;
    if (scope.sprites) {
        while (still < layers.size() && isStill(layers[still]))
            ++still;
    }
    // A single still layer, or a run of cheap ones, is painted directly, as copying a kept base
    // would gain little.
    if (still >= 2 && !std::all_of(layers.begin(), layers.begin() + still, [&](const Layer& l) {
            return cheapToRepaint(l, scope);
        })) {
        SpriteKey key('P');
        // The document's address stands for its layers, which do not change after parsing. The
        // pictures are added one by one, as those from input ports can change.
        key << &doc << still << target.width() << target.height();
        for (size_t i = 0; i < still; ++i)
            addPictures(key, layers[i], scope);
        const SpriteCache::Sprite& base = scope.sprites->sprite(key.bytes(), QImage(), [&] {
            SpriteCache::Sprite made;
            // Starts from the target with its background already filled in, because the finished
            // base later overwrites the target whole.
            made.image = target.copy();
            QPainter bp(&made.image);
            bp.setRenderHints(hints);
            Painter(made.image).paintLayers(bp, layers.first(still), scope);
            return made;
        });
        // Raw bytes can be copied only between bitmaps of the same size, format and line length.
        // If they differ, layers keeps its full span and the still ones are painted with the rest.
        if (base.image.size() == target.size() && base.image.format() == target.format()
            && base.image.bytesPerLine() == target.bytesPerLine()) {
            std::memcpy(target.bits(), base.image.constBits(), size_t(target.sizeInBytes()));
            layers = layers.subspan(still);
        }
    }
    // Opened only now, after the base has been copied into the target's memory.
    QPainter p(&target);
    p.setRenderHints(hints);
    Painter painter(target);
    painter.paintLayers(p, layers, scope);
    if (painter.budgetSpent())
        qCWarning(lcComposer, "Composition %s draws more than %ld layers in one frame; the rest is left out",
                  qUtf8Printable(doc.name), kMaxDraws);
}

} // namespace composer
