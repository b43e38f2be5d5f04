/*
 * Wraps POSIX calls and turns a failed errno into text for the caller's optional QString.
 * Operations that change the disk refuse an empty path and ask the process-wide fault hook before
 * they change anything. The larger ones build on the smaller: a move across devices runs the copy
 * and then the removal, a failed hard link can fall back to the copy, and a failed copy is cleared
 * away by the removal. Folder trees are handled recursively to a fixed depth, copying by path and
 * removing through open folder descriptors.
 */
#include "foundation/FileManager.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

// Bounds the recursion, which costs stack and, when removing, one open descriptor per level. The
// top folder is depth 0, so a folder at depth 512 is still handled and one at 513 is an error.
constexpr int kMaxDepth = 512;

// The result is a temporary, so its constData() may be used only within the same call expression.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Returns false so that callers can return its result directly. err is a parameter because a
// close() before the report could overwrite errno. The three-argument arg() fills the places in
// one pass, so a "%1" inside a path stays as it is.
bool fail(QString* error, const QString& what, const QString& path, int err)
{
    if (error)
        *error = QStringLiteral("%1 \"%2\": %3").arg(what, path, QString::fromLocal8Bit(std::strerror(err)));
    return false;
}

bool failText(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

struct FaultHookState {
    std::mutex mutex;
    FileManager::FaultHook hook;
};

// A local static is built on first use, so the hook can be reached even while other statics are
// still being initialised.
FaultHookState& faultHookState()
{
    static FaultHookState state;
    return state;
}

// A link whose target is gone still counts as present. After false, st holds nothing usable and
// errno has the reason.
bool lstatPath(const QString& path, struct stat& st)
{
    return ::lstat(native(path).constData(), &st) == 0;
}

// Copies in blocks of 64 KiB, then sets the times. The permission bits of st are narrowed by the
// umask at creation. Unlinking dst after a failure relies on O_EXCL, which ensures that this call
// created the file.
bool copyFileContents(const QString& src, const QString& dst, const struct stat& st, QString* error)
{
    const int in = ::open(native(src).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return fail(error, QStringLiteral("Could not open"), src, errno);
    const int out = ::open(native(dst).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return fail(error, QStringLiteral("Could not create"), dst, err);
    }
    std::vector<char> buf(1 << 16);
    bool ok = true;
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            err = errno;
            break;
        }
        // write() may take less than asked: if it takes 40000 of 65536 bytes, the next round
        // writes the remaining 25536.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                err = errno;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // Set after the last write, because writing moves the modification time on.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    // Some file systems report a failed write only at close. An earlier error is kept, as it is
    // the cause.
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    ::close(in);
    if (!ok) {
        ::unlink(native(dst).constData());
        return fail(error, QStringLiteral("Could not copy to"), dst, err);
    }
    return true;
}

// Copies one entry and calls itself for the names inside a folder. It stops at the first failure
// and leaves what was made so far for copyItem to clear away.
bool copyTree(const QString& src, const QString& dst, int depth, QString* error)
{
    if (depth > kMaxDepth)
        return failText(error, QStringLiteral("Folder tree too deep to copy: \"%1\"").arg(src));
    struct stat st;
    if (!lstatPath(src, st))
        return fail(error, QStringLiteral("Could not read"), src, errno);
    if (S_ISLNK(st.st_mode)) {
        // Some file systems report length 0 for a link, so 4095 bytes are allowed then. readlink()
        // adds no terminating zero, hence the extra byte: a target of 10 bytes gets 11, and index
        // 10 is set to 0.
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 4095) + 1);
        const ssize_t n = ::readlink(native(src).constData(), target.data(), target.size() - 1);
        if (n < 0)
            return fail(error, QStringLiteral("Could not read link"), src, errno);
        target[size_t(n)] = 0;
        if (::symlink(target.data(), native(dst).constData()) != 0)
            return fail(error, QStringLiteral("Could not create link"), dst, errno);
        return true;
    }
    if (S_ISREG(st.st_mode))
        return copyFileContents(src, dst, st, error);
    if (!S_ISDIR(st.st_mode))
        return failText(error, QStringLiteral("Not a file or folder: \"%1\"").arg(src));
    // The owner's rights are added so that entries can be created inside: a source mode of 0555
    // becomes 0755 before the umask.
    if (::mkdir(native(dst).constData(), (st.st_mode & 07777) | S_IRWXU) != 0)
        return fail(error, QStringLiteral("Could not create folder"), dst, errno);
    QString listError;
    const QStringList names = FileManager::contentsOfDirectory(src, &listError);
    if (!listError.isEmpty())
        return failText(error, listError);
    for (const auto& name : names)
        if (!copyTree(src + QLatin1Char('/') + name, dst + QLatin1Char('/') + name, depth + 1, error))
            return false;
    return true;
}

