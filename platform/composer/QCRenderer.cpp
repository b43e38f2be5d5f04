/*
 * Checks and converts input values as they are set, then paints a composition from them into one
 * reused frame. Accepted values wait in m_values; a render hands them to paintDocument through a
 * Scope, together with the text and sprite caches, and then computes the output ports into
 * m_outputs. Snapshots and output reads return what the latest render left, so a value set after
 * it shows up in them only after another render.
 */
#include "composer/QCRenderer.h"

#include "composer/CompositionPainter.h"
#include "composer/SpriteCache.h"

#include "picture/CIContext.h"
#include "picture/CIImage.h"

#include <QColor>
#include <cmath>

using namespace composer;

namespace {

QImage premultiplied(const QImage& img)
{
    // RGB32 has no alpha to multiply, so it passes through like the premultiplied format, sharing
    // its pixels instead of copying them.
    if (img.isNull() || img.format() == QImage::Format_ARGB32_Premultiplied || img.format() == QImage::Format_RGB32)
        return img;
    return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

bool isCIImage(const QVariant& v)
{
    return v.typeId() == qMetaTypeId<CIImage>();
}

// A picture drawn at its extent; an endless one (a solid colour) is cut to the output size.
QImage bitmapOf(const CIImage& img, QSize outputSize)
{
    if (img.isNull())
        return {};
    // The endless case is cut before the size test, which it could not pass otherwise. With
    // kMaxSide 8192 a side may reach 24576; a larger or empty extent gives a null image, which
    // setValue still stores as an accepted picture.
    CIRect r = img.extent();
    if (r.isInfinite())
        r = CIRect(0, 0, outputSize.width(), outputSize.height());
    if (r.isEmpty() || r.width > 3 * QCRenderer::kMaxSide || r.height > 3 * QCRenderer::kMaxSide)
        return {};
    CIContext context;
    return context.createQImage(img, r);
}

// Pictures inside dictionaries and arrays are converted once, when they are set.
QVariant normalised(const QVariant& v, QSize outputSize, int depth = 0)
{
    // Bounds the recursion: the outer container is depth 0, and anything at depth 9 or deeper is
    // kept as it came, pictures included.
    if (depth > 8)
        return v;
    if (isCIImage(v))
        return premultiplied(bitmapOf(v.value<CIImage>(), outputSize));
    switch (v.typeId()) {
    case QMetaType::QImage:
        return premultiplied(v.value<QImage>());
    case QMetaType::QVariantMap: {
        QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            *it = normalised(*it, outputSize, depth + 1);
        return m;
    }
    case QMetaType::QVariantList: {
        QVariantList l = v.toList();
        for (QVariant& e : l)
            e = normalised(e, outputSize, depth + 1);
        return l;
    }
    default:
        return v;
    }
}

} // namespace

QCRenderer::QCRenderer(QSize size, std::shared_ptr<const QCComposition> composition)
    : m_size(std::clamp(size.width(), 1, kMaxSide), std::clamp(size.height(), 1, kMaxSide)),
      m_composition(std::move(composition)), m_textCache(std::make_unique<TextCache>()),
      m_sprites(std::make_unique<SpriteCache>())
{
    // A new QImage has undefined pixels, and a snapshot may be taken before the first render,
    // hence the fill.
    m_frame = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
    m_frame.fill(Qt::transparent);
}

QCRenderer::~QCRenderer() = default;

bool QCRenderer::setValue(const QVariant& value, const QString& key)
{
    if (!m_composition)
        return false;
    const InputPort* port = m_composition->inputPort(key);
    if (!port)
        return false;
    // Filled by the branches and stored only at the end, so a refused value leaves the port's
    // earlier one in place.
    QVariant stored;
    switch (port->type) {
    case InputPort::Type::Number: {
        bool ok = false;
        // Text that reads as a number is taken too: "12.5" gives 12.5, while "abc", NaN and
        // infinity are refused.
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        stored = d;
        break;
    }
    case InputPort::Type::Boolean:
        // Nothing is refused here: a value with no conversion to bool counts as false.
        stored = value.toBool();
        break;
    case InputPort::Type::String:
        if (!value.canConvert<QString>())
            return false;
        stored = value.toString();
        break;
    case InputPort::Type::Color: {
        QColor c;
        if (value.typeId() == QMetaType::QColor)
            c = value.value<QColor>();
        else if (value.typeId() == QMetaType::QString)
            c = QColor::fromString(value.toString());
        if (!c.isValid())
            return false;
        stored = c;
        break;
    }
    case InputPort::Type::Image:
        // An empty value clears the picture. The null image stored for it also hides the port's
        // default, since valueForInputKey looks in m_values first.
        if (!value.isValid() || value.isNull()) {
            stored = QImage();
        } else if (value.typeId() == QMetaType::QImage) {
            stored = premultiplied(value.value<QImage>());
        } else if (isCIImage(value)) {
            stored = premultiplied(bitmapOf(value.value<CIImage>(), m_size));
        } else {
            return false;
        }
        break;
    case InputPort::Type::Dictionary:
        if (value.typeId() != QMetaType::QVariantMap)
            return false;
        stored = normalised(value, m_size);
        break;
    case InputPort::Type::Array:
        if (value.typeId() != QMetaType::QVariantList)
            return false;
        stored = normalised(value, m_size);
        break;
    }
    m_values.insert(key, stored);
    return true;
}

QVariant QCRenderer::valueForInputKey(const QString& key) const
{
    auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return *it;
    return m_composition ? m_composition->defaultValueForInputKey(key) : QVariant();
}

bool QCRenderer::renderAtTime(double, const QVariantMap&)
{
    // Reuse the frame unless a snapshot still holds it.
    if (!m_frame.isDetached() || m_frame.size() != m_size)
        m_frame = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
    const Document* doc0 = m_composition ? &m_composition->document() : nullptr;
    // Without this fill the frame holds the last picture or undefined pixels, so a document with
    // opaqueBase set must cover every pixel itself.
    if (!doc0 || !doc0->opaqueBase)
        m_frame.fill(Qt::transparent);
    // Cleared before the early return, so outputs of an earlier render never outlive a failed one.
    m_outputs.clear();
    if (!m_composition)
        return false;
    Scope scope;
    scope.values = &m_values;
    scope.composition = m_composition.get();
    scope.textCache = m_textCache.get();
    scope.sprites = m_sprites.get();
    const Document& doc = m_composition->document();
    paintDocument(m_frame, doc, scope);
    // Must run once per render, after painting: the sprite cache tells still draws from moving
    // ones by comparing consecutive frames.
    m_sprites->endFrame();
    for (const OutputPort& out : doc.outputs) {
        switch (out.kind) {
        case OutputPort::Kind::VisibleIndexes: {
            const double count = scope.number(out.countInput);
            // Limited before the cast, because converting a double beyond the int range is
            // undefined. 2.7 gives 2, 1e9 gives 100000, and a negative count or NaN gives 0.
            const int n = count > 0 ? int(std::min(count, 1e5)) : 0;
            m_outputs.insert(out.name, visibleIndexes(n, scope.number(out.timeInput), out.period, out.startOffset,
                                                      out.visibleFrom, out.visibleTo));
            break;
        }
        case OutputPort::Kind::Number:
            m_outputs.insert(out.name, evaluate(out.value, scope));
            break;
        }
    }
    return true;
}

QVariant QCRenderer::valueForOutputKey(const QString& key) const
{
    return m_outputs.value(key);
}

QImage QCRenderer::snapshotImage() const
{
    // Shares the pixels with m_frame; the next render sees this and moves to a new image while the
    // copy is held.
    return m_frame;
}

CIImage QCRenderer::snapshotCIImage() const
{
    return CIImage::imageWithQImage(m_frame);
}

QVariant QCRenderer::createSnapshotImageOfType(const QString& type) const
{
    if (type == QLatin1String("CIImage"))
        return QVariant::fromValue(snapshotCIImage());
    if (type == QLatin1String("QImage"))
        return m_frame;
    return {};
}
