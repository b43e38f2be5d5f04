/*
 * Makes thumbnails on worker threads and serves them from a least-recently-used cache bounded in
 * bytes. thumbnail() returns a cached image, or queues a job and returns a null one; a worker runs
 * makeThumbnail and posts the result to deliver(), which caches it and emits ready() so that the
 * caller can ask again. mutex_ guards the two job queues, queued_ and quit_. The cache, lru_ and
 * bytes_ have no lock, so thumbnail(), contains(), forget() and setCacheLimit() belong on the
 * object's own thread, where deliver() runs.
 */
#include "appkit/ImageBrowserThumbnails.h"
#include "foundation/DrawnImages.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Larger files are shown by their icon: nothing worth a thumbnail is that big, and a sparse or
// hostile file must not keep a worker busy.
constexpr qint64 kMaxDecodedFileBytes = 512ll * 1024 * 1024;
constexpr int kMinSide = 16;
// Values kept in queued_ for each key, so a later visible request can tell whether the job may
// need moving forward.
constexpr int kQueuedForPrefetch = 0;
constexpr int kQueuedVisible = 1;
constexpr int kMaxSide = 1024;

// The sets are in lower case, so the suffix must be lowered before the lookup.
const QSet<QString>& suffixes(const char* kind)
{
    static const QSet<QString> audio{"mp3", "m4a", "aac", "wav", "aif", "aiff", "flac", "ogg", "oga", "opus", "wma"};
    static const QSet<QString> video{"mov", "mp4",  "m4v", "avi", "mkv", "webm",
                                     "mpg", "mpeg", "3gp", "dv",  "wmv", "flv"};
    static const QSet<QString> image{"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff", "webp", "heic", "ppm", "pgm"};
    const QString k = QString::fromLatin1(kind);
    return k == "audio" ? audio : (k == "video" ? video : image);
}

} // namespace

ImageBrowserThumbnails::ImageBrowserThumbnails(int threads, QObject* parent) : QObject(parent)
{
    // One core is left to the main thread, which paints what the workers make.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // 8 cores give 7 workers. hardware_concurrency() may report 0, and max still leaves one.
    const int n = threads > 0 ? threads : std::max(1, cores - 1);
    for (int i = 0; i < n; ++i)
        workers_.emplace_back([this] { workerLoop(); });
}

ImageBrowserThumbnails::~ImageBrowserThumbnails()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        visible_.clear();
        prefetch_.clear();
    }
    // Idle workers wake and see quit_; a busy one finishes its image first. Joining keeps the
    // members alive until the last worker is done with them.
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
}

// Rounds up to a multiple of 32 so that nearby sizes share one cached image: 100 gives (100 + 31)
// / 32 * 32 = 128, and 16 gives 32.
int ImageBrowserThumbnails::bucketSide(int side)
{
    const int s = std::clamp(side, kMinSide, kMaxSide);
    return std::min(kMaxSide, (s + 31) / 32 * 32);
}

QString ImageBrowserThumbnails::keyOf(const QString& path, int side)
{
    return QString::number(side) + QLatin1Char('|') + path;
}

bool ImageBrowserThumbnails::contains(const QString& path, int side) const
{
    return cache_.contains(keyOf(path, bucketSide(side)));
}

QImage ImageBrowserThumbnails::thumbnail(const QString& path, int side, Priority priority)
{
    const int bucket = bucketSide(side);
    const QString key = keyOf(path, bucket);
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        // splice moves the node without invalidating iterators, so the one held by the entry stays
        // good.
        lru_.splice(lru_.begin(), lru_, it->lru);
        return it->image;
    }
    {
        std::lock_guard lock(mutex_);
        // A key stays in queued_ until deliver(), also while a worker decodes, so repeated
        // requests do not start the same job twice.
        auto queued = queued_.find(key);
        if (queued != queued_.end()) {
            if (priority == Priority::Visible && queued.value() == kQueuedForPrefetch) {
                // Move a waiting prefetch forward (one that is under way is no longer found).
                queued.value() = kQueuedVisible;
                auto p = std::find_if(prefetch_.begin(), prefetch_.end(),
                                      [&](const Job& j) { return j.side == bucket && j.path == path; });
                if (p != prefetch_.end()) {
                    prefetch_.erase(p);
                    visible_.push_back(Job{path, bucket});
                }
            }
            return {};
        }
        queued_.insert(key, priority == Priority::Visible ? kQueuedVisible : kQueuedForPrefetch);
        (priority == Priority::Visible ? visible_ : prefetch_).push_back(Job{path, bucket});
    }
    wake_.notify_one();
    return {};
}

