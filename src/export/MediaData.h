#pragma once
// One media file of a DVD title, opened through the media framework, with its still picture.
#include <QImage>
#include <QString>

#include <memory>

class CXFFMovie;
class CXMediaSource;
class DVDTitleData;
class VCMovie;

class MediaData {
public:
    MediaData() = default;
    MediaData(const MediaData&) = delete;
    MediaData& operator=(const MediaData&) = delete;

    // A record loaded from the path; it holds no wrapper when the file cannot be opened.
    static std::shared_ptr<MediaData> mediaDataWithPath(const QString& path);
    // True when the media opened.
    bool loadWithPath(const QString& path);

    const std::shared_ptr<VCMovie>& movie() const { return movie_; }
    // The framework's movie inside the wrapper; none without media.
    CXFFMovie* ffmovie() const;
    const std::shared_ptr<CXMediaSource>& source() const { return source_; }

    QString name() const { return name_; }
    QString path() const { return path_; }
    // SHA-256 of the path, 64 lower-case hexadecimal digits.
    QString resourceName() const { return resourceName_; }
    void setResourceName(const QString& name) { resourceName_ = name; }
    // "/resource/<resourceName>/<file name>".
    QString resourcePath() const;
    const QImage& previewImage() const { return previewImage_; }

    // The title holding the record (not owned).
    DVDTitleData* superData() const { return superData_; }
    void setSuperData(DVDTitleData* title) { superData_ = title; }

    // The picture at the smaller of 5.5 s and half the duration, at the video size or fitted
    // into 480 x 320 when larger; a null image when there is none.
    static QImage thumbnailForMovie(CXFFMovie& movie);
    // The size thumbnailForMovie uses for a video size.
    static QSize thumbnailSize(QSize videoSize);
    // The time thumbnailForMovie uses for a duration (ticks).
    static int64_t thumbnailTime(int64_t duration);
    // The stand-in preview of media without a picture.
    static QImage defaultImage();

private:
    std::shared_ptr<VCMovie> movie_;
    std::shared_ptr<CXMediaSource> source_;
    QString name_;
    QString path_;
    QString resourceName_;
    QImage previewImage_;
    DVDTitleData* superData_ = nullptr;
};
