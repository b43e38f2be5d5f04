// The photo track at 1000 entries (single photos, clips and 10-photo segments): a full
// re-layout after a zoom change (model alone, and with its views), the render thread's time
// lookups, publishing a snapshot after an edit, and the memory the track's pictures take.
#include "model/Globals.h"
#include "model/items/ClipStillSource.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "picture/CIColor.h"
#include "timeline/PhotoLineModel.h"
#include "timeline/PhotoLineViewController.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

// With i running from 0 to 999, i % 3 gives 334 single photos, 333 clips and 333 segments of 10
// photos, so the track holds 3997 tiles in all.
constexpr int kEntries = 1000;

// A four-second clip whose every still is the same flat 160 x 120 picture, whatever time is asked
// for, so no video decoding enters the figures.
class StillClip : public ClipStillSource {
public:
    double videoLength() override { return 4; }
    CIImage sourceImageAtTime(float) override { return frame(); }
    CIImage previewImageAtTime(float) override { return frame(); }

private:
    static CIImage frame()
    {
        return CIImage::imageWithColor(CIColor(0, 0, 1)).imageByCroppingToRect(CIRect(0, 0, 160, 120));
    }
};

std::shared_ptr<PhotoTemplateModel> tiled(PhotoTemplateModel::Tiles tiles, bool single)
{
    auto entry = std::make_shared<PhotoTemplateModel>();
    entry->setIsSinglePhotoTemplate_(single);
    entry->insertPhotoItems(tiles, -1);
    return entry;
}

std::shared_ptr<PhotoItemModel> tile(std::shared_ptr<PhotoLineItem> item)
{
    auto t = std::make_shared<PhotoItemModel>();
    t->setPhotoLineItem(std::move(item));
    return t;
}

// Mixed entries; photos come from makePhoto.
PhotoLineModel::Entries makeEntries(const std::function<std::shared_ptr<PhotoLineItem>()>& makePhoto,
                                    const QString& clipPath)
{
    PhotoLineModel::Entries entries;
    for (int i = 0; i < kEntries; ++i) {
        if (i % 3 == 0) {
            auto photo = makePhoto();
            // Over the single photos, i = 0, 3, 6, 9 gives durations of 3, 6, 5 and 4, then
            // repeats. The transition is on for even i, which is every other photo, and its
            // duration is set on all of them.
            photo->oMotionItem()->setDDuration(3 + i % 4);
            photo->useTransitionOrNot(i % 2 == 0);
            photo->oTransitionItem()->setDDuration(1);
            entries.push_back(tiled({tile(photo)}, true));
        } else if (i % 3 == 1) {
            auto t = tile(PhotoLineItem::itemWithVideoPath(clipPath));
            // The same length as StillClip::videoLength reports.
            t->setVideoLength(4);
            entries.push_back(tiled({t}, true));
        } else {
            PhotoTemplateModel::Tiles tiles;
            for (int j = 0; j < 10; ++j)
                tiles.push_back(tile(makePhoto()));
            auto segment = tiled(tiles, false);
            segment->slideLineItem()->oSlideshowItem()->setDDuration(3);
            segment->slideLineItem()->oSlideshowItem()->setDFirstRatio(1.5);
            segment->slideLineItem()->oSlideshowItem()->setDLastRatio(1.5);
            segment->flushZoomValue();
            entries.push_back(segment);
        }
    }
    return entries;
}

// Holds what the clip entries need: a file at a real path, and a factory that answers every path
// with a StillClip. The four bytes written are not a movie, and the factory ignores the path it is
// given.
struct Fixture {
    QTemporaryDir dir;
    QString clip;
    ClipStillSource::Factory previous;
    Fixture()
    {
        clip = dir.filePath("clip.mov");
        QFile f(clip);
        f.open(QIODevice::WriteOnly);
        f.write("clip");
        previous = ClipStillSource::setFactory([](const QString&) { return std::make_unique<StillClip>(); });
    }
    ~Fixture() { ClipStillSource::setFactory(previous); }
};

// Built on the first call. Both tracks pass fixture().clip to makeEntries, so the factory is in
// place before any clip item is made.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Made on first use, dropped by main before the application goes.
std::unique_ptr<PhotoLineModel> g_model;
std::unique_ptr<PhotoLineViewController> g_controller;

// Benchmarks that call this share one track. It is built ahead of their timed loops, and later
// calls return it as the earlier ones left it.
PhotoLineModel& modelTrack()
{
    if (!g_model) {
        g_model = std::make_unique<PhotoLineModel>();
        g_model->insertTemplateItems(makeEntries([] { return std::make_shared<PhotoLineItem>(); }, fixture().clip), -1,
                                     nullptr);
        g_model->flushZoomValue();
        g_model->publishSnapshot();
    }
    return *g_model;
}

