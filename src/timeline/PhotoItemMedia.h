#pragma once
// The media copies a photo tile makes in the temporary folder before it creates its item.
//
// Copy names: the folder plus the file's name; while that is taken, "<base>_<n>.<ext>" with n
// from 0. A name is taken by creating the file exclusively, so two imports running at once
// never pick the same name; the content then replaces that empty file by a rename (a copy is
// written as a new file, a link is made under a scratch name), never by writing into it.
//
// Threads: any thread (imports run on a thread of their own); touches only the file system.
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace PhotoItemMedia {

// The small copy is fitted into this many points.
inline constexpr double kSmallCopyWidth = 1000, kSmallCopyHeight = 700;

// A free copy name for the file in the folder, created empty and exclusively; empty (with the
// reason in error) when none could be made.
QString reserveCopyPath(const QString& path, const QString& folder, QString* error = nullptr);

// Puts the source's content at the reserved path: a hard link when asked and possible, else a
// copy (made in the kernel where it can be).
bool linkOrCopyInto(const QString& source, const QString& reserved, bool tryLink, QString* error = nullptr);
// Writes the picture as JPEG at the reserved path.
bool writeJpegInto(const QImage& image, const QString& reserved, QString* error = nullptr);

// A picture's size in points: its pixels at its resolution, 72 dpi when the file tells none.
QSizeF pointSizeOfImage(const QImage& image);
QSizeF pointSize(const QSize& pixels, int dotsPerMeterX, int dotsPerMeterY);

struct PhotoCopies {
    QString copyPath;    // the photo's copy (rewritten at its pixel size when its point size differs)
    QString smallPath;   // the small copy, or the copy itself when the photo is small enough
    QImage smallPicture; // what smallPath holds, when it was read or made here (else null)
};

// The copies of a photo in the folder; nothing (with an "Error In:" log line) when the copy
// could not be made.
std::optional<PhotoCopies> copyPhoto(const QString& path, const QString& folder);
// The link (else copy) of a clip in the folder; nothing (logged) on failure.
std::optional<QString> copyClip(const QString& path, const QString& folder);

} // namespace PhotoItemMedia
