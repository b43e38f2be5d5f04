#include "timeline/PhotoItemMedia.h"

#include "model/ToolControl.h"
#include "picture/CIContext.h"
#include "picture/CIImage.h"
#include "timeline/TimelineLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace PhotoItemMedia {
namespace {

constexpr int kMaxNameTries = 100000;

void logError(const char* method, const char* step, const QString& error)
{
    qCWarning(lcTimeline).noquote()
        << QStringLiteral("\nError In: %1\n%2\n%3").arg(QString::fromLatin1(method), QString::fromLatin1(step), error);
}

// One candidate name: the plain name, then "<base>_<n>.<ext>".
QString candidateName(const QFileInfo& info, int n)
{
    if (n < 0)
        return info.fileName();
    const QString ext = info.suffix();
    const QString base = info.completeBaseName();
    return ext.isEmpty() ? QStringLiteral("%1_%2").arg(base).arg(n)
                         : QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(ext);
}

bool createExclusively(const QString& path, QString* error)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

QString scratchNameBeside(const QString& path)
{
    return path + QStringLiteral(".part-%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
}

// Writes a new file (created exclusively beside it) that replaces the reserved one by a rename
// once it is whole. Not synced to disk: the temporary folder is emptied at every launch, and a
// project's own copies are made when it is saved.
bool writeInto(const QString& reserved, QString* error, const std::function<bool(QIODevice&, QString&)>& write)
{
    const QString scratch = scratchNameBeside(reserved);
    QFile out(scratch);
    QString why;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        why = out.errorString();
    } else if (write(out, why)) {
        out.close();
        if (out.error() != QFileDevice::NoError)
            why = out.errorString();
        else if (::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(reserved).constData()) == 0)
            return true;
        else
            why = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (why.isEmpty())
        why = QStringLiteral("write failed");
    out.close();
    QFile::remove(scratch);
    if (error)
        *error = why;
    return false;
}

} // namespace

QString reserveCopyPath(const QString& path, const QString& folder, QString* error)
{
    const QFileInfo info(path);
    if (info.fileName().isEmpty() || folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file name or no folder");
        return {};
    }
    const QDir dir(folder);
    QString lastError;
    for (int n = -1; n < kMaxNameTries; ++n) {
        const QString candidate = dir.filePath(candidateName(info, n));
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        if (createExclusively(candidate, &lastError))
            return candidate;
        // Taken between the check and the create (another import): try the next name.
        if (QFileInfo::exists(candidate))
            continue;
        break;
    }
    if (error)
        *error = lastError.isEmpty() ? QStringLiteral("no free name") : lastError;
    return {};
}

bool linkOrCopyInto(const QString& source, const QString& reserved, bool tryLink, QString* error)
{
    if (tryLink) {
        const QString scratch = scratchNameBeside(reserved);
        const QByteArray from = QFile::encodeName(source), to = QFile::encodeName(scratch);
        if (::link(from.constData(), to.constData()) == 0) {
            if (::rename(to.constData(), QFile::encodeName(reserved).constData()) == 0)
                return true;
            ::unlink(to.constData());
        }
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    return writeInto(reserved, error, [&](QIODevice& out, QString& why) {
        // In the kernel first: no trip of the bytes through this process.
        if (auto* file = qobject_cast<QFileDevice*>(&out); file && file->handle() >= 0 && in.handle() >= 0) {
            off_t copied = 0;
            const off_t size = in.size();
            while (copied < size) {
                const ssize_t n = ::copy_file_range(in.handle(), nullptr, file->handle(), nullptr,
                                                    std::size_t(size - copied), 0);
                if (n <= 0)
                    break;
                copied += n;
            }
            if (copied == size && ::lseek(in.handle(), 0, SEEK_CUR) == size)
                return true;
            // Not supported here (or cut short): start again through a buffer.
            if (!in.seek(0) || ::lseek(in.handle(), 0, SEEK_SET) != 0 || !file->resize(0)
                || ::lseek(file->handle(), 0, SEEK_SET) != 0) {
                why = QStringLiteral("could not restart the copy");
                return false;
            }
        }
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size()) {
                why = out.errorString();
                return false;
            }
        }
        if (in.error() != QFileDevice::NoError) {
            why = in.errorString();
            return false;
        }
        return true;
    });
}

