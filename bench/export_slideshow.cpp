// Exports a slideshow of photos to a movie through the real exporter, without the main window:
//   export_slideshow --out FILE.mov [--music FILE] [--size WxH] [--fps N] [--kbps N]
//                    [--seconds-per-photo S] [--no-prefetch] PHOTO...
// Each photo becomes a single entry with a default motion and a transition, as an import makes
// it; the frames come from the preview player's export path, the music is mixed as one looped
// audio item. The last line is "frames=N seconds=S fps=F".
#include "harness/HarnessTimeline.h"

#include "corvix/CXFFMovie.h"
#include "export/TimelineConverter.h"
#include "foundation/TerminationSignals.h"
#include "model/items/PhotoLineItem.h"
#include "render/PlayControl.h"
#include "render/PictureCache.h"
#include "render/RenderController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Defaults for a run that names none of these options: 1280x720 at 30 fps and 8000 kbit/s. The
// options shared with the other programs live in the base.
struct Options : harness::CommonOptions {
    int width = 1280, height = 720;
    int fps = 30;
    int kbps = 8000;
};

const char* const kUsage = "usage: export_slideshow --out FILE.mov [--music FILE] [--size WxH] [--fps N] [--kbps N] "
                           "[--seconds-per-photo S] [--no-prefetch] PHOTO...\n";

// Hands the walk over the arguments to the harness and supplies a callback for the three options
// of this program. The callback returns false to stop the parse, with err holding the message to
// print.
bool parse(const QStringList& args, Options& o)
{
    return harness::parseArguments(
        args, o,
        [&](const QString& a, const std::function<bool(QString&)>& value, bool& known, QString& err) {
            QString v;
            bool ok = true;
            if (a == "--size") {
                ok = value(v);
                const QStringList wh = v.split('x');
                // Both flags stay false when the value is missing or does not split into exactly
                // two parts, so "1280" and "1280x720x2" end in the same message as a number that
                // does not parse.
                bool okW = false, okH = false;
                if (ok && wh.size() == 2) {
                    o.width = wh[0].toInt(&okW);
                    o.height = wh[1].toInt(&okH);
                }
                // Both sides must be even as well as in range: 1280x720 passes, 1280x721 is
                // refused.
                if (!okW || !okH || o.width < 16 || o.height < 16 || o.width > 7680 || o.height > 4320 || o.width % 2
                    || o.height % 2) {
                    err = "--size takes an even WxH between 16x16 and 7680x4320";
                    return false;
                }
            } else if (a == "--fps") {
                ok = value(v);
                o.fps = v.toInt(&ok);
                if (!ok || o.fps < 1 || o.fps > 120) {
                    err = "--fps takes 1 to 120";
                    return false;
                }
            } else if (a == "--kbps") {
                ok = value(v);
                o.kbps = v.toInt(&ok);
                if (!ok || o.kbps < 100 || o.kbps > 200000) {
                    err = "--kbps takes 100 to 200000";
                    return false;
                }
            } else {
                // Passes the option back as not ours; the harness then reports it as unknown and
                // stops.
                known = false;
            }
            return ok;
        },
        "export_slideshow", kUsage);
}

} // namespace

int main(int argc, char** argv)
{
    harness::preferOffscreenPlatform();
    QApplication app(argc, argv);

    Options o;
    if (!parse(app.arguments(), o))
        return 2;

    // Scratch files in this process's own folder, which no other run cleans.
    if (harness::processScratch("export_slideshow").isEmpty())
        return 1;

    // The global render state keeps a plain pointer to this store from beginRender to endRender,
    // so it is declared before the track and player and outlives both.
    RenderController store;
    harness::beginRender(store, makeSize(o.width, o.height));
    harness::SlideshowTrack track;
    int skipped = 0;
    if (!harness::buildTrack(o, store, "export_slideshow", track, skipped))
        return 1;
    const double length = track.length();

    // The limit is worked out from the first photo of the track, so the track must be filled
    // before this call.
    harness::boundPictureCache(track, makeSize(o.width, o.height));
    PlayControl player;
    player.setPhotoLineViewController(&track);
    player.setPrefetchesPictures(o.prefetch);
    harness::HarnessTimeline timeline(player, length);
    // Unreadable music gives an empty list, and the export goes on without sound.
    if (!o.music.isEmpty())
        timeline.items = harness::musicItems(o.music, length, "export_slideshow");

    // Starts from the library's defaults, so the fields not set below keep valid values.
    CXFFMovieFileOutputFormat format = cx_get_default_movie_file_ouput_format();
    format.width = o.width;
    format.height = o.height;
    format.video_codec = cx_get_codec_id_by_name("h264");
    // The option is in kbit/s and the format takes bit/s: 8000 becomes 8000000. The upper limit of
    // 200000 gives 200000000, which still fits an int.
    format.video_bitrate = o.kbps * 1000;
    format.framerate = o.fps;

    TimelineConverter converter;
    converter.setFormat(format);
    converter.setDelegate(&timeline);
    // SIGINT or SIGTERM: the export is cancelled, its files removed, and the run ends.
    const TerminationSignals stopSignals([&converter](int) { converter.cancel(); });
    std::fprintf(stderr, "export_slideshow: %d photos (%d skipped), %.1f s at %dx%d, %d fps, %d kbit/s -> %s\n",
                 static_cast<int>(o.photos.size()) - skipped, skipped, length, o.width, o.height, o.fps, o.kbps,
                 qPrintable(o.out));

    QElapsedTimer clock;
    clock.start();
    // Returns before the movie is done; the loop below keeps the application's events running
    // until the converter reports its end.
    converter.exportToFile(QFileInfo(o.out).absoluteFilePath());
    harness::spinUntil(
        app, [&] { return converter.isConvertFinished(); }, [&] { return converter.progress(); }, "export_slideshow:");
    // Taken before endRender, so that clearing the player does not count as export time.
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    harness::endRender(player);
    // Asked before the result, because a cancelled export would otherwise be reported as a failed
    // one.
    if (TerminationSignals::received())
        return harness::endOnSignal("export_slideshow");

    if (converter.result() != VCConvertResult::Succeeded) {
        std::fprintf(stderr, "export_slideshow: the export failed: %s\n",
                     qPrintable(converter.errorMessage().isEmpty() ? QStringLiteral("unknown error")
                                                                   : converter.errorMessage()));
        return 1;
    }
    // Counts the pictures requested from the timeline, not the frames found in the written file.
    const int frames = timeline.frames.load();
    std::fprintf(stderr, "export_slideshow: %.2f s in the renderers, %d photo decodes\n",
                 timeline.renderMicroseconds.load() / 1e6, PictureCache::shared().misses());
    std::fprintf(stderr, "export_slideshow: the encoder waited %.2f s for pictures, %.1f %% of the export\n",
                 converter.pictureWaitSeconds(), seconds > 0 ? 100.0 * converter.pictureWaitSeconds() / seconds : 0.0);
    // The result goes to stdout while the messages go to stderr, so a script can read it alone.
    // For example, 900 frames in 6 s print fps=150.00.
    std::printf("frames=%d seconds=%.2f fps=%.2f\n", frames, seconds, seconds > 0 ? frames / seconds : 0.0);
    return 0;
}