void ImageBrowserThumbnails::forget(const QString& path)
{
    for (auto it = cache_.begin(); it != cache_.end();) {
        // The section from field 1 onward keeps later separators, so a path that itself contains |
        // is compared whole.
        if (it.key().section(QLatin1Char('|'), 1) == path) {
            bytes_ -= it->image.sizeInBytes();
            lru_.erase(it->lru);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

// Drops waiting prefetches only. Their keys must leave queued_ too, or a later request would take
// them for pending and never start a job.
void ImageBrowserThumbnails::cancelPrefetch()
{
    std::lock_guard lock(mutex_);
    for (const Job& j : prefetch_)
        queued_.remove(keyOf(j.path, j.side));
    prefetch_.clear();
}

// Counts jobs being decoded or awaiting delivery as well as the waiting ones.
int ImageBrowserThumbnails::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(queued_.size());
}

void ImageBrowserThumbnails::setCacheLimit(qint64 bytes)
{
    limit_ = std::max<qint64>(bytes, 1024 * 1024);
    evict();
}

void ImageBrowserThumbnails::evict()
{
    while (bytes_ > limit_ && !lru_.empty()) {
        const QString key = lru_.back();
        lru_.pop_back();
        auto it = cache_.find(key);
        if (it != cache_.end()) {
            bytes_ -= it->image.sizeInBytes();
            cache_.erase(it);
        }
    }
}

void ImageBrowserThumbnails::workerLoop()
{
    // A shade below the main thread: a busy grid must not make the interface wait.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 1);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The condition is tested again on each wake, so a spurious one, or a job another
            // worker took first, only leads back to waiting.
            wake_.wait(lock, [this] { return quit_ || !visible_.empty() || !prefetch_.empty(); });
            if (quit_)
                return;
            if (!visible_.empty()) {
                job = std::move(visible_.back()); // what was asked for last is on screen now
                visible_.pop_back();
            } else {
                // Prefetches run in the order asked, and only while no visible job waits.
                job = std::move(prefetch_.front());
                prefetch_.pop_front();
            }
        }
        // Decoding runs without the lock, so a slow file does not hold up thumbnail().
        QImage image = makeThumbnail(job.path, job.side);
        std::weak_ptr<int> alive = alive_;
        QMetaObject::invokeMethod(
            this,
            [this, alive, path = job.path, side = job.side, image = std::move(image)]() mutable {
                if (!alive.expired())
                    deliver(path, side, std::move(image));
            },
            Qt::QueuedConnection);
    }
}

void ImageBrowserThumbnails::deliver(const QString& path, int side, QImage image)
{
    const QString key = keyOf(path, side);
    {
        std::lock_guard lock(mutex_);
        if (!queued_.remove(key))
            return; // forgotten meanwhile
    }
    // A null image means "not ready yet" to callers of thumbnail(), so an icon is cached in its
    // place.
    if (image.isNull())
        image = iconForKind(QStringLiteral("file"), side);
    // The key goes in front first because the entry stores lru_.begin() as its place, and the
    // bytes are counted before the image is moved away.
    lru_.push_front(key);
    bytes_ += image.sizeInBytes();
    cache_.insert(key, Entry{std::move(image), lru_.begin()});
    evict();
    // The lock is released by now, so a connected slot may call thumbnail() at once.
    emit ready(path);
}

QString ImageBrowserThumbnails::kindOfSuffix(const QString& suffix)
{
    const QString lower = suffix.toLower();
    for (const char* kind : {"audio", "video", "image"})
        if (suffixes(kind).contains(lower))
            return QString::fromLatin1(kind);
    return QStringLiteral("file");
}

QString ImageBrowserThumbnails::kindOfPath(const QString& path)
{
    const QFileInfo info(path);
    // The directory test comes first: a directory called a.png is a folder.
    return info.isDir() ? QStringLiteral("folder") : kindOfSuffix(info.suffix());
}

