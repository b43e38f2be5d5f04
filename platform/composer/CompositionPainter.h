#pragma once
// Draws a composition's layer tree with QPainter and evaluates its outputs. Internal to the
// composer; QCRenderer is the public face.
#include "composer/QCComposition.h"

#include <QHash>
#include <QImage>
#include <QVariant>

namespace composer {

class SpriteCache;

// Rasterised text of one renderer, reused while the text and its style stay the same:
// large glyphs are not cached by the raster engine, so drawing them anew costs a lot.
struct TextCache {
    QHash<QString, QImage> images;
};

// The values a render reads: the ports set on the renderer, their defaults, and inside a
// replicator the photo's index, local time and dictionary.
struct Scope {
    const QHash<QString, QVariant>* values = nullptr;
    const QCComposition* composition = nullptr;
    int index = -1;
    double localTime = 0;
    const QVariantMap* item = nullptr;
    TextCache* textCache = nullptr; // owned by the renderer; none: draw text directly
    SpriteCache* sprites = nullptr; // owned by the renderer; none: resample at every frame

    QVariant value(const QString& path) const;
    double number(const QString& name) const;
};

double evaluate(const Anim& a, const Scope& s);
double ease(Ease e, double t);

// Draws into target, which must be premultiplied ARGB32 and already cleared.
void paintDocument(QImage& target, const Document& doc, const Scope& scope);

// The indexes i in 0..count-1 whose local time (time - offset - i * period) lies in [from, to],
// the same test the replicator draws by.
QVariantMap visibleIndexes(int count, double time, double period, double offset, double from, double to);
bool slotVisible(int i, double time, double period, double offset, double from, double to);

} // namespace composer
