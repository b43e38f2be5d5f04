/*
 * Stands in for the renderers and tracks a player works with, so a test can check calls as text
 * and read times back from pictures. Both renderer fakes write to a CallLog the test owns, and
 * once setupWith has given them an item, each snapshot is a picture whose size encodes the time
 * and the renderer. The item and entry helpers build what goes into a FakePhotoTrack, which turns
 * a track time into an entry and a time within it. Music items are plain values, and the file
 * writers supply media for code that opens real files.
 */
#pragma once
// Fakes for the players' tests: entry renderers that record what they are asked, tracks built
// from lists, and media files written on the spot.
#include "support/fakes/CallLog.h"

#include "model/items/PhotoLineItem.h"
#include "model/items/SlideLineItem.h"
#include "picture/CIColor.h"
#include "picture/CIImage.h"
#include "render/EntryRenderers.h"
#include "render/TimelineSources.h"

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QString>
#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

namespace playerfakes {

// A picture that tells which renderer drew it at which time: its extent is
// (0, 0, 1 + round(t x 1000), tag).
inline CIImage taggedPicture(double t, int tag)
{
    // The added 1 keeps the picture from being empty at time 0. A time of 2.5 gives a width of
    // 2501, and anything finer than a millisecond is rounded away.
    const double w = 1 + std::round(t * 1000);
    return CIImage::imageWithColor(CIColor(0, 0, 0, 1)).imageByCroppingToRect(CIRect(0, 0, w, tag));
}
inline double timeOfPicture(const CIImage& picture)
{
    // Undoes taggedPicture: a width of 3501 gives 3.5. The height, and so the tag, plays no part.
    return (picture.extent().width - 1) / 1000;
}

// The tags serve as picture heights, so they must differ from each other and be above zero.
constexpr int kSlideTag = 1;
constexpr int kSlideshowTag = 2;

class FakeSlideRendering : public SingleSlideRendering {
public:
    // Not owned: the log must outlive this fake, which a player may own and destroy.
    fakes::CallLog* log;
    std::shared_ptr<PhotoLineItem> slide;
    // Kept because the log tells only the picture's time; clear() leaves it in place.
    CIImage lastImageA;
    explicit FakeSlideRendering(fakes::CallLog* l) : log(l) {}

    void clear() override
    {
        log->record("slide.clear");
        // From here on snapshots are null pictures until the next setupWith.
        slide.reset();
    }
    void setupWith(const std::shared_ptr<PhotoLineItem>& item, const Size& size, int type) override
    {
        // A null item is accepted: it logs a duration of -1 and leaves the fake without a slide.
        slide = item;
        log->record(QStringLiteral("slide.setupWith(%1, %2x%3, %4)")
                        .arg(fakes::num(item ? item->renderDuration() : -1))
                        .arg(size.width)
                        .arg(size.height)
                        .arg(type));
    }
    void setupTransitionBackground(const CIImage& background, const CIImage& imageA) override
    {
        lastImageA = imageA;
        // The logged number is a time only if imageA came from taggedPicture, since it is worked
        // out from the width alone.
        log->record(
            QStringLiteral("slide.setupTransitionBackground(%1, %2)")
                .arg(background.isNull() ? "nil" : "bg", imageA.isNull() ? "nil" : fakes::num(timeOfPicture(imageA))));
    }
    CIImage snapshotImageAtTime(double t) override
    {
        // Logged before the slide is checked, so a request made without a slide still shows up.
        log->record("slide.snapshot(" + fakes::num(t) + ")");
        return slide ? taggedPicture(t, kSlideTag) : CIImage();
    }
};

class FakeSlideshowRendering : public SlideshowRendering {
public:
    fakes::CallLog* log;
    std::shared_ptr<SlideLineItem> segment;
    // Photo time for a slideshow time; the identity unless a test says otherwise.
    std::function<double(double)> photoTime = [](double st) { return st; };
    explicit FakeSlideshowRendering(fakes::CallLog* l) : log(l) {}

