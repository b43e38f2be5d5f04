// Exports a slideshow of photos to a movie through the real exporter, without the main window:
//   export_slideshow --out FILE.mov [--music FILE] [--size WxH] [--fps N] [--kbps N]
//                    [--seconds-per-photo S] PHOTO...
// Each photo becomes a single entry with a default motion and a transition, as an import makes
// it; the frames come from the preview player's export path, the music is mixed as one looped
// audio item. The last line is "frames=N seconds=S fps=F".
#include "appkit/MonotonicClock.h"
#include "corvix/CXFFMovie.h"
#include "export/TimelineConverter.h"
#include "model/FileManagerExtention.h"
#include "model/Globals.h"
#include "model/VCMovie.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/TransitionItem.h"
#include "model/items/MotionItem.h"
#include "render/PlayControl.h"
#include "render/PictureCache.h"
#include "render/RenderController.h"
#include "render/StillPictures.h"
#include "render/TimelineSources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Options {
    QString out;
    QString music;
    int width = 1280, height = 720;
    int fps = 30;
    int kbps = 8000;
    double secondsPerPhoto = 3.0;
    QStringList photos;
};

void usage()
{
    std::fprintf(stderr, "usage: export_slideshow --out FILE.mov [--music FILE] [--size WxH] [--fps N] [--kbps N] "
                         "[--seconds-per-photo S] PHOTO...\n");
}

bool parse(const QStringList& args, Options& o, QString& error)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        QString v;
        bool ok = true;
        if (a == "--out") {
            ok = value(o.out);
        } else if (a == "--music") {
            ok = value(o.music);
        } else if (a == "--size") {
            ok = value(v);
            const QStringList wh = v.split('x');
            bool okW = false, okH = false;
            if (ok && wh.size() == 2) {
                o.width = wh[0].toInt(&okW);
                o.height = wh[1].toInt(&okH);
            }
            if (!okW || !okH || o.width < 16 || o.height < 16 || o.width > 7680 || o.height > 4320
                || o.width % 2 || o.height % 2) {
                error = "--size takes an even WxH between 16x16 and 7680x4320";
                return false;
            }
        } else if (a == "--fps") {
            ok = value(v);
            o.fps = v.toInt(&ok);
            if (!ok || o.fps < 1 || o.fps > 120) {
                error = "--fps takes 1 to 120";
                return false;
            }
        } else if (a == "--kbps") {
            ok = value(v);
            o.kbps = v.toInt(&ok);
            if (!ok || o.kbps < 100 || o.kbps > 200000) {
                error = "--kbps takes 100 to 200000";
                return false;
            }
        } else if (a == "--seconds-per-photo") {
            ok = value(v);
            o.secondsPerPhoto = v.toDouble(&ok);
            if (!ok || !(o.secondsPerPhoto >= 0.5 && o.secondsPerPhoto <= 600)) {
                error = "--seconds-per-photo takes 0.5 to 600";
                return false;
            }
        } else if (a.startsWith("--")) {
            error = "unknown option " + a;
            return false;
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
    return true;
}

// The photo track: entries one after another, each as long as its renderDuration.
class SlideshowTrack : public PhotoTrackSource {
public:
    void append(const std::shared_ptr<PhotoLineItem>& item)
    {
        PhotoTemplateEntry e;
        e.isSinglePhotoTemplate_ = true;
        e.photoLineItem = item;
        const double start = ends_.empty() ? 0.0 : ends_.back();
        entries_.push_back(e);
        starts_.push_back(start);
        ends_.push_back(start + e.renderDuration());
    }
    double length() const { return ends_.empty() ? 0.0 : ends_.back(); }
    int count() const { return static_cast<int>(entries_.size()); }
    int indexAtTime(double t) const { return indexAt(static_cast<float>(t)); }
    std::shared_ptr<PhotoLineItem> item(int i) const { return entries_[static_cast<size_t>(i)].photoLineItem; }

