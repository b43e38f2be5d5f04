/*
 * Builds a project header either from new-project defaults or from an archive, and writes it back
 * under the same keys. Values read from an archive are cleaned on the way in, so the rest of the
 * program meets only finite numbers and NUL-free text. Date stamps come from currentDateString,
 * which asks a clock shared across the process; ProjectDateOverride replaces that clock under its
 * mutex.
 */
#include "library/ProjectInfoItem.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/items/ModelArchiveClasses.h"

#include <QRegularExpression>
#include <cmath>
#include <mutex>

namespace {

// The fixed width matters: 10 characters of date, one space, 8 of time. isProjectDateName cuts the
// text at 10 and 11 accordingly.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

struct DateSource {
    std::mutex mutex;
    std::function<QDateTime()> now;
};

DateSource& dateSource()
{
    static DateSource source;
    return source;
}

// The property list writer ends a string at its first NUL: a header reads the way it would
// be written back.
QString textValue(const QString& text)
{
    // "ab", NUL, "cd" reads as "ab"; a leading NUL gives an empty string.
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Sizes and lengths from a file: anything not finite or below zero is no value at all.
double sizeValue(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0;
}

} // namespace

// The modification date copies the creation date instead of asking the clock again, so the two
// agree even when a second ticks over. This needs the creation date to be declared first in the
// class, since members are initialized in declaration order.
ProjectInfoItem::ProjectInfoItem()
    : m_strProjectCreationDate(currentDateString()), m_strProjectModificationDate(m_strProjectCreationDate),
      m_strProjectName(QStringLiteral("New Project")), m_szProjectResolution(makeSize(1280, 720)),
      m_dSlideZoomValue(1.0)
{
}

ProjectInfoItem::ProjectInfoItem(KeyedUnarchiver& coder)
{
    m_strProjectCreationDate = textValue(coder.decodeString(QStringLiteral("PI_ProjectCreationDate")));
    m_strProjectModificationDate = textValue(coder.decodeString(QStringLiteral("PI_ProjectModificationDate")));
    m_strProjectName = textValue(coder.decodeString(QStringLiteral("PI_ProjectName")));
    m_iProjectLength = std::max<qint64>(0, coder.decodeInt64(QStringLiteral("PI_ProjectLength")));
    m_szProjectResolution = makeSize(sizeValue(coder.decodeDouble(QStringLiteral("PI_ProjectResolutionWidth"))),
                                     sizeValue(coder.decodeDouble(QStringLiteral("PI_ProjectResolutionHeight"))));
    m_imgPreviewImage = coder.decodeImage(QStringLiteral("PI_ProjectPreviewImage"));
    m_bKeepStandardRatio = coder.decodeBool(QStringLiteral("PI_ProjectKeepStandardRatio"));
    const double zoom = coder.decodeDouble(QStringLiteral("PI_ProjectSlideZoomValue"));
    // Unlike the sizes, a negative zoom is kept; only NaN and the infinities become 0.
    m_dSlideZoomValue = std::isfinite(zoom) ? zoom : 0;
}

QString ProjectInfoItem::currentDateString()
{
    DateSource& source = dateSource();
    std::function<QDateTime()> now;
    {
        // Only the copy is made under the lock. The clock runs after it is released, so a clock
        // function that itself asks for a project date does not deadlock.
        std::lock_guard<std::mutex> lock(source.mutex);
        now = source.now;
    }
    return dateString(now ? now() : QDateTime::currentDateTime());
}

QString ProjectInfoItem::dateString(const QDateTime& moment)
{
    return moment.toLocalTime().toString(kDateFormat);
}

bool ProjectInfoItem::isProjectDateName(const QString& text)
{
    // Checks the shape only: 99:99:99 gets past this pattern and is turned down by the time parse
    // below.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    if (!form.match(text).hasMatch())
        return false;
    // A real date and time of day, written back the same way: no 13th month, no 25th hour. No
    // time zone is involved, so a name made where a clock change skipped that hour stays valid.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    // The pattern's end anchor also matches before a final newline. That newline would still be in
    // this part and make the comparison below fail.
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    return date.isValid() && time.isValid() && date.toString(QStringLiteral("yyyy-MM-dd")) == text.left(10)
           && time.toString(QStringLiteral("HH:mm:ss")) == text.mid(11);
}

void ProjectInfoItem::encodeWithCoder(KeyedArchiver& coder)
{
    m_strProjectModificationDate = currentDateString();
    // The keys must match those read by the decoding constructor; a key renamed on one side only
    // would read as missing.
    coder.encodeString(QStringLiteral("PI_ProjectCreationDate"), m_strProjectCreationDate);
    coder.encodeString(QStringLiteral("PI_ProjectModificationDate"), m_strProjectModificationDate);
    coder.encodeString(QStringLiteral("PI_ProjectName"), m_strProjectName);
    coder.encodeInt(QStringLiteral("PI_ProjectLength"), m_iProjectLength);
    coder.encodeDouble(QStringLiteral("PI_ProjectResolutionWidth"), m_szProjectResolution.width);
    coder.encodeDouble(QStringLiteral("PI_ProjectResolutionHeight"), m_szProjectResolution.height);
    coder.encodeImage(QStringLiteral("PI_ProjectPreviewImage"), m_imgPreviewImage);
    coder.encodeBool(QStringLiteral("PI_ProjectKeepStandardRatio"), m_bKeepStandardRatio);
    coder.encodeDouble(QStringLiteral("PI_ProjectSlideZoomValue"), m_dSlideZoomValue);
}

void registerLibraryArchiveClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerModelArchiveClasses();
        KeyedClassRegistry::registerClass<ProjectInfoItem>(QStringLiteral("ProjectInfoItem"));
    });
}

ProjectDateOverride::ProjectDateOverride(std::function<QDateTime()> now)
{
    std::lock_guard<std::mutex> lock(dateSource().mutex);
    dateSource().now = std::move(now);
}

ProjectDateOverride::~ProjectDateOverride()
{
    std::lock_guard<std::mutex> lock(dateSource().mutex);
    // Goes back to the system clock, not to an earlier override, so overrides do not nest.
    dateSource().now = nullptr;
}
