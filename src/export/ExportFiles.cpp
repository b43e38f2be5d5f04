#include "export/ExportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool sameFileSystem(const QString& file, const QString& folder)
{
    struct stat a {}, b {};
    if (::stat(QFile::encodeName(file).constData(), &a) != 0)
        return false;
    if (::stat(QFile::encodeName(folder).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev;
}

// Copies into a new file made exclusively; the partial copy is removed on failure.
bool copyExclusive(const QString& from, const QString& to, QString* error)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(from, errnoText(errno)));
        return false;
    }
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (out < 0) {
        setError(error, QStringLiteral("cannot create %1: %2").arg(to, errnoText(errno)));
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    if (ok && ::fsync(out) != 0)
        ok = false;
    const int err = errno;
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    if (!ok) {
        ::unlink(QFile::encodeName(to).constData());
        setError(error, QStringLiteral("cannot copy to %1: %2").arg(to, errnoText(err)));
    }
    return ok;
}

} // namespace

namespace ExportFiles {

QString movieOutputPath(const QString& folder, const QString& name)
{
    const QString fileName = QFileInfo(name.trimmed()).fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return {};
    // "clip.mp4" -> "clip"; a leading dot is part of the name, not an extension.
    QString base = fileName;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
    const QDir dir(folder);
    QString candidate = dir.filePath(base + QStringLiteral(".mov"));
    for (int n = 1; existsNoFollow(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1_%2.mov").arg(base).arg(n));
    return candidate;
}

QString stageMove(const QString& from, const QString& to, QString* error)
{
    const QString folder = QFileInfo(to).absolutePath();
    if (!QFileInfo(from).isFile()) {
        setError(error, QStringLiteral("nothing to move at %1").arg(from));
        return {};
    }
    if (!QFileInfo(folder).isDir()) {
        setError(error, QStringLiteral("no folder %1").arg(folder));
        return {};
    }
    if (sameFileSystem(from, folder))
        return from;
    const QString staged = QDir(folder).filePath(
        QStringLiteral(".%1.%2.part").arg(QFileInfo(to).fileName()).arg(QRandomGenerator::global()->generate64(), 0, 16));
    if (!copyExclusive(from, staged, error))
        return {};
    return staged;
}

bool commitMove(const QString& staged, const QString& to, QString* error)
{
    const QByteArray src = QFile::encodeName(staged), dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        // A file system without no-replace renames: a hard link also refuses an existing name.
        if (::link(src.constData(), dst.constData()) == 0) {
            ::unlink(src.constData());
            return true;
        }
        err = errno;
    }
    if (err == EEXIST)
        setError(error, QStringLiteral("a file is already at %1").arg(to));
    else
        setError(error, QStringLiteral("cannot move to %1: %2").arg(to, errnoText(err)));
    return false;
}

bool moveWithoutReplacing(const QString& from, const QString& to, QString* error)
{
    const QString staged = stageMove(from, to, error);
    if (staged.isEmpty())
        return false;
    if (commitMove(staged, to, error))
        return true;
    if (staged != from)
        ::unlink(QFile::encodeName(staged).constData());
    return false;
}

} // namespace ExportFiles