    PhotoTemplateEntry getPhotoTemplateForTime(float t) override
    {
        const int i = indexAt(t);
        return i < 0 ? PhotoTemplateEntry{} : entries_[static_cast<size_t>(i)];
    }
    float getTimeForTemplateTime(float t) override
    {
        const int i = indexAt(t);
        return i < 0 ? 0.0f : static_cast<float>(t - starts_[static_cast<size_t>(i)]);
    }
    PhotoTemplateEntry getPreTemplateItemForItem(const PhotoTemplateEntry& entry) override
    {
        for (size_t i = 1; i < entries_.size(); ++i)
            if (entries_[i] == entry)
                return entries_[i - 1];
        return {};
    }

private:
    int indexAt(float t) const
    {
        for (size_t i = 0; i < ends_.size(); ++i)
            if (ends_[i] >= t)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<PhotoTemplateEntry> entries_;
    std::vector<double> starts_, ends_;
};

// Decodes and pre-scales the next photos into the renderers' picture cache while the render
// thread draws the current one, so that a photo change does not stall the encoder.
class Prefetcher {
public:
    Prefetcher(const SlideshowTrack& track, Size size) : track_(track), size_(size), worker_([this] { run(); }) {}
    ~Prefetcher()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        worker_.join();
    }
    // The render thread is at entry i.
    void at(int i)
    {
        {
            std::lock_guard lock(mutex_);
            if (i <= current_)
                return;
            current_ = i;
        }
        wake_.notify_one();
    }

private:
    static constexpr int kAhead = 2;
    void run()
    {
        int done = 0; // entries [0, done) are warmed (the first one by the render thread itself)
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || done < std::min(current_ + 1 + kAhead, track_.count()); });
            if (stop_)
                return;
            done = std::max(done, current_ + 1);
            const int next = done;
            lock.unlock();
            if (next < track_.count())
                StillPictures::motionPicture(*track_.item(next), 1, 0, size_);
            lock.lock();
            done = next + 1;
        }
    }
    const SlideshowTrack& track_;
    const Size size_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int current_ = -1;
    bool stop_ = false;
    std::thread worker_;
};

class HarnessTimeline : public TimelineConverterDelegate {
public:
    HarnessTimeline(PlayControl& player, double length, const SlideshowTrack& track, Prefetcher& prefetcher)
        : player_(player), length_(length), track_(track), prefetcher_(prefetcher)
    {
    }
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> items;
    std::atomic<int> frames{0};
    std::atomic<int64_t> renderMicroseconds{0};

    double videoDuration() override { return length_; }
    CIImage getVideoImageAtTime(double t) override
    {
        ++frames;
        prefetcher_.at(track_.indexAtTime(t));
        const auto start = std::chrono::steady_clock::now();
        CIImage picture = player_.getVideoImageAtTime(t);
        renderMicroseconds += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        return picture;
    }
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> getMusicItemArrays() override { return items; }

private:
    PlayControl& player_;
    double length_;
    const SlideshowTrack& track_;
    Prefetcher& prefetcher_;
};

const QStringList kTransitionNames = {"Fold 1.qtz",    "Float Up.qtz",      "Furl1.qtz", "Evert2.qtz",
                                      "Close3.qtz",    "Page Curl Mid.qtz", "Mid Open.qtz",
                                      "Zoom Dissolve.qtz", "Dissolve.qtz",   "Circle Close.qtz"};

// A new single entry's defaults, as an import gives them: a motion and a transition picked by
// the clock, the transition in use except on the first entry; then the entry is fitted to S.
bool applyDefaults(PhotoLineItem& item, const RenderController& store, bool first, double seconds)
{
    const uint64_t motionClock = MonotonicClock::nanoseconds();
    const auto motion = store.informationOfQuartzType(1, motionClock % 2 == 0 ? "ZoomIn.qtz" : "ZoomOut.qtz");
    const uint64_t transitionClock = MonotonicClock::nanoseconds();
    const auto transition = store.informationOfQuartzType(3, kTransitionNames[static_cast<int>(transitionClock % 10)]);
    if (motion)
        item.updateTheInfoDic(*motion);
    if (transition)
        item.updateTheInfoDic(*transition);
    item.useTransitionOrNot(!first && transition.has_value());
    const double fade = item.isTransitionUsed() ? std::min(item.oTransitionItem()->dDuration(), seconds / 3) : 0.0;
    item.oTransitionItem()->setDDuration(fade);
    const auto m = item.oMotionItem();
    m->setDDuration(seconds - fade);
    m->setDMaxDuration(std::max(m->dMaxDuration(), seconds - fade));
    m->standardize();
    return motion.has_value();
}

