// Headless playback of a 60 s timeline through the preview player: twelve photo entries of 5 s
// (a 1 s transition, then 4 s of motion) played by the real clock, renderers and render thread.
// A frame of the timeline (one 1/30 s slot) is on time when a picture asked for inside it reaches
// the main thread within one clock period; the figure is the share of the 1800 frames that do.
// A second benchmark renders single preview frames on one thread, for the cost of one frame.
#include "BenchSupport.h"
#include "foundation/MonotonicClock.h"
#include "model/Globals.h"
#include "model/OperationThreadQueue.h"
#include "model/items/PhotoLineItemImage.h"
#include "picture/CIContext.h"
#include "render/PlayControl.h"
#include "render/RenderController.h"
#include "render/TimelineSources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEntries = 12;
constexpr double kEntryLength = 5.0;
constexpr double kTimeline = kEntries * kEntryLength;
constexpr double kPeriod = 1.0 / 30.0;

QImage photo(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 230));
    g.setColorAt(1, QColor::fromHsv((seed * 37 + 140) % 360, 180, 90));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPointF((i * 97 + seed * 13) % w, (i * 61) % h), 30 + i, 20 + i);
    return image;
}

struct Timeline : PhotoTrackSource {
    QTemporaryDir dir;
    std::vector<PhotoTemplateEntry> entries;
    std::mutex mutex;
    std::vector<Clock::time_point> renderStarts;

    explicit Timeline(const RenderController& store)
    {
        const QVariantMap motion = store.informationOfQuartzType(1, 0);
        const QVariantMap transition = store.informationOfQuartzType(3, 0);
        for (int i = 0; i < kEntries; ++i) {
            const QString source = QDir(dir.path()).filePath(QStringLiteral("p%1.jpg").arg(i));
            const QString small = QDir(dir.path()).filePath(QStringLiteral("s%1.jpg").arg(i));
            const QImage big = photo(1600, 1200, i);
            big.save(source, "JPEG", 90);
            big.scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(small, "JPEG", 90);
            auto item = PhotoLineItemImage::itemWithSourceImagePath(source, small);
            item->updateTheInfoDic(motion);
            item->updateTheInfoDic(transition);
            item->useTransitionOrNot(true);
            item->oTransitionItem()->setDDuration(1);
            item->oMotionItem()->setDDuration(kEntryLength - 1);
            item->oMotionItem()->setDMotionEndAt(kEntryLength - 1);
            PhotoTemplateEntry e;
            e.photoLineItem = item;
            entries.push_back(e);
        }
    }
    PhotoTemplateEntry getPhotoTemplateForTime(float t) override
    {
        {
            std::lock_guard lock(mutex);
            renderStarts.push_back(Clock::now());
        }
        for (const auto& e : entries) {
            if (t <= float(e.renderDuration()))
                return e;
            t -= float(e.renderDuration());
        }
        return {};
    }
    float getTimeForTemplateTime(float t) override
    {
        for (const auto& e : entries) {
            if (t <= float(e.renderDuration()))
                return t;
            t -= float(e.renderDuration());
        }
        return 0;
    }
    PhotoTemplateEntry getPreTemplateItemForItem(const PhotoTemplateEntry& entry) override
    {
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (entries[i] == entry)
                return entries[i - 1];
        return {};
    }
};

// The main window's part: notes every tick, shows every picture in a 640 x 360 preview (as the
// preview surface paints it) and pauses at the end.
struct Window : PlayControlDelegate {
    PlayControl* player = nullptr;
    std::vector<Clock::time_point> ticks;
    std::vector<float> tickTimes;
    std::vector<Clock::time_point> deliveries;
    QImage view{640, 360, QImage::Format_ARGB32_Premultiplied};
    CIContext context;

    void flushPlayTime(float t) override
    {
        ticks.push_back(Clock::now());
        tickTimes.push_back(t);
        if (t >= kTimeline - 0.1 && player->playState() == 1)
            player->pause();
    }
    CIImage flushPlayImage(const CIImage& image) override
    {
        if (!image.isNull()) {
            view.fill(Qt::black);
            context.drawImage(image, view, CIRect(0, 0, 640, 360), image.extent());
            deliveries.push_back(Clock::now());
        }
        return image;
    }
};

RenderController& store()
{
    static RenderController* s = [] {
        auto* r = new RenderController();
        g_renderController = r;
        return r;
    }();
    return *s;
}

