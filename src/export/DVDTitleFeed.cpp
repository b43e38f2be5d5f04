/*
 * Passes scaled pictures from the render's threads to the menu's thread through one map, guarded
 * by one mutex and condition variable. frameDrawn stores a picture and frameDone advances the
 * reached time; fillImageAtTime sleeps until that time is far enough, then paints from the map. A
 * request's frameDrawn must come before its frameDone, or the menu may look too early. close()
 * ends the waits of both sides.
 */
#include "export/DVDTitleFeed.h"

#include "picture/CIContext.h"
#include "picture/CIImage.h"

#include <QPainter>

DVDTitleFeed::DVDTitleFeed(QString name, QSize thumbnailSize, int64_t untilTicks, size_t capacity)
    : name_(std::move(name)), thumbnailSize_(thumbnailSize.expandedTo(QSize(1, 1))), untilTicks_(untilTicks),
      capacity_(std::max<size_t>(capacity, 1)), drawer_(CIContext::context())
{
}

DVDTitleFeed::~DVDTitleFeed() = default;

void DVDTitleFeed::frameDrawn(int64_t, int64_t ticks, const QImage& picture)
{
    if (ticks > untilTicks_ || picture.isNull() || isClosed())
        return;
    // Scaled as a decoded frame of the finished title would be, over black.
    QImage thumbnail(thumbnailSize_, QImage::Format_ARGB32_Premultiplied);
    if (thumbnail.isNull())
        return;
    thumbnail.fill(Qt::black);
    {
        const CIImage frame = CIImage::imageWithQImage(picture);
        drawer_->drawImage(frame, thumbnail, CIRect(0, 0, thumbnail.width(), thumbnail.height()), frame.extent());
    }
    std::unique_lock lock(lock_);
    // The wait gives up the lock, so closed_ is tested again afterwards. A waiting menu lifts the
    // capacity limit, since this may be the picture it needs.
    changed_.wait(lock, [this] { return closed_ || menuWaiting_ || thumbnails_.size() < capacity_; });
    if (closed_)
        return;
    thumbnails_[ticks] = std::move(thumbnail);
    changed_.notify_all();
}

void DVDTitleFeed::frameDone(int64_t sequence, int64_t ticks)
{
    std::lock_guard lock(lock_);
    if (sequence < nextSequence_)
        return;
    doneAhead_[sequence] = ticks;
    // If requests end in the order 0, 2, 1, then 2 is parked until 1 releases both and
    // nextSequence_ becomes 3; reachedTicks_ covers only an unbroken run.
    for (auto it = doneAhead_.begin(); it != doneAhead_.end() && it->first == nextSequence_;
         it = doneAhead_.erase(it)) {
        reachedTicks_ = std::max(reachedTicks_, it->second);
        ++nextSequence_;
    }
    changed_.notify_all();
}

void DVDTitleFeed::close()
{
    {
        std::lock_guard lock(lock_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool DVDTitleFeed::isClosed() const
{
    std::lock_guard lock(lock_);
    return closed_;
}

int64_t DVDTitleFeed::reachedTicks() const
{
    std::lock_guard lock(lock_);
    return reachedTicks_;
}

void DVDTitleFeed::fillImageAtTime(int64_t t, QImage& context)
{
    if (context.isNull())
        return;
    QImage picture;
    {
        std::unique_lock lock(lock_);
        menuWaiting_ = true;
        changed_.notify_all();
        // Pictures after untilTicks_ are not stored, so a later t waits no longer than that. After
        // close() stored pictures are still shown.
        changed_.wait(lock, [this, t] { return closed_ || reachedTicks_ >= std::min(t, untilTicks_); });
        menuWaiting_ = false;
        changed_.notify_all();
        // Finds the first picture later than t, then steps back: with keys 0, 100, 200 and t = 150
        // that is 100. If all are later, the earliest is used.
        auto it = thumbnails_.upper_bound(t);
        if (it != thumbnails_.begin())
            --it;
        if (it == thumbnails_.end())
            return;
        picture = it->second;
        // The menu asks in time order: what lies before the picture shown is no longer wanted.
        thumbnails_.erase(thumbnails_.begin(), it);
    }
    changed_.notify_all();
    QPainter painter(&context);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), context.size()), picture);
}
