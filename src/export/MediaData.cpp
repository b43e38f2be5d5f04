/*
 * Opens a media file and settles its name, path and still picture. loadWithPath builds the source,
 * then the movie wrapper on it, then a thumbnail, each step needing the one before. Where a step
 * yields nothing, values from the given path and a stock picture fill the gaps.
 */
#include "export/MediaData.h"

#include "foundation/Bundle.h"
#include "corvix/CXFFMovie.h"
#include "corvix/CXMediaSource.h"
#include "model/CommonFunction.h"
#include "model/VCMovie.h"
#include "picture/CIContext.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

std::shared_ptr<MediaData> MediaData::mediaDataWithPath(const QString& path)
{
    auto data = std::make_shared<MediaData>();
    data->loadWithPath(path);
    return data;
}

bool MediaData::loadWithPath(const QString& path)
{
    source_ = CXMediaSource::mediaWithPath(path);
    movie_ = source_ ? VCMovie::movieWithSource(source_) : nullptr;
    // A name set earlier, by setResourceName or a previous load, is kept, so loading another path
    // leaves the folder in resourcePath() unchanged.
    if (resourceName_.isEmpty())
        resourceName_ = CommonFunction::shaString(path);
    path_ = source_ ? source_->path() : path;
    name_ = source_ ? source_->name() : QFileInfo(path).completeBaseName();
    previewImage_ = movie_ && movie_->movie() ? thumbnailForMovie(*movie_->movie()) : QImage();
    if (previewImage_.isNull())
        previewImage_ = defaultImage();
    if (movie_)
        movie_->setThumbnailNSImage(previewImage_);
    // A missing picture is no failure; only a missing wrapper is.
    return movie_ != nullptr;
}

CXFFMovie* MediaData::ffmovie() const
{
    return movie_ ? movie_->movie() : nullptr;
}

QString MediaData::resourcePath() const
{
    return QStringLiteral("/resource/%1/%2").arg(resourceName_, QFileInfo(path_).fileName());
}

QSize MediaData::thumbnailSize(QSize videoSize)
{
    if (videoSize.width() <= 480 && videoSize.height() <= 320)
        return videoSize;
    // 1920 x 1080 shrinks by 480/1920 = 0.25 to 480 x 270; filling the height of 320 instead would
    // make it wider than 480.
    const Rect fitted = CommonFunction::scaleRect(makeRect(0, 0, videoSize.width(), videoSize.height()),
                                                  makeRect(0, 0, 480, 320));
    return {static_cast<int>(std::lround(fitted.size.width)), static_cast<int>(std::lround(fitted.size.height))};
}

int64_t MediaData::thumbnailTime(int64_t duration)
{
    // Half the duration wins below 11 s: an 8 s clip is sampled at 4 s, a 60 s one at 5.5 s.
    const auto fiveAndAHalf = static_cast<int64_t>(static_cast<double>(cx_default_time_base()) * 5.5);
    return std::min(fiveAndAHalf, duration / 2);
}

QImage MediaData::thumbnailForMovie(CXFFMovie& movie)
{
    const QSize size = thumbnailSize(movie.videoSize());
    if (size.isEmpty())
        return {};
    const CIImage picture = movie.thumbnailAtTime(thumbnailTime(movie.duration()), size);
    // An extent under one pixel counts as no picture, and loadWithPath then uses defaultImage.
    if (picture.isNull() || picture.extent().width < 1 || picture.extent().height < 1)
        return {};
    return CIContext::context()->createQImage(picture);
}

QImage MediaData::defaultImage()
{
    QImage image = Bundle::imageNamed(QStringLiteral("DefaultImage"));
    if (!image.isNull())
        return image;
    // No resource: a plain dark still of the preview size.
    image = QImage(480, 270, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 40, 40));
    return image;
}
