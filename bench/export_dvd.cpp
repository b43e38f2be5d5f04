// Renders a photo slideshow into the DVD format and authors it, without the main window:
//   export_dvd --out FOLDER [--iso] [--menu N] [--pal] [--wide] [--music FILE]
//              [--seconds-per-photo S] PHOTO...
// FOLDER (which must exist) receives the DVD folder "<name>.dvdmedia" (name: FOLDER's own name)
// and, with --iso, the disc image "<name>.iso" too; a name already taken gets a numbered one
// ("<name>_1.dvdmedia"). --menu N picks the N-th built-in menu of the aspect (none
// without it). The timeline is built as export_slideshow builds it. The last line is
// "title_seconds=S", the length of the authored title.
#include "harness/HarnessTimeline.h"

#include "appkit/AlertPanel.h"
#include "corvix/CXFFMovie.h"
#include "export/BurnDVDWorkflow.h"
#include "export/DVDExporter.h"
#include "export/DVDTitleData.h"
#include "export/TimelineConverter.h"
#include "export/ExportFiles.h"
#include "halvern/Halvern.h"
#include "halvern/HalvernResource.h"
#include "foundation/TerminationSignals.h"
#include "model/items/PhotoLineItem.h"
#include "render/PlayControl.h"
#include "render/RenderController.h"
#include "render/TimelineSources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Options : harness::CommonOptions {
    bool iso = false;
    int menu = -1;
    bool pal = false;
    bool wide = false;
};

const char* const kUsage = "usage: export_dvd --out FOLDER [--iso] [--menu N] [--pal] [--wide] [--music FILE] "
                           "[--seconds-per-photo S] PHOTO...\n";

bool parse(const QStringList& args, Options& o)
{
    return harness::parseArguments(
        args, o,
        [&](const QString& a, const std::function<bool(QString&)>& value, bool& known, QString& err) {
            if (a == "--iso") {
                o.iso = true;
            } else if (a == "--pal") {
                o.pal = true;
            } else if (a == "--wide") {
                o.wide = true;
            } else if (a == "--menu") {
                QString v;
                bool ok = value(v);
                o.menu = v.toInt(&ok);
                if (!ok || o.menu < 0) {
                    err = "--menu takes a menu number from 0";
                    return false;
                }
            } else {
                known = false;
            }
            return true;
        },
        "export_dvd", kUsage);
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

} // namespace