bool writeJpegInto(const QImage& image, const QString& reserved, QString* error)
{
    return writeInto(reserved, error, [&](QIODevice& out, QString& why) {
        QImageWriter writer(&out, "jpeg");
        if (writer.write(image))
            return true;
        why = writer.errorString();
        return false;
    });
}

QSizeF pointSizeOfImage(const QImage& image)
{
    if (image.isNull())
        return {};
    return pointSize(image.size(), image.dotsPerMeterX(), image.dotsPerMeterY());
}

QSizeF pointSize(const QSize& pixels, int dotsPerMeterX, int dotsPerMeterY)
{
    // Files state whole dots per inch, which reach us as rounded dots per metre: back to whole
    // dpi. A file without a resolution leaves Qt's default (a JPEG that states only its aspect
    // gets it too, a metre-dot off); count it as 72 dpi, as pixels.
    const auto wholeDpi = [](double dpm) { return std::round(dpm * 0.0254); };
    const double defaultDpi = wholeDpi(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX());
    const auto points = [&](int count, int dpm) {
        const double dpi = wholeDpi(dpm);
        if (dpm <= 0 || dpi <= 0 || dpi == defaultDpi)
            return double(count);
        return count * 72.0 / dpi;
    };
    return {points(pixels.width(), dotsPerMeterX), points(pixels.height(), dotsPerMeterY)};
}

namespace {

// The small copy's pixel size for a picture of that point size, or an empty size when the
// picture is small enough to serve itself.
QSize smallCopySize(const QSizeF& size)
{
    if (size.width() <= kSmallCopyWidth && size.height() <= kSmallCopyHeight)
        return {};
    const Rect fit = ToolControl::sizeMaxInSourceRect(makeRect(0, 0, kSmallCopyWidth, kSmallCopyHeight),
                                                      makeSize(size.width(), size.height()));
    const double w = std::round(fit.size.width), h = std::round(fit.size.height);
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1)
        return {};
    return {int(w), int(h)};
}

// Writes the small copy beside the copy; the copy's path when it could not be written.
QString writeSmallCopy(const QString& copy, const QString& folder, const QImage& picture)
{
    QString error;
    const QString small = reserveCopyPath(copy, folder, &error);
    if (!small.isEmpty() && writeJpegInto(picture, small, &error))
        return small;
    logError("smallBigPhoto:", "Write Small Photo", error);
    if (!small.isEmpty())
        QFile::remove(small);
    return copy;
}

// Largest JPEG taken into memory to be retagged; a larger one is rewritten the long way.
constexpr qint64 kMaxRetaggedSize = qint64(256) << 20;

// The JPEG file's bytes with its JFIF resolution set to "aspect ratio 1:1, no unit", which
// readers take for screen resolution. Nothing when the file is not a JPEG with a JFIF header
// before its picture data (the headers are outside input: every length is checked).
std::optional<QByteArray> jpegAtScreenResolution(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRetaggedSize)
        return std::nullopt;
    QByteArray jpeg = file.readAll();
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    qsizetype i = 2;
    while (i + 4 <= jpeg.size()) {
        if (byte(i) != 0xFF)
            return std::nullopt;
        const unsigned char marker = byte(i + 1);
        if (marker == 0xFF) { // fill
            ++i;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            return std::nullopt; // picture data (or no segment) before any JFIF header
        const qsizetype length = (qsizetype(byte(i + 2)) << 8) | byte(i + 3);
        if (length < 2 || i + 2 + length > jpeg.size())
            return std::nullopt;
        constexpr qsizetype kJfifLength = 16; // length, "JFIF\0", version, unit, densities, thumbnail size
        if (marker == 0xE0 && length >= kJfifLength - 2 && jpeg.mid(i + 4, 5) == QByteArray("JFIF\0", 5)) {
            char* unit = jpeg.data() + i + 4 + 5 + 2; // after the identifier and the version
            const char screen[5] = {0, 0, 1, 0, 1};   // no unit, 1:1
            std::copy(std::begin(screen), std::end(screen), unit);
            return jpeg;
        }
        i += 2 + length;
    }
    return std::nullopt;
}

bool atItsPixels(const QSizeF& points, const QSize& pixels)
{
    return std::abs(points.width() - pixels.width()) <= 1 && std::abs(points.height() - pixels.height()) <= 1;
}

