/*
 * Makes and checks the temporary folders and answers the default output folders. A scratch request
 * runs from temporaryBase through perUserTemporaryFolder, which checks owner and mode, to
 * processTemporaryFolder, which keeps one ScratchFolder, and on to tempFileDirectory, which adds a
 * folder for the prefix. A refusal is an empty string that each later step passes on. The base
 * path and the process's folder are shared state, each behind its own mutex. Deletions by path go
 * through removeItemNoFollow.
 */
#include "model/FileManagerExtention.h"

#include "model/Globals.h"
#include "model/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace FileManagerExtention {

namespace {

std::mutex& baseMutex()
{
    static std::mutex m;
    return m;
}

// Touched only with baseMutex held. Empty means no override, so the system's folder is used.
QString& baseOverride()
{
    static QString base;
    return base;
}

// This process's folder; remade when the base changes.
struct ProcessFolder {
    std::mutex mutex;
    std::unique_ptr<ScratchFolder> folder;
};

ProcessFolder& processFolder()
{
    static ProcessFolder p;
    return p;
}

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

QString randomName(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    // The array's size counts its closing zero byte, hence the minus 1 below; bounded excludes its
    // upper limit, so the index stays within the 62 characters.
    s.reserve(length);
    for (int i = 0; i < length; ++i)
        s.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]));
    return s;
}

bool validPrefix(const QString& prefix)
{
    // A prefix becomes a single path component, so a slash or a dot name would lead out of the
    // process's folder, and a zero character would cut the native path short. An empty prefix
    // passes and stands for the process's folder itself.
    return !prefix.contains(QLatin1Char('/')) && prefix != QLatin1String(".") && prefix != QLatin1String("..")
           && !prefix.contains(QChar(0));
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // FTW_PHYS: links are reported as links and removed as such, never followed.
    ::remove(path);
    // Zero keeps the walk going, so one entry that cannot be removed does not spare the rest.
    // removeItemNoFollow finds out afterwards whether anything is left.
    return 0;
}

// The user's folder of a standard location / bundle identifier, made, links resolved.
QString userFolder(QStandardPaths::StandardLocation location, const char* fallback)
{
    QString root = QStandardPaths::writableLocation(location);
    if (root.isEmpty())
        root = QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
    const QString path = root + QLatin1Char('/') + bundleIdentifier();
    createDirectoryAtPathIfCan(path);
    // The canonical path is empty when the folder does not exist, for instance because making it
    // failed; the plain path is answered then.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

QString temporaryBase()
{
    std::lock_guard lock(baseMutex());
    return baseOverride().isEmpty() ? QDir::tempPath() : baseOverride();
}

void setTemporaryBase(const QString& path)
{
    {
        std::lock_guard lock(baseMutex());
        // Setting the same base again keeps the current process folder and its files.
        if (baseOverride() == path)
            return;
        baseOverride() = path;
    }
    // Runs after the base lock is released, so the two mutexes are not nested here. The next
    // request makes a folder under the new base.
    releaseProcessTemporaryFolder();
}

QString perUserTemporaryFolder(QString* error)
{
    const uid_t uid = ::getuid();
    const QString path = temporaryBase() + QLatin1Char('/') + bundleIdentifier() + QLatin1Char('-')
                         + QString::number(uid);
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no error yet: the checks below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, QStringLiteral("cannot make the temporary folder %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    // Opened without following a link, so a planted link (or a file) under our name is refused.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setError(error, QStringLiteral("the temporary folder %1 is a symbolic link or not a folder").arg(path));
        return {};
    }
    struct stat st {};
    // Owner and mode are read and changed through the descriptor, not the path, so they concern
    // the very folder that was opened even if the name is replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        setError(error, QStringLiteral("cannot inspect the temporary folder %1").arg(path));
    else if (st.st_uid != uid) {
        setError(error, QStringLiteral("the temporary folder %1 belongs to another user").arg(path));
        // Any permission for group or others triggers the change: 0755 & 077 is 055, so the mode
        // is set to 0700, while 0700 & 077 is 0 and is left alone.
        ok = false;
    } else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        setError(error, QStringLiteral("cannot make the temporary folder %1 private").arg(path));
        ok = false;
    }
    ::close(fd);
    return ok ? path : QString();
}

QString processTemporaryFolder(QString* error)
{
    const QString root = perUserTemporaryFolder(error);
    if (root.isEmpty())
        return {};
    ProcessFolder& p = processFolder();
    std::lock_guard lock(p.mutex);
    // The folder is reused only while the per-user root is the same and a real folder is still
    // there. isDirectoryAtPath follows links, so the separate link test is needed.
    if (p.folder && p.folder->perUserFolder() == root && isDirectoryAtPath(p.folder->path())
        && !isSymbolicLinkFileAtPath(p.folder->path()))
        return p.folder->path();
    p.folder.reset();
    p.folder = ScratchFolder::create(root, error);
    return p.folder ? p.folder->path() : QString();
}

void releaseProcessTemporaryFolder()
{
    // Declared outside the locked block so that the old folder object is destroyed after the mutex
    // is released, and other threads do not wait for its clean-up.
    std::unique_ptr<ScratchFolder> old;
    {
        ProcessFolder& p = processFolder();
        std::lock_guard lock(p.mutex);
        old = std::move(p.folder);
    }
}

void createDirectoryAtPathIfCan(const QString& path)
{
    if (path.isEmpty())
        return;
    // lstat also sees a link whose target is missing, so such a link counts as something there.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return; // something is there already: leave it alone
    QDir().mkpath(path);
}