QImage ImageBrowserThumbnails::makeThumbnail(const QString& path, int side)
{
    const int s = std::clamp(side, kMinSide, kMaxSide);
    const QFileInfo info(path);
    // Only regular files are opened: a FIFO would block, a link loop does not exist.
    const bool readable = info.exists() && info.isFile() && info.size() > 0 && info.size() <= kMaxDecodedFileBytes;
    const QString kind = info.isDir() ? QStringLiteral("folder") : kindOfSuffix(info.suffix());
    // Unknown suffixes are tried too, so an image with an odd ending still gets a real thumbnail;
    // what cannot be read falls through to the icon.
    if (readable && kind != QLatin1String("audio") && kind != QLatin1String("video")) {
        QImageReader reader(path);
        const QSize full = reader.size();
        if (full.isValid() && full.width() > 0 && full.height() > 0) {
            // 4000 x 3000 at side 128 gives 128 x 96. A 10000 x 10 strip gives 128 x 0, which
            // expandedTo lifts to 128 x 1.
            QSize scaled = full.scaled(s, s, Qt::KeepAspectRatio);
            scaled = scaled.expandedTo(QSize(1, 1));
            // The reader is only asked to shrink, so a small image keeps its own size.
            if (scaled.width() < full.width())
                reader.setScaledSize(scaled);
            QImage image = reader.read();
            if (!image.isNull()) {
                // Catches what was read at full size but is still too long: a 1 x 5000 image has a
                // scaled width of 1, which is not below 1.
                if (image.width() > s || image.height() > s)
                    image = image.scaled(s, s, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
        }
    }
    return iconForKind(kind, s);
}

QImage ImageBrowserThumbnails::iconForKind(const QString& kind, int side)
{
    const int s = std::clamp(side, kMinSide, kMaxSide);
    QImage image = DrawnImages::canvas(s, s);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes lie on a 16 by 16 grid. At side 32 u is 2, so the page spans 6 to 26 across and 2
    // to 30 down.
    const double u = s / 16.0;
    // A page with a folded corner, tinted by kind, and the kind's mark on it.
    QColor tint(150, 155, 165);
    if (kind == QLatin1String("audio"))
        tint = QColor(235, 95, 130);
    else if (kind == QLatin1String("video"))
        tint = QColor(90, 150, 235);
    else if (kind == QLatin1String("image"))
        tint = QColor(95, 190, 120);
    else if (kind == QLatin1String("folder"))
        tint = QColor(110, 170, 230);
    if (kind == QLatin1String("folder")) {
        QPainterPath folder;
        folder.addRoundedRect(QRectF(1.5 * u, 4 * u, 13 * u, 9.5 * u), u, u);
        folder.addRoundedRect(QRectF(1.5 * u, 3 * u, 5.5 * u, 2.5 * u), 0.6 * u, 0.6 * u);
        p.fillPath(folder.simplified(), tint);
        return image;
    }
    QPainterPath page;
    page.moveTo(3 * u, 1 * u);
    page.lineTo(10 * u, 1 * u);
    page.lineTo(13 * u, 4 * u);
    page.lineTo(13 * u, 15 * u);
    page.lineTo(3 * u, 15 * u);
    page.closeSubpath();
    p.fillPath(page, QColor(238, 238, 242));
    // The outline never gets thinner than one pixel: at side 32 u * 0.4 is only 0.8, at side 128
    // it is 3.2.
    p.setPen(QPen(QColor(120, 120, 130), std::max(1.0, u * 0.4)));
    p.drawPath(page);
    p.fillRect(QRectF(4 * u, 11 * u, 8 * u, 3 * u), tint);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    // The mark sits above the tinted band; a plain file or an unknown kind gets the band alone.
    if (kind == QLatin1String("audio")) {
        p.drawEllipse(QRectF(5 * u, 7.5 * u, 2.4 * u, 2 * u));
        p.drawEllipse(QRectF(8.6 * u, 6.8 * u, 2.4 * u, 2 * u));
        p.fillRect(QRectF(6.9 * u, 3.5 * u, 0.6 * u, 5 * u), tint);
        p.fillRect(QRectF(10.4 * u, 2.8 * u, 0.6 * u, 5 * u), tint);
        p.fillRect(QRectF(6.9 * u, 2.8 * u, 4.1 * u, 1 * u), tint);
    } else if (kind == QLatin1String("video")) {
        p.drawRoundedRect(QRectF(4.5 * u, 4 * u, 5 * u, 4.5 * u), 0.5 * u, 0.5 * u);
        QPolygonF lens({QPointF(9.7 * u, 6.25 * u), QPointF(11.8 * u, 4.5 * u), QPointF(11.8 * u, 8 * u)});
        p.drawPolygon(lens);
    } else if (kind == QLatin1String("image")) {
        QPolygonF hill({QPointF(4.5 * u, 9 * u), QPointF(7.5 * u, 5 * u), QPointF(9.5 * u, 7.5 * u),
                        QPointF(10.5 * u, 6.5 * u), QPointF(11.8 * u, 9 * u)});
        p.drawPolygon(hill);
        p.drawEllipse(QRectF(9.6 * u, 3.2 * u, 1.6 * u, 1.6 * u));
    }
    return image;
}