PhotoLineViewController& controllerTrack()
{
    if (!g_controller) {
        g_controller = std::make_unique<PhotoLineViewController>();
        g_controller->view()->resize(200000, 100);
        g_controller->insertTemplateItems(makeEntries([] { return std::make_shared<PhotoLineItem>(); }, fixture().clip),
                                          -1);
    }
    return *g_controller;
}

void BM_ModelRelayoutOnZoom(benchmark::State& state)
{
    PhotoLineModel& track = modelTrack();
    bool small = false;
    for (auto _ : state) {
        // The rate flips between 0.4 and 1.0, starting with 0.4, so each pass lays out for a zoom
        // other than the one before.
        g_TimeLineRate = (small = !small) ? 0.4f : 1.0f;
        benchmark::DoNotOptimize(track.flushZoomValue());
    }
    // The rate is global and an odd number of passes ends at 0.4, so it is put back for the
    // benchmarks that follow.
    g_TimeLineRate = 1.0f;
}
BENCHMARK(BM_ModelRelayoutOnZoom)->Unit(benchmark::kMillisecond);

void BM_TrackRelayoutOnZoomWithViews(benchmark::State& state)
{
    PhotoLineViewController& track = controllerTrack();
    bool small = false;
    for (auto _ : state) {
        g_TimeLineRate = (small = !small) ? 0.4f : 1.0f;
        track.flushZoomValue();
    }
    g_TimeLineRate = 1.0f;
}
BENCHMARK(BM_TrackRelayoutOnZoomWithViews)->Unit(benchmark::kMillisecond);

// Runs on the benchmark's own thread. The times are drawn before the loop from a fixed seed, which
// keeps the generator's cost out of the figure and repeats the same sequence for a track of the
// same length.
void BM_RenderThreadTimeLookups(benchmark::State& state)
{
    PhotoLineViewController& track = controllerTrack();
    const float length = track.getPhotoLineTimeLength();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> times(0, length);
    std::vector<float> t(4096);
    for (float& v : t)
        v = times(random);
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index, 4096 becoming 0 again; it works because the table's size is a
        // power of two and must change with it.
        const float at = t[i++ & 4095];
        benchmark::DoNotOptimize(track.getPhotoTemplateForTime(at));
        benchmark::DoNotOptimize(track.getTimeForTemplateTime(at));
    }
    state.SetLabel("one entry and one local-time lookup per iteration");
}
BENCHMARK(BM_RenderThreadTimeLookups)->Unit(benchmark::kMicrosecond);

// Only the publishing is in the loop; the entries stay the same from one pass to the next.
void BM_PublishSnapshotAfterAnEdit(benchmark::State& state)
{
    PhotoLineModel& track = modelTrack();
    for (auto _ : state)
        track.publishSnapshot();
}
BENCHMARK(BM_PublishSnapshotAfterAnEdit)->Unit(benchmark::kMillisecond);

// The second field of statm is the resident set in pages: 25000 pages of 4096 bytes are 102.4 MB.
// Gives 0 if the file can't be opened or parsed.
long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// A track of 1000 photos decoded from real 1000 x 700 files: what its pictures hold.
void BM_ThousandPhotoTrackPictureMemory(benchmark::State& state)
{
    // One file serves all 1000 items.
    QTemporaryDir dir;
    QImage photo(1000, 700, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QString path = dir.filePath("photo.jpg");
    photo.save(path);
    for (auto _ : state) {
        const long before = residentBytes();
        PhotoLineModel track;
        PhotoLineModel::Entries entries;
        for (int i = 0; i < 1000; ++i) {
            auto item = std::shared_ptr<PhotoLineItem>(PhotoLineItem::itemWithSourceImagePath(path, path));
            item->oMotionItem()->setDDuration(3);
            entries.push_back(tiled({tile(item)}, true));
        }
        track.insertTemplateItems(entries, -1, nullptr);
        track.flushZoomValue();
        track.publishSnapshot();
        // QImage reports its full size even when it shares its pixels with another, so a shared
        // picture counts once for each holder.
        qint64 thumbnails = 0;
        for (const auto& e : track.aryTemplateItems())
            for (const auto& t : e->aryPhotoItems())
                thumbnails += t->thumbnailImage_().sizeInBytes()
                              + t->photoLineItem()->imgTransitionThumb().sizeInBytes();
        state.counters["thumbnail_MB"] = double(thumbnails) / 1e6;
        // Read while the track is still alive. The growth covers entries, items and the snapshot
        // as well as pictures, and memory the process already held and reuses doesn't show in it.
        state.counters["resident_growth_MB"] = double(residentBytes() - before) / 1e6;
    }
}
// A single pass, since a second would start with pages left over from the first, and the counters
// keep only the last pass's values.
BENCHMARK(BM_ThousandPhotoTrackPictureMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerTimelineArchiveClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As globals these would otherwise outlive the QApplication, which is local to main. The
    // fixture goes later still, at exit, so the clip file and the factory are there while the
    // tracks are torn down.
    g_controller.reset();
    g_model.reset();
    return 0;
}