// Empties the folder open as dirFd; every entry is examined without following links.
bool removeContents(int dirFd, const QString& shownPath, int depth, QString* error)
{
    if (depth > kMaxDepth)
        return failText(error, QStringLiteral("Folder tree too deep to remove: \"%1\"").arg(shownPath));
    // closedir() closes the descriptor it works on, while dirFd is still needed for the removals
    // below, so the listing gets a duplicate.
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return fail(error, QStringLiteral("Could not read folder"), shownPath, errno);
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        const int err = errno;
        ::close(listFd);
        return fail(error, QStringLiteral("Could not read folder"), shownPath, err);
    }
    // Entries the listing calls plain files (or links) are unlinked without a look of their own:
    // unlinkat without AT_REMOVEDIR refuses a folder, so a wrong type is an error, never harm.
    std::vector<std::pair<std::string, bool>> names;
    // The names are gathered before the first removal, since changing a folder while it is being
    // read leaves open which entries readdir() returns. An entry of type DT_UNKNOWN is not marked
    // and gets its own look later.
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name, e->d_type != DT_DIR && e->d_type != DT_UNKNOWN);
    }
    ::closedir(dir);
    for (const auto& [name, notFolder] : names) {
        if (notFolder && ::unlinkat(dirFd, name.c_str(), 0) == 0)
            continue;
        const QString childShown = shownPath + QLatin1Char('/') + QFile::decodeName(name.c_str());
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that another process deleted after the listing counts as removed.
            if (errno == ENOENT)
                continue;
            return fail(error, QStringLiteral("Could not read"), childShown, errno);
        }
        if (S_ISDIR(st.st_mode)) {
            // Opened relative to dirFd without following links, so a folder replaced by a link
            // after the check fails to open and cannot lead the removal out of the tree.
            const int childFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0)
                return fail(error, QStringLiteral("Could not open folder"), childShown, errno);
            const bool ok = removeContents(childFd, childShown, depth + 1, error);
            ::close(childFd);
            if (!ok)
                return false;
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
                return fail(error, QStringLiteral("Could not remove folder"), childShown, errno);
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            return fail(error, QStringLiteral("Could not remove"), childShown, errno);
        }
    }
    return true;
}

} // namespace

bool FileManager::fileExists(const QString& path, bool* isDirectory)
{
    struct stat st;
    const bool exists = !path.isEmpty() && ::stat(native(path).constData(), &st) == 0;
    if (isDirectory)
        *isDirectory = exists && S_ISDIR(st.st_mode);
    return exists;
}

bool FileManager::isSymbolicLink(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && lstatPath(path, st) && S_ISLNK(st.st_mode);
}

bool FileManager::linkItem(const QString& src, const QString& dst, QString* error)
{
    if (src.isEmpty() || dst.isEmpty())
        return failText(error, QStringLiteral("Empty path given to link"));
    if (injectedFault(Operation::Link, dst, error))
        return false;
    if (::link(native(src).constData(), native(dst).constData()) != 0)
        return fail(error, QStringLiteral("Could not link \"%1\" to").arg(src), dst, errno);
    return true;
}

// Tries a link only for a regular file. When that fails for whatever reason, an injected Link
// fault included, copyItem takes over and asks the hook again, as Copy.
bool FileManager::linkOrCopyItem(const QString& src, const QString& dst, QString* error)
{
    if (src.isEmpty() || dst.isEmpty())
        return failText(error, QStringLiteral("Empty path given to link"));
    struct stat st;
    if (!lstatPath(src, st))
        return fail(error, QStringLiteral("Could not read"), src, errno);
    if (lstatPath(dst, st))
        return fail(error, QStringLiteral("Could not link to"), dst, EEXIST);
    // The lookup of dst used the same st, so src is read again before its type is tested.
    lstatPath(src, st);
    if (S_ISREG(st.st_mode) && !injectedFault(Operation::Link, dst, nullptr)
        && ::link(native(src).constData(), native(dst).constData()) == 0)
        return true;
    return copyItem(src, dst, error);
}

// dst is checked before anything is made, so that the removal after a failed copy is aimed at this
// call's own partial result. That removal gets a null error, which keeps the copy's text for the
// caller.
bool FileManager::copyItem(const QString& src, const QString& dst, QString* error)
{
    if (src.isEmpty() || dst.isEmpty())
        return failText(error, QStringLiteral("Empty path given to copy"));
    if (injectedFault(Operation::Copy, dst, error))
        return false;
    struct stat st;
    if (lstatPath(dst, st))
        return fail(error, QStringLiteral("Could not copy to"), dst, EEXIST);
    if (!copyTree(src, dst, 0, error)) {
        // Leave nothing half-made behind.
        if (lstatPath(dst, st))
            removeItem(dst, nullptr);
        return false;
    }
    return true;
}

