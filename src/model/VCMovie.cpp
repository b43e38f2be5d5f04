/*
 * Wraps one decoder with a trim range, fades and a watermark drawn at the size of the output
 * picture. The factories refuse unusable sources and hand an opened decoder to the constructor,
 * which takes the whole duration as the used range. Most watermark setters store a value and drop
 * one shared cached raster; watermark() redraws that raster on demand and applies the opacity to
 * it. A changed setting reaches the decoder only when one of the update methods passes it the new
 * picture. Key-value access goes through the same setters, so it drops the cache in the same way.
 */
#include "model/VCMovie.h"

#include "model/ModelLog.h"
#include "picture/CIContext.h"
#include "picture/CIFilter.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// The text is later stretched to its display rectangle, so the point size affects the layout being
// scaled, not the final height on screen.
QFont defaultWatermarkFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(80);
    return font;
}

// Lists the keys for which setValueForKey turns a missing value into 0. The on/off switch is among
// them, so a missing value switches the watermark off.
bool isNumberKey(const QString& key)
{
    static const QStringList keys = {"trimStart",       "trimStop",      "fadeIn",          "fadeOut",
                                     "enableWatermark", "watermarkType", "watermarkOpacity"};
    return keys.contains(key);
}

} // namespace

// A null decoder is replaced by an empty one, so movie_ is never null and the other methods use it
// unchecked. movie_ is declared before trimStop_ and is therefore initialised first; swapping the
// declarations would read the duration through an unset pointer. The duration is read once, so
// media opened in the decoder later does not move trimStop_.
VCMovie::VCMovie(std::shared_ptr<CXFFMovie> movie)
    : movie_(movie ? std::move(movie) : std::make_shared<CXFFMovie>()), trimStop_(movie_->duration())
{
}

// Though const, the first call stores the default font, so first calls from two threads must not
// overlap.
QFont VCMovie::watermarkTextFont() const
{
    if (!watermarkTextFont_)
        watermarkTextFont_ = defaultWatermarkFont();
    return *watermarkTextFont_;
}

// Defined here because the header only forward-declares QTimer, and the unique_ptr needs the
// complete type to delete it.
VCMovie::~VCMovie() = default;

std::shared_ptr<VCMovie> VCMovie::movieWithPath(const QString& path)
{
    return movieWithSource(CXMediaSource::mediaWithPath(path));
}

std::shared_ptr<VCMovie> VCMovie::movieWithSource(const std::shared_ptr<CXMediaSource>& source)
{
    if (!source)
        return nullptr;
    // The suffix is what follows the last dot, in any case: "A.VOB" is refused, "a.vob.mp4" is
    // not. The test comes before any decoder is made.
    if (QFileInfo(source->path()).suffix().toLower() == QLatin1String("vob")) {
        qCInfo(lcModel, "ignore vob");
        return nullptr;
    }
    auto decoder = std::make_shared<CXFFMovie>();
    decoder->openMedias(source->createMedias());
    if (source->isDRM()) {
        qCInfo(lcModel, "ignore drm");
        return nullptr;
    }
    // One stream of either kind is enough, so audio-only files and silent clips are both accepted.
    if (decoder->audios().empty() && decoder->videos().empty())
        return nullptr;
    // Wrapped only after openMedias, because the constructor takes the trim stop from the
    // decoder's duration.
    return std::make_shared<VCMovie>(std::move(decoder));
}

bool VCMovie::hasAudio() const
{
    return !movie_->audios().empty();
}
bool VCMovie::hasVideo() const
{
    return !movie_->videos().empty();
}

// Does nothing once the decoder has a mark, so changed settings need the helper or the delayed
// update instead.
void VCMovie::updateMovieWatermarkImageIfNeeded()
{
    if (!movie_->hasWatermark() && enableWatermark_)
        movie_->setWatermark(watermark());
}

// Replaces the decoder's mark unconditionally; while the watermark is off this hands over the null
// picture.
void VCMovie::updateMovieWatermarkImageHelper()
{
    movie_->setWatermark(watermark());
}

