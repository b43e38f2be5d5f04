/*
 * Gives each process a private scratch folder and clears away those that dead processes left
 * behind. Liveness is judged by flock alone: every folder has a lock file beside it that its owner
 * keeps locked, and a sweep removes a folder when that lock can be taken. Both create and
 * removeStaleFolders hold one further lock for the whole per-user folder while they work, so
 * sweeping and making never interleave between processes. The lock file must appear before its
 * folder and vanish after it.
 */
#include "model/ScratchFolder.h"

#include "model/FileManagerExtention.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("process-");
const QString kLockSuffix = QStringLiteral(".lock");
// Held while folders are swept or made, so a folder is never taken for stale between the
// moment its lock file appears and the moment its owner locks it.
const char* const kSweepLock = ".sweep.lock";

// Reads errno, so it has to be called before any other system call can change it.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The per-user folder's sweep lock, held until the object goes.
class SweepLock {
public:
    explicit SweepLock(const QString& folder)
    {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kSweepLock));
        fd_ = ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            // Blocks until another process finishes its sweep; a signal can interrupt the wait,
            // which is then resumed.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
        }
    }
    ~SweepLock()
    {
        // Closing the descriptor also releases the flock, so no explicit unlock is needed.
        if (fd_ >= 0)
            ::close(fd_);
    }
    SweepLock(const SweepLock&) = delete;
    SweepLock& operator=(const SweepLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool existsNoFollow(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A lock file that can be locked belongs to no running process.
bool lockIsFree(const QString& lockPath)
{
    // A lock file that cannot be opened is reported as not free, so its folder is kept. flock
    // conflicts between separate opens even within one process, so a folder this process owns is
    // also seen as busy.
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// With the sweep lock held.
int sweep(const QString& folder)
{
    // The names are gathered before anything is deleted, so the removals cannot disturb the
    // directory listing.
    QStringList names;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name.startsWith(kPrefix))
                names << name;
        }
        ::closedir(dir);
    }
    int removed = 0;
    // A folder and its lock file are both in the list, in no set order, yet count once: the
    // folder's name is passed over while its lock file exists, and finds nothing left if the pair
    // has already gone.
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (name.endsWith(kLockSuffix)) {
            if (!existsNoFollow(path) || !lockIsFree(path))
                continue;
            // "process-12-ab.lock" is cut to "process-12-ab". The folder goes before its lock
            // file, so a sweep that is broken off leaves a free lock for the next one to find.
            FileManagerExtention::removeItemNoFollow(path.chopped(kLockSuffix.size()));
            ::unlink(QFile::encodeName(path).constData());
            ++removed;
        } else if (!existsNoFollow(path + kLockSuffix) && existsNoFollow(path)) {
            // The lock file is made first and removed last: a folder without one is left over.
            FileManagerExtention::removeItemNoFollow(path);
            ++removed;
        }
    }
    return removed;
}

} // namespace

// Takes over the open, locked descriptor; the destructor closes it.
ScratchFolder::ScratchFolder(QString perUserFolder, QString path, int lockFd)
    : perUserFolder_(std::move(perUserFolder)), path_(std::move(path)), lockFd_(lockFd)
{
}

ScratchFolder::~ScratchFolder()
{
    // The lock stays held until the folder is gone, so a sweep in another process cannot start on
    // it halfway through.
    FileManagerExtention::removeItemNoFollow(path_);
    ::unlink(QFile::encodeName(path_ + kLockSuffix).constData());
    ::close(lockFd_);
}

int ScratchFolder::removeStaleFolders(const QString& perUserFolder)
{
    if (perUserFolder.isEmpty())
        return 0;
    SweepLock lock(perUserFolder);
    return lock.held() ? sweep(perUserFolder) : 0;
}

std::unique_ptr<ScratchFolder> ScratchFolder::create(const QString& perUserFolder, QString* error)
{
    if (perUserFolder.isEmpty()) {
        setError(error, QStringLiteral("no temporary folder"));
        return nullptr;
    }
    SweepLock lock(perUserFolder);
    if (!lock.held()) {
        setError(error, QStringLiteral("cannot lock the temporary folder %1: %2").arg(perUserFolder, errnoText()));
        return nullptr;
    }
    sweep(perUserFolder);
    // A name that is already taken leads to a new random one, at most 20 times; other errors end
    // the attempt at once.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString path = perUserFolder + QLatin1Char('/') + kPrefix + QString::number(::getpid()) + QLatin1Char('-')
                             + QString::number(QRandomGenerator::system()->generate(), 36);
        const QByteArray lockPath = QFile::encodeName(path + kLockSuffix);
        // O_EXCL makes an existing lock file an error, so the lock of another folder is never
        // adopted.
        const int fd = ::open(lockPath.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            setError(error, QStringLiteral("cannot make %1: %2").arg(QFile::decodeName(lockPath), errnoText()));
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
            // Saved first because unlink and close may overwrite errno, which both the retry test
            // and the message need.
            const int err = errno;
            ::unlink(lockPath.constData());
            ::close(fd);
            if (err == EEXIST)
                continue;
            errno = err;
            setError(error, QStringLiteral("cannot make %1: %2").arg(path, errnoText()));
            return nullptr;
        }
        // The constructor is private, so make_unique could not call it. The sweep lock is released
        // on return, when the new folder is already locked.
        return std::unique_ptr<ScratchFolder>(new ScratchFolder(perUserFolder, path, fd));
    }
    setError(error, QStringLiteral("cannot find a free name in %1").arg(perUserFolder));
    return nullptr;
}