    void clear() override
    {
        log->record("show.clear");
        segment.reset();
    }
    void setBKeepStandardRatio(bool keep) override { log->record(QStringLiteral("show.keep(%1)").arg(keep)); }
    void setupWith(const std::shared_ptr<SlideLineItem>& s, const Size&, int type, double t) override
    {
        segment = s;
        // The log puts the time before the type, the reverse of the parameters, and leaves out the
        // size.
        log->record(QStringLiteral("show.setupWith(%1, %2)").arg(fakes::num(t)).arg(type));
    }
    void setupTransitionBackground(const CIImage&, const CIImage& imageA) override
    {
        log->record(QStringLiteral("show.setupTransitionBackground(%1)")
                        .arg(imageA.isNull() ? "nil" : fakes::num(timeOfPicture(imageA))));
    }
    void updateImagesContentAtTime(double t) override { log->record("show.update(" + fakes::num(t) + ")"); }
    // Not logged, so time conversions don't appear in a test's expected list of calls.
    double realRenderTimeAtTime(double st) override { return photoTime(st); }
    CIImage snapshotImageAtTime(double t) override
    {
        log->record("show.snapshot(" + fakes::num(t) + ")");
        return segment ? taggedPicture(t, kSlideshowTag) : CIImage();
    }
};

// A single slide of the given transition and motion durations (seconds).
inline std::shared_ptr<PhotoLineItem> makeSlide(double transition, double motion)
{
    auto item = std::make_shared<PhotoLineItem>();
    // A transition of 0 is switched off as well as given no length, so makeSlide(0, 4) lasts 4 s
    // while makeSlide(1, 5) lasts 6 s.
    item->useTransitionOrNot(transition > 0);
    item->oTransitionItem()->setDDuration(transition);
    item->oMotionItem()->setDDuration(motion);
    return item;
}

// A segment of n still photos with per-photo duration P over a template duration P0.
inline std::shared_ptr<SlideLineItem> makeSegment(double transition, int n, double P, double P0)
{
    auto segment = std::make_shared<SlideLineItem>();
    segment->useTransitionOrNot(transition > 0);
    segment->oTransitionItem()->setDDuration(transition);
    auto show = segment->oSlideshowItem();
    show->setDDuration(P);
    show->setDStandardDuration(P0);
    show->setDFirstRatio(1);
    show->setDLastRatio(1);
    // The photos are default-built and separate objects; with n = 0 the segment stays without
    // photos.
    for (int i = 0; i < n; ++i)
        segment->addPhotoLineItem(std::make_shared<PhotoLineItem>());
    return segment;
}

// The flag and the filled pointer must agree, as they do here. The entry shares the item, so
// changes made through the test's own pointer reach it too.
inline PhotoTemplateEntry singleEntry(std::shared_ptr<PhotoLineItem> item)
{
    PhotoTemplateEntry e;
    e.isSinglePhotoTemplate_ = true;
    e.photoLineItem = std::move(item);
    return e;
}

inline PhotoTemplateEntry segmentEntry(std::shared_ptr<SlideLineItem> segment)
{
    PhotoTemplateEntry e;
    e.isSinglePhotoTemplate_ = false;
    e.slideLineItem = std::move(segment);
    return e;
}

// The photo track as a list of entries, laid end to end. Thread-safe: the render thread asks it
// while a test edits it.
class FakePhotoTrack : public PhotoTrackSource {
public:
    void setEntries(std::vector<PhotoTemplateEntry> entries)
    {
        // Guards the list itself, not the items its entries point to.
        std::lock_guard lock(mutex_);
        entries_ = std::move(entries);
    }
    // Walks the list, taking each passed entry's duration off t. A boundary belongs to the earlier
    // entry: with durations 6 and 4, t = 6 finds the first and t = 7 the second. A time past the
    // end, or an empty list, gives a default entry.
    PhotoTemplateEntry getPhotoTemplateForTime(float t) override
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if (t <= float(e.renderDuration()))
                return e;
            t -= float(e.renderDuration());
        }
        return {};
    }
    // Must walk exactly as getPhotoTemplateForTime does, or entry and local time would disagree at
    // a boundary. With durations 6 and 4, t = 6 gives 6 and t = 7 gives 1. Past the end it returns
    // 0, which is also a valid time in an entry.
    float getTimeForTemplateTime(float t) override
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if (t <= float(e.renderDuration()))
                return t;
            t -= float(e.renderDuration());
        }
        return 0;
    }
    PhotoTemplateEntry getPreTemplateItemForItem(const PhotoTemplateEntry& entry) override
    {
        std::lock_guard lock(mutex_);
        // Starts at 1 because the first entry has no predecessor; that entry and an unknown one
        // both get a default entry. Among equal entries the earliest match from index 1 on
        // decides.
        for (std::size_t i = 1; i < entries_.size(); ++i)
            if (entries_[i] == entry)
                return entries_[i - 1];
        return {};
    }

private:
    std::mutex mutex_;
    std::vector<PhotoTemplateEntry> entries_;
};

class FakeMusicItem : public MusicItemSource {
public:
    float start = 0, end = 0, trimStart = 0, trimEnd = 0, fadeIn = 0, fadeOut = 0, volume = 1;
    QString path;
    float itemStartTime_() const override { return start; }
    float itemEndTime_() const override { return end; }
    float trimStart_() const override { return trimStart; }
    float trimEnd_() const override { return trimEnd; }
    float fadeInTime_() const override { return fadeIn; }
    float fadeOutTime_() const override { return fadeOut; }
    float volumeValue() const override { return volume; }
    QString audioPath() const override { return path; }
};

// Fades stay 0 and volume 1. The concrete type is returned so a test can still set those fields.
inline std::shared_ptr<FakeMusicItem> makeMusicItem(const QString& path, float start, float end, float trimStart,
                                                    float trimEnd)
{
    auto item = std::make_shared<FakeMusicItem>();
    item->path = path;
    item->start = start;
    item->end = end;
    item->trimStart = trimStart;
    item->trimEnd = trimEnd;
    return item;
}

class FakeMusicTrack : public MusicTrackSource {
public:
    std::vector<std::shared_ptr<MusicItemSource>> items;
    std::vector<std::shared_ptr<MusicItemSource>> aryMusicItems() const override { return items; }
};

// A mono 16-bit WAV of a 440 Hz tone.
inline bool writeToneWav(const QString& path, double seconds, int rate = 22050)
{
    // Part of a frame is cut off: 0.5 s at 22050 Hz gives 11025 frames.
    const int frames = int(seconds * rate);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&f);
    // WAV fields are little-endian, while QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = quint32(frames) * 2;
    // Raw writes keep the chunk names free of the length prefix that streaming a char pointer
    // would add.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // The integer widths fix the layout: a 16-byte body holding PCM, one channel, the rate, bytes
    // per second, 2 bytes per frame and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < frames; ++i)
        out << qint16(std::lround(8000 * std::sin(2 * M_PI * 440 * i / rate)));
    return out.status() == QDataStream::Ok;
}

// A picture file: a medium without sound.
inline bool writePicture(const QString& path)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Naming the format makes the result independent of the path's suffix.
    return image.save(path, "PNG");
}

} // namespace playerfakes