// Several setting changes made in one event handler cost one redraw. The timer belongs to the
// thread of the first call, which needs a running event loop, and later calls must come from that
// same thread. The lambda may capture this because the timer is destroyed together with the
// object.
void VCMovie::updateMovieWatermarkImage()
{
    if (!watermarkTimer_) {
        watermarkTimer_ = std::make_unique<QTimer>();
        watermarkTimer_->setSingleShot(true);
        watermarkTimer_->setInterval(1);
        QObject::connect(watermarkTimer_.get(), &QTimer::timeout, [this] { updateMovieWatermarkImageHelper(); });
    }
    watermarkTimer_->start(); // restarting cancels the pending run
}

// Judged by the last video stream. On a DVD only the exact text "4:3" gives 4; "16:9" or a missing
// value gives 3.
int VCMovie::defaultZoomType() const
{
    const auto& videos = movie_->videos();
    const std::shared_ptr<CXMediaSource> source = videos.empty() ? nullptr : videos.back().source;
    if (!source || !source->isDVD())
        return 5;
    return source->valueForKey("title_set.display_aspect_ratio").toString() == QLatin1String("4:3") ? 4 : 3;
}

// The raster was drawn for the old size, so it is dropped and the decoder's mark is cleared until
// an update method supplies a new one.
void VCMovie::setVideoOutputSize(QSize size)
{
    movie_->setOutputVideoSize(size);
    forgetWatermarkCache();
    movie_->setWatermark(CIImage());
}

QSize VCMovie::videoOutputSize() const
{
    return movie_->outputVideoSize();
}

void VCMovie::setThumbnailNSImage(const QImage& image)
{
    thumbnail_ = CIImage::imageWithQImage(image);
}

void VCMovie::setEnableWatermark(bool on)
{
    enableWatermark_ = on;
    forgetWatermarkCache();
}
void VCMovie::setWatermarkType(int32_t type)
{
    watermarkType_ = type;
    forgetWatermarkCache();
}
void VCMovie::setWatermarkText(const QString& text)
{
    watermarkText_ = text;
    forgetWatermarkCache();
}
// The cache stays valid here, because watermark() applies the opacity on each call after the
// raster is drawn.
void VCMovie::setWatermarkOpacity(float opacity)
{
    watermarkOpacity_ = opacity;
}
void VCMovie::setWatermarkTextFont(const QFont& font)
{
    watermarkTextFont_ = font;
    forgetWatermarkCache();
}
void VCMovie::setWatermarkTextColor(const QColor& color)
{
    watermarkTextColor_ = color;
    forgetWatermarkCache();
}
// Stores the path without loading it; the picture that gets drawn comes from setWatermarkImage.
void VCMovie::setWatermarkImagePath(const QString& path)
{
    watermarkImagePath_ = path;
    forgetWatermarkCache();
}
void VCMovie::setWatermarkImage(const CIImage& picture)
{
    watermarkImage_ = picture;
    forgetWatermarkCache();
}
void VCMovie::setWatermarkRect(const Rect& rect)
{
    watermarkRect_ = rect;
    forgetWatermarkCache();
}
void VCMovie::setWatermarkTextSize(const Size& size)
{
    watermarkTextSize_ = size;
    forgetWatermarkCache();
}

Size VCMovie::outputSize() const
{
    const QSize s = movie_->outputVideoSize();
    return makeSize(s.width(), s.height());
}

// A stored origin of (0.5, 0.25) on a 1280 x 720 output gives (640, 180), measured from the bottom
// left.
Point VCMovie::watermarkPoint() const
{
    const Size out = outputSize();
    return makePoint(watermarkRect_.origin.x * out.width, watermarkRect_.origin.y * out.height);
}

void VCMovie::setWatermarkPoint(const Point& point)
{
    const Size out = outputSize();
    // The lower bound of 1 avoids a division by zero while no output size is set.
    watermarkRect_.origin = makePoint(point.x / std::max(out.width, 1.0), point.y / std::max(out.height, 1.0));
    forgetWatermarkCache();
}

// Text and picture keep separate sizes but share the origin of watermarkRect_, so switching the
// type preserves both sizes.
Size VCMovie::watermarkDisplaySize() const
{
    const Size out = outputSize();
    const Size fraction = watermarkType_ == 1 ? watermarkTextSize_ : watermarkRect_.size;
    return makeSize(fraction.width * out.width, fraction.height * out.height);
}

