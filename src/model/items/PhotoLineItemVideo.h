#pragma once
// A video clip of the photo/video track: the clip file, its still reader and its colour
// adjustment. The motion timing follows the clip's length.
#include "model/items/ClipStillSource.h"
#include "model/items/PhotoLineItem.h"

class PhotoLineItemVideo : public PhotoLineItem {
public:
    // Path and name; a still reader opened on the path; fixDuration(); a new filter; the motion
    // maximum 120 s; the thumbnail from the frame at 0 s.
    explicit PhotoLineItemVideo(const QString& videoPath);
    // Reads the name (last path component only) and the filter record; the path and the reader
    // come with updateProjectPathAfterIniting().
    explicit PhotoLineItemVideo(KeyedUnarchiver& coder);

    static std::shared_ptr<PhotoLineItemVideo> itemWithVideoPath(const QString& videoPath);

    QString strVideoPath() const { return read(m_strVideoPath); }
    void setStrVideoPath(const QString& v) { write(m_strVideoPath, v); }
    QString strVideoName() const { return read(m_strVideoName); }
    void setStrVideoName(const QString& v) { write(m_strVideoName, v); }
    bool hasVideoDecoder() const;

    double videoLength() const override;
    // Motion duration, maximum and editor duration := the clip's length; end-at := min(5, length).
    void fixDuration() override;

    // The full-size and preview frames at t; none without a reader.
    CIImage sourceCIImageAtTime(double t) const;
    CIImage smallCIImageAtTime(double t) const;
    // The preview frame at 5 s, else at length - 0.2 s, else at 0 s, each tried only when the one
    // before gave nothing (and only when the clip is long enough for it).
    CIImage smallFilterCIImageWith(int quarterTurns) const override;

    void updateProjectPathAfterIniting(const QString& folder) override;

    QString archiveClassName() const override { return QStringLiteral("PhotoLineItemVideo"); }
    // Writes the base keys, then links (else copies) the clip as "Video<n>" and archives that name.
    void encodeWithCoder(KeyedArchiver& coder) override;

protected:
    CIImage rawSourceImage(double t) const override { return sourceCIImageAtTime(t); }
    CIImage rawSmallImage(double t) const override { return smallCIImageAtTime(t); }

private:
    void openDecoder(const QString& path);
    void updateThumbnailFromFirstFrame();

    QString m_strVideoPath;
    QString m_strVideoName;
    // One reader per clip, used by one thread at a time.
    mutable std::mutex m_decoderMutex;
    std::unique_ptr<ClipStillSource> m_oVideoDecoder;
};