void playbackOnTime(benchmark::State& state)
{
    setG_exportSize(makeSize(1280, 720));
    Timeline timeline(store());
    for (auto _ : state) {
        Window window;
        PlayControl player;
        window.player = &player;
        player.setPhotoLineViewController(&timeline);
        player.setDelegate(&window);
        {
            std::lock_guard lock(timeline.mutex);
            timeline.renderStarts.clear();
        }
        player.seekPlayTime(0);
        OperationThreadQueue::share()->waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
        window.ticks.clear();
        window.tickTimes.clear();
        window.deliveries.clear();
        {
            std::lock_guard lock(timeline.mutex);
            timeline.renderStarts.clear();
        }
        player.play();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (player.playState() != 1)
                loop.quit();
        });
        poll.start(10);
        loop.exec();
        OperationThreadQueue::share()->waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();

        // Each render serves the newest tick before it; on time when shown within one period.
        std::vector<Clock::time_point> starts;
        {
            std::lock_guard lock(timeline.mutex);
            starts = timeline.renderStarts;
        }
        const std::size_t n = std::min(starts.size(), window.deliveries.size());
        // A frame of the timeline (a 1/30 s slot of its time) is on time when a picture asked
        // for inside the slot was shown within one period of being asked for.
        std::vector<bool> slotOnTime(std::size_t(kTimeline * 30), false);
        int lateEntering = 0, lateTransition = 0, lateMotion = 0;
        std::vector<double> latencies;
        for (std::size_t i = 0; i < n; ++i) {
            const auto it = std::upper_bound(window.ticks.begin(), window.ticks.end(), starts[i]);
            if (it == window.ticks.begin())
                continue;
            const std::size_t tick = std::size_t(it - 1 - window.ticks.begin());
            const double latency = std::chrono::duration<double>(window.deliveries[i] - *(it - 1)).count();
            latencies.push_back(latency);
            const double t = window.tickTimes[tick];
            const auto slot = std::size_t(std::max(0.0, t * 30));
            if (latency <= kPeriod) {
                if (slot < slotOnTime.size())
                    slotOnTime[slot] = true;
                continue;
            }
            const double local = std::fmod(t, kEntryLength);
            if (local < 2 * kPeriod)
                ++lateEntering;
            else if (local < 1.0)
                ++lateTransition;
            else
                ++lateMotion;
        }
        const int onTime = int(std::count(slotOnTime.begin(), slotOnTime.end(), true));
        std::sort(latencies.begin(), latencies.end());
        const double frames = kTimeline * 30;
        state.counters["frames"] = frames;
        state.counters["ticks"] = double(window.ticks.size());
        state.counters["delivered"] = double(window.deliveries.size());
        state.counters["on_time"] = double(onTime);
        state.counters["on_time_pct"] = 100.0 * onTime / frames;
        state.counters["late_entering"] = lateEntering;
        state.counters["late_transition"] = lateTransition;
        state.counters["late_motion"] = lateMotion;
        state.counters["median_latency_ms"] = latencies.empty() ? 0 : 1000 * latencies[latencies.size() / 2];
        state.counters["p99_latency_ms"] = latencies.empty() ? 0 : 1000 * latencies[latencies.size() * 99 / 100];
    }
}
BENCHMARK(playbackOnTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One preview frame, made and rasterised at 1280 x 720 on the calling thread, walking the timeline
// in 1/30 s steps: every frame (0), the transition frames only (1), the motion frames only (2).
void previewFrame(benchmark::State& state)
{
    setG_exportSize(makeSize(1280, 720));
    Timeline timeline(store());
    PlayControl player;
    player.setPhotoLineViewController(&timeline);
    const CIContext context;
    double t = 0;
    for (auto _ : state) {
        const CIImage image = player.getImageForTime(float(t));
        const QImage pixels = context.createQImage(image, CIRect(0, 0, 1280, 720));
        benchmark::DoNotOptimize(pixels.constBits());
        do {
            t += kPeriod;
            if (t >= kTimeline)
                t = 0;
        } while (state.range(0) != 0 && (std::fmod(t, kEntryLength) < 1.0) != (state.range(0) == 1));
    }
}
BENCHMARK(previewFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Entering an entry: the set-up (the previous entry's last picture, the new entry's renderers)
// and its first frame, rasterised at 1280 x 720.
void enterEntry(benchmark::State& state)
{
    setG_exportSize(makeSize(1280, 720));
    Timeline timeline(store());
    PlayControl player;
    player.setPhotoLineViewController(&timeline);
    const CIContext context;
    int entry = 1;
    for (auto _ : state) {
        const CIImage image = player.getImageForTime(float(entry * kEntryLength + 0.02));
        const QImage pixels = context.createQImage(image, CIRect(0, 0, 1280, 720));
        benchmark::DoNotOptimize(pixels.constBits());
        entry = entry % (kEntries - 1) + 1;
    }
}
BENCHMARK(enterEntry)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithApplication<QApplication>(argc, argv);
}
