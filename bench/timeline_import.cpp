// A photo import on the track: 100 JPEGs of 4000 x 3000 at the end of an empty track. Reports
// the longest stall of the main thread while the import runs (the gap between two turns of its
// event loop), the whole import's time, and the floor it is measured against: each photo decoded
// once at the small copy's size by QImageReader, on all cores, in the same run.
//
// Each round measures the floor and then the import, so that both see the same load on a shared
// machine; every round's figures are printed.
//
//   bench_timeline_import [photos] [width] [height] [rounds]
#include "model/Globals.h"
#include "render/RenderController.h"
#include "timeline/PhotoItemMedia.h"
#include "timeline/PhotoLineViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

int threadCount()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs fn(i) for i in [0, n) on every core.
template <typename Fn>
void parallelFor(int n, Fn fn)
{
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount(); ++t)
        threads.emplace_back([&] {
            for (int i; (i = next++) < n;)
                fn(i);
        });
    for (auto& thread : threads)
        thread.join();
}

// Photos with detail, so that decoding costs what a camera's picture costs.
QStringList writePhotos(const QString& folder, int count, int width, int height)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("%1/photo%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
    parallelFor(count, [&](int i) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qRgb((x * 7 + i * 13) & 255, (y * 5 + x / 3) & 255, ((x ^ y) + i) & 255);
        }
        // At 72 dpi, as cameras write them: the copy is then the file itself (a picture whose
        // points differ from its pixels is rewritten whole, which costs a full decode and encode).
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        image.save(paths[i], "jpeg", 90);
    });
    return paths;
}

double scaledDecodeFloor(const QStringList& paths)
{
    QElapsedTimer timer;
    timer.start();
    std::atomic<int> decoded{0};
    parallelFor(int(paths.size()), [&](int i) {
        QImageReader reader(paths[i]);
        const QSize size = reader.size().scaled(int(PhotoItemMedia::kSmallCopyWidth),
                                                int(PhotoItemMedia::kSmallCopyHeight), Qt::KeepAspectRatio);
        reader.setScaledSize(size);
        if (!reader.read().isNull())
            ++decoded;
    });
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (decoded != paths.size())
        std::fprintf(stderr, "floor: only %d of %lld decoded\n", decoded.load(), (long long)paths.size());
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int width = argc > 2 ? std::max(16, atoi(argv[2])) : 4000;
    const int height = argc > 3 ? std::max(16, atoi(argv[3])) : 3000;

    QTemporaryDir input, temp, project;
    setG_TempPath(temp.path());
    setG_ProjectPath(project.path());
    registerTimelineArchiveClasses();
    RenderController store;
    g_renderController = &store;

    std::printf("writing %d photos of %d x %d...\n", count, width, height);
    const QStringList paths = writePhotos(input.path(), count, width, height);

    const int rounds = argc > 4 ? std::max(1, atoi(argv[4])) : 3;
    std::vector<double> ratios;
    for (int round = 1; round <= rounds; ++round) {
        const double floor = scaledDecodeFloor(paths);

        QTemporaryDir roundTemp; // each round copies into a folder of its own
        setG_TempPath(roundTemp.path());
        PhotoLineViewController track;
        track.view()->resize(1200, 100);
        QElapsedTimer total, sinceTurn;
        qint64 longestGapNs = 0, busyNs = 0;
        QTimer turns; // fires at every turn of the event loop that finds nothing else to do
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            const qint64 gap = sinceTurn.nsecsElapsed();
            longestGapNs = std::max(longestGapNs, gap);
            if (gap > 1000000)
                busyNs += gap; // turns that did work (placements, layouts, drawing) or waited for a core
            sinceTurn.restart();
            if (track.runningImports() == 0)
                app.quit();
        });
        total.start();
        sinceTurn.start();
        track.loadTemplateFromPaths(paths, -1);
        turns.start();
        app.exec();
        const double seconds = total.nsecsElapsed() / 1e9;
        ratios.push_back(seconds / floor);

        std::printf("round %d\n", round);
        std::printf("  entries placed:                 %zu of %d\n", track.model().aryTemplateItems().size(), count);
        std::printf("  import total:                   %.3f s\n", seconds);
        std::printf("  scaled-decode floor (%2d cores): %.3f s\n", threadCount(), floor);
        std::printf("  import / floor:                 %.2f\n", seconds / floor);
        std::printf("  longest main-thread gap:        %.1f ms\n", longestGapNs / 1e6);
        std::printf("  main thread busy (gaps > 1 ms): %.3f s\n", busyNs / 1e9);
        track.clearAllData();
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median import / floor:            %.2f\n", ratios[ratios.size() / 2]);
    g_renderController = nullptr;
    return 0;
}