void VCMovie::setWatermarkDisplaySize(const Size& size)
{
    const Size out = outputSize();
    const Size fraction = makeSize(size.width / std::max(out.width, 1.0), size.height / std::max(out.height, 1.0));
    if (watermarkType_ == 1)
        watermarkTextSize_ = fraction;
    else
        watermarkRect_.size = fraction;
    forgetWatermarkCache();
}

CIImage VCMovie::watermark()
{
    if (!enableWatermark_)
        return {};
    const QSize out = movie_->outputVideoSize();
    if (out.isEmpty())
        return {};
    // The raster holds everything but the opacity, so any new setting that changes the drawing
    // must call forgetWatermarkCache().
    if (watermarkCacheImage_.isNull()) {
        QImage cache(out, QImage::Format_ARGB32_Premultiplied);
        cache.fill(Qt::transparent);
        const Point p = watermarkPoint();
        // For a picture mark with the default rectangle on 1280 x 720, s is 384 x 216 and p is (0,
        // 0). The top edge is then 720 - 0 - 216 = 504, which puts the mark in the bottom left
        // corner.
        const Size s = watermarkDisplaySize();
        // The display rectangle in Qt's top-left coordinates.
        const QRectF target(p.x, out.height() - p.y - s.height, s.width, s.height);
        // An empty target intersects nothing, so a text mark stays invisible until its size,
        // initially 0 x 0, is set.
        if (target.intersects(QRectF(QPointF(0, 0), QSizeF(out)))) {
            QPainter painter(&cache);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            if (watermarkType_ == 1) {
                if (!watermarkText_.isEmpty()) {
                    const QFont font = watermarkTextFont();
                    const QFontMetricsF metrics(font);
                    // The huge box keeps long lines from wrapping, so this measures the text's own
                    // size.
                    const QRectF natural = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop,
                                                                watermarkText_);
                    if (natural.width() > 0 && natural.height() > 0) {
                        // The clip is set before the transforms and so is in output pixels.
                        // Translating before scaling keeps the offset unscaled. The axes scale
                        // independently: text of 400 x 100 in a 200 x 100 target is squeezed to
                        // half its width.
                        painter.setClipRect(target);
                        painter.translate(target.topLeft());
                        painter.scale(target.width() / natural.width(), target.height() / natural.height());
                        painter.setFont(font);
                        painter.setPen(watermarkTextColor_);
                        painter.drawText(QRectF(QPointF(0, 0), natural.size()), Qt::AlignLeft | Qt::AlignTop,
                                         watermarkText_);
                    }
                }
            } else if (!watermarkImage_.isNull() && !watermarkImage_.extent().isInfinite()) {
                painter.drawImage(target, CIContext().createQImage(watermarkImage_));
            }
        }
        // A blank raster is kept too, so a mark with nothing to draw is not retried until a setter
        // drops the cache.
        watermarkCacheImage_ = cache;
    }
    // The cache already holds the mark at its place over the whole output picture.
    const CIImage opacity = CIImage::imageWithColor(CIColor(1, 1, 1, watermarkOpacity_));
    // Source-in multiplies the mark by the alpha of the second picture, so an opacity of 0.5
    // halves the mark's alpha; the white itself does not show.
    return sourceInImage(CIImage::imageWithQImage(watermarkCacheImage_), opacity);
}

// Unset text, an unset picture and an unknown key all give an invalid value, so callers cannot
// tell them apart.
QVariant VCMovie::valueForKey(const QString& key) const
{
    if (key == "trimStart")
        return QVariant::fromValue<qint64>(trimStart_);
    if (key == "trimStop")
        return QVariant::fromValue<qint64>(trimStop_);
    if (key == "fadeIn")
        return QVariant::fromValue<qint64>(fadeIn_);
    if (key == "fadeOut")
        return QVariant::fromValue<qint64>(fadeOut_);
    if (key == "enableWatermark")
        return enableWatermark_;
    if (key == "watermarkType")
        return watermarkType_;
    if (key == "watermarkText")
        return watermarkText_.isNull() ? QVariant() : QVariant(watermarkText_);
    if (key == "watermarkTextFont")
        return watermarkTextFont();
    if (key == "watermarkTextColor")
        return watermarkTextColor_;
    if (key == "watermarkImage")
        return watermarkImage_.isNull() ? QVariant() : QVariant::fromValue(watermarkImage_);
    if (key == "watermarkRectString")
        return stringFromRect(watermarkRect_);
    if (key == "watermarkTextSizeString")
        return stringFromSize(watermarkTextSize_);
    if (key == "watermarkOpacity")
        return watermarkOpacity_;
    return {};
}