// A picture drawn on black at the size, by the picture layer, on this thread alone.
QImage drawnOnBlack(const QImage& source, const QSize& size)
{
    QImage scaled(size, QImage::Format_RGB32);
    scaled.fill(Qt::black);
    const CIImage picture = CIImage::imageWithQImage(source);
    CIContext::context()->drawImage(picture, scaled, CIRect(0, 0, size.width(), size.height()), picture.extent());
    return scaled;
}

} // namespace

std::optional<PhotoCopies> copyPhoto(const QString& path, const QString& folder)
{
    QString error;
    const QString copy = reserveCopyPath(path, folder, &error);
    if (copy.isEmpty()) {
        logError("loadImageFromPath:", "Copy Photo", error);
        return std::nullopt;
    }
    // The pixel check reads the picture once, at the small copy's size when it has one (a JPEG
    // is then decoded at a fraction of its pixels); the resolution comes with it.
    QImageReader reader(path);
    const QSize pixels = reader.size();
    const QSize preview = pixels.isValid() ? smallCopySize(QSizeF(pixels)) : QSize();
    if (!preview.isEmpty())
        reader.setScaledSize(preview);
    const QImage read = reader.read();
    const QSizeF points = read.isNull() ? QSizeF()
                                        : pointSize(pixels.isValid() ? pixels : read.size(), read.dotsPerMeterX(),
                                                    read.dotsPerMeterY());
    const bool sameSize = !read.isNull() && atItsPixels(points, pixels);
    // A JPEG whose only fault is its stated resolution is rewritten at its pixels by that
    // statement alone, without decoding it whole.
    const std::optional<QByteArray> retagged = !sameSize && !read.isNull() && reader.format() == "jpeg"
                                                   ? jpegAtScreenResolution(path)
                                                   : std::nullopt;

    if (sameSize || retagged) {
        const bool copied = retagged ? writeInto(copy, &error,
                                                 [&](QIODevice& out, QString& why) {
                                                     if (out.write(*retagged) == retagged->size())
                                                         return true;
                                                     why = out.errorString();
                                                     return false;
                                                 })
                                     : linkOrCopyInto(path, copy, false, &error);
        if (!copied) {
            logError("loadImageFromPath:", "Copy Photo", error);
            QFile::remove(copy);
            return std::nullopt;
        }
        PhotoCopies result{copy, copy, {}};
        if (preview.isEmpty()) {
            result.smallPicture = read;
        } else {
            const QImage small = read.hasAlphaChannel() ? drawnOnBlack(read, preview) : read;
            result.smallPath = writeSmallCopy(copy, folder, small);
            if (result.smallPath != copy)
                result.smallPicture = small;
        }
        return result;
    }

    // A picture whose point size is not its pixel size (or that a reduced read could not take)
    // is read whole and rewritten at its pixels.
    const QImage image(path);
    if (image.isNull()) {
        logError("loadImageFromPath:", "Read Photo", QStringLiteral("not a readable picture"));
        QFile::remove(copy);
        return std::nullopt;
    }
    const int W = image.width(), H = image.height();
    bool written = false;
    if (!atItsPixels(pointSizeOfImage(image), image.size())) {
        QImage full = image.convertToFormat(QImage::Format_RGB32);
        full.setDotsPerMeterX(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX());
        full.setDotsPerMeterY(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterY());
        written = writeJpegInto(full, copy, &error);
        if (!written) {
            logError("verifyErrorPhoto:", "Write Photo", error);
            QFile::remove(copy);
            return std::nullopt;
        }
    }
    if (!written && !linkOrCopyInto(path, copy, false, &error)) {
        logError("loadImageFromPath:", "Copy Photo", error);
        QFile::remove(copy);
        return std::nullopt;
    }
    PhotoCopies result{copy, copy, {}};
    const QImage copied = written ? image : QImage(copy);
    const QSize small = smallCopySize(written ? QSizeF(W, H) : pointSizeOfImage(copied));
    if (!small.isEmpty())
        result.smallPath = writeSmallCopy(copy, folder, drawnOnBlack(copied, small));
    return result;
}

std::optional<QString> copyClip(const QString& path, const QString& folder)
{
    QString error;
    const QString copy = reserveCopyPath(path, folder, &error);
    if (copy.isEmpty() || !linkOrCopyInto(path, copy, true, &error)) {
        logError("loadVideoFromPath:", "Copy Video", error);
        if (!copy.isEmpty())
            QFile::remove(copy);
        return std::nullopt;
    }
    return copy;
}

} // namespace PhotoItemMedia
