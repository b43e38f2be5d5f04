// Renders a photo slideshow into the DVD format and authors it, without the main window:
//   export_dvd --out FOLDER [--iso] [--menu N] [--pal] [--wide] [--music FILE]
//              [--seconds-per-photo S] PHOTO...
// FOLDER receives the DVD folder "<name>.dvdmedia" (name: FOLDER's own name) and, with --iso,
// the disc image "<name>.iso" too. --menu N picks the N-th built-in menu of the aspect (none
// without it). The timeline is built as export_slideshow builds it. The last line is
// "title_seconds=S", the length of the authored title.
#include "appkit/AlertPanel.h"
#include "appkit/MonotonicClock.h"
#include "corvix/CXFFMovie.h"
#include "export/BurnDVDWorkflow.h"
#include "export/DVDExporter.h"
#include "export/DVDTitleData.h"
#include "export/TimelineConverter.h"
#include "halvern/Halvern.h"
#include "halvern/HalvernResource.h"
#include "model/FileManagerExtention.h"
#include "model/Globals.h"
#include "model/VCMovie.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/TransitionItem.h"
#include "model/items/MotionItem.h"
#include "render/PlayControl.h"
#include "render/RenderController.h"
#include "render/TimelineSources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Options {
    QString out;
    QString music;
    bool iso = false;
    int menu = -1;
    bool pal = false;
    bool wide = false;
    double secondsPerPhoto = 3.0;
    QStringList photos;
};

