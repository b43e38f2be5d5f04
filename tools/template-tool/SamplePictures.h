#pragma once
// Procedurally drawn sample pictures: the gallery's preview photos and the thumbnails' inputs.
#include <QColor>
#include <QImage>
#include <QString>

namespace SamplePictures {

// A small landscape (sky, sun, hills) in a hue, with a large label in its lower right.
QImage scene(QSize size, int hue, const QString& label);

// The dark backdrop text thumbnails are drawn on.
QImage textBackdrop(QSize size);

} // namespace SamplePictures
