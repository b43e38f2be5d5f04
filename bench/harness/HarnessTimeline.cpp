/*
 * Builds a photo slideshow in memory and feeds it to an exporter, with no main window involved.
 * Arguments are parsed into common options, the photos become timed entries on a track, and a
 * player over that track draws the picture for each time the exporter asks for. The render state
 * is global: beginRender sets it before the track is built, and endRender clears it after the
 * export has ended. The remaining helpers cut the music into pieces, bound the picture cache,
 * provide the scratch folder and keep events running while an export works.
 */
#include "HarnessTimeline.h"

#include "foundation/MonotonicClock.h"
#include "corvix/CXFFMovie.h"
#include "export/TimelineOutputMusicItem.h"
#include "model/FileManagerExtention.h"
#include "model/Globals.h"
#include "foundation/TerminationSignals.h"
#include "model/VCMovie.h"
#include "model/items/MotionItem.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/TransitionItem.h"
#include "render/PictureCache.h"
#include "render/PlayControl.h"
#include "render/RenderController.h"
#include "render/StillPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace harness {

namespace {
// Walks the arguments once, from index 1 because index 0 is the program's name. Anything that does
// not start with "--" is a photo, so options and photos may be mixed in any order. On false, error
// holds the reason.
bool parseInto(const QStringList& args, CommonOptions& o, const OwnOption& own, QString& error)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // see it again as a photo. The reference a still names the option afterwards.
        const std::function<bool(QString&)> value = [&](QString& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        QString v;
        bool ok = true;
        bool known = true;
        if (a == "--out") {
            ok = value(o.out);
        } else if (a == "--music") {
            ok = value(o.music);
        } else if (a == "--seconds-per-photo") {
            ok = value(v);
            o.secondsPerPhoto = v.toDouble(&ok);
            // Written as a negated range so that "nan", which fails both comparisons, is refused
            // too.
            if (!ok || !(o.secondsPerPhoto >= 0.5 && o.secondsPerPhoto <= 600)) {
                error = "--seconds-per-photo takes 0.5 to 600";
                return false;
            }
        } else if (a == "--no-prefetch") {
            o.prefetch = false;
        } else if (a.startsWith("--")) {
            // known starts as true, so the program's callback has to clear it for an option it
            // does not handle.
            if (!own(a, value, known, error))
                return false;
            if (!known) {
                error = "unknown option " + a;
                return false;
            }
        } else {
            o.photos << a;
        }
        if (!ok)
            return false;
    }
    if (o.out.isEmpty()) {
        error = "--out is required";
        return false;
    }
    // An empty photo list passes here; buildTrack rejects it later because the track has no
    // length.
    return true;
}
} // namespace

bool parseArguments(const QStringList& args, CommonOptions& o, const OwnOption& own, const char* program,
                    const char* usage)
{
    QString error;
    if (parseInto(args, o, own, error))
        return true;
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(error));
    std::fprintf(stderr, "%s", usage);
    return false;
}

// Call it before the QApplication is constructed, since Qt chooses its platform plugin there. A
// platform already set in the environment is kept.
void preferOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Lays the entries end to end: each starts where the previous one ends. With durations of 5 s and
// 4 s the starts are 0 and 5 and the ends 5 and 9. The duration is read here, so the item's motion
// and transition must be set before it is appended.
void SlideshowTrack::append(const std::shared_ptr<PhotoLineItem>& item)
{
    PhotoTemplateEntry e;
    e.isSinglePhotoTemplate_ = true;
    e.photoLineItem = item;
    const double start = ends_.empty() ? 0.0 : ends_.back();
    entries_.push_back(e);
    starts_.push_back(start);
    ends_.push_back(start + e.renderDuration());
}

PhotoTemplateEntry SlideshowTrack::getPhotoTemplateForTime(float t)
{
    const int i = indexAt(t);
    return i < 0 ? PhotoTemplateEntry{} : entries_[static_cast<size_t>(i)];
}

// Turns a time on the track into a time inside its entry: with an entry starting at 5 s, 7 s gives
// 2 s. A time past the end gives 0.
float SlideshowTrack::getTimeForTemplateTime(float t)
{
    const int i = indexAt(t);
    return i < 0 ? 0.0f : static_cast<float>(t - starts_[static_cast<size_t>(i)]);
}

