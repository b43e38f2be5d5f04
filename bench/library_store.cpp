// The project store on a 500-photo project: a save when nothing changed against the floor of
// hard-linking the project's files once (measured in the same run), and opening the project
// (listing, reading the timeline and pointing every item at its media).
#include "BenchSupport.h"
#include "appkit/AlertPanel.h"
#include "foundation/FileManager.h"
#include "foundation/KeyedArchiver.h"
#include "library/ProjectStore.h"
#include "library/ProjectTimeline.h"
#include "library/UniversalMediaDelegate.h"
#include "model/Globals.h"
#include "model/items/PhotoLineItemImage.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kPhotos = 500;

// The main window's part: the photo track's items saved and read back.
class BenchTimeline : public UniversalMediaDelegate, public ProjectTimeline {
public:
    std::vector<std::shared_ptr<PhotoLineItem>> photos;
    // Pointing an item at its media also makes its thumbnail (the photo track's tile does it).
    bool repoint = true;
    void willOpenProjectWith(const QVariantMap* timeline) override
    {
        photos.clear();
        if (!timeline)
            return;
        for (const QVariant& v : timeline->value(QStringLiteral("AllPhotoTemplateItems")).toList())
            if (auto item = archiveObjectFromValue<PhotoLineItem>(v)) {
                if (repoint)
                    item->updateProjectPathAfterIniting(g_ProjectPath());
                photos.push_back(item);
            }
    }
    void saveAllDateIntoDic(QVariantMap& dic) override
    {
        QVariantList list;
        for (const auto& item : photos) {
            item->setStrProjectPath(g_ProjectPath());
            list.append(archiveObjectValue(item));
        }
        dic.insert(QStringLiteral("AllPhotoTemplateItems"), list);
    }
};

// A store folder holding one saved project of 500 photos (640 x 480 JPEG files).
struct Fixture {
    QTemporaryDir dir;
    QString store;
    QString project;
    QStringList mediaFiles;

    Fixture()
    {
        store = dir.filePath(QStringLiteral("ProjectInfo"));
        const QString media = dir.filePath(QStringLiteral("media"));
        QDir().mkpath(store);
        QDir().mkpath(media);
        ProjectStore projects;
        BenchTimeline timeline;
        projects.setODelegate(&timeline);
        projects.updateProjectInfoDirecotry(store);
        QImage picture(640, 480, QImage::Format_RGB32);
        for (int i = 0; i < kPhotos; ++i) {
            picture.fill(QColor::fromHsv(i % 360, 200, 200));
            const QString path = QDir(media).filePath(QStringLiteral("photo%1.jpg").arg(i));
            picture.save(path, "JPEG", 80);
            timeline.photos.push_back(PhotoLineItem::itemWithSourceImagePath(path, path));
        }
        projects.saveProjectFrom(timeline);
        project = projects.projectFolderOf(*projects.oCurrentProjectInfoItem());
        for (const QString& name : QDir(project).entryList(QDir::Files))
            mediaFiles << QDir(project).filePath(name);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// A store opened on the fixture's folder, its timeline holding the project.
struct OpenedStore {
    ProjectStore projects;
    BenchTimeline timeline;
    explicit OpenedStore(bool repoint = true)
    {
        timeline.repoint = repoint;
        projects.setODelegate(&timeline);
        projects.updateProjectInfoDirecotry(fixture().store);
    }
};

void BM_HardLinkProjectFilesOnce(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString target = f.dir.filePath(QStringLiteral("links"));
    for (auto _ : state) {
        FileManager::createDirectory(target, false);
        for (const QString& file : f.mediaFiles)
            FileManager::linkItem(file, target + QLatin1Char('/') + QFileInfo(file).fileName());
        state.PauseTiming();
        FileManager::removeItem(target);
        state.ResumeTiming();
    }
    state.counters["files"] = double(f.mediaFiles.size());
}

void BM_SaveUnchangedProject(benchmark::State& state)
{
    OpenedStore open;
    if (open.timeline.photos.size() != size_t(kPhotos))
        state.SkipWithError("the project did not open whole");
    for (auto _ : state)
        if (!open.projects.saveProjectFrom(open.timeline))
            state.SkipWithError("save failed");
}

// The part of a save that is the timeline archive itself: every item linking its medium into a
// fresh folder and encoding its records.
void BM_ArchiveTimelineOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    OpenedStore open;
    const QString target = f.dir.filePath(QStringLiteral("archive"));
    for (auto _ : state) {
        FileManager::createDirectory(target, false);
        setG_ProjectPath(target);
        QVariantMap dic;
        open.timeline.saveAllDateIntoDic(dic);
        PhotoLineItem::prepareToSave();
        benchmark::DoNotOptimize(KeyedArchiver::archivedData(QVariant(dic)).size());
        state.PauseTiming();
        PhotoLineItem::revertSave();
        FileManager::removeItem(target);
        state.ResumeTiming();
    }
}

void BM_OpenProject(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        OpenedStore open(state.range(0) != 0);
        benchmark::DoNotOptimize(open.timeline.photos.size());
    }
}

} // namespace

BENCHMARK(BM_HardLinkProjectFilesOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUnchangedProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveTimelineOnly)->Unit(benchmark::kMillisecond);
// 1: with the items' thumbnails; 0: the store's part alone (listing and reading the timeline).
BENCHMARK(BM_OpenProject)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A failing save alerts; recorded here, the run goes on (the benchmark reports the failure).
    AlertRecorder alerts;
    return benchsupport::runWithGuiApplication(argc, argv);
}
