// Exports the same slideshow as export_slideshow, but through the main window's export flow: the
// export window set to Movie, 1280 x 720, 30 fps, 8000 kbit/s, then one run with its modal
// progress window and its polls. Comparing the two shows what the window adds to an export.
//   export_flow --out FILE.mov [--music FILE] [--seconds-per-photo S] [--no-prefetch] PHOTO...
// The last line is "frames=N seconds=S fps=F".
#include "harness/HarnessTimeline.h"

#include "app/ExportFlow.h"
#include "export/windows/ExportWndController.h"
#include "foundation/Workspace.h"
#include "model/Globals.h"
#include "render/PlayControl.h"
#include "render/RenderController.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>

#include <cstdio>

namespace {

const char* const kProgram = "export_flow";
const char* const kUsage =
    "usage: export_flow --out FILE.mov [--music FILE] [--seconds-per-photo S] [--no-prefetch] PHOTO...\n";

// One music item over the whole timeline, as a drop on the music track makes it.
struct MusicItem : MusicItemSource {
    float length = 0, media = 0;
    QString path;
    float itemStartTime_() const override { return 0; }
    float itemEndTime_() const override { return length; }
    float trimStart_() const override { return 0; }
    float trimEnd_() const override { return media; }
    float fadeInTime_() const override { return 0; }
    float fadeOutTime_() const override { return 0; }
    float volumeValue() const override { return 1; }
    QString audioPath() const override { return path; }
};

struct Host : ExportFlowHost {
    harness::HarnessTimeline& timeline;
    float length;
    std::vector<std::shared_ptr<MusicItemSource>> audio;
    Host(harness::HarnessTimeline& t, float l) : timeline(t), length(l) {}
    float getVideoLength() override { return length; }
    CIImage getVideoImageAtTime(double seconds) override { return timeline.getVideoImageAtTime(seconds); }
    std::vector<std::shared_ptr<MusicItemSource>> exportAudioItems() override { return audio; }
};

void choose(QComboBox* popUp, const QString& prefix)
{
    if (popUp)
        popUp->setCurrentIndex(std::max(0, popUp->findText(prefix, Qt::MatchStartsWith)));
}

} // namespace

int main(int argc, char** argv)
{
    harness::preferOffscreenPlatform();
    QApplication app(argc, argv);

    harness::CommonOptions o;
    const auto noOwnOptions = [](const QString&, const std::function<bool(QString&)>&, bool& known, QString&) {
        known = false;
        return true;
    };
    if (!harness::parseArguments(app.arguments(), o, noOwnOptions, kProgram, kUsage))
        return 2;
    const QString scratch = harness::processScratch(kProgram);
    if (scratch.isEmpty())
        return 1;
    const QFileInfo out(o.out);
    if (out.exists()) {
        std::fprintf(stderr, "%s: %s exists\n", kProgram, qPrintable(o.out));
        return 2;
    }

    const Size size = makeSize(1280, 720);
    RenderController store;
    harness::beginRender(store, size);
    harness::SlideshowTrack track;
    int skipped = 0;
    if (!harness::buildTrack(o, store, kProgram, track, skipped))
        return 1;
    const double length = track.length();
    harness::boundPictureCache(track, size);
    PlayControl player;
    player.setPhotoLineViewController(&track);
    player.setPrefetchesPictures(o.prefetch);
    harness::HarnessTimeline timeline(player, length);

    Host host(timeline, float(length));
    if (!o.music.isEmpty()) {
        // The harness's pieces tell the music's own length.
        const auto pieces = harness::musicItems(o.music, length, kProgram);
        if (!pieces.empty()) {
            auto item = std::make_shared<MusicItem>();
            item->length = float(length);
            item->media = float(pieces.front()->mediaDuration());
            item->path = o.music;
            host.audio.push_back(item);
        }
    }

    // The export window saves into the data folder and renders through the temporary folder.
    setG_StrBundleIDPath(out.absolutePath());
    setG_TempPath(scratch);
    setG_exportSize(size);
    // The finished movie is revealed: keep the request instead of opening a file manager.
    WorkspaceRecorder workspace;
    ExportFlow flow(host);
    ExportWndController& wnd = flow.exportWnd();
    wnd.shareVideoFormat(ExportWndController::KindMovie);
    if (QLineEdit* name = wnd.outlet<QLineEdit>(QStringLiteral("edtVideoName_")))
        name->setText(out.completeBaseName());
    choose(wnd.outlet<QComboBox>(QStringLiteral("popFrameRate_")), QStringLiteral("30"));
    choose(wnd.outlet<QComboBox>(QStringLiteral("popBitRate_")), QStringLiteral("8000"));
    std::fprintf(stderr, "%s: %d photos (%d skipped), %.1f s through the export flow -> %s\n", kProgram,
                 static_cast<int>(o.photos.size()) - skipped, skipped, length, qPrintable(o.out));

    QElapsedTimer clock;
    clock.start();
    flow.startConverting();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    harness::endRender(player);
    if (!QFileInfo::exists(out.absoluteFilePath())) {
        std::fprintf(stderr, "%s: the export failed\n", kProgram);
        return 1;
    }
    const int frames = timeline.frames.load();
    const double waited = flow.timelineConverter() ? flow.timelineConverter()->pictureWaitSeconds() : 0.0;
    std::fprintf(stderr, "%s: the encoder waited %.2f s for pictures, %.1f %% of the export\n", kProgram, waited,
                 seconds > 0 ? 100.0 * waited / seconds : 0.0);
    std::printf("frames=%d seconds=%.2f fps=%.2f\n", frames, seconds, seconds > 0 ? frames / seconds : 0.0);
    return 0;
}
