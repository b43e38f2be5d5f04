#pragma once
// One file of a recordings folder as an image-browser item: its path is its identity, its title
// the file name without the last extension. A video item shows a still of its first frame; any
// other file is shown by the browser's own preview of the path (the icon of its kind).
#include "appkit/ImageBrowserView.h"

#include <QImage>
#include <memory>

class VideoDecoding;

class RecordBrowserItem : public ImageBrowserItem {
public:
    explicit RecordBrowserItem(const QString& path);
    ~RecordBrowserItem() override;

    const QString& path() const { return path_; }
    const QString& title() const { return title_; }
    bool bIsVideo() const { return bIsVideo_; }
    void setBIsVideo(bool isVideo) { bIsVideo_ = isVideo; }
    const QImage& imgThumbnail() const { return imgThumbnail_; }
    void setImgThumbnail(const QImage& image) { imgThumbnail_ = image; }

    // A video item's still, read here on the calling thread (none when no frame comes back).
    void makeVideoThumbnail();
    // The still of the file's first frame, or a null image; safe from any thread.
    static QImage readVideoStill(const QString& path);

    QString imageUID() const override { return path_; }
    ImageBrowserRepresentation imageRepresentationType() const override;
    QVariant imageRepresentation() const override;
    QString imageTitle() const override { return title_; }

private:
    QString path_;
    QString title_;
    QImage imgThumbnail_;
    bool bIsVideo_ = false;
};
