#pragma once
// Renders one composition at a fixed pixel size on the CPU. The picture is a pure function
// of the input values: the composition's own clock never moves, animation follows the ports.
// A renderer is used by one thread at a time; renderers share nothing mutable.
#include "composer/QCComposition.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QVariant>
#include <memory>

class CIImage;
namespace composer {
struct TextCache;
class SpriteCache;
} // namespace composer

class QCRenderer {
public:
    // Largest side accepted; anything larger is cut to it.
    static constexpr int kMaxSide = 8192;

    // The size is in whole pixels, at least 1 x 1. A null composition renders a transparent picture.
    QCRenderer(QSize size, std::shared_ptr<const QCComposition> composition);
    virtual ~QCRenderer();
    QCRenderer(const QCRenderer&) = delete;
    QCRenderer& operator=(const QCRenderer&) = delete;

    QSize size() const { return m_size; }
    const std::shared_ptr<const QCComposition>& composition() const { return m_composition; }

    // Sets the value of the input port named key; true when it was taken. A key the composition
    // lacks is ignored (false), so is a value that does not fit the port's type. Pictures (CIImage or QImage) are drawn to premultiplied bitmaps here, once.
    bool setValue(const QVariant& value, const QString& key);
    // The value set on a port, else its default; invalid for an unknown key.
    QVariant valueForInputKey(const QString& key) const;

    // Draws the picture and computes the outputs. The time and the arguments do not change
    // the picture: every composition is driven by its input ports alone.
    bool renderAtTime(double time, const QVariantMap& arguments = {});
    QVariant valueForOutputKey(const QString& key) const;

    // The picture of the last render (premultiplied ARGB32, top row first); transparent
    // before the first render.
    QImage snapshotImage() const;
    // The same picture as a CIImage, extent (0, 0, width, height).
    CIImage snapshotCIImage() const;
    // createSnapshotImageOfType: "CIImage" or "QImage"; any other type gives nothing.
    QVariant createSnapshotImageOfType(const QString& type) const;

private:
    QSize m_size;
    std::shared_ptr<const QCComposition> m_composition;
    QHash<QString, QVariant> m_values;
    QHash<QString, QVariant> m_outputs;
    QImage m_frame;
    std::unique_ptr<composer::TextCache> m_textCache;
    std::unique_ptr<composer::SpriteCache> m_sprites;
};
