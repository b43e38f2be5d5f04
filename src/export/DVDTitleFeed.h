#pragma once
// A title whose menu thumbnails come from its own render as it runs. The render's drawing threads
// hand in each picture of the title's first seconds (scaled once to the thumbnail's size); the
// menu's drawing thread asks for them in time order and waits until the render has passed the
// time asked. Only a few thumbnails wait at once: past that the render waits for the menu,
// unless the menu itself waits, so neither side can stall the other.
#include "export/ExportFrameTap.h"
#include "halvern/HalvernTitle.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class CIContext;

class DVDTitleFeed : public HalvernTitle, public ExportFrameTap {
public:
    // Pictures up to `untilTicks` are kept, at `thumbnailSize`.
    DVDTitleFeed(QString name, QSize thumbnailSize, int64_t untilTicks, size_t capacity = 16);
    ~DVDTitleFeed() override;
    DVDTitleFeed(const DVDTitleFeed&) = delete;
    DVDTitleFeed& operator=(const DVDTitleFeed&) = delete;

    // HalvernTitle.
    QString name() const override { return name_; }
    // The latest picture at or before t, once the render has passed t or ended; left as it is
    // when none came.
    void fillImageAtTime(int64_t t, QImage& context) override;

    // ExportFrameTap.
    void frameDrawn(int64_t sequence, int64_t ticks, const QImage& picture) override;
    void frameDone(int64_t sequence, int64_t ticks) override;
    // From either side: the render ended, or the menu no longer asks.
    void close() override;

    bool isClosed() const;
    // The time every request up to has reached, -1 before the first.
    int64_t reachedTicks() const;

private:
    const QString name_;
    const QSize thumbnailSize_;
    const int64_t untilTicks_;
    const size_t capacity_;
    std::unique_ptr<CIContext> drawer_;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::map<int64_t, QImage> thumbnails_; // by ticks
    std::map<int64_t, int64_t> doneAhead_; // requests ended before an earlier one: sequence -> ticks
    int64_t nextSequence_ = 0;
    int64_t reachedTicks_ = -1;
    bool closed_ = false;
    bool menuWaiting_ = false;
};
