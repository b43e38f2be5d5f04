#pragma once
// Small file checks shared by the work objects.
#include <QSize>
#include <QString>
#include <QStringList>

namespace halvern {

// Size of a regular file (following a link), 0 when missing.
qint64 fileSize(const QString& path);
// Total size of the regular files under a folder.
qint64 folderSize(const QString& path);
// The picture size of an MPEG video stream, read from its first sequence header.
QSize mpegVideoSize(const QString& path);
// The name of `path` relative to `folder` when it lies directly in it, else the absolute path.
QString nameInFolder(const QString& path, const QString& folder);
// Removes a file, a link or a folder tree, never following a link.
void removePath(const QString& path);

} // namespace halvern
