/*
 * Names export results, checks their destination, and moves them in with calls that fail on a
 * taken name. A file goes through stageMove, which readies it on the destination's file system,
 * then commitMove, which gives it its name; a folder is renamed, or copied under a hidden name and
 * then renamed. PlacedResult sits on top: place() moves the old result aside and the new one in,
 * and keep() or the destructor settles which of them survives. The low-level helpers leave their
 * reason in errno, so it has to be read before another call changes it.
 */
#include "export/ExportFiles.h"

#include "model/FileManagerExtention.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <cmath>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// lstat looks at the link itself, so a dangling symlink counts as something being there.
bool existsNoFollow(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Takes the destination's folder, since the destination file need not exist yet. If either cannot
// be examined the answer is false, which sends stageMove down the copying path.
bool sameFileSystem(const QString& file, const QString& folder)
{
    struct stat a {
    }, b{};
    if (::stat(QFile::encodeName(file).constData(), &a) != 0)
        return false;
    if (::stat(QFile::encodeName(folder).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev;
}

QString randomSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

// A hidden name beside the path: ".<name>.<tag>-<random>".
QString hiddenSibling(const QString& path, const char* tag)
{
    const QFileInfo info(path);
    // The three-argument arg() fills all places in one pass, so a "%2" inside the file name stays
    // as it is. Staying in the same folder lets the later rename work without crossing file
    // systems.
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2-%3").arg(info.fileName(), QLatin1String(tag), randomSuffix()));
}

// An unnamed file in the folder; -1 where the file system has none.
int openUnnamed(const QString& folder, mode_t mode)
{
#ifdef O_TMPFILE
    // O_EXCL is left out because with O_TMPFILE it would forbid linkUnnamed from naming the file
    // later.
    return ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    (void)folder;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Copies the file into the open file and syncs it; false with errno set on failure.
bool copyInto(int in, int out)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write() may take fewer bytes than asked, so the rest is sent from where it stopped:
        // 65536 read and 40000 written leaves 25536 for the next round.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
    // Delayed write errors can surface only here. The source is deleted once the copy has its
    // name, so success has to mean that the data was stored.
    return ::fsync(out) == 0;
}

// Gives an unnamed file a name; fails when something is already there.
bool linkUnnamed(int fd, const QString& to, int* err)
{
    const QByteArray dst = QFile::encodeName(to);
    // linkat follows this /proc entry to the open file itself, and it fails with EEXIST when the
    // new name is taken.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, dst.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    *err = errno;
    if (*err == ENOENT) {
        // No /proc: the direct form (it needs a privilege most users lack).
        if (::linkat(fd, "", AT_FDCWD, dst.constData(), AT_EMPTY_PATH) == 0)
            return true;
        *err = errno;
    }
    return false;
}

// Renames without replacing (folders too); a file system without such renames gets a hard link
// for files. errno is set on failure.
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray src = QFile::encodeName(from), dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Saved because the lstat below can overwrite errno; callers need the rename's own reason,
    // such as EEXIST or EXDEV.
    const int err = errno;
    struct stat st {};
    if ((err == EINVAL || err == ENOSYS || err == ENOTSUP) && ::lstat(src.constData(), &st) == 0
        && !S_ISDIR(st.st_mode)) {
        // link also refuses a taken name, so the no-replace rule holds on this path too. Folders
        // cannot be hard linked, hence the test above.
        if (::link(src.constData(), dst.constData()) != 0)
            return false;
        ::unlink(src.constData());
        return true;
    }
    errno = err;
    return false;
}

} // namespace

namespace ExportFiles {

// The answer holds only for the moment of the check, so whoever uses the name must still move
// without replacing.
QString freeNumberedPath(const QString& path)
{
    if (!existsNoFollow(path))
        return path;
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    // "trip.dvdmedia" -> "trip" and "dvdmedia"; a leading dot is part of the name.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The extension keeps its dot: "a.tar.gz" splits into "a.tar" and ".gz" and is tried as
    // "a.tar_1.gz", while ".profile" is tried as ".profile_1".
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    const QDir dir = info.absoluteDir();
    for (int n = 1;; ++n) {
        const QString candidate = dir.filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extension));
        if (!existsNoFollow(candidate))
            return candidate;
    }
}

QString movieOutputPath(const QString& folder, const QString& name)
{
    // Taking the last component keeps the result inside the folder: "../x/clip.mp4" gives
    // "clip.mp4", while "x/" gives an empty name and so an empty path.
    const QString fileName = QFileInfo(name.trimmed()).fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return {};
    // "clip.mp4" -> "clip"; a leading dot is part of the name, not an extension.
    QString base = fileName;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
    return freeNumberedPath(QDir(folder).filePath(base + QStringLiteral(".mov")));
}

