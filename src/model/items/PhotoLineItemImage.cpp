/*
 * Serves a photo from two files, the photo itself and its small copy, which the base class's
 * motion and slideshow chains read through the raw picture getters. Four guarded strings, a name
 * and a path for each file, carry the state. Decoding restores only the names, so
 * updateProjectPathAfterIniting() must run before a decoded item can give pictures. A save puts
 * the files into the project folder under new numbered names, switches the strings over and leaves
 * an undo step that restores them. File work is done on copies of the strings, outside the lock.
 */
#include "model/items/PhotoLineItemImage.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/ModelLog.h"
#include "model/PictureFunctions.h"
#include "model/items/FilterItem.h"
#include "model/items/MediaSaveSession.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

QString archivedMediaName(KeyedUnarchiver& coder, const QString& key)
{
    const QString stored = coder.decodeString(key);
    const QString name = MediaSaveSession::projectMediaName(stored);
    // An empty stored string comes back empty without a log line; only a non-empty one that was
    // refused is reported.
    if (name.isEmpty() && !stored.isEmpty())
        qCWarning(lcModel).noquote() << QStringLiteral("Refused media name \"%1\" under %2").arg(stored, key);
    return name;
}

QString pathInFolder(const QString& folder, const QString& name)
{
    // An empty name must stay an empty path: QDir would return the folder itself, and the getters'
    // test for an empty path would no longer stop the read.
    return name.isEmpty() ? QString() : QDir(folder).filePath(name);
}

QString siblingPath(const QString& path, const QString& name)
{
    // Replaces the last component only: "/p/SourceImage5" with "SourceImage2" gives
    // "/p/SourceImage2".
    return QFileInfo(path).dir().filePath(name);
}

} // namespace

PhotoLineItemImage::PhotoLineItemImage(const QString& sourceImagePath, const QString& smallImagePath,
                                       const QImage& smallPicture)
    : m_strSourceImagePath(sourceImagePath), m_strSourceImageName(QFileInfo(sourceImagePath).fileName()),
      m_strSmallImagePath(smallImagePath), m_strSmallImageName(QFileInfo(smallImagePath).fileName())
{
    installFilter(std::make_shared<FilterItem>());
    setEnumPhotoLineType(PhotoLineTypeImage);
    if (smallPicture.isNull()) {
        updateThumbnailFromSmallFile();
        return;
    }
    // Shrunk to twice the thumbnail first, as a reduced read of the file would give it.
    const QSize twice(2 * kThumbnailWidth, 2 * kThumbnailHeight);
    // Both sides must exceed 160 x 140, otherwise covering that area could enlarge the picture.
    // 400 x 280 becomes 200 x 140.
    const QImage reduced = smallPicture.width() > twice.width() && smallPicture.height() > twice.height()
                               ? smallPicture.scaled(twice, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                               : smallPicture;
    setImgPhotoLineThumb(thumbnailsOfImage(CIImage::imageWithQImage(reduced)));
}

PhotoLineItemImage::PhotoLineItemImage(KeyedUnarchiver& coder) : PhotoLineItem(coder)
{
    m_strSourceImageName = archivedMediaName(coder, QStringLiteral("IPI_SourceImageName"));
    m_strSmallImageName = archivedMediaName(coder, QStringLiteral("IPI_SmallImageName"));
    installFilter(coder.decodeObject<FilterItem>(QStringLiteral("IPI_FilterItem")));
}

std::shared_ptr<PhotoLineItemImage> PhotoLineItemImage::itemWithSourceImagePath(const QString& sourceImagePath,
                                                                                const QString& smallImagePath,
                                                                                const QImage& smallPicture)
{
    return std::make_shared<PhotoLineItemImage>(sourceImagePath, smallImagePath, smallPicture);
}

CIImage PhotoLineItemImage::sourceCIImageAtTime(double) const
{
    const QString path = strSourceImagePath();
    return path.isEmpty() ? CIImage() : CIImage::imageWithContentsOfFile(path);
}

CIImage PhotoLineItemImage::smallCIImageAtTime(double) const
{
    const QString path = strSmallImagePath();
    return path.isEmpty() ? CIImage() : CIImage::imageWithContentsOfFile(path);
}

CIImage PhotoLineItemImage::smallFilterCIImageWith(int quarterTurns) const
{
    // Works on the photo file, not the small copy, and turns it before the colour adjustment.
    return applyFilter(rotateCIImage(sourceCIImageAtTime(0), static_cast<unsigned>(quarterTurns)));
}

void PhotoLineItemImage::updateThumbnailFromSmallFile()
{
    // A thumbnail needs twice its own size of the photo at most: a large photo is decoded reduced,
    // which is many times faster than decoding it whole and shrinking it.
    CIImage small;
    const QString path = strSmallImagePath();
    if (!path.isEmpty()) {
        QImageReader reader(path);
        // Media saved in a project are named like "SourceImage3", with no extension, so the format
        // has to come from the file's content.
        reader.setDecideFormatFromContent(true);
        QSize size = reader.size();
        // The reader reports the size as stored. This bit is set in every orientation with a
        // quarter turn, also the mirrored ones, and swapping the sides then gives the size as
        // viewed.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        if (size.isValid() && !size.isEmpty()) {
            // The larger ratio wins, so the reduced picture still covers 160 x 140. For 3200 x
            // 2240 the ratios are 0.05 and 0.0625, giving 200 x 140. Rounding up keeps a side from
            // ending just below the target.
            const double s = std::max(2.0 * kThumbnailWidth / size.width(), 2.0 * kThumbnailHeight / size.height());
            if (s < 1)
                small = CIImage::imageWithContentsOfFile(
                    path, QSize(int(std::ceil(size.width() * s)), int(std::ceil(size.height() * s))));
        }
    }
    // Reads the file whole when its size is unknown, when it is too small to reduce (s of 1 or
    // more) or when the reduced read gave nothing. An empty path leaves the picture null.
    if (small.isNull())
        small = smallCIImageAtTime(0);
    setImgPhotoLineThumb(thumbnailsOfImage(small));
}

