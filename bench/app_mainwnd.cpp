// The main window measured as a person meets it, offscreen:
//  - start-up: from making the window's controller to its first painted frame, with a saved
//    project of 200 photos to open, and where that time goes;
//  - playback: the first 60 s (1800 frames) of a twelve-photo project played in the real window;
//    a frame (a 1/30 s slot of the timeline) is on time when a picture asked for inside it is on
//    the preview within one clock period; the playhead's moves per second are counted too;
//  - idle: the processor time the open window takes while nobody touches it.
// A plain program: `build/bench/bench_app_mainwnd [photos]`, figures on standard output.
#include "app/AppStartup.h"
#include "app/MainWndController.h"
#include "appkit/Theme.h"
#include "library/ProjectStore.h"
#include "model/Globals.h"
#include "model/items/ModelArchiveClasses.h"
#include "render/PlayControl.h"
#include "render/RenderController.h"
#include "timeline/PhotoLineModel.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/SliderBarViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPeriod = 1.0 / 30.0;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The application's own event loop for a while: it sleeps when there is nothing to do, as it
// does for a person.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The event loop until done() holds (looked at every 10 ms) or ms pass.
bool spinUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QStringList writePhotos(const QString& folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage image(1600, 1200, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 1600, 1200);
        g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 230));
        g.setColorAt(1, QColor::fromHsv((i * 37 + 140) % 360, 180, 90));
        p.fillRect(image.rect(), g);
        p.end();
        const QString path = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i));
        image.save(path, "JPG", 85);
        paths << path;
    }
    return paths;
}

// Fills a fresh window's project with the photos through the track's import and saves it.
bool makeProject(const QStringList& photos)
{
    MainWndController wnd;
    wnd.window()->resize(1350, 770);
    wnd.window()->show();
    PhotoLineViewController& track = *wnd.photoLineViewController();
    track.loadTemplateFromPaths(photos, -1);
    if (!spinUntil(
            [&] { return int(track.model().aryTemplateItems().size()) == photos.size() && !wnd.isImportRunning(); },
            600000))
        return false;
    spin(300);
    wnd.saveProject();
    return !wnd.isDocumentEdited();
}

// The window with its clock ticks and frames timed.
class TimedWnd : public MainWndController {
public:
    struct Tick {
        float time;
        Clock::time_point at;
        float playhead;
    };
    std::vector<Tick> ticks;
    std::vector<Clock::time_point> frames;
    bool recording = false;

    void flushPlayTime(float t) override
    {
        MainWndController::flushPlayTime(t);
        if (recording)
            ticks.push_back({t, Clock::now(), sliderBarViewController()->playPixel_()});
    }
    CIImage flushPlayImage(const CIImage& image) override
    {
        const CIImage shown = MainWndController::flushPlayImage(image);
        if (recording)
            frames.push_back(Clock::now());
        return shown;
    }
};

// A paint of the window's content, seen from outside.
class PaintWatch : public QObject {
public:
    Clock::time_point firstPaint{};
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            firstPaint = Clock::now();
        }
        return false;
    }
};

void startUp(int photoCount, const QString& media)
{
    std::printf("start-up with a %d-photo project\n", photoCount);
    if (!makeProject(writePhotos(media, photoCount))) {
        std::printf("  could not make the project\n");
        return;
    }
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        {
            RenderController templates;
        }
        const auto tTemplates = Clock::now();
        auto wnd = std::make_unique<MainWndController>();
        const auto tController = Clock::now();
        QWidget* window = wnd->window(); // loads the layout; the store opens the project
        const auto tLoaded = Clock::now();
        PaintWatch watch;
        window->installEventFilter(&watch);
        window->resize(1350, 770);
        window->show();
        spinUntil([&] { return watch.painted; }, 10000);
        const auto tPainted = Clock::now();
        const int entries = int(wnd->photoLineViewController()->model().aryTemplateItems().size());
        std::printf("  run %d: %.3f s to the first paint (controller with templates %.3f s, of which templates alone "
                    "%.3f s; layout and project open %.3f s; show to paint %.3f s); %d entries\n",
                    run + 1, seconds(tTemplates, tPainted), seconds(tTemplates, tController), seconds(t0, tTemplates),
                    seconds(tController, tLoaded), seconds(tLoaded, watch.painted ? watch.firstPaint : tPainted),
                    entries);
        window->removeEventFilter(&watch);
    }
}

