/*
 * A collection of independent helpers that keep no state between calls: clock texts, fitting one
 * rectangle in another, file type and size questions, and plain image drawing. The yes-or-no
 * questions about disc folders and images answer with a path, empty meaning no. The rectangle
 * functions work with any origin, and createImageForImage builds on sizeMaxInSourceRect to place
 * its picture.
 */
#include "model/ToolControl.h"

#include "foundation/Workspace.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>

namespace {

// Pads to at least two characters and never shortens: 7 gives "07", 123 stays "123".
QString padTwo(qint64 value)
{
    const QString s = QString::number(value);
    return s.size() < 2 ? QLatin1Char('0') + s : s;
}

} // namespace

void ToolControl::openFile(const QString& path)
{
    Workspace::revealFile(path);
}

QString ToolControl::getMinTimeString(qint64 seconds)
{
    // Minutes within the hour: 3725 s leaves 125 after the whole hour, hence "02". The seconds and
    // hours of the same time are "05" and "01".
    return padTwo((seconds % 3600) / 60);
}
QString ToolControl::getSecTimeString(qint64 seconds)
{
    return padTwo(seconds % 60);
}
QString ToolControl::getHourTimeString(qint64 seconds)
{
    return padTwo(seconds / 3600);
}

// Whole hours are dropped, so 3725 s reads "02:05"; getTimeString keeps them as minutes.
QString ToolControl::getTimeStringForMin(qint64 seconds)
{
    return getMinTimeString(seconds) + QLatin1Char(':') + getSecTimeString(seconds);
}

QString ToolControl::getTimeString(qint64 seconds)
{
    // The minutes run on past 59: 3725 s gives "62:05".
    return padTwo(seconds / 60) + QLatin1Char(':') + padTwo(seconds % 60);
}

QString ToolControl::getTimeStringForLineScale(float seconds)
{
    // Truncation toward zero, clamped so a huge or NaN value cannot overflow.
    const double clamped = std::isnan(seconds) ? 0.0 : std::clamp(double(seconds), -2147483647.0, 2147483647.0);
    const int n = int(clamped);
    // Under a minute only the seconds appear, so 59.9 gives "59s"; from there on 75.8 gives
    // "1:15s". Negative values also take this branch.
    if (n < 60)
        return QString::number(n) + QLatin1Char('s');
    const int sec = n % 60;
    return QString::number(n / 60) + QLatin1Char(':')
           + (sec < 10 ? QLatin1Char('0') + QString::number(sec) : QString::number(sec)) + QLatin1Char('s');
}

// Centres without scaling; a size larger than the rect sticks out equally on both sides, so a
// width of 140 in a rect 100 wide starts 20 before its edge.
Rect ToolControl::sizeInMidSourceRect(const Rect& rect, const Size& size)
{
    return makeRect(rect.origin.x + (rect.size.width - size.width) / 2,
                    rect.origin.y + (rect.size.height - size.height) / 2, size.width, size.height);
}

Rect ToolControl::sizeMaxInSourceRect(const Rect& rect, const Size& size)
{
    if (!(size.width > 0) && !(size.height > 0))
        return makeRect(midX(rect), midY(rect), 0, 0); // no shape to fit: nothing, centred
    // A relatively wider shape is bound by the rect's width, any other by its height. For 1600 x
    // 900 in 400 x 300, h = 400 / 1600 * 900 = 225, placed 37.5 above the rect's origin.
    if (size.width / size.height > rect.size.width / rect.size.height) {
        const double h = rect.size.width / size.width * size.height;
        return makeRect(rect.origin.x, rect.origin.y + (rect.size.height - h) / 2, rect.size.width, h);
    }
    const double w = rect.size.height / size.height * size.width;
    return makeRect(rect.origin.x + (rect.size.width - w) / 2, rect.origin.y, w, rect.size.height);
}

Rect ToolControl::sizeCenterFillSourceRect(const Rect& rect, const Size& size)
{
    // Both sides must be positive here, since either may be the divisor that sets the scale.
    if (!(size.width > 0) || !(size.height > 0))
        return makeRect(midX(rect), midY(rect), 0, 0);
    // The opposite choice to sizeMaxInSourceRect, so the result covers the rect and overhangs it:
    // 1600 x 900 over 400 x 300 becomes about 533.3 x 300, starting about 66.7 to the left.
    if (size.width / size.height > rect.size.width / rect.size.height) {
        const double w = rect.size.height / size.height * size.width;
        return makeRect(rect.origin.x + (rect.size.width - w) / 2, rect.origin.y, w, rect.size.height);
    }
    const double h = rect.size.width / size.width * size.height;
    return makeRect(rect.origin.x, rect.origin.y + (rect.size.height - h) / 2, rect.size.width, h);
}

bool ToolControl::isAllNumber(const QString& string)
{
    // The first n bytes of the UTF-8 form, n being the length in characters: any character that
    // is not an ASCII digit puts a non-digit byte inside that range.
    const QByteArray bytes = string.toUtf8();
    // An empty string gives n = 0 and so answers true; callers that need at least one digit must
    // test for that themselves.
    const qsizetype n = std::min<qsizetype>(string.size(), bytes.size());
    for (qsizetype i = 0; i < n; ++i)
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
    return true;
}

