#pragma once
// The system's handle on one media file: the framework's decoder with the used range (trim start and
// stop) and the audio fades, all in media ticks, plus the watermark settings handed to the decoder.
#include "foundation/Geometry.h"
#include "corvix/CXFFMovie.h"
#include "picture/CIImage.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

class QTimer;

class VCMovie {
public:
    // No wrapper for a ".vob" file, a protected file, or a file without audio and video streams.
    static std::shared_ptr<VCMovie> movieWithPath(const QString& path);
    static std::shared_ptr<VCMovie> movieWithSource(const std::shared_ptr<CXMediaSource>& source);

    // A wrapper around a decoder that is already open (or an empty one); the used range is the whole file.
    explicit VCMovie(std::shared_ptr<CXFFMovie> movie = std::make_shared<CXFFMovie>());
    ~VCMovie();
    VCMovie(const VCMovie&) = delete;
    VCMovie& operator=(const VCMovie&) = delete;

    // The encoder's input operations.
    CXFFMovie* movie() const { return movie_.get(); }
    std::shared_ptr<CXFFMovie> sharedMovie() const { return movie_; }
    int64_t trimStart() const { return trimStart_; }
    void setTrimStart(int64_t ticks) { trimStart_ = ticks; }
    int64_t trimStop() const { return trimStop_; }
    void setTrimStop(int64_t ticks) { trimStop_ = ticks; }
    int64_t fadeIn() const { return fadeIn_; }
    void setFadeIn(int64_t ticks) { fadeIn_ = ticks; }
    int64_t fadeOut() const { return fadeOut_; }
    void setFadeOut(int64_t ticks) { fadeOut_ = ticks; }
    int64_t trimDuration() const { return trimStop_ - trimStart_; }
    // A time within the used range, as a time of the file.
    int64_t timeToMediaTime(int64_t ticks) const { return ticks + trimStart_; }
    bool hasAudio() const;
    bool hasVideo() const;
    void setHasAudio(bool) {}
    void setHasVideo(bool) {}
    void updateMovieWatermarkImageIfNeeded();

    // 5 for a file, 4 for a 4:3 DVD, 3 for another DVD.
    int defaultZoomType() const;
    void setVideoOutputSize(QSize size);
    QSize videoOutputSize() const;

    const CIImage& thumbnail() const { return thumbnail_; }
    void setThumbnail(const CIImage& picture) { thumbnail_ = picture; }
    void setThumbnailNSImage(const QImage& image);

    QString subtitlePath() const { return subtitlePath_; }
    void setSubtitlePath(const QString& path) { subtitlePath_ = path; }
    uint64_t subtitleEncoding() const { return subtitleEncoding_; }
    void setSubtitleEncoding(uint64_t encoding) { subtitleEncoding_ = encoding; }

    // Watermark settings (never switched on by the application).
    bool enableWatermark() const { return enableWatermark_; }
    void setEnableWatermark(bool on);
    int32_t watermarkType() const { return watermarkType_; } // 1 text, anything else a picture
    void setWatermarkType(int32_t type);
    QString watermarkText() const { return watermarkText_; }
    void setWatermarkText(const QString& text);
    float watermarkOpacity() const { return watermarkOpacity_; }
    void setWatermarkOpacity(float opacity);
    QFont watermarkTextFont() const;
    void setWatermarkTextFont(const QFont& font);
    QColor watermarkTextColor() const { return watermarkTextColor_; }
    void setWatermarkTextColor(const QColor& color);
    QString watermarkImagePath() const { return watermarkImagePath_; }
    void setWatermarkImagePath(const QString& path);
    CIImage watermarkImage() const { return watermarkImage_; }
    void setWatermarkImage(const CIImage& picture);
    // Fractions of the output picture, bottom-left origin.
    Rect watermarkRect() const { return watermarkRect_; }
    void setWatermarkRect(const Rect& rect);
    Size watermarkTextSize() const { return watermarkTextSize_; }
    void setWatermarkTextSize(const Size& size);

    // In output pixels; setting stores fractions of the output size.
    Point watermarkPoint() const;
    void setWatermarkPoint(const Point& point);
    Size watermarkDisplaySize() const;
    void setWatermarkDisplaySize(const Size& size);
    // The watermark over the output picture, or the null picture while it is off.
    CIImage watermark();

    void updateMovieWatermarkImageHelper();
    // Runs the helper shortly after on the run loop; a second request replaces a pending one.
    void updateMovieWatermarkImage();

    // Key-value access for the DVD media record. Setting returns false where the key is refused.
    QVariant valueForKey(const QString& key) const;
    bool setValueForKey(const QVariant& value, const QString& key);

    static CIImage sourceOverImage(const CIImage& image, const CIImage& background);
    static CIImage sourceInImage(const CIImage& image, const CIImage& background);
    static CIImage composition(const QString& filterName, const CIImage& image, const CIImage& background);

private:
    Size outputSize() const;
    void forgetWatermarkCache() { watermarkCacheImage_ = QImage(); }

    std::shared_ptr<CXFFMovie> movie_;
    int64_t trimStart_ = 0;
    int64_t trimStop_ = 0;
    int64_t fadeIn_ = 0;
    int64_t fadeOut_ = 0;
    CIImage thumbnail_;
    QString subtitlePath_;
    uint64_t subtitleEncoding_ = 0;

    bool enableWatermark_ = false;
    int32_t watermarkType_ = 0;
    QString watermarkText_;
    float watermarkOpacity_ = 1.0f;
    // Made on first use: wrappers are also made where no GUI application exists (import threads, tools).
    mutable std::optional<QFont> watermarkTextFont_;
    QColor watermarkTextColor_ = Qt::white;
    QString watermarkImagePath_;
    CIImage watermarkImage_;
    QImage watermarkCacheImage_;
    Rect watermarkRect_ = makeRect(0, 0, 0.3, 0.3);
    Size watermarkTextSize_ = makeSize(0, 0);
    std::unique_ptr<QTimer> watermarkTimer_;
};

// Seconds (forward) and media ticks (reverse); nothing in the application uses it.
namespace Double2CXFFTimeTransformer {
QVariant transformedValue(const QVariant& ticks);
QVariant reverseTransformedValue(const QVariant& seconds);
inline bool allowsReverseTransformation()
{
    return true;
}
} // namespace Double2CXFFTimeTransformer
