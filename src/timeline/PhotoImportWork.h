#pragma once
// One photo import's work on its own thread: for each file, a new single entry is made and loads
// that file (several files at once, on reader threads of the work's own) (the tile classifies it, copies or links it, checks its pixels, makes the
// small copy and the models). A file that gives no entry is skipped with a log line. Each entry
// that loaded goes to the placement callback at once, in file order; the callback hands it to
// the main thread (the entry list and the views change there only).
//
// Job shape: told its files, then `start` runs it to its end on the calling thread while other
// threads read `progress` and may `cancel` (the files not yet read are then left out). The one
// result is the number of entries handed out; the error text tells a canceled import.
//
// Threads: `start` on the import thread, which also calls the callback; everything else from any
// thread. The entries are seen by nothing else until they reach the callback.
#include "foundation/Geometry.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class PhotoTemplateModel;

class PhotoImportWork : public std::enable_shared_from_this<PhotoImportWork> {
public:
    using Placement = std::function<void(PhotoImportWork& work, std::shared_ptr<PhotoTemplateModel> entry)>;

    // New entries get this frame: out of sight, 94 high and centred in a track of that height.
    static Rect newEntryFrame(double trackHeight);

    using Skipped = std::function<void(PhotoImportWork& work)>;

    PhotoImportWork(QStringList paths, double trackHeight, Placement place);
    // Told (on the import thread, in file order among the placements) of each file that gave no
    // entry; set before start.
    void setSkipped(Skipped skipped) { m_skipped = std::move(skipped); }
    PhotoImportWork(const PhotoImportWork&) = delete;
    PhotoImportWork& operator=(const PhotoImportWork&) = delete;

    void start();
    double progress() const { return m_progress.load(); }
    void cancel() { m_canceled.store(true); }
    bool isCanceled() const { return m_canceled.load(); }
    bool isFinished() const { return m_finished.load(); }
    // True once every file was read (skipped files included) without a cancel.
    bool succeeded() const { return m_succeeded.load(); }
    int entriesMade() const { return m_entriesMade.load(); }
    QString errorString() const;

    const QStringList& paths() const { return m_paths; }

private:
    const QStringList m_paths;
    const double m_trackHeight;
    const Placement m_place;
    Skipped m_skipped;
    std::atomic<double> m_progress{0.0};
    std::atomic<bool> m_canceled{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_succeeded{false};
    std::atomic<int> m_entriesMade{0};
    mutable std::mutex m_errorLock;
    QString m_error;
};