bool ToolControl::isVideoFileName(const QString& path)
{
    // The comparison is case-sensitive and knows just the all-lower and all-upper spellings, so
    // "clip.mov" and "clip.MOV" match but "clip.Mov" does not.
    static const QStringList videoExtensions{QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("avi"),
                                             QStringLiteral("3gp"), QStringLiteral("m4v"), QStringLiteral("mpg"),
                                             QStringLiteral("f4v"), QStringLiteral("MOV"), QStringLiteral("MP4"),
                                             QStringLiteral("AVI"), QStringLiteral("3GP"), QStringLiteral("M4V"),
                                             QStringLiteral("MPG"), QStringLiteral("F4V")};
    return videoExtensions.contains(QFileInfo(path).suffix());
}

bool ToolControl::isImageFromPath(const QString& path)
{
    // Decided by the name first, so a video is never handed to the image reader.
    if (isVideoFileName(path))
        return false;
    QImageReader reader(path);
    // canRead only looks at the start of the data, so the picture is also decoded in full to
    // reject damaged files. That makes this costly for large images.
    return reader.canRead() && !reader.read().isNull();
}

// A number's integer value, truncated toward zero (QVariant's own conversion rounds).
static qint64 integerValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isnan(d))
            return 0;
        // The limits lie just inside the qint64 range, as converting a double beyond it would be
        // undefined.
        return qint64(std::clamp(d, -9.2e18, 9.2e18));
    }
    return v.toLongLong();
}

QVariantList ToolControl::sequAryByFrame(const QVariantList& numbers)
{
    QVariantList sorted = numbers;
    // Sorting is by whole numbers: 2.9 and 2.1 both count as 2 and keep their given order, which
    // the stable sort guarantees. The values themselves are returned unchanged.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QVariant& a, const QVariant& b) { return integerValue(a) < integerValue(b); });
    return sorted;
}

QList<int> ToolControl::sequAryByFrame(const QList<int>& numbers)
{
    QList<int> sorted = numbers;
    std::stable_sort(sorted.begin(), sorted.end());
    return sorted;
}

QString ToolControl::isVIDEO_TS(const QString& path)
{
    // Accepts either the folder itself or a disc folder that directly contains it; in the second
    // case the inner path is returned.
    if (QFileInfo(path).fileName() == QLatin1String("VIDEO_TS"))
        return path;
    const QString inner = path + QStringLiteral("/VIDEO_TS");
    return QFileInfo::exists(inner) ? inner : QString();
}

QString ToolControl::isISO(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("iso"), Qt::CaseInsensitive) == 0 ? path : QString();
}

QString ToolControl::isDMG(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("dmg"), Qt::CaseInsensitive) == 0 ? path : QString();
}

// Goes by the extension alone, without opening the files, and returns the first match in list
// order.
QString ToolControl::getFirstImageFile(const QStringList& paths)
{
    for (const QString& p : paths)
        if (!isISO(p).isEmpty() || !isDMG(p).isEmpty())
            return p;
    return {};
}

qint64 ToolControl::getDirectorySize(const QString& path)
{
    qint64 total = 0;
    const QFileInfo info(path);
    if (info.isSymLink())
        total = 0;
    else if (info.isFile())
        total = info.size();
    else if (info.isDir()) {
        // Hidden and system files count too. The iterator is not told to follow links, so linked
        // folders are not entered, and linked files are skipped below.
        QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo f = it.fileInfo();
            if (!f.isSymLink())
                total += f.size();
        }
    }
    // The answer is in units of 1,000,000 bytes, rounded down, except that small contents show as
    // 1 instead of 0: 500,000 bytes give 1, 10 bytes give 0 and 2,500,000 give 2.
    if (total > 10 && total < 1000000)
        return 1;
    return total / 1000000;
}

qint64 ToolControl::getLocalSize(const QString& path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return 0;
    const qint64 free = storage.bytesAvailable();
    // Units of 1,048,576 bytes, unlike the 1,000,000 of getDirectorySize; a full or unknown volume
    // gives 0.
    return free > 0 ? free / 1048576 : 0;
}

qint64 ToolControl::getFileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// Tests only for the characters that separate parts of a path; an empty string passes.
bool ToolControl::isAvailable(const QString& string)
{
    return !string.contains(QLatin1Char(':')) && !string.contains(QLatin1Char('\\'))
           && !string.contains(QLatin1Char('/'));
}

QImage ToolControl::rotateImage(int degrees, const QImage& image)
{
    if (image.isNull())
        return {};
    // The canvas keeps the original size, so a turned picture may lose its ends: 400 x 300 turned
    // by 90 degrees loses 50 pixels at top and bottom and gets black bands 50 wide at the sides.
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the origin to the centre before rotating, then drawing from minus half the size,
    // makes the picture turn about its own middle.
    p.translate(image.width() / 2.0, image.height() / 2.0);
    p.rotate(-degrees); // counter-clockwise, as with y up
    p.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
    return out;
}

QImage ToolControl::createImageForImage(const QImage& image, const Size& size)
{
    const int w = int(size.width), h = int(size.height);
    // The upper limit bounds the memory: 16384 x 16384 at 4 bytes a pixel is already 1 GiB.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return {};
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    // A missing picture still gives a black image of the requested size, unlike an unusable size,
    // which gives none.
    if (image.isNull())
        return out;
    const Rect r = sizeMaxInSourceRect(makeRect(0, 0, w, h), makeSize(image.width(), image.height()));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Bottom-left rectangle into Qt's top-left image coordinates.
    p.drawImage(QRectF(r.origin.x, h - r.origin.y - r.size.height, r.size.width, r.size.height), image);
    return out;
}
