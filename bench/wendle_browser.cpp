// The media browser over a folder of big photos: how soon the first placeholders show, the
// longest the main thread is held, and how fast thumbnails arrive next to the floor of decoding
// the same photos at thumbnail size on every core.
//
//   bench_wendle_browser [--count N] [--folder DIR] [--width W --height H] [--jobs J]
//
// The photos (W x H JPEGs, 4000 x 3000 by default) are made once in DIR, on J threads, and reused
// by later runs.
#include "appkit/ImageBrowserThumbnails.h"
#include "wendle/WendleViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QEvent>
#include <algorithm>
#include <functional>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {

struct Options {
    int count = 300;
    QString folder = QDir::temp().filePath("studio-bench-photos");
    int width = 4000;
    int height = 3000;
    int jobs = 4; // threads that make the photos: the machine is shared
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString key = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (key == "--count")
            o.count = std::clamp(value.toInt(), 1, 100000);
        else if (key == "--folder")
            o.folder = value;
        else if (key == "--width")
            o.width = std::clamp(value.toInt(), 16, 20000);
        else if (key == "--jobs")
            o.jobs = std::clamp(value.toInt(), 1, 256);
        else if (key == "--height")
            o.height = std::clamp(value.toInt(), 16, 20000);
    }
    return o;
}

QString photoPath(const Options& o, int i)
{
    return QDir(o.folder).filePath(QString("photo_%1.jpg").arg(i, 5, 10, QChar('0')));
}

// A photo-like picture: a gradient with shapes and grain, so the JPEG is of a realistic size.
void makePhoto(const Options& o, int i)
{
    QImage image(o.width, o.height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, o.width, o.height);
    g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 230));
    g.setColorAt(1, QColor::fromHsv((i * 37 + 140) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    QRandomGenerator rng(static_cast<quint32>(i + 1));
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 40; ++k) {
        p.setBrush(QColor::fromHsv(rng.bounded(360), 120 + rng.bounded(120), 80 + rng.bounded(170), 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(rng.bounded(o.width), rng.bounded(o.height)), 50 + rng.bounded(600),
                      50 + rng.bounded(400));
    }
    p.end();
    for (int y = 0; y < o.height; y += 2) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < o.width; x += 3)
            row[x] ^= rng.bounded(0x10) * 0x010101;
    }
    image.save(photoPath(o, i) + ".part", "JPEG", 85);
    QFile::rename(photoPath(o, i) + ".part", photoPath(o, i));
}

template <class F>
double onThreads(int threads, int count, F work)
{
    std::atomic<int> next{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                work(i);
        });
    for (auto& t : pool)
        t.join();
    return timer.nsecsElapsed() / 1e9;
}

template <class F>
double onAllCores(int count, F work)
{
    return onThreads(std::max(1, static_cast<int>(std::thread::hardware_concurrency())), count, work);
}

void generate(const Options& o)
{
    QDir().mkpath(o.folder);
    std::vector<int> missing;
    for (int i = 0; i < o.count; ++i) {
        const QImageReader probe(photoPath(o, i));
        if (!QFileInfo::exists(photoPath(o, i)) || probe.size() != QSize(o.width, o.height))
            missing.push_back(i);
    }
    if (missing.empty())
        return;
    std::printf("making %zu photos of %d x %d in %s ...\n", missing.size(), o.width, o.height, qPrintable(o.folder));
    std::fflush(stdout);
    const double s = onThreads(o.jobs, static_cast<int>(missing.size()),
                               [&](int k) { makePhoto(o, missing[static_cast<size_t>(k)]); });
    std::printf("made in %.1f s\n", s);
}

// Decoding every photo at thumbnail size with a scaled-size reader on every core.
double floorSeconds(const Options& o, int side)
{
    return onAllCores(o.count, [&](int i) {
        QImageReader reader(photoPath(o, i));
        const QSize full = reader.size();
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (image.isNull())
            std::fprintf(stderr, "unreadable %d\n", i);
    });
}

// The calling thread's CPU time: a gap the main thread spends waiting for a core is not its work.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void()> painted) : painted_(std::move(painted)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_();
        return false;
    }

private:
    std::function<void()> painted_;
};

struct BrowserRun {
    double firstPlaceholdersMs = -1;
    double allThumbnailsSeconds = 0;
    double longestStallMs = 0;
    double longestBusyMs = 0; // main-thread CPU time within the longest such gap
    double busyInLongestGapMs = 0;
    int thumbnails = 0;
    qint64 cacheBytes = 0;
    qint64 cacheLimit = 0;
};