// A refused value leaves the current setting untouched. Trim and fade ticks are stored without
// checking their range or order.
bool VCMovie::setValueForKey(const QVariant& value, const QString& key)
{
    // No value for a number stores 0.
    const QVariant v = (!value.isValid() && isNumberKey(key)) ? QVariant(0) : value;
    if (key == "trimStart")
        trimStart_ = v.toLongLong();
    else if (key == "trimStop")
        trimStop_ = v.toLongLong();
    else if (key == "fadeIn")
        fadeIn_ = v.toLongLong();
    else if (key == "fadeOut")
        fadeOut_ = v.toLongLong();
    else if (key == "enableWatermark")
        setEnableWatermark(v.toBool());
    else if (key == "watermarkType")
        setWatermarkType(v.toInt());
    else if (key == "watermarkOpacity")
        setWatermarkOpacity(v.toFloat());
    else if (key == "watermarkText")
        setWatermarkText(v.isValid() ? v.toString() : QString());
    else if (key == "watermarkTextFont") {
        // Without this test a value of the wrong type would silently become a default font.
        if (v.isValid() && !v.canConvert<QFont>())
            return false;
        // A missing value stores QFont(), the application's font, not the 80 point default that
        // applies before any font is set.
        setWatermarkTextFont(v.isValid() ? v.value<QFont>() : QFont());
    } else if (key == "watermarkTextColor") {
        if (v.isValid() && !v.canConvert<QColor>())
            return false;
        setWatermarkTextColor(v.isValid() ? v.value<QColor>() : QColor());
    } else if (key == "watermarkImage") {
        if (v.isValid() && !v.canConvert<CIImage>())
            return false;
        setWatermarkImage(v.isValid() ? v.value<CIImage>() : CIImage());
    } else if (key == "watermarkRectString" || key == "watermarkTextSizeString") {
        if (!v.isValid())
            return false; // a rectangle or size cannot be set to nothing
        if (key == "watermarkRectString")
            setWatermarkRect(rectFromString(v.toString()));
        else
            setWatermarkTextSize(sizeFromString(v.toString()));
    } else {
        return false;
    }
    return true;
}

// Gives the null picture when no filter has that name.
CIImage VCMovie::composition(const QString& filterName, const CIImage& image, const CIImage& background)
{
    std::unique_ptr<CIFilter> filter = CIFilter::filterWithName(filterName);
    if (!filter)
        return {};
    filter->setValue(background, QStringLiteral("inputBackgroundImage"));
    filter->setValue(image, QStringLiteral("inputImage"));
    return filter->outputImage();
}

CIImage VCMovie::sourceOverImage(const CIImage& image, const CIImage& background)
{
    return composition(QStringLiteral("CISourceOverCompositing"), image, background);
}

CIImage VCMovie::sourceInImage(const CIImage& image, const CIImage& background)
{
    return composition(QStringLiteral("CISourceInCompositing"), image, background);
}

QVariant Double2CXFFTimeTransformer::transformedValue(const QVariant& ticks)
{
    if (!ticks.isValid())
        return {};
    return cx_ff_time_to_double(ticks.toLongLong());
}

// The cast cuts toward zero, so a fraction of a tick is lost and a round trip can come back
// slightly smaller in magnitude.
QVariant Double2CXFFTimeTransformer::reverseTransformedValue(const QVariant& seconds)
{
    if (!seconds.isValid())
        return {};
    return QVariant::fromValue<qint64>(
        static_cast<int64_t>(seconds.toDouble() * static_cast<double>(cx_default_time_base())));
}
