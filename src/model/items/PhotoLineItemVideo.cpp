/*
 * Keeps one video clip's file path, project name and still reader in step, and derives its motion
 * timing and thumbnail from them. A clip made from a path is usable at once. A clip read from an
 * archive has only its name and filter until updateProjectPathAfterIniting() joins the name to the
 * project folder and opens the reader. Path and name are guarded by the record mutex and the
 * reader by its own mutex, so fetching a frame does not block access to the names. Saving stores
 * the media under a new numbered name and records how to put the old values back.
 */
#include "model/items/PhotoLineItemVideo.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/ModelLog.h"
#include "model/PictureFunctions.h"
#include "model/items/FilterItem.h"
#include "model/items/MediaSaveSession.h"

#include <QDir>
#include <QFileInfo>

// The order matters: fixDuration() needs the open reader, since videoLength() is 0 without one,
// and it sets the motion maximum to the clip's length, so the 120 must come after it.
PhotoLineItemVideo::PhotoLineItemVideo(const QString& videoPath)
    : m_strVideoPath(videoPath), m_strVideoName(QFileInfo(videoPath).fileName())
{
    openDecoder(videoPath);
    fixDuration();
    installFilter(std::make_shared<FilterItem>());
    setEnumPhotoLineType(PhotoLineTypeVideo);
    oMotionItem()->setDMaxDuration(120);
    updateThumbnailFromFirstFrame();
}

PhotoLineItemVideo::PhotoLineItemVideo(KeyedUnarchiver& coder) : PhotoLineItem(coder)
{
    const QString stored = coder.decodeString(QStringLiteral("VPI_VideoName"));
    m_strVideoName = MediaSaveSession::projectMediaName(stored);
    // An empty result from a non-empty stored name means the name was refused; the item then loads
    // without a clip.
    if (m_strVideoName.isEmpty() && !stored.isEmpty())
        qCWarning(lcModel).noquote() << QStringLiteral("Refused media name \"%1\" under VPI_VideoName").arg(stored);
    installFilter(coder.decodeObject<FilterItem>(QStringLiteral("VPI_FilterItem")));
}

std::shared_ptr<PhotoLineItemVideo> PhotoLineItemVideo::itemWithVideoPath(const QString& videoPath)
{
    return std::make_shared<PhotoLineItemVideo>(videoPath);
}

void PhotoLineItemVideo::openDecoder(const QString& path)
{
    std::unique_ptr<ClipStillSource> decoder = path.isEmpty() ? nullptr : ClipStillSource::open(path);
    // Declared outside the locked block so that the old reader is destroyed after the mutex is
    // released. The new one is also opened before locking, so threads fetching frames wait only
    // for the swap.
    std::unique_ptr<ClipStillSource> previous;
    {
        std::lock_guard<std::mutex> lock(m_decoderMutex);
        previous = std::exchange(m_oVideoDecoder, std::move(decoder));
    }
}

bool PhotoLineItemVideo::hasVideoDecoder() const
{
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    return m_oVideoDecoder != nullptr;
}

double PhotoLineItemVideo::videoLength() const
{
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    return m_oVideoDecoder ? m_oVideoDecoder->videoLength() : 0.0;
}

void PhotoLineItemVideo::fixDuration()
{
    oMotionItem()->fixDurationForVideoLength(videoLength());
}

CIImage PhotoLineItemVideo::sourceCIImageAtTime(double t) const
{
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    return m_oVideoDecoder ? m_oVideoDecoder->sourceImageAtTime(static_cast<float>(t)) : CIImage();
}

CIImage PhotoLineItemVideo::smallCIImageAtTime(double t) const
{
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    return m_oVideoDecoder ? m_oVideoDecoder->previewImageAtTime(static_cast<float>(t)) : CIImage();
}

// A 12 s clip tries 5, then 11.8, then 0; a 3 s clip starts at 2.8; a 0.1 s clip goes straight to
// 0. Each call takes the decoder mutex itself, so it must not be held here.
CIImage PhotoLineItemVideo::smallFilterCIImageWith(int quarterTurns) const
{
    const double length = videoLength();
    CIImage frame;
    if (length >= 5)
        frame = smallCIImageAtTime(5);
    if (frame.isNull() && length >= 0.2)
        frame = smallCIImageAtTime(length - 0.2);
    if (frame.isNull())
        frame = smallCIImageAtTime(0);
    return applyFilter(rotateCIImage(frame, static_cast<unsigned>(quarterTurns)));
}

void PhotoLineItemVideo::updateThumbnailFromFirstFrame()
{
    const QImage still = NSImageFromCIImage(smallCIImageAtTime(0));
    // A frame that cannot be read clears the thumbnail instead of leaving the previous one.
    setImgPhotoLineThumb(still.isNull() ? QImage() : thumbnailsOfImage(CIImage::imageWithQImage(still)));
}

void PhotoLineItemVideo::updateProjectPathAfterIniting(const QString& folder)
{
    setStrProjectPath(folder);
    const QString name = strVideoName();
    // An empty name must give an empty path, not the folder itself; openDecoder() then drops any
    // reader and the thumbnail is cleared.
    const QString path = name.isEmpty() ? QString() : QDir(folder).filePath(name);
    setStrVideoPath(path);
    openDecoder(path);
    updateThumbnailFromFirstFrame();
}

void PhotoLineItemVideo::encodeWithCoder(KeyedArchiver& coder)
{
    PhotoLineItem::encodeWithCoder(coder);
    static const QString method = QStringLiteral("PhotoLineItemVideo::encodeWithCoder");

    const qint64 n = MediaSaveSession::nextVideoIndex();
    const QString folder = strProjectPath();
    const bool inProject = bItemIsInTheProject();
    QString videoPath, videoName;
    {
        // Both values are copied under one lock, which is released before the file work starts.
        // The copies also serve as the undo values.
        std::lock_guard<std::mutex> lock(recordMutex());
        videoPath = m_strVideoPath;
        videoName = m_strVideoName;
    }
    const QString name = QStringLiteral("Video%1").arg(n);
    // When the media cannot be saved, path and name stay as they were, no name is archived and no
    // undo is recorded; the filter is still written.
    if (saveMediaFile(videoPath, folder, name, QStringLiteral("Video"), method)) {
        {
            std::lock_guard<std::mutex> lock(recordMutex());
            m_strVideoName = name;
            // An item already in the project follows its file to the new name in the same folder,
            // so /p/Video3 becomes /p/Video7. Any other item keeps pointing at its source file.
            if (inProject)
                m_strVideoPath = QFileInfo(videoPath).dir().filePath(name);
        }
        coder.encodeString(QStringLiteral("VPI_VideoName"), name);
        // A weak pointer keeps the undo step from extending the item's life; if the item is gone,
        // the step does nothing.
        std::weak_ptr<PhotoLineItem> weak = weak_from_this();
        MediaSaveSession::recordUndo([weak, videoPath, videoName] {
            if (const auto item = std::static_pointer_cast<PhotoLineItemVideo>(weak.lock())) {
                std::lock_guard<std::mutex> lock(item->recordMutex());
                item->m_strVideoPath = videoPath;
                item->m_strVideoName = videoName;
            }
        });
    }
    encodeFilter(coder, QStringLiteral("VPI_FilterItem"), QStringLiteral("VPI_Filter"));
}