void usage()
{
    std::fprintf(stderr, "usage: export_dvd --out FOLDER [--iso] [--menu N] [--pal] [--wide] [--music FILE] "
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
        } else if (a == "--iso") {
            o.iso = true;
        } else if (a == "--pal") {
            o.pal = true;
        } else if (a == "--wide") {
            o.wide = true;
        } else if (a == "--menu") {
            ok = value(v);
            o.menu = v.toInt(&ok);
            if (!ok || o.menu < 0) {
                error = "--menu takes a menu number from 0";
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

class HarnessTimeline : public TimelineConverterDelegate {
public:
    HarnessTimeline(PlayControl& player, double length) : player_(player), length_(length) {}
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> items;
    std::atomic<int> frames{0};

    double videoDuration() override { return length_; }
    CIImage getVideoImageAtTime(double t) override
    {
        ++frames;
        return player_.getVideoImageAtTime(t);
    }
    std::vector<std::shared_ptr<TimelineOutputMusicItem>> getMusicItemArrays() override { return items; }

private:
    PlayControl& player_;
    double length_;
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
        std::fprintf(stderr, "export_dvd: skipping the music %s: it cannot be read\n", qPrintable(path));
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

// Tells the harness when the workflow is over.
struct WorkflowDone : BurnDVDWorkflowDelegate {
    std::atomic<bool> done{false};
    void burnWorkflowFinished(BurnDVDWorkflow*) override { done = true; }
};

std::shared_ptr<DVDMenu> builtInMenu(int index, int aspect)
{
    std::vector<std::shared_ptr<DVDMenu>> menus;
    for (const auto& menu : HalvernResource::share().menus())
        if (menu->aspectType() == aspect)
            menus.push_back(menu);
    if (index < 0 || index >= static_cast<int>(menus.size()))
        return nullptr;
    return menus[static_cast<size_t>(index)];
}

// Spins the event loop (the encoders finish on the main thread) until done holds.
void spinUntil(QApplication& app, const std::function<bool()>& done, const std::function<double()>& progress,
               const char* what)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastReport = 0;
    while (!done()) {
        app.processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
        if (clock.elapsed() - lastReport >= 5000) {
            lastReport = clock.elapsed();
            std::fprintf(stderr, "export_dvd: %s %3.0f %%\n", what, progress() * 100);
        }
    }
    app.processEvents();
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
        std::fprintf(stderr, "export_dvd: %s\n", qPrintable(error));
        usage();
        return 2;
    }
    const QString outFolder = QFileInfo(o.out).absoluteFilePath();
    const QString name = QFileInfo(outFolder).fileName().isEmpty() ? QStringLiteral("DVD") : QFileInfo(outFolder).fileName();
    if (!QDir().mkpath(outFolder)) {
        std::fprintf(stderr, "export_dvd: cannot make %s\n", qPrintable(outFolder));
        return 1;
    }

    // Scratch files (the render and the DVD work folders) in a folder of this run's own.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "export_dvd: no temporary folder\n");
        return 1;
    }
    FileManagerExtention::setTemporaryBase(scratch.path());

    DVDExporter exporter;
    const int aspect = o.wide ? 1 : 0;
    auto menu = o.menu >= 0 ? builtInMenu(o.menu, aspect) : nullptr;
    if (o.menu >= 0 && !menu) {
        std::fprintf(stderr, "export_dvd: there is no menu %d\n", o.menu);
        return 2;
    }
    exporter.buildDVDMenu(menu, aspect, o.pal ? 1 : 0);
    const CXFFMovieFileOutputFormat format = exporter.dvdVideoFormat();

    setG_exportSize(makeSize(format.width, format.height));
    g_isConverting = true;
    RenderController store;
    g_renderController = &store;

    SlideshowTrack track;
    int skipped = 0;
    for (const QString& photo : o.photos) {
        QImageReader reader(photo);
        auto item = QFileInfo(photo).isFile() && reader.canRead() && reader.size().isValid()
                        ? PhotoLineItem::itemWithSourceImagePath(photo, photo)
                        : nullptr;
        if (!item) {
            std::fprintf(stderr, "export_dvd: skipping %s: not a readable picture\n", qPrintable(photo));
            ++skipped;
            continue;
        }
        if (!applyDefaults(*item, store, track.length() == 0, o.secondsPerPhoto))
            std::fprintf(stderr, "export_dvd: no motion template found; %s is shown still\n", qPrintable(photo));
        track.append(item);
    }
    const double length = track.length();
    if (!(length > 0.1)) {
        std::fprintf(stderr, "export_dvd: nothing to export: no photo could be read\n");
        return 1;
    }

    PlayControl player;
    player.setPhotoLineViewController(&track);
    HarnessTimeline timeline(player, length);
    if (!o.music.isEmpty())
        timeline.items = musicItems(o.music, length);

    std::fprintf(stderr, "export_dvd: %d photos (%d skipped), %.1f s, %dx%d %s %s, menu %s -> %s%s\n",
                 static_cast<int>(o.photos.size()) - skipped, skipped, length, format.width, format.height,
                 o.pal ? "PAL" : "NTSC", o.wide ? "16:9" : "4:3", menu ? qPrintable(menu->name()) : "none",
                 qPrintable(outFolder), o.iso ? " (with an image)" : "");

    QElapsedTimer clock;
    clock.start();
    const QString rendered = scratch.filePath(QStringLiteral("tempVideo.dvd"));
    TimelineConverter converter;
    converter.setFormat(format);
    converter.setDelegate(&timeline);
    converter.exportToFile(rendered);
    spinUntil(app, [&] { return converter.isConvertFinished(); }, [&] { return converter.progress(); }, "render");
    const double renderSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    g_isConverting = false;
    player.clearPlay();
    g_renderController = nullptr;
    if (converter.result() != VCConvertResult::Succeeded) {
        std::fprintf(stderr, "export_dvd: the render failed: %s\n",
                     qPrintable(converter.errorMessage().isEmpty() ? QStringLiteral("unknown error")
                                                                   : converter.errorMessage()));
        return 1;
    }

    // Authoring: the exporter's project and title, both outputs in one run.
    AlertRecorder alerts; // a failure is printed, never shown
    auto title = DVDExporter::createNewTitleByPath(rendered);
    if (!title) {
        std::fprintf(stderr, "export_dvd: Convert failed: the render is not a usable title\n");
        return 1;
    }
    title->setOutputTitleFile(rendered);
    auto dvd = exporter.dvd();
    dvd->setTitles({title});
    dvd->updateDVDMenu();
    const double titleSeconds = cx_ff_time_to_double(title->mediaArray().front()->ffmovie()->duration());

    const QString folderPath = outFolder + QStringLiteral("/") + name + QStringLiteral(".dvdmedia");
    const QString isoPath = o.iso ? outFolder + QStringLiteral("/") + name + QStringLiteral(".iso") : QString();
    auto workflow = std::make_shared<BurnDVDWorkflow>();
    WorkflowDone done;
    workflow->setDelegate(&done);
    workflow->burn(dvd, name, DVDExporter::workFolderBase(), folderPath, isoPath, nullptr);
    std::thread worker([workflow] { workflow->start(); });
    spinUntil(app, [&] { return done.done.load(); }, [&] { return workflow->progress(); }, "authoring");
    worker.join();
    const double totalSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    for (const auto& record : alerts.records())
        std::fprintf(stderr, "export_dvd: %s %s\n", qPrintable(record.title), qPrintable(record.message));
    if (!workflow->succeeded()) {
        std::fprintf(stderr, "export_dvd: authoring failed: %s\n", qPrintable(workflow->failureMessage()));
        return 1;
    }
    std::fprintf(stderr, "export_dvd: render %.2f s, authoring %.2f s, total %.2f s (%.2fx real time)\n",
                 renderSeconds, totalSeconds - renderSeconds, totalSeconds, totalSeconds / std::max(length, 0.001));
    std::printf("title_seconds=%.2f\n", titleSeconds);
    return 0;
}
