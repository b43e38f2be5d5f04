#include "picture/ImageFile.h"

#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

namespace picture {

namespace {

Q_LOGGING_CATEGORY(lcPictureFile, "studio.picture.file")

// A JPEG cut short still decodes (the rest of the picture grey) without the reader saying so: its
// data then lacks the end-of-image marker near the end of the file.
bool jpegCutShort(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 4)
        return false;
    // Some writers pad after the marker; a few kB cover what is seen in practice.
    const qint64 tail = std::min<qint64>(f.size(), 4096);
    if (!f.seek(f.size() - tail))
        return false;
    return !f.read(tail).contains("\xff\xd9");
}

} // namespace

QImage readImageFile(const QString& path, const QSize& maxSize)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    if (maxSize.isValid() && !maxSize.isEmpty()) {
        // The stored size is before orientation; a quarter-turn swaps the bound's sides.
        const QSize stored = reader.size();
        if (stored.isValid() && !stored.isEmpty()) {
            QSize bound = maxSize;
            if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                bound.transpose();
            if (stored.width() > bound.width() || stored.height() > bound.height())
                reader.setScaledSize(stored.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        }
    }
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    if (format == "jpeg" && jpegCutShort(path))
        qCWarning(lcPictureFile, "Photo %s is cut short: it is used as far as it decodes", qUtf8Printable(path));
    return image;
}

} // namespace picture