// The search begins at the second entry, so the first one, like an unknown one, gets an empty
// entry back.
PhotoTemplateEntry SlideshowTrack::getPreTemplateItemForItem(const PhotoTemplateEntry& entry)
{
    for (size_t i = 1; i < entries_.size(); ++i)
        if (entries_[i] == entry)
            return entries_[i - 1];
    return {};
}

// Finds the first entry whose end is not before t. A time exactly on a boundary therefore belongs
// to the earlier entry: with ends 5 and 10, t = 5 gives 0 and t = 5.1 gives 1. Past the last end
// the result is -1, which the callers must check before indexing.
int SlideshowTrack::indexAt(float t) const
{
    for (size_t i = 0; i < ends_.size(); ++i)
        if (ends_[i] >= t)
            return static_cast<int>(i);
    return -1;
}

HarnessTimeline::HarnessTimeline(PlayControl& player, double length) : player_(player), length_(length)
{
}

// Passes the request to the player and measures it. The counters feed the summaries the programs
// print at the end; setting HARNESS_RENDER_LOG also prints the time of each picture.
CIImage HarnessTimeline::getVideoImageAtTime(double t)
{
    ++frames;
    const auto start = std::chrono::steady_clock::now();
    CIImage picture = player_.getVideoImageAtTime(t);
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    renderMicroseconds += took;
    if (std::getenv("HARNESS_RENDER_LOG"))
        std::fprintf(stderr, "render %.3f s %.1f ms\n", t, static_cast<double>(took) / 1000.0);
    return picture;
}

namespace {
// The modulus in applyDefaults must equal the length of this list.
const QStringList kTransitionNames = {"Fold 1.qtz",   "Float Up.qtz",      "Furl1.qtz",    "Evert2.qtz",
                                      "Close3.qtz",   "Page Curl Mid.qtz", "Mid Open.qtz", "Zoom Dissolve.qtz",
                                      "Dissolve.qtz", "Circle Close.qtz"};
} // namespace

// Gives the photo a motion and, unless it is the first, a transition, sharing the given seconds
// between them. Returns false when the motion template is missing; a missing transition just
// leaves the photo without one.
bool applyDefaults(PhotoLineItem& item, const RenderController& store, bool first, double seconds)
{
    // The clock serves as the dice, so two runs over the same photos can differ. An even reading
    // picks ZoomIn; a transition reading ending in 7 picks Zoom Dissolve.qtz.
    const uint64_t motionClock = MonotonicClock::nanoseconds();
    const auto motion = store.informationOfQuartzType(1, motionClock % 2 == 0 ? "ZoomIn.qtz" : "ZoomOut.qtz");
    const uint64_t transitionClock = MonotonicClock::nanoseconds();
    const auto transition = store.informationOfQuartzType(3, kTransitionNames[static_cast<int>(transitionClock % 10)]);
    if (motion)
        item.updateTheInfoDic(*motion);
    if (transition)
        item.updateTheInfoDic(*transition);
    item.useTransitionOrNot(!first && transition.has_value());
    // The transition takes at most a third of the photo's time and the motion gets the rest. At 5
    // s per photo, a 2 s transition is cut to about 1.67 s and the motion lasts about 3.33 s.
    const double fade = item.isTransitionUsed() ? std::min(item.oTransitionItem()->dDuration(), seconds / 3) : 0.0;
    item.oTransitionItem()->setDDuration(fade);
    const auto m = item.oMotionItem();
    m->setDDuration(seconds - fade);
    // Raises the maximum where needed, so that it is not below the duration just set.
    m->setDMaxDuration(std::max(m->dMaxDuration(), seconds - fade));
    m->standardize();
    return motion.has_value();
}

int appendPhotos(const QStringList& photos, const RenderController& store, double secondsPerPhoto, const char* program,
                 SlideshowTrack& track)
{
    int skipped = 0;
    for (const QString& photo : photos) {
        // A photo must be a regular file whose format is recognised and whose size can be read;
        // otherwise it is counted as skipped and the others go on.
        QImageReader reader(photo);
        auto item = QFileInfo(photo).isFile() && reader.canRead() && reader.size().isValid()
                        ? PhotoLineItem::itemWithSourceImagePath(photo, photo)
                        : nullptr;
        if (!item) {
            std::fprintf(stderr, "%s: skipping %s: not a readable picture\n", program, qPrintable(photo));
            ++skipped;
            continue;
        }
        // An empty track marks the first photo. Skipped files add nothing to the track, so the
        // first usable photo is the one that goes without a transition.
        if (!applyDefaults(*item, store, track.length() == 0, secondsPerPhoto))
            std::fprintf(stderr, "%s: no motion template found; %s is shown still\n", program, qPrintable(photo));
        track.append(item);
    }
    return skipped;
}

