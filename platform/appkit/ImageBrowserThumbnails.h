#pragma once
// Thumbnails of files for the image browser view, made off the main thread and kept in a cache
// with a byte cap. A picture file is decoded at thumbnail size (the JPEG decoder scales while it
// decodes); anything else, and whatever no decoder reads (garbage, an empty file, a FIFO, a link
// loop, a huge file), gets the icon of its kind. Nothing here opens a file on the main thread.
//
// Requests come from the main thread; workers take the visible ones first (newest first), then
// the prefetched ones in order. Results are handed back on the main thread through `ready`.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ImageBrowserThumbnails : public QObject {
    Q_OBJECT
public:
    enum class Priority { Visible, Prefetch };

    // threads 0: one per core but one.
    explicit ImageBrowserThumbnails(int threads = 0, QObject* parent = nullptr);
    ~ImageBrowserThumbnails() override;

    // The cached thumbnail at most side pixels on its longer side, or a null image (then it is
    // made, unless it is under way already).
    QImage thumbnail(const QString& path, int side, Priority priority = Priority::Visible);
    // Whether it is cached, without asking for it.
    bool contains(const QString& path, int side) const;
    // Drops what waits and forgets the cached thumbnails of path (a file changed or went).
    void forget(const QString& path);
    // Drops the prefetch requests not yet started.
    void cancelPrefetch();

    void setCacheLimit(qint64 bytes);
    qint64 cacheLimit() const { return limit_; }
    qint64 cacheBytes() const { return bytes_; }
    int pendingCount() const;

    // Sides are kept in steps so that nearby zooms share their thumbnails.
    static int bucketSide(int side);
    // Made on the calling thread: the decoded picture, or the icon of the file's kind.
    static QImage makeThumbnail(const QString& path, int side);
    // The icon for a file of this name at that side ("audio", "video", "image", "folder", "file").
    static QString kindOfPath(const QString& path);
    // The same from the name's suffix alone, without looking at the file.
    static QString kindOfSuffix(const QString& suffix);
    static QImage iconForKind(const QString& kind, int side);

signals:
    void ready(const QString& path);

private:
    struct Job {
        QString path;
        int side;
    };
    static QString keyOf(const QString& path, int side);
    void workerLoop();
    void deliver(const QString& path, int side, QImage image);
    void evict();

    // Main thread only.
    struct Entry {
        QImage image;
        std::list<QString>::iterator lru;
    };
    QHash<QString, Entry> cache_;
    std::list<QString> lru_; // most recent at the front
    qint64 bytes_ = 0;
    qint64 limit_ = 96ll * 1024 * 1024;

    // Shared with the workers.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> visible_;
    std::deque<Job> prefetch_;
    QHash<QString, int> queued_; // keys waiting or under way, with the priority they wait at
    bool quit_ = false;
    std::vector<std::thread> workers_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
