// Stills of a 1080p H.264 clip: one picture at an arbitrary time (a seek each), and sequential pictures
// at 30 fps (decoding on, without a seek per frame). The clip is made by the ffmpeg program, with a key
// frame every second as cameras write them, and once with the encoder's default of one per 250 frames.
#include "model/VideoDecoding.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

// VIDEO_STILL_CLIPS names a folder that keeps the clips between runs (making them takes longer than
// the benchmark, and loads the machine while it runs); without it they go to a temporary folder.
QString folder()
{
    static QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("VIDEO_STILL_CLIPS");
    return kept.isEmpty() ? dir.path() : kept;
}

// A 20 s 1080p clip with a key frame every `gop` frames.
QString clip(int gop)
{
    const QString path = QDir(folder()).filePath(QString("still-%1.mp4").arg(gop));
    if (QFile::exists(path))
        return path;
    // Made under another name and renamed, so an interrupted run leaves no half clip behind to be kept.
    const QString part = path + ".part.mp4";
    QProcess p;
    p.start("ffmpeg", {"-hide_banner",
                       "-loglevel",
                       "error",
                       "-y",
                       "-f",
                       "lavfi",
                       "-i",
                       "testsrc2=size=1920x1080:rate=30",
                       "-t",
                       "20",
                       "-pix_fmt",
                       "yuv420p",
                       "-c:v",
                       "libx264",
                       "-preset",
                       "veryfast",
                       "-b:v",
                       "12000k",
                       "-g",
                       QString::number(gop),
                       part});
    p.waitForFinished(-1);
    QFile::rename(part, path);
    return path;
}

// The target is a median: a single slow still on a shared machine should not decide it.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_StillAtArbitraryTime(benchmark::State& state)
{
    VideoDecoding stills;
    if (!stills.loadMovieFromPath(clip(static_cast<int>(state.range(0))))) {
        state.SkipWithError("no clip");
        return;
    }
    std::vector<double> millis;
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> when(0.0f, stills.videoLength() - 0.5f);
    float last = 0;
    int misses = 0;
    for (auto _ : state) {
        float t = when(rng);
        if (std::abs(t - last) < 1.0f) // keep every request a jump, so each one seeks
            t = std::fmod(t + 5.0f, stills.videoLength() - 0.5f);
        last = t;
        const auto start = std::chrono::steady_clock::now();
        if (stills.getSourceImageForTime(t).isNull())
            ++misses;
        millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["gop"] = static_cast<double>(state.range(0));
    state.counters["misses"] = misses;
    state.counters["median_ms"] = median(millis);
}
BENCHMARK(BM_StillAtArbitraryTime)->Arg(30)->Arg(250)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_SequentialStillsAt30fps(benchmark::State& state)
{
    VideoDecoding stills;
    if (!stills.loadMovieFromPath(clip(30))) {
        state.SkipWithError("no clip");
        return;
    }
    stills.getSourceImageForTime(2.0f);
    const int seeksBefore = stills.video()->videoSeekCount();
    int frame = 60;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stills.getSourceImageForTime(frame / 30.0f));
        if (++frame >= 30 * 18)
            frame = 60; // this step back seeks once per lap
    }
    state.counters["seeks"] = stills.video()->videoSeekCount() - seeksBefore;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SequentialStillsAt30fps)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

// Drawing text needs a GUI application; the offscreen platform needs no display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