bool FileManager::moveItem(const QString& src, const QString& dst, QString* error)
{
    if (src.isEmpty() || dst.isEmpty())
        return failText(error, QStringLiteral("Empty path given to move"));
    if (injectedFault(Operation::Move, dst, error))
        return false;
    struct stat st;
    if (!lstatPath(src, st))
        return fail(error, QStringLiteral("Could not move"), src, errno);
    if (lstatPath(dst, st))
        return fail(error, QStringLiteral("Could not move to"), dst, EEXIST);
    if (::rename(native(src).constData(), native(dst).constData()) == 0)
        return true;
    // EXDEV means that src and dst lie on different file systems. The copy must be complete before
    // src is removed; when the removal fails, the result is false although dst holds the full
    // copy. The hook sees Move, Copy and Remove in turn.
    if (errno != EXDEV)
        return fail(error, QStringLiteral("Could not move \"%1\" to").arg(src), dst, errno);
    if (!copyItem(src, dst, error))
        return false;
    return removeItem(src, error);
}

// A missing path is an error here, unlike an entry that vanishes inside the tree. A folder is
// emptied first because rmdir() takes only an empty one.
bool FileManager::removeItem(const QString& path, QString* error)
{
    if (path.isEmpty())
        return failText(error, QStringLiteral("Empty path given to remove"));
    if (injectedFault(Operation::Remove, path, error))
        return false;
    struct stat st;
    if (!lstatPath(path, st))
        return fail(error, QStringLiteral("Could not remove"), path, errno);
    // A link to a folder also ends here, since lstat describes the link, so its target is left
    // alone.
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(native(path).constData()) != 0)
            return fail(error, QStringLiteral("Could not remove"), path, errno);
        return true;
    }
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("Could not open folder"), path, errno);
    const bool ok = removeContents(fd, path, 0, error);
    ::close(fd);
    if (!ok)
        return false;
    if (::rmdir(native(path).constData()) != 0)
        return fail(error, QStringLiteral("Could not remove folder"), path, errno);
    return true;
}

// Without intermediates an existing folder is an error; with them it is accepted. The hook is
// asked once, for the full path. Folders made before a later step fails stay in place.
bool FileManager::createDirectory(const QString& path, bool withIntermediates, QString* error)
{
    if (path.isEmpty())
        return failText(error, QStringLiteral("Empty path given to create a folder"));
    if (injectedFault(Operation::CreateDirectory, path, error))
        return false;
    if (!withIntermediates) {
        if (::mkdir(native(path).constData(), 0777) != 0)
            return fail(error, QStringLiteral("Could not create folder"), path, errno);
        return true;
    }
    // Each step that exists must be a folder (or a link to one, as the platform allows).
    const QStringList parts = path.split(QLatin1Char('/'));
    // Empty parts from leading, doubled or trailing slashes are skipped: "/a//b/" tries "/a" and
    // then "/a/b", while "a/b" stays relative.
    QString current = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const auto& part : parts) {
        if (part.isEmpty())
            continue;
        current += (current.isEmpty() || current.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
        bool isDir = false;
        if (fileExists(current, &isDir)) {
            if (!isDir)
                return fail(error, QStringLiteral("Could not create folder"), current, ENOTDIR);
            continue;
        }
        if (::mkdir(native(current).constData(), 0777) != 0 && errno != EEXIST)
            return fail(error, QStringLiteral("Could not create folder"), current, errno);
    }
    return true;
}

// Clears error first, so an empty text afterwards means that the folder could be opened. copyTree
// depends on this to tell an empty folder from an unreadable one.
QStringList FileManager::contentsOfDirectory(const QString& path, QString* error)
{
    if (error)
        error->clear();
    DIR* dir = ::opendir(native(path).constData());
    if (!dir) {
        fail(error, QStringLiteral("Could not read folder"), path, errno);
        return {};
    }
    QStringList names;
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.append(QFile::decodeName(e->d_name));
    }
    ::closedir(dir);
    names.sort();
    return names;
}

std::optional<FileAttributes> FileManager::attributesOfItem(const QString& path, QString* error)
{
    struct stat st;
    if (path.isEmpty() || !lstatPath(path, st)) {
        fail(error, QStringLiteral("Could not read attributes of"), path, path.isEmpty() ? ENOENT : errno);
        return std::nullopt;
    }
    FileAttributes a;
    a.size = qint64(st.st_size);
    // Cut to whole milliseconds: 5 s and 123456789 ns give 5123.
    a.modificationDate = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000
                                                        + st.st_mtim.tv_nsec / 1000000);
    a.isDirectory = S_ISDIR(st.st_mode);
    a.isSymbolicLink = S_ISLNK(st.st_mode);
    a.isRegularFile = S_ISREG(st.st_mode);
    return a;
}