int main(int argc, char** argv)
{
    harness::preferOffscreenPlatform();
    QApplication app(argc, argv);

    Options o;
    if (!parse(app.arguments(), o))
        return 2;
    const QString outFolder = QFileInfo(o.out).absoluteFilePath();
    const QString name = QFileInfo(outFolder).fileName().isEmpty() ? QStringLiteral("DVD")
                                                                   : QFileInfo(outFolder).fileName();
    // The folder is the user's: it is not made here, and it must take the result before the
    // render starts.
    QString folderError;
    if (!ExportFiles::checkWritableFolder(outFolder, &folderError)) {
        std::fprintf(stderr, "export_dvd: %s\n", qPrintable(folderError));
        return 1;
    }

    // Scratch files (the render and the DVD work folders) in this process's own folder.
    const QString scratch = harness::processScratch("export_dvd");
    if (scratch.isEmpty())
        return 1;

    DVDExporter exporter;
    const int aspect = o.wide ? 1 : 0;
    auto menu = o.menu >= 0 ? builtInMenu(o.menu, aspect) : nullptr;
    if (o.menu >= 0 && !menu) {
        std::fprintf(stderr, "export_dvd: there is no menu %d\n", o.menu);
        return 2;
    }
    exporter.buildDVDMenu(menu, aspect, o.pal ? 1 : 0);
    const CXFFMovieFileOutputFormat format = exporter.dvdVideoFormat();

    RenderController store;
    harness::beginRender(store, makeSize(format.width, format.height));
    harness::SlideshowTrack track;
    int skipped = 0;
    if (!harness::buildTrack(o, store, "export_dvd", track, skipped))
        return 1;
    const double length = track.length();

    PlayControl player;
    player.setPhotoLineViewController(&track);
    harness::HarnessTimeline timeline(player, length);
    if (!o.music.isEmpty())
        timeline.items = harness::musicItems(o.music, length, "export_dvd");

    std::fprintf(stderr, "export_dvd: %d photos (%d skipped), %.1f s, %dx%d %s %s, menu %s -> %s%s\n",
                 static_cast<int>(o.photos.size()) - skipped, skipped, length, format.width, format.height,
                 o.pal ? "PAL" : "NTSC", o.wide ? "16:9" : "4:3", menu ? qPrintable(menu->name()) : "none",
                 qPrintable(outFolder), o.iso ? " (with an image)" : "");

    QElapsedTimer clock;
    clock.start();
    const QString rendered = QDir(scratch).filePath(QStringLiteral("tempVideo.dvd"));
    TimelineConverter converter;
    converter.setFormat(format);
    converter.setDelegate(&timeline);
    // SIGINT or SIGTERM: what runs is cancelled, the scratch files removed, and the run ends.
    // The menus are encoded beside the render, as the window's export does.
    exporter.renderMenusBeside(converter, name, length);
    std::function<void()> cancelRunning = [&converter, &exporter] {
        converter.cancel();
        exporter.cancel();
    };
    const TerminationSignals stopSignals([&cancelRunning](int) { cancelRunning(); });
    converter.exportToFile(rendered);
    harness::spinUntil(
        app, [&] { return converter.isConvertFinished(); }, [&] { return converter.progress(); }, "export_dvd: render");
    const double renderSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::fprintf(stderr, "export_dvd: the encoder waited %.2f s for pictures, %.1f %% of the render\n",
                 converter.pictureWaitSeconds(),
                 renderSeconds > 0 ? 100.0 * converter.pictureWaitSeconds() / renderSeconds : 0.0);
    harness::endRender(player);
    if (TerminationSignals::received())
        return harness::endOnSignal("export_dvd");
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
    title->setName(name);
    auto dvd = exporter.dvd();
    dvd->setTitles({title});
    dvd->updateDVDMenu();
    const double titleSeconds = cx_ff_time_to_double(title->mediaArray().front()->ffmovie()->duration());

    const QString folderPath = outFolder + QStringLiteral("/") + name + QStringLiteral(".dvdmedia");
    const QString isoPath = o.iso ? outFolder + QStringLiteral("/") + name + QStringLiteral(".iso") : QString();
    auto workflow = std::make_shared<BurnDVDWorkflow>();
    WorkflowDone done;
    workflow->setDelegate(&done);
    workflow->setMenusRenderedAhead(exporter.menusAhead());
    workflow->burn(dvd, name, DVDExporter::workFolderBase(), folderPath, isoPath, nullptr);
    cancelRunning = [workflow] { workflow->cancel(); };
    if (TerminationSignals::received())
        workflow->cancel();
    std::thread worker([workflow] { workflow->start(); });
    harness::spinUntil(
        app, [&] { return done.done.load(); }, [&] { return workflow->progress(); }, "export_dvd: authoring");
    worker.join();
    if (TerminationSignals::received())
        return harness::endOnSignal("export_dvd");
    const double totalSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    for (const auto& record : alerts.records())
        std::fprintf(stderr, "export_dvd: %s %s\n", qPrintable(record.title), qPrintable(record.message));
    if (!workflow->succeeded()) {
        std::fprintf(stderr, "export_dvd: authoring failed: %s\n", qPrintable(workflow->failureMessage()));
        return 1;
    }
    std::fprintf(stderr, "export_dvd: wrote %s%s%s\n", qPrintable(workflow->resultFolderPath()), o.iso ? " and " : "",
                 qPrintable(workflow->resultIsoPath()));
    std::fprintf(stderr, "export_dvd: render %.2f s, authoring %.2f s, total %.2f s (%.2fx real time)\n", renderSeconds,
                 totalSeconds - renderSeconds, totalSeconds, totalSeconds / std::max(length, 0.001));
    std::printf("title_seconds=%.2f\n", titleSeconds);
    return 0;
}
