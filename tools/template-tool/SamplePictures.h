#pragma once
// Procedurally drawn sample pictures: the gallery's preview photos and the thumbnails' inputs.
#include <QColor>
#include <QImage>
#include <QString>

namespace SamplePictures {

// A small landscape (sky, sun, hills) in a hue, with a large label in its lower right.
// Mirrored puts the sun and the label on the left, so two scenes differ in shape, not only in hue.
QImage scene(QSize size, int hue, const QString& label, bool mirrored = false);

// A dark blue-grey gradient: the background behind a slideshow's photos.
QImage backdrop(QSize size);

} // namespace SamplePictures