std::vector<std::shared_ptr<TimelineOutputMusicItem>> musicItems(const QString& path, double length,
                                                                 const char* program)
{
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> list;
    auto movie = VCMovie::movieWithPath(path);
    if (!movie || !movie->hasAudio()) {
        std::fprintf(stderr, "%s: skipping the music %s: it cannot be read\n", program, qPrintable(path));
        return list;
    }
    const double media = cx_ff_time_to_double(movie->movie()->duration());
    // Very short media would be repeated a huge number of times in the loop below, so it gives no
    // music at all.
    if (!(media > 0.05))
        return list;
    auto current = TimelineOutputMusicItem::create();
    current->setPath(path);
    current->setMediaDuration(media);
    double remaining = length;
    // Repeats the music until the rest fits in one piece. For 100 s of timeline and 30 s of music,
    // three full pieces are followed by one of 10 s. The strict comparison avoids an empty last
    // piece: 60 s gives two pieces of 30 s.
    while (remaining > current->mediaDuration()) {
        list.push_back(current);
        auto next = current->copy();
        remaining -= next->mediaDuration();
        next->setStart(next->start() + next->mediaDuration());
        current = next;
    }
    current->setMediaDuration(remaining);
    // The last piece fades out for at least 3 s; a longer fade it already has is kept.
    current->setFadeOut(std::max(current->fadeOut(), 3.0));
    list.push_back(current);
    return list;
}

QString processScratch(const char* program)
{
    QString error;
    const QString folder = FileManagerExtention::processTemporaryFolder(&error);
    if (folder.isEmpty())
        std::fprintf(stderr, "%s: no temporary folder: %s\n", program, qPrintable(error));
    return folder;
}

// Call it once the work has stopped, because it removes the scratch folder. The returned value is
// the exit code for main.
int endOnSignal(const char* program)
{
    const int signal = TerminationSignals::received();
    FileManagerExtention::releaseProcessTemporaryFolder();
    std::fprintf(stderr, "%s: stopped by signal %d; nothing was written\n", program, signal);
    return TerminationSignals::exitCode(signal);
}

// Stores the address of the caller's store in a global, so the store must stay alive until
// endRender.
void beginRender(RenderController& store, Size exportSize)
{
    setG_exportSize(exportSize);
    g_isConverting = true;
    g_renderController = &store;
}

// The player is cleared while the global still points to the store; the pointer is dropped last.
void endRender(PlayControl& player)
{
    g_isConverting = false;
    player.clearPlay();
    g_renderController = nullptr;
}

// Allows five pictures of the size the first photo needs to cover its motion, but no less than 16
// MiB. Later photos are not measured. An empty track leaves the limit as it was.
void boundPictureCache(const SlideshowTrack& track, Size outputSize)
{
    if (track.count() == 0)
        return;
    const Size cover = StillPictures::motionCoverSize(*track.item(0), outputSize);
    const auto fivePhotos = static_cast<std::int64_t>(PictureCache::countedBytes(cover) * 5);
    PictureCache::shared().setByteLimit(std::max<std::int64_t>(fivePhotos, 16ll << 20));
}

bool buildTrack(const CommonOptions& o, const RenderController& store, const char* program, SlideshowTrack& track,
                int& skipped)
{
    skipped = appendPhotos(o.photos, store, o.secondsPerPhoto, program, track);
    // Tests the length instead of the skipped count, so it covers both an empty photo list and one
    // where no photo was usable.
    if (!(track.length() > 0.1)) {
        std::fprintf(stderr, "%s: nothing to export: no photo could be read\n", program);
        return false;
    }
    return true;
}

// Runs on the application's thread and handles events between checks of done, with a short sleep
// to avoid a busy loop. Progress is a fraction, printed as a percentage about every five seconds:
// 0.42 shows as 42 %.
void spinUntil(QApplication& app, const std::function<bool()>& done, const std::function<double()>& progress,
               const char* label)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastReport = 0;
    while (!done()) {
        app.processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
        if (clock.elapsed() - lastReport >= 5000) {
            lastReport = clock.elapsed();
            std::fprintf(stderr, "%s %3.0f %%\n", label, progress() * 100);
        }
    }
    // Let the encoder's release run.
    app.processEvents();
}

} // namespace harness
