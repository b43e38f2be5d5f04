// What the export harnesses share: the photo track, the frame source they hand the converter,
// the command-line options common to both and the defaults an import gives a photo.
#pragma once

#include "foundation/Geometry.h"
#include "export/TimelineConverter.h"
#include "render/TimelineSources.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PhotoLineItem;
class PlayControl;
class QApplication;
class RenderController;
class TimelineOutputMusicItem;

namespace harness {

// The options both harnesses take; the rest of a command line is the harness's own.
struct CommonOptions {
    QString out;
    QString music;
    double secondsPerPhoto = 3.0;
    QStringList photos;
    // --no-prefetch: the player does not decode the next photos ahead (what a photo change costs).
    bool prefetch = true;
};

// Reads a harness's option with its value, if it takes one. Returns false with error set when
// the option is not valid; sets known to false when the option is not the harness's own.
using OwnOption =
    std::function<bool(const QString& option, const std::function<bool(QString&)>& value, bool& known, QString& error)>;

// Parses --out, --music, --seconds-per-photo, --no-prefetch and the photos; other options go to own. A bad
// command line is reported under the program's name, with the usage line.
bool parseArguments(const QStringList& args, CommonOptions& o, const OwnOption& own, const char* program,
                    const char* usage);

// The offscreen platform unless the caller picked one: the harnesses need no display.
void preferOffscreenPlatform();

// The photo track: entries one after another, each as long as its renderDuration.
class SlideshowTrack : public PhotoTrackSource {
public:
    void append(const std::shared_ptr<PhotoLineItem>& item);
    double length() const { return ends_.empty() ? 0.0 : ends_.back(); }
    int count() const { return static_cast<int>(entries_.size()); }
    std::shared_ptr<PhotoLineItem> item(int i) const { return entries_[static_cast<size_t>(i)].photoLineItem; }

    PhotoTemplateEntry getPhotoTemplateForTime(float t) override;
    float getTimeForTemplateTime(float t) override;
    PhotoTemplateEntry getPreTemplateItemForItem(const PhotoTemplateEntry& entry) override;

private:
    int indexAt(float t) const;
    std::vector<PhotoTemplateEntry> entries_;
    std::vector<double> starts_, ends_;
};

// The converter's frame source: the preview player's frames, counted and timed.
class HarnessTimeline : public TimelineConverterDelegate {
public:
    HarnessTimeline(PlayControl& player, double length);
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> items;
    std::atomic<int> frames{0};
    std::atomic<int64_t> renderMicroseconds{0};

    double videoDuration() override { return length_; }
    CIImage getVideoImageAtTime(double t) override;
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> getMusicItemArrays() override { return items; }

private:
    PlayControl& player_;
    double length_;
};

// A new single entry's defaults, as an import gives them: a motion and a transition picked by
// the clock, the transition in use except on the first entry; then the entry is fitted to S.
// Returns whether a motion template was found.
bool applyDefaults(PhotoLineItem& item, const RenderController& store, bool first, double seconds);

// Appends each readable photo with its defaults to the track; the others are reported on
// stderr under the program's name. Returns how many were skipped.
int appendPhotos(const QStringList& photos, const RenderController& store, double secondsPerPhoto, const char* program,
                 SlideshowTrack& track);

// The music as one audio item over the whole timeline, repeated end to end, the last piece
// faded out over at least 3 s. Unreadable music is reported under the program's name.
std::vector<std::shared_ptr<TimelineOutputMusicItem>> musicItems(const QString& path, double length,
                                                                 const char* program);

// This run's scratch folder: the process's own temporary folder (under $TMPDIR), removed at the
// end of the run, and by the next run should this one be killed. Empty (reported) without one.
QString processScratch(const char* program);

// After a SIGINT or SIGTERM cancelled the run: reports it, removes the scratch folder and
// answers the exit status (128 + the signal).
int endOnSignal(const char* program);

// Makes the store the renderers' and the export size theirs for the render, and undoes it.
void beginRender(RenderController& store, Size exportSize);
void endRender(PlayControl& player);

// Fills the track with the photos (see appendPhotos); false, reported, when none could be read.
bool buildTrack(const CommonOptions& o, const RenderController& store, const char* program, SlideshowTrack& track,
                int& skipped);

// Bounds the renderers' picture cache to five photos of the track's first at that output size.
// Frames are asked in order: the current photo, the one before (for its transition), the next
// two the player decodes ahead, and one more so that a photo set up again once its transition
// is over is still there.
void boundPictureCache(const SlideshowTrack& track, Size outputSize);

// Spins the event loop (the encoders finish on the main thread) until done holds, reporting
// the progress under the label every 5 s.
void spinUntil(QApplication& app, const std::function<bool()>& done, const std::function<double()>& progress,
               const char* label);

} // namespace harness