void PhotoLineItemImage::updateProjectPathAfterIniting(const QString& folder)
{
    setStrProjectPath(folder);
    {
        std::lock_guard<std::mutex> lock(recordMutex());
        m_strSourceImagePath = pathInFolder(folder, m_strSourceImageName);
        m_strSmallImagePath = pathInFolder(folder, m_strSmallImageName);
    }
    // Comes after the paths are set, since it reads the small file through its new path, and after
    // the lock is released, so no file is read while it is held.
    updateThumbnailFromSmallFile();
}

void PhotoLineItemImage::encodeWithCoder(KeyedArchiver& coder)
{
    PhotoLineItem::encodeWithCoder(coder);
    static const QString method = QStringLiteral("PhotoLineItemImage::encodeWithCoder");

    // One number serves both files, as in "SourceImage3" and "SmallImage3". It is used up even
    // when saving a file fails.
    const qint64 n = MediaSaveSession::nextImageIndex();
    const QString folder = strProjectPath();
    const bool inProject = bItemIsInTheProject();
    QString sourcePath, sourceName, smallPath, smallName;
    {
        // Copies the four strings under one lock. The copies feed the file work below and are also
        // the values the undo step puts back.
        std::lock_guard<std::mutex> lock(recordMutex());
        sourcePath = m_strSourceImagePath;
        sourceName = m_strSourceImageName;
        smallPath = m_strSmallImagePath;
        smallName = m_strSmallImageName;
    }
    // Decided by name, not path. When the names are equal one file is written and both keys get
    // its name, so the next save finds them equal again.
    const bool same = sourceName == smallName;

    const QString name = QStringLiteral("SourceImage%1").arg(n);
    const bool sourceSaved = saveMediaFile(sourcePath, folder, name, QStringLiteral("SourceImage"), method);
    QString newSourceName = sourceName, newSourcePath = sourcePath;
    // On failure the key is left out and the item keeps its old name and path.
    if (sourceSaved) {
        newSourceName = name;
        // An item outside the project takes the new name but keeps its path to the original file.
        // One inside keeps its path's folder and changes only the last component.
        if (inProject)
            newSourcePath = siblingPath(sourcePath, name);
        coder.encodeString(QStringLiteral("IPI_SourceImageName"), name);
    }

    QString small = name;
    // Without a small file of its own, the small entry shares the photo's name and its success or
    // failure.
    bool smallSaved = sourceSaved;
    if (!same) {
        small = QStringLiteral("SmallImage%1").arg(n);
        smallSaved = saveMediaFile(smallPath, folder, small, QStringLiteral("SmallImage"), method);
    }
    QString newSmallName = smallName, newSmallPath = smallPath;
    if (smallSaved) {
        newSmallName = small;
        if (inProject)
            newSmallPath = siblingPath(smallPath, small);
        coder.encodeString(QStringLiteral("IPI_SmallImageName"), small);
    }

    {
        std::lock_guard<std::mutex> lock(recordMutex());
        m_strSourceImageName = newSourceName;
        m_strSourceImagePath = newSourcePath;
        m_strSmallImageName = newSmallName;
        m_strSmallImagePath = newSmallPath;
    }
    // A weak pointer keeps the undo step from prolonging the item's life; if the item is gone by
    // then, the step does nothing.
    std::weak_ptr<PhotoLineItem> weak = weak_from_this();
    MediaSaveSession::recordUndo([weak, sourcePath, sourceName, smallPath, smallName] {
        if (const auto item = std::static_pointer_cast<PhotoLineItemImage>(weak.lock())) {
            std::lock_guard<std::mutex> lock(item->recordMutex());
            item->m_strSourceImagePath = sourcePath;
            item->m_strSourceImageName = sourceName;
            item->m_strSmallImagePath = smallPath;
            item->m_strSmallImageName = smallName;
        }
    });

    encodeFilter(coder, QStringLiteral("IPI_FilterItem"), QStringLiteral("IPI_Filter"));
}