void playback(const QString& media)
{
    std::printf("playback of 1800 frames in the window\n");
    const QStringList photos = writePhotos(media, 12);
    // A project of its own: the start-up one is left behind.
    QDir(g_StrBundleIDPath() + QStringLiteral("/ProjectInfo")).removeRecursively();
    AppStartup::makeDataSubfolders();
    if (!makeProject(photos)) {
        std::printf("  could not make the project\n");
        return;
    }
    for (int run = 0; run < 2; ++run) {
        TimedWnd wnd;
        wnd.window()->resize(1350, 770);
        wnd.window()->show();
        spin(500);
        const float length = wnd.getVideoLength();
        wnd.playControl()->seekPlayTime(0);
        spin(100);
        wnd.recording = true;
        wnd.playMovie();
        spinUntil([&] { return !wnd.ticks.empty() && wnd.ticks.back().time >= 60.0f; }, 90000);
        wnd.playMovie();
        wnd.recording = false;

        // Slot on time: a tick inside it whose picture reached the preview within one period.
        const int slotCount = 1800;
        std::vector<bool> onTime(slotCount, false);
        size_t f = 0;
        int playheadMoves = 0;
        for (size_t i = 0; i < wnd.ticks.size(); ++i) {
            const auto& tick = wnd.ticks[i];
            if (i > 0 && tick.playhead != wnd.ticks[i - 1].playhead)
                ++playheadMoves;
            while (f < wnd.frames.size() && wnd.frames[f] < tick.at)
                ++f;
            const int slot = int(tick.time / kPeriod);
            if (slot < 0 || slot >= slotCount)
                continue;
            if (f < wnd.frames.size() && seconds(tick.at, wnd.frames[f]) <= kPeriod)
                onTime[size_t(slot)] = true;
        }
        const int good = int(std::count(onTime.begin(), onTime.end(), true));
        const double wall = wnd.ticks.size() > 1 ? seconds(wnd.ticks.front().at, wnd.ticks.back().at) : 0;
        std::printf("  run %d: %d of %d frames on time (%.2f %%); %zu ticks, %zu pictures shown in %.1f s; playhead "
                    "moved %.1f times a second; timeline %.1f s\n",
                    run + 1, good, slotCount, 100.0 * good / slotCount, wnd.ticks.size(), wnd.frames.size(), wall,
                    wall > 0 ? playheadMoves / wall : 0.0, length);
    }
}

void idle()
{
    std::printf("idle window\n");
    MainWndController wnd;
    wnd.window()->resize(1350, 770);
    wnd.window()->show();
    spin(2000); // the open's own requests settle
    for (int run = 0; run < 2; ++run) {
        const double cpu0 = cpuSeconds();
        const auto t0 = Clock::now();
        spin(10000);
        const double used = cpuSeconds() - cpu0;
        const double wall = seconds(t0, Clock::now());
        std::printf("  run %d: %.3f s of processor time in %.1f s: %.2f %% of one core\n", run + 1, used, wall,
                    100.0 * used / wall);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyDarkTheme(app);
    const int photos = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QDir(dir.path()).mkpath(QStringLiteral("temp"));
    QDir(dir.path()).mkpath(QStringLiteral("media"));
    AppStartup::setGlobals();
    setG_StrBundleIDPath(dir.filePath(QStringLiteral("data")));
    setG_TempPath(dir.filePath(QStringLiteral("temp")));
    AppStartup::makeDataSubfolders();
    registerModelArchiveClasses();

    startUp(photos, dir.filePath(QStringLiteral("media")));
    playback(dir.filePath(QStringLiteral("media")));
    idle();
    return 0;
}
