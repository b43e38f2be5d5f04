#include "timeline/PhotoImportWork.h"

#include "timeline/PhotoTemplateModel.h"
#include "timeline/TimelineLog.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Readers of one import; several imports may run at once.
constexpr int kMaxReaders = 16;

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

// Background work: a little behind the interactive threads. Linux keeps a nice value per thread.
void lowerThisThreadsPriority()
{
    constexpr int kReaderNice = 5;
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    if (errno == 0 && current < kReaderNice)
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), kReaderNice);
}

void logSkipped(const QString& path, const QString& why)
{
    // The name quoted and escaped: it may hold anything.
    qCWarning(lcTimeline).noquote() << QStringLiteral("Import skipped %1: %2")
                                           .arg(why, QString::fromLatin1(path.toUtf8().toPercentEncoding("/ ._-()")));
}

} // namespace

Rect PhotoImportWork::newEntryFrame(double trackHeight)
{
    return makeRect(-1000, (trackHeight - PhotoTemplateModel::kEntryHeight) / 2, 0, PhotoTemplateModel::kEntryHeight);
}

PhotoImportWork::PhotoImportWork(QStringList paths, double trackHeight, Placement place)
    : m_paths(std::move(paths)), m_trackHeight(trackHeight), m_place(std::move(place))
{
}

void PhotoImportWork::start()
{
    // Files are read on several threads at once; this thread hands the entries out in file order
    // as each one's turn comes.
    const int count = int(m_paths.size());
    struct Slot {
        std::shared_ptr<PhotoTemplateModel> entry;
        QString why; // the reason it was skipped
        bool ready = false;
    };
    std::vector<Slot> results;
    results.resize(std::size_t(count));
    std::mutex lock;
    std::condition_variable readyChanged;
    std::atomic<int> next{0};

    const auto read = [&] {
        // Readers yield to the main thread, which must answer the user while they decode.
        lowerThisThreadsPriority();
        for (int i; (i = next++) < count;) {
            Slot slot;
            if (!m_canceled.load()) {
                const QString& path = m_paths[i];
                slot.why = refusal(path);
                if (slot.why.isEmpty()) {
                    auto entry = std::make_shared<PhotoTemplateModel>(newEntryFrame(m_trackHeight));
                    if (entry->loadPhotosFromPaths({path}, -1))
                        slot.entry = std::move(entry);
                    else
                        slot.why = QStringLiteral("not a photo or clip");
                }
            }
            slot.ready = true;
            std::lock_guard guard(lock);
            results[std::size_t(i)] = std::move(slot);
            readyChanged.notify_all();
        }
    };
    // A reader on every core: the main thread's share (placing an entry) is a small fraction of
    // one file's reading, and it waits for events rather than competing for a core.
    const int readers = std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxReaders);
    std::vector<std::jthread> threads;
    for (int t = 0; t < std::min(readers, count); ++t)
        threads.emplace_back(read);

    for (int i = 0; i < count; ++i) {
        Slot slot;
        {
            std::unique_lock guard(lock);
            readyChanged.wait(guard, [&] { return results[std::size_t(i)].ready; });
            slot = std::move(results[std::size_t(i)]);
        }
        if (m_canceled.load())
            continue; // the rest is dropped unread
        if (slot.entry) {
            ++m_entriesMade;
            if (m_place)
                m_place(*this, std::move(slot.entry));
        } else {
            logSkipped(m_paths[i], slot.why);
            if (m_skipped)
                m_skipped(*this);
        }
        m_progress.store(double(i + 1) / double(count));
    }
    threads.clear(); // joins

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