// The music as one audio item over the whole timeline, repeated end to end, the last piece
// faded out over at least 3 s.
std::vector<std::shared_ptr<TimelineOutputMusicItem>> musicItems(const QString& path, double length)
{
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> list;
    auto movie = VCMovie::movieWithPath(path);
    if (!movie || !movie->hasAudio()) {
        std::fprintf(stderr, "export_slideshow: skipping the music %s: it cannot be read\n", qPrintable(path));
        return list;
    }
    const double media = cx_ff_time_to_double(movie->movie()->duration());
    if (!(media > 0.05))
        return list;
    auto current = TimelineOutputMusicItem::create();
    current->setPath(path);
    current->setMediaDuration(media);
    double remaining = length;
    while (remaining > current->mediaDuration()) {
        list.push_back(current);
        auto next = current->copy();
        remaining -= next->mediaDuration();
        next->setStart(next->start() + next->mediaDuration());
        current = next;
    }
    current->setMediaDuration(remaining);
    current->setFadeOut(std::max(current->fadeOut(), 3.0));
    list.push_back(current);
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Options o;
    QString error;
    if (!parse(app.arguments(), o, error)) {
        std::fprintf(stderr, "export_slideshow: %s\n", qPrintable(error));
        usage();
        return 2;
    }

    // Scratch files in a folder of this run's own, never in the shared per-user folder.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "export_slideshow: no temporary folder\n");
        return 1;
    }
    FileManagerExtention::setTemporaryBase(scratch.path());

    setG_exportSize(makeSize(o.width, o.height));
    g_isConverting = true;
    RenderController store;
    g_renderController = &store;

    SlideshowTrack track;
    int skipped = 0;
    for (const QString& photo : o.photos) {
        QImageReader reader(photo);
        if (!QFileInfo(photo).isFile() || !reader.canRead() || !reader.size().isValid()) {
            std::fprintf(stderr, "export_slideshow: skipping %s: not a readable picture\n", qPrintable(photo));
            ++skipped;
            continue;
        }
        auto item = PhotoLineItem::itemWithSourceImagePath(photo, photo);
        if (!item) {
            std::fprintf(stderr, "export_slideshow: skipping %s: not a readable picture\n", qPrintable(photo));
            ++skipped;
            continue;
        }
        if (!applyDefaults(*item, store, track.length() == 0, o.secondsPerPhoto))
            std::fprintf(stderr, "export_slideshow: no motion template found; %s is shown still\n", qPrintable(photo));
        track.append(item);
    }
    const double length = track.length();
    if (!(length > 0.1)) {
        std::fprintf(stderr, "export_slideshow: nothing to export: no photo could be read\n");
        return 1;
    }

    // Frames are asked in order: the current photo, the one before (for its transition) and
    // the next two are all the cache needs to hold.
    const Size outputSize = makeSize(o.width, o.height);
    const Size cover = StillPictures::motionCoverSize(*track.item(0), outputSize);
    PictureCache::shared().setByteLimit(
        std::max<std::int64_t>(static_cast<std::int64_t>(cover.width * cover.height * 4 * 6), 16ll << 20));
    Prefetcher prefetcher(track, outputSize);
    PlayControl player;
    player.setPhotoLineViewController(&track);
    HarnessTimeline timeline(player, length, track, prefetcher);
    if (!o.music.isEmpty())
        timeline.items = musicItems(o.music, length);

    CXFFMovieFileOutputFormat format = cx_get_default_movie_file_ouput_format();
    format.width = o.width;
    format.height = o.height;
    format.video_codec = cx_get_codec_id_by_name("h264");
    format.video_bitrate = o.kbps * 1000;
    format.framerate = o.fps;

    TimelineConverter converter;
    converter.setFormat(format);
    converter.setDelegate(&timeline);
    std::fprintf(stderr, "export_slideshow: %d photos (%d skipped), %.1f s at %dx%d, %d fps, %d kbit/s -> %s\n",
                 static_cast<int>(o.photos.size()) - skipped, skipped, length, o.width, o.height, o.fps, o.kbps,
                 qPrintable(o.out));

    QElapsedTimer clock;
    clock.start();
    converter.exportToFile(QFileInfo(o.out).absoluteFilePath());
    qint64 lastReport = 0;
    while (!converter.isConvertFinished()) {
        app.processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
        if (clock.elapsed() - lastReport >= 5000) {
            lastReport = clock.elapsed();
            std::fprintf(stderr, "export_slideshow: %3.0f %%\n", converter.progress() * 100);
        }
    }
    // Let the encoder's release run.
    app.processEvents();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    g_isConverting = false;
    player.clearPlay();
    g_renderController = nullptr;

    if (converter.result() != VCConvertResult::Succeeded) {
        std::fprintf(stderr, "export_slideshow: the export failed: %s\n",
                     qPrintable(converter.errorMessage().isEmpty() ? QStringLiteral("unknown error")
                                                                   : converter.errorMessage()));
        return 1;
    }
    const int frames = timeline.frames.load();
    std::fprintf(stderr, "export_slideshow: %.2f s in the renderers\n", timeline.renderMicroseconds.load() / 1e6);
    std::printf("frames=%d seconds=%.2f fps=%.2f\n", frames, seconds, seconds > 0 ? frames / seconds : 0.0);
    return 0;
}
