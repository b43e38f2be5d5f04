#include "picture/ImageFile.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace picture {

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
    QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    return image;
}

} // namespace picture