BrowserRun runBrowser(const Options& o)
{
    BrowserRun run;
    WendleViewController controller;
    controller.view()->resize(1000, 800);
    controller.view()->show();
    ImageBrowserView* grid = controller.browserView();
    grid->setZoomValue(0.4f);
    grid->setPrefetchCount(o.count);
    run.cacheLimit = grid->thumbnails()->cacheLimit(); // the cap the application uses

    // The window has been on screen before the folder is chosen: fonts and styles are loaded.
    controller.view()->repaint();
    QCoreApplication::processEvents();

    QSet<QString> arrived;
    QElapsedTimer clock;
    QObject::connect(grid->thumbnails(), &ImageBrowserThumbnails::ready, grid, [&](const QString& path) {
        arrived.insert(path);
        if (arrived.size() == o.count)
            run.allThumbnailsSeconds = clock.nsecsElapsed() / 1e9;
    });
    // The main thread's pulse: the longest gap between two 5 ms ticks, less the 5 ms.
    QElapsedTimer pulse;
    double cpuAtTick = threadCpuMs();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double gap = pulse.nsecsElapsed() / 1e6 - 5.0;
        const double cpu = threadCpuMs() - cpuAtTick;
        if (gap > run.longestStallMs) {
            run.longestStallMs = gap;
            run.busyInLongestGapMs = cpu;
        }
        run.longestBusyMs = std::max(run.longestBusyMs, cpu);
        pulse.restart();
        cpuAtTick = threadCpuMs();
    });
    QTimer refresh; // the display asks for a picture 60 times a second
    QObject::connect(&refresh, &QTimer::timeout, grid, [grid] { grid->update(); });
    refresh.start(16);

    // The first frame the grid paints with items in it: its first row of placeholders.
    PaintWatch watch([&] {
        if (run.firstPlaceholdersMs < 0 && grid->numberOfItems() > 0)
            run.firstPlaceholdersMs = clock.nsecsElapsed() / 1e6;
    });
    grid->installEventFilter(&watch);

    clock.start();
    pulse.start();
    ticker.start(5);
    controller.showFolder(o.folder, {QStringLiteral("image")});
    while (arrived.size() < o.count && clock.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ticker.stop();
    refresh.stop();
    run.thumbnails = arrived.size();
    run.cacheBytes = grid->thumbnails()->cacheBytes();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parse(argc, argv);
    generate(o);

    WendleViewController probe;
    probe.browserView()->setZoomValue(0.4f);
    const int side = ImageBrowserThumbnails::bucketSide(probe.browserView()->cellSide());
    const int cores = std::max(1u, std::thread::hardware_concurrency());

    const double floorBefore = floorSeconds(o, side);
    const BrowserRun run = runBrowser(o);
    const double floorAfter = floorSeconds(o, side);
    // Measured before and after, so that a change in the machine's load falls on both sides.
    const double floor = (floorBefore + floorAfter) / 2;

    std::printf("photos %d (%d x %d), thumbnail side %d, cores %d\n", o.count, o.width, o.height, side, cores);
    std::printf("first placeholders      %.1f ms (goal <= 100)\n", run.firstPlaceholdersMs);
    std::printf("longest main-thread gap %.1f ms (goal <= 50), of which main-thread work %.1f ms\n", run.longestStallMs,
                run.busyInLongestGapMs);
    std::printf("longest main-thread work between two ticks %.1f ms\n", run.longestBusyMs);
    std::printf("floor (scaled reader, all cores) %.2f s = %.1f photos/s (mean of %.2f s before, %.2f s after)\n",
                floor, o.count / floor, floorBefore, floorAfter);
    std::printf("browser thumbnails      %d in %.2f s = %.1f photos/s\n", run.thumbnails, run.allThumbnailsSeconds,
                run.thumbnails / std::max(1e-9, run.allThumbnailsSeconds));
    std::printf("ratio to floor          %.2f (goal >= 0.8)\n", floor / std::max(1e-9, run.allThumbnailsSeconds));
    std::printf("thumbnail cache         %.1f MB (cap %.0f MB)\n", run.cacheBytes / 1048576.0,
                run.cacheLimit / 1048576.0);
    return run.thumbnails == o.count ? 0 : 1;
}