QString tempFileDirectory(const QString& prefix)
{
    if (!validPrefix(prefix))
        return {};
    const QString root = processTemporaryFolder();
    if (root.isEmpty())
        return {};
    const QString folder = prefix.isEmpty() ? root : root + QLatin1Char('/') + prefix;
    createDirectoryAtPathIfCan(folder);
    // The step above ignores errors and leaves an existing file or link in place, so the outcome
    // has to be checked here.
    return isDirectoryAtPath(folder) && !isSymbolicLinkFileAtPath(folder) ? folder : QString();
}

QString createTempFile(const QString& prefix, const QString& extension)
{
    const QString folder = tempFileDirectory(prefix);
    if (folder.isEmpty() || extension.contains(QLatin1Char('/')))
        return {};
    // O_EXCL makes the test for a free name and the creation one step. Only a taken name is worth
    // another try; another error, such as a full disk, ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // With prefix "wave" and extension "wav" the name is "wave", 12 random characters and
        // ".wav"; the extension is passed without its dot.
        QString path = folder + QLatin1Char('/') + prefix + randomName(12);
        if (!extension.isEmpty())
            path += QLatin1Char('.') + extension;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

QString tempFilePath(const QString& prefix)
{
    // The folder is private to the user, so a random name of our own that is free now stays
    // free for the caller; nothing is created at the path.
    const QString folder = tempFileDirectory(prefix);
    if (folder.isEmpty())
        return {};
    struct stat st {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = folder + QLatin1Char('/') + prefix + randomName(12);
        // Only ENOENT means the name is free; another lstat failure says nothing about it, so a
        // new name is tried.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT)
            return path;
    }
    return {};
}

void removeTempFile(const QString& prefix)
{
    // An empty prefix would name the process's folder itself and delete it whole; removeTempFiles
    // is the call that empties that folder and keeps it.
    if (!validPrefix(prefix) || prefix.isEmpty())
        return;
    const QString root = processTemporaryFolder();
    if (!root.isEmpty())
        removeItemNoFollow(root + QLatin1Char('/') + prefix);
}

void removeTempFiles()
{
    const QString root = processTemporaryFolder();
    if (root.isEmpty())
        return;
    // Hidden and System bring in dot files, sockets and broken links, which a plain listing leaves
    // out.
    const QStringList entries = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    for (const QString& name : entries)
        removeItemNoFollow(root + QLatin1Char('/') + name);
}

bool removeItemNoFollow(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Nothing at the path already counts as success.
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    // FTW_DEPTH visits the contents before their folder, since a folder must be empty to be
    // removed, and FTW_MOUNT keeps the walk on one file system. A link to a folder is not a
    // directory to lstat, so it takes the unlink branch and its target stays.
    if (S_ISDIR(st.st_mode))
        ::nftw(native.constData(), removeEntry, 32, FTW_PHYS | FTW_DEPTH | FTW_MOUNT);
    else
        ::unlink(native.constData());
    // The results of the removal calls are ignored; this last look decides the answer.
    return ::lstat(native.constData(), &st) != 0 && errno == ENOENT;
}

bool isDirectoryAtPath(const QString& path)
{
    // stat follows links, so a link to a folder answers true.
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSymbolicLinkFileAtPath(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

void prepareForCreateFilePath(const QString& path)
{
    if (path.isEmpty())
        return;
    // A folder at the path goes with its whole content, so callers must pass the path of the file
    // to be written, not its folder.
    removeItemNoFollow(path);
    createDirectoryAtPathIfCan(QFileInfo(path).absolutePath());
}

QString defaultOutputPath()
{
    return userFolder(QStandardPaths::MoviesLocation, "Movies");
}
QString defaultOutputVideoPath()
{
    return defaultOutputPath();
}
QString defaultSaveDocumentPath()
{
    return defaultOutputPath();
}
QString defaultOutputMusicPath()
{
    return userFolder(QStandardPaths::MusicLocation, "Music");
}
QString defaultOutputScreenshotPath()
{
    return userFolder(QStandardPaths::PicturesLocation, "Pictures");
}
QString defaultRecordPath()
{
    return defaultOutputPath() + QStringLiteral("/RecordWavePath.mov");
}

QString projectPath()
{
    const QString path = defaultSaveDocumentPath() + QStringLiteral("/project");
    createDirectoryAtPathIfCan(path);
    return path;
}

QString libraryPath()
{
    const QString path = defaultSaveDocumentPath() + QStringLiteral("/library");
    createDirectoryAtPathIfCan(path);
    return path;
}

void removeAllRecordFiles()
{
    tempFileDirectory(QStringLiteral("defaultRecordPath"));
}

QString fullPathWithNumberIncreaseIfExist(const QString& path)
{
    QFileInfo info(path);
    QString candidate = path;
    QString extension = info.suffix();
    if (extension.isEmpty()) {
        extension = QStringLiteral("mov");
        candidate = path + QStringLiteral(".mov");
    }
    const QString folder = info.path();
    const QString name = QFileInfo(candidate).completeBaseName();
    struct stat st {};
    // Each candidate is built from the first name, so numbers do not pile up: with "clip.mov" and
    // "clip1.mov" taken, the answer is "clip2.mov". Only the last suffix is split off, so
    // "my.clip.mov" leads to "my.clip1.mov". A broken link counts as taken.
    for (int n = 1; ::lstat(QFile::encodeName(candidate).constData(), &st) == 0; ++n)
        candidate = folder + QLatin1Char('/') + name + QString::number(n) + QLatin1Char('.') + extension;
    return candidate;
}

QString applicationSupportPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
           + bundleIdentifier();
}

} // namespace FileManagerExtention
