#include "timeline/PhotoImportWork.h"

#include "timeline/PhotoTemplateModel.h"
#include "timeline/TimelineLog.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Why a path is not read at all, or empty when it may be a photo or clip. A name with a control
// character (a newline above all) is refused: it would break the log and every list of names.
QString refusal(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("no path");
    if (std::any_of(path.begin(), path.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("control character in the name");
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (!info.isFile())
        return QStringLiteral("not a file");
    if (info.size() <= 0)
        return QStringLiteral("empty file");
    return {};
}

void logSkipped(const QString& path, const QString& why)
{
    // The name quoted and escaped: it may hold anything.
    qCWarning(lcTimeline).noquote() << QStringLiteral("Import skipped %1: %2").arg(why, QString::fromLatin1(path.toUtf8().toPercentEncoding("/ ._-()")));
}

} // namespace

Rect PhotoImportWork::newEntryFrame(double trackHeight)
{
    return makeRect(-1000, (trackHeight - PhotoTemplateModel::kEntryHeight) / 2, 0, PhotoTemplateModel::kEntryHeight);
}

PhotoImportWork::PhotoImportWork(QStringList paths, double trackHeight, Placement place)
    : m_paths(std::move(paths))
    , m_trackHeight(trackHeight)
    , m_place(std::move(place))
{
}

void PhotoImportWork::start()
{
    const qsizetype count = m_paths.size();
    for (qsizetype i = 0; i < count && !m_canceled.load(); ++i) {
        const QString& path = m_paths[i];
        QString why = refusal(path);
        if (why.isEmpty()) {
            auto entry = std::make_shared<PhotoTemplateModel>(newEntryFrame(m_trackHeight));
            if (entry->loadPhotosFromPaths({path}, -1)) {
                ++m_entriesMade;
                if (m_place)
                    m_place(*this, std::move(entry));
            } else {
                why = QStringLiteral("not a photo or clip");
            }
        }
        if (!why.isEmpty())
            logSkipped(path, why);
        m_progress.store(double(i + 1) / double(count));
    }
    if (m_canceled.load()) {
        std::lock_guard guard(m_errorLock);
        m_error = QStringLiteral("Canceled");
    } else {
        m_progress.store(1.0);
        m_succeeded.store(true);
    }
    m_finished.store(true);
}

QString PhotoImportWork::errorString() const
{
    std::lock_guard guard(m_errorLock);
    return m_error;
}
