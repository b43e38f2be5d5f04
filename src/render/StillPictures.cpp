/*
 * Makes the pictures of photos for motion and for the slideshow, going through a picture cache
 * where it can. A request becomes a text key naming the file, its state and the settings that
 * shape the picture, and the cache receives that key with a function that makes the picture. An
 * item that is not an image photo has an empty key; it bypasses the cache and is asked directly
 * for the given time.
 */
#include "render/StillPictures.h"

#include "model/items/MotionStatusItem.h"
#include "model/items/PhotoLineItemImage.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <QFileInfo>
#include <QStringList>

namespace {

// Seventeen significant digits tell any two different doubles apart, so slightly different
// settings do not share a key.
QString number(double v)
{
    return QString::number(v, 'g', 17);
}

// The file and the state of the file: a photo replaced under the same name is read again.
QString fileKey(const QString& path)
{
    const QFileInfo info(path);
    return path + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

QString commonKey(const PhotoLineItemImage& photo, int renderType, const Size& coverSize)
{
    const QString path = renderType == 1 ? photo.strSourceImagePath() : photo.strSmallImagePath();
    QStringList parts{QString::number(renderType), fileKey(path), number(coverSize.width), number(coverSize.height)};
    // The filter's values enter the key, not its identity, so changing a value in place leads to a
    // new key.
    if (const auto filter = photo.oFilterItem()) {
        const auto v = filter->values();
        parts << number(v.saturation) << number(v.brightness) << number(v.contrast);
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

namespace StillPictures {

double motionCoverFactor(const PhotoLineItem& item)
{
    const auto status = item.oMotionStatusItem();
    // The smaller zoom ratio needs the larger picture. Usable ratios of 0.6 and 1 give about 1.67,
    // which is rounded up to 1.75.
    const double zoom = std::max(1 / usableZoomRatio(status->sMotionStatusStart().dZoomRatio),
                                 1 / usableZoomRatio(status->sMotionStatusEnd().dZoomRatio));
    if (!std::isfinite(zoom))
        return 2;
    // In quarter steps, so a small edit of the key frames finds the picture it had.
    return std::clamp(std::ceil(zoom * 4) / 4, 1.0, 2.0);
}

Size motionCoverSize(const PhotoLineItem& item, const Size& outputSize)
{
    const double f = motionCoverFactor(item);
    return makeSize(outputSize.width * f, outputSize.height * f);
}

// The zoom enters only through the cover size, so key frames that lead to the same size and
// rotation share a picture.
QString motionKey(const PhotoLineItem& item, int renderType, const Size& coverSize)
{
    const auto* photo = dynamic_cast<const PhotoLineItemImage*>(&item);
    if (!photo || (renderType != 0 && renderType != 1))
        return {};
    return QStringLiteral("motion|") + commonKey(*photo, renderType, coverSize) + QLatin1Char('|')
           + QString::number(item.oMotionStatusItem()->enumRotationDegree());
}

// Crop, its rotation and the aspect flag are added here. A further setting that changes the
// slideshow picture has to join the key, or the cache would return the earlier one.
QString slideshowKey(const PhotoLineItem& item, int renderType, const Size& coverSize)
{
    const auto* photo = dynamic_cast<const PhotoLineItemImage*>(&item);
    if (!photo || (renderType != 0 && renderType != 1))
        return {};
    const auto crop = item.oImageCropItem();
    const auto rect = crop->cropRectangle();
    return QStringLiteral("slideshow|") + commonKey(*photo, renderType, coverSize) + QLatin1Char('|')
           + QString::number(crop->enumRotationDegree()) + QLatin1Char('|') + number(rect.centerX) + QLatin1Char('|')
           + number(rect.centerY) + QLatin1Char('|') + number(rect.width) + QLatin1Char('|') + number(rect.height)
           + QLatin1Char('|') + QString::number(item.bKeepStandardRatio());
}

CIImage motionPicture(const PhotoLineItem& item, int renderType, double seconds, const Size& outputSize,
                      PictureCache& cache)
{
    if (renderType != 0 && renderType != 1)
        return {};
    const auto direct = [&] {
        return renderType == 1 ? item.sourceMotionCIImageAtTime(seconds) : item.smallMotionCIImageAtTime(seconds);
    };
    // Worked out before the key, which contains this size.
    const Size cover = motionCoverSize(item, outputSize);
    const QString key = motionKey(item, renderType, cover);
    if (key.isEmpty())
        return direct();
    // The time is not in the key, so an image photo has one picture for all times.
    return cache.pictureFor(key, cover, direct).picture;
}

PictureCache::Entry slideshowPicture(const PhotoLineItem& item, int renderType, double seconds, const Size& outputSize,
                                     PictureCache& cache)
{
    if (renderType != 0 && renderType != 1)
        return {};
    const auto direct = [&] {
        return renderType == 1 ? item.sourceSlideshowCIImageAtTime(seconds) : item.smallSlideshowCIImageAtTime(seconds);
    };
    const QString key = slideshowKey(item, renderType, outputSize);
    if (key.isEmpty()) {
        const CIImage picture = direct();
        // The bitmap stays null here, so the caller falls back on the lazy picture.
        return {picture, QImage()};
    }
    return cache.pictureFor(key, outputSize, direct);
}

} // namespace StillPictures
