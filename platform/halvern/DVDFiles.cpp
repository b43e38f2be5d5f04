/*
 * Measures, names and deletes files for the classes that run the DVD tools, answering a missing or
 * unreadable file with 0 or an invalid size instead of an error.
 */
#include "halvern/DVDFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace halvern {

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

qint64 folderSize(const QString& path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

QSize mpegVideoSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(1 << 20);
    const QByteArray marker("\x00\x00\x01\xb3", 4);
    const qsizetype at = head.indexOf(marker);
    // The three bytes after the 4-byte marker must lie inside the buffer, since the lambda below
    // reads up to at + 6.
    if (at < 0 || at + 7 > head.size())
        return {};
    const auto b = [&](qsizetype i) { return static_cast<unsigned char>(head[at + 4 + i]); };
    // Width and height take 12 bits each and share the middle byte: 2D 01 E0 gives 0x2D0 = 720 and
    // 0x1E0 = 480.
    const int w = (b(0) << 4) | (b(1) >> 4);
    const int h = ((b(1) & 0x0f) << 8) | b(2);
    return (w > 0 && h > 0) ? QSize(w, h) : QSize();
}

QString nameInFolder(const QString& path, const QString& folder)
{
    const QFileInfo info(path);
    if (QDir(info.absolutePath()) == QDir(folder))
        return info.fileName();
    return info.absoluteFilePath();
}

void removePath(const QString& path)
{
    const QFileInfo info(path);
    // Links are tested first, so a link to a folder is deleted itself and the folder stays.
    if (info.isSymLink() || info.isFile()) {
        QFile::remove(path);
        return;
    }
    if (info.isDir())
        QDir(path).removeRecursively(); // does not follow links inside
}

} // namespace halvern
