#include "library/record/RecordFileNames.h"

#include "foundation/FileManager.h"

#include <QDir>
#include <QFileInfo>

namespace RecordFileNames {

namespace {

// Whether anything, even a dangling link, holds the path.
bool taken(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Far more than any folder of recordings holds; stops a hostile folder from spinning us forever.
constexpr int kMaxNumbered = 100000;

} // namespace

QString voiceoverStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
QString cameraStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

QString freePath(const QString& folder, const QString& base, const QStringList& extensions)
{
    const QDir dir(folder);
    const QStringList exts = extensions.isEmpty() ? QStringList{QString()} : extensions;
    auto pathFor = [&](const QString& stem, const QString& ext) {
        return dir.filePath(ext.isEmpty() ? stem : stem + QLatin1Char('.') + ext);
    };
    auto isFree = [&](const QString& stem) {
        for (const QString& ext : exts)
            if (taken(pathFor(stem, ext)))
                return false;
        return true;
    };
    const QString first = exts.first();
    if (isFree(base))
        return pathFor(base, first);
    for (int n = 0; n < kMaxNumbered; ++n) {
        const QString stem = QStringLiteral("%1_%2").arg(base).arg(n);
        if (isFree(stem))
            return pathFor(stem, first);
    }
    return {};
}

QString freePath(const QString& folder, const QString& base, const QString& extension)
{
    return freePath(folder, base, QStringList{extension});
}

QString fileRecording(const QString& recordingPath, const QString& folder, QString* error)
{
    const QFileInfo source(recordingPath);
    if (!source.isFile()) {
        if (error)
            *error = QStringLiteral("The recording \"%1\" does not exist.").arg(recordingPath);
        return {};
    }
    const QString base = source.completeBaseName();
    const QString ext = source.suffix();
    QString lastError;
    // A name can be taken between the check and the link; the link refuses it then and the next
    // free name is tried.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString target = freePath(folder, base, ext);
        if (target.isEmpty())
            break;
        if (FileManager::linkOrCopyItem(recordingPath, target, &lastError))
            return target;
        if (!taken(target))
            break; // a real failure, not a race for the name
    }
    if (error)
        *error = lastError.isEmpty() ? QStringLiteral("No free name for the recording in \"%1\".").arg(folder)
                                     : lastError;
    return {};
}

} // namespace RecordFileNames
