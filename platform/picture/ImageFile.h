#pragma once
// Reading picture files: the one place where files become bitmaps, so EXIF orientation is applied
// the same way for every picture of the program.
#include <QImage>
#include <QSize>
#include <QString>

namespace picture {

// The file's picture, its format found from the content (names need no extension), turned upright by
// its EXIF orientation. With a valid, non-empty maxSize the picture is decoded at a reduced size that
// fits inside maxSize (upright), keeping its aspect; it is never enlarged. A null QImage when the file
// is missing, unreadable or broken.
QImage readImageFile(const QString& path, const QSize& maxSize = QSize());

} // namespace picture