bool checkWritableFolder(const QString& folder, QString* error)
{
    struct stat st {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0) {
        setError(error, QStringLiteral("The folder %1 does not exist").arg(folder));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        setError(error, QStringLiteral("%1 is not a folder").arg(folder));
        return false;
    }
    int fd = openUnnamed(folder, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    const QString probe = QDir(folder).filePath(QStringLiteral(".probe-%1").arg(randomSuffix()));
    const QByteArray native = QFile::encodeName(probe);
    // O_EXCL makes the open fail rather than use an existing file, so the unlink below removes the
    // probe made here and not somebody's file.
    fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, QStringLiteral("The folder %1 cannot be written: %2").arg(folder, errnoText(errno)));
        return false;
    }
    ::close(fd);
    ::unlink(native.constData());
    return true;
}

bool checkFreeSpace(const QString& folder, double bytes, QString* error)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) {
        setError(error, QStringLiteral("The free space of %1 cannot be read: %2").arg(folder, errnoText(errno)));
        return false;
    }
    // f_bavail leaves out the blocks reserved for privileged users. Both factors become double
    // first, so the product cannot wrap around as an integer would.
    const double free = double(fs.f_bavail) * double(fs.f_frsize);
    if (!(bytes > free))
        return true;
    // Free space is rounded down and the need up, so a shortfall never shows two equal numbers:
    // 1.5 MB free against 1.6 MB needed reads as 1 and 2.
    setError(error, QStringLiteral("The disk of %1 has %2 MB free; the export needs about %3 MB")
                        .arg(folder)
                        .arg(qint64(free / 1e6))
                        .arg(qint64(std::ceil(bytes / 1e6))));
    return false;
}

StagedFile::~StagedFile()
{
    reset();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : source_(std::move(other.source_)), fd_(other.fd_), partPath_(std::move(other.partPath_))
{
    // Without this both objects would close the same descriptor. Once emptied, the other object's
    // destructor has nothing to discard.
    other.fd_ = -1;
    other.source_.clear();
    other.partPath_.clear();
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept
{
    if (this != &other) {
        // A copy already held here is discarded first, or its descriptor or part file would be
        // left behind.
        reset();
        source_ = std::move(other.source_);
        fd_ = other.fd_;
        partPath_ = std::move(other.partPath_);
        other.fd_ = -1;
        other.source_.clear();
        other.partPath_.clear();
    }
    return *this;
}

// Discards the staged copy but not the source: closing an unnamed file that was never linked frees
// it, a part file is unlinked, and source_ is merely forgotten.
void StagedFile::reset()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!partPath_.isEmpty())
        ::unlink(QFile::encodeName(partPath_).constData());
    fd_ = -1;
    partPath_.clear();
    source_.clear();
}

// Failure is told by an invalid result. On one file system this only records the source's path;
// otherwise the whole copy is made here, leaving commitMove just a link or a rename.
StagedFile stageMove(const QString& from, const QString& to, QString* error)
{
    StagedFile staged;
    const QString folder = QFileInfo(to).absolutePath();
    if (!QFileInfo(from).isFile()) {
        setError(error, QStringLiteral("nothing to move at %1").arg(from));
        return staged;
    }
    if (!QFileInfo(folder).isDir()) {
        setError(error, QStringLiteral("no folder %1").arg(folder));
        return staged;
    }
    if (sameFileSystem(from, folder)) {
        staged.source_ = from;
        return staged;
    }
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(from, errnoText(errno)));
        return staged;
    }
    int out = openUnnamed(folder, 0644);
    QString part;
    if (out < 0) {
        // No unnamed files here: a hidden part file, removed again on failure.
        part = hiddenSibling(to, "part");
        out = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (out < 0) {
            setError(error, QStringLiteral("cannot create %1: %2").arg(part, errnoText(errno)));
            ::close(in);
            return staged;
        }
    }
    const bool ok = copyInto(in, out);
    // Kept now because the close calls below can change errno.
    const int err = errno;
    ::close(in);
    if (part.isEmpty()) {
        // The descriptor stays open, as it is the only hold on an unnamed file. A failed copy is
        // recorded too, so that the reset() below cleans up either kind.
        staged.fd_ = out;
    } else {
        ::close(out);
        staged.partPath_ = part;
    }
    if (!ok) {
        staged.reset();
        setError(error, QStringLiteral("%1 could not be written: %2").arg(to, errnoText(err)));
    }
    return staged;
}

// On failure the staged file is kept, so the caller can commit it again under another name or let
// it be discarded.
bool commitMove(StagedFile& staged, const QString& to, QString* error)
{
    if (!staged.isValid()) {
        setError(error, QStringLiteral("nothing to move to %1").arg(to));
        return false;
    }
    int err = 0;
    bool ok = false;
    if (staged.fd_ >= 0) {
        ok = linkUnnamed(staged.fd_, to, &err);
    } else {
        const QString& from = staged.partPath_.isEmpty() ? staged.source_ : staged.partPath_;
        ok = renameNoReplace(from, to);
        err = errno;
        // The part file goes by its final name now, so the old name must not be left for reset()
        // to unlink.
        if (ok)
            staged.partPath_.clear();
    }
    if (ok) {
        staged.reset(); // the file has its name now: closing it keeps it
        return true;
    }
    if (err == EEXIST)
        setError(error, QStringLiteral("a file is already at %1").arg(to));
    else
        setError(error, QStringLiteral("cannot move to %1: %2").arg(to, errnoText(err)));
    return false;
}

