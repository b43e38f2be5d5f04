/*
 * Turns a file path into what the image browser shows. A video item hands over a still stored in
 * it, which stays null until makeVideoThumbnail() or a caller sets it; other items hand over just
 * their path.
 */
#include "library/record/RecordBrowserItem.h"

#include "model/VideoDecoding.h"
#include "picture/CIContext.h"

#include <QFileInfo>

namespace {

// Stills are kept at grid size, never as the camera's full picture.
constexpr int kStillSide = 320;

} // namespace

RecordBrowserItem::RecordBrowserItem(const QString& path) : path_(path)
{
    const QString name = QFileInfo(path).fileName();
    // Only a dot after the first character splits off an extension: "take.1.mov" becomes "take.1",
    // while ".hidden" and names without a dot stay whole.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    title_ = dot > 0 ? name.left(dot) : name;
}

RecordBrowserItem::~RecordBrowserItem() = default;

// Uses a decoder of its own and no item state. Each failure on the way gives a null image.
QImage RecordBrowserItem::readVideoStill(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0)
        return {};
    VideoDecoding decoder;
    if (!decoder.loadMovieFromPath(path))
        return {};
    const CIImage still = decoder.getPreviewImageForTime(0);
    if (still.isNull())
        return {};
    QImage image = CIContext().createQImage(still);
    // Only shrinks, keeping the proportions: 1920 x 1080 becomes 320 x 180, and a smaller frame
    // keeps its size.
    if (image.width() > kStillSide || image.height() > kStillSide)
        image = image.scaled(kStillSide, kStillSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void RecordBrowserItem::makeVideoThumbnail()
{
    if (bIsVideo_)
        imgThumbnail_ = readVideoStill(path_);
}

ImageBrowserRepresentation RecordBrowserItem::imageRepresentationType() const
{
    return bIsVideo_ ? ImageBrowserRepresentation::Image : ImageBrowserRepresentation::Path;
}

QVariant RecordBrowserItem::imageRepresentation() const
{
    return bIsVideo_ ? QVariant::fromValue(imgThumbnail_) : QVariant(path_);
}
