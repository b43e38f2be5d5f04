/*
 * Turns the enabling flags into a list of media folders and decides which paths stay hidden. Flags
 * and excluded folders are process-wide values in function-local statics, and the public functions
 * reach them under one mutex. sources() combines the flags with the standard locations, while
 * isExcluded() asks excludedFolders(), which derives a default until a list has been set.
 */
#include "wendle/Wendle.h"

#include "foundation/Bundle.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {

// Declared in the parameter order of the enabling call, which fills it by position; as every
// member is a bool, a swapped pair would compile unnoticed.
struct Flags {
    bool photoIPhoto = true, videoIPhoto = true, photoPhotoBooth = true, videoPhotoBooth = false;
    bool videoIMovie = false, videoMovieFoler = false, audioITunes = true, videoITunes = true;
};

QMutex& mutex()
{
    static QMutex m;
    return m;
}

Flags& flags()
{
    static Flags f;
    return f;
}

QStringList& excluded()
{
    static QStringList list;
    return list;
}

// Tells an empty list that was set, which hides nothing, from no list at all, which hides the
// default folder.
bool& excludedSet()
{
    static bool set = false;
    return set;
}

QString resolved(const QString& path)
{
    // canonicalFilePath() follows links but returns an empty string when the path does not exist;
    // such a path is only made absolute.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? QDir(path).absolutePath() : canonical);
}

QString folder(QStandardPaths::StandardLocation location)
{
    const QStringList paths = QStandardPaths::standardLocations(location);
    return paths.isEmpty() ? QString() : paths.first();
}

WendleSource make(const QString& group, const QString& path, QSet<QString> kinds)
{
    return WendleSource{group, QFileInfo(path).fileName(), path, std::move(kinds)};
}

} // namespace

void Wendle::enableFucntionOfPhoto_iPhoto(bool photoIPhoto, bool videoIPhoto, bool photoPhotoBooth,
                                          bool videoPhotoBooth, bool videoIMovie, bool videoMovieFoler,
                                          bool audioITunes, bool videoITunes)
{
    QMutexLocker lock(&mutex());
    flags() = Flags{photoIPhoto, videoIPhoto,     photoPhotoBooth, videoPhotoBooth,
                    videoIMovie, videoMovieFoler, audioITunes,     videoITunes};
}

std::vector<WendleSource> Wendle::sources()
{
    Flags f;
    {
        QMutexLocker lock(&mutex());
        f = flags();
    }
    std::vector<WendleSource> out;
    QSet<QString> pictureKinds;
    if (f.photoIPhoto || f.photoPhotoBooth)
        pictureKinds.insert(QStringLiteral("image"));
    if (f.videoIPhoto || f.videoPhotoBooth)
        pictureKinds.insert(QStringLiteral("video"));
    const QString pictures = folder(QStandardPaths::PicturesLocation);
    if (!pictureKinds.isEmpty() && !pictures.isEmpty())
        out.push_back(make(QStringLiteral("Photos"), pictures, pictureKinds));
    const QString music = folder(QStandardPaths::MusicLocation);
    if (f.audioITunes && !music.isEmpty())
        out.push_back(make(QStringLiteral("Music"), music, {QStringLiteral("audio")}));
    const QString movies = folder(QStandardPaths::MoviesLocation);
    if ((f.videoITunes || f.videoIMovie || f.videoMovieFoler) && !movies.isEmpty())
        out.push_back(make(QStringLiteral("Movies"), movies, {QStringLiteral("video")}));
    return out;
}

QStringList Wendle::excludedFolders()
{
    QMutexLocker lock(&mutex());
    if (excludedSet())
        return excluded();
    const QString movies = folder(QStandardPaths::MoviesLocation);
    if (movies.isEmpty())
        return {};
    // The Movies folder is resolved before the identifier is appended, because the data folder may
    // not exist yet and its links could then not be followed.
    return {QDir(resolved(movies)).filePath(Bundle::bundleIdentifier())};
}

void Wendle::setExcludedFolders(const QStringList& folders)
{
    QMutexLocker lock(&mutex());
    excluded() = folders;
    excludedSet() = true;
}

bool Wendle::isExcluded(const QString& path)
{
    // No lock is held here: excludedFolders() takes the mutex, which is not recursive.
    const QString p = resolved(path);
    for (const QString& folder : excludedFolders()) {
        const QString e = resolved(folder);
        if (e.isEmpty())
            continue;
        // The added slash keeps the match to whole folder names: "/v/app" covers "/v/app/a.mov"
        // but not "/v/app2".
        if (p == e || p.startsWith(e + QLatin1Char('/')))
            return true;
    }
    return false;
}