bool FileManager::renameItem(const QString& src, const QString& dst, QString* error)
{
    if (src.isEmpty() || dst.isEmpty())
        return failText(error, QStringLiteral("Empty path given to rename"));
    if (injectedFault(Operation::Rename, dst, error))
        return false;
    if (::renameat2(AT_FDCWD, native(src).constData(), AT_FDCWD, native(dst).constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL can also mean that dst lies inside src; the plain rename() below then fails with the
    // same code.
    if (errno != EINVAL && errno != ENOSYS)
        return fail(error, QStringLiteral("Could not rename \"%1\" to").arg(src), dst, errno);
    // No RENAME_NOREPLACE on this file system: check, then rename (the check can race).
    struct stat st;
    if (lstatPath(dst, st))
        return fail(error, QStringLiteral("Could not rename \"%1\" to").arg(src), dst, EEXIST);
    if (::rename(native(src).constData(), native(dst).constData()) != 0)
        return fail(error, QStringLiteral("Could not rename \"%1\" to").arg(src), dst, errno);
    return true;
}

bool FileManager::exchangeItems(const QString& a, const QString& b, QString* error, bool* exchangeUnsupported)
{
    // Reset before the first return, so an empty path or an injected fault does not read as
    // unsupported.
    if (exchangeUnsupported)
        *exchangeUnsupported = false;
    if (a.isEmpty() || b.isEmpty())
        return failText(error, QStringLiteral("Empty path given to exchange"));
    if (injectedFault(Operation::Exchange, b, error))
        return false;
    if (::renameat2(AT_FDCWD, native(a).constData(), AT_FDCWD, native(b).constData(), RENAME_EXCHANGE) == 0)
        return true;
    const int err = errno;
    if (exchangeUnsupported && (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP))
        *exchangeUnsupported = true;
    return fail(error, QStringLiteral("Could not exchange \"%1\" with").arg(a), b, err);
}

// A folder can be opened only for reading, and fsync() accepts such a descriptor. errno is saved
// before close() can change it.
bool FileManager::synchronizeItem(const QString& path, QString* error)
{
    if (path.isEmpty())
        return failText(error, QStringLiteral("Empty path given to synchronize"));
    if (injectedFault(Operation::Synchronize, path, error))
        return false;
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("Could not open"), path, errno);
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        return fail(error, QStringLiteral("Could not flush"), path, err);
    return true;
}

void FileManager::setFaultHook(FaultHook hook)
{
    FaultHookState& state = faultHookState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hook = std::move(hook);
}

// The hook is copied under the lock and called outside it, so it may itself use FileManager or set
// another hook without a deadlock.
bool FileManager::injectedFault(Operation operation, const QString& path, QString* error)
{
    FaultHook hook;
    {
        FaultHookState& state = faultHookState();
        std::lock_guard<std::mutex> lock(state.mutex);
        hook = state.hook;
    }
    if (!hook || !hook(operation, path))
        return false;
    fail(error, QStringLiteral("Injected fault at"), path, EIO);
    return true;
}

std::optional<QByteArray> FileManager::contentsOfRegularFile(const QString& path, qint64 maxSize, QString* error)
{
    // Hides the file-level fail() in this function: the text starts with the path, and the result
    // is nullopt.
    auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("%1 %2").arg(path, why);
        return std::nullopt;
    };
    // Non-blocking, so opening a pipe returns at once; fstat then tells what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(QStringLiteral("cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Closes the descriptor on every return below. The error texts are built before the destructor
    // runs, so close() cannot disturb their errno.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("is not a regular file"));
    if (st.st_size > maxSize)
        return fail(QStringLiteral("is larger than %1 bytes").arg(maxSize));
    // The size may change while reading: read one byte past the limit to see it grew beyond.
    QByteArray bytes;
    // The spare byte lets the final read return 0 without growing the buffer. With maxSize 10000,
    // a file of 5000 bytes starts with 5001, one of 100 with 4096, and no buffer exceeds 10001.
    bytes.resize(qsizetype(std::min<qint64>(maxSize + 1, std::max<qint64>(st.st_size + 1, 4096))));
    qint64 got = 0;
    for (;;) {
        // A full buffer within the limit doubles up to the cap: 5001 grows to 10001, not 10002.
        // Filling that last byte proves the file too large.
        if (got == bytes.size()) {
            if (got > maxSize)
                return fail(QStringLiteral("is larger than %1 bytes").arg(maxSize));
            bytes.resize(qsizetype(std::min<qint64>(maxSize + 1, 2 * got)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxSize)
        return fail(QStringLiteral("is larger than %1 bytes").arg(maxSize));
    bytes.resize(qsizetype(got));
    return bytes;
}