bool moveWithoutReplacing(const QString& from, const QString& to, QString* error)
{
    StagedFile staged = stageMove(from, to, error);
    if (!staged.isValid())
        return false;
    // Asked before commitMove, which empties staged. True means the source itself gets renamed and
    // leaves nothing behind; after a copy the source is removed, but only once the copy has its
    // name.
    const bool renamed = staged.visiblePath() == from;
    if (!commitMove(staged, to, error))
        return false;
    if (!renamed)
        ::unlink(QFile::encodeName(from).constData());
    return true;
}

bool moveItemWithoutReplacing(const QString& from, const QString& to, QString* error)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(from).constData(), &st) != 0) {
        setError(error, QStringLiteral("%1 was not written").arg(from));
        return false;
    }
    if (!S_ISDIR(st.st_mode))
        return moveWithoutReplacing(from, to, error);
    if (renameNoReplace(from, to))
        return true;
    // EXDEV alone says that the rename would cross file systems, where copying helps; any other
    // error ends the move.
    if (errno != EXDEV) {
        setError(error, errno == EEXIST ? QStringLiteral("something is already at %1").arg(to)
                                        : QStringLiteral("cannot move to %1: %2").arg(to, errnoText(errno)));
        return false;
    }
    // Another file system: a hidden copy, renamed into place once it is complete.
    namespace fs = std::filesystem;
    const QString part = hiddenSibling(to, "part");
    std::error_code ec;
    // copy_symlinks copies links as links instead of what they point to. File system errors arrive
    // in ec rather than as exceptions, so the part can be removed below.
    fs::copy(fs::path(QFile::encodeName(from).toStdString()), fs::path(QFile::encodeName(part).toStdString()),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec || !renameNoReplace(part, to)) {
        // Worked out before the part is removed, since the removal can change errno.
        const QString reason = ec ? QString::fromStdString(ec.message()) : errnoText(errno);
        FileManagerExtention::removeItemNoFollow(part);
        setError(error, QStringLiteral("%1 could not be written: %2").arg(to, reason));
        return false;
    }
    // The source goes last, when the complete copy already stands at its final name.
    FileManagerExtention::removeItemNoFollow(from);
    return true;
}

PlacedResult::~PlacedResult()
{
    if (!kept_)
        undo();
}

bool PlacedResult::place(const QString& from, const QString& to, bool replace, QString* error, const MoveFunction& move)
{
    // path_ and backup_ describe a single result; a second one would overwrite what undo() needs
    // to restore the first.
    if (!path_.isEmpty()) {
        setError(error, QStringLiteral("a result is placed already"));
        return false;
    }
    if (!replace) {
        // A name taken meanwhile is passed over; a failure for another reason ends it.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = freeNumberedPath(to);
            if (move(from, candidate, error)) {
                path_ = candidate;
                return true;
            }
            // If the candidate exists now, the name was taken between check and move and the next
            // free one is tried: trip.mov taken meanwhile leads to trip_1.mov. If it does not, the
            // move failed for its own reason and repeating it would not help.
            if (!existsNoFollow(candidate))
                return false;
        }
        return false;
    }
    QString backup;
    if (existsNoFollow(to)) {
        backup = hiddenSibling(to, "old");
        if (!renameNoReplace(to, backup)) {
            setError(error, QStringLiteral("%1 could not be moved aside: %2").arg(to, errnoText(errno)));
            return false;
        }
    }
    if (!move(from, to, error)) {
        // The move leaves nothing at the name on failure: the old result goes back.
        if (!backup.isEmpty() && !renameNoReplace(backup, to))
            setError(error, (error ? *error + QStringLiteral("; ") : QString())
                                + QStringLiteral("the previous result is kept as %1").arg(backup));
        return false;
    }
    // Recorded only on success, so after a failed place() the destructor finds an empty path_ and
    // undoes nothing.
    path_ = to;
    backup_ = backup;
    return true;
}

// Call it after place(): kept_ is never cleared, so a result placed later on this object would
// stay even without another keep().
void PlacedResult::keep()
{
    kept_ = true;
    if (!backup_.isEmpty())
        FileManagerExtention::removeItemNoFollow(backup_);
    backup_.clear();
}

void PlacedResult::undo()
{
    if (path_.isEmpty())
        return;
    // The new result has to go first, because renameNoReplace refuses a taken name. It is removed,
    // not returned to where it came from.
    FileManagerExtention::removeItemNoFollow(path_);
    if (!backup_.isEmpty())
        renameNoReplace(backup_, path_);
    path_.clear();
    backup_.clear();
}

} // namespace ExportFiles
