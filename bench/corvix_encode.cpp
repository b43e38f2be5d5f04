// Movie writing throughput: 1280x720 frames at 30 fps, 8000 kbit/s, x264 "medium", from bitmaps already
// drawn, against the ffmpeg program encoding the same number of frames at the same settings from its own
// generated source, measured side by side in one run. Frames: CORVIX_BENCH_FRAMES (default 240).
#include "BenchSupport.h"

#include "corvix/CXFFMovieFileOutput.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

namespace {

int frameCount()
{
    const int n = qEnvironmentVariableIntValue("CORVIX_BENCH_FRAMES");
    return n > 0 ? n : 240; // 240 drawn 720p bitmaps hold about 0.9 GB
}

// The very pictures the ffmpeg program encodes (its generated test source), drawn into the writer's
// bitmap contexts before the clock starts, so both sides encode the same content.
std::vector<CGContextRef> drawFrames(const CXFFMovieFileOutput& out, const QString& folder, int count)
{
    std::vector<CGContextRef> frames;
    const QString raw = QDir(folder).filePath("source.bgra");
    QProcess p;
    p.start("ffmpeg",
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30",
             "-frames:v", QString::number(count), "-pix_fmt", "bgra", "-f", "rawvideo", raw});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return frames;
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return frames;
    for (int i = 0; i < count; ++i) {
        CGContextRef context = out.createCGContext();
        const qint64 bytes = static_cast<qint64>(context->bytesPerLine()) * context->height();
        if (file.read(reinterpret_cast<char*>(context->bits()), bytes) != bytes)
            break;
        frames.push_back(context);
    }
    file.remove();
    return frames;
}

double writeWithCorvix(const QString& folder, int frames)
{
    CXFFMovieFileOutputFormat format = cx_get_default_movie_file_ouput_format();
    format.width = 1280;
    format.height = 720;
    format.framerate = 30;
    format.frameTime = 1;
    format.video_bitrate = 8000 * 1000;
    CXFFMovieFileOutput out;
    out.setPath(QDir(folder).filePath("corvix.mov"));
    out.setMovieFormat(format);
    if (!out.openVideo())
        return -1;
    const std::vector<CGContextRef> drawn = drawFrames(out, folder, frames);
    if (drawn.size() != static_cast<size_t>(frames))
        return -1;
    const auto start = std::chrono::steady_clock::now();
    if (!out.startOutput())
        return -1;
    for (int i = 0; i < frames; ++i)
        out.writeCGContext(*drawn[static_cast<size_t>(i)]);
    out.stopOutput();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double writeWithFfmpeg(const QString& path, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       "testsrc2=size=1280x720:rate=30", "-frames:v", QString::number(frames), "-pix_fmt", "yuv420p",
                       "-c:v", "libx264", "-preset", "medium", "-b:v", "8000k", path});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EncodeAgainstFfmpeg(benchmark::State& state)
{
    QTemporaryDir dir;
    const int frames = frameCount();
    double corvix = 0, ffmpeg = 0;
    for (auto _ : state) {
        // Alternating order evens out the machine's drift between the two.
        const double f1 = writeWithFfmpeg(QDir(dir.path()).filePath("ffmpeg.mp4"), frames);
        const double c1 = writeWithCorvix(dir.path(), frames);
        if (f1 < 0 || c1 < 0) {
            state.SkipWithError("encoding failed");
            return;
        }
        corvix += c1;
        ffmpeg += f1;
        state.SetIterationTime(c1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = frames;
    state.counters["corvix_fps"] = frames * n / corvix;
    state.counters["ffmpeg_fps"] = frames * n / ffmpeg;
    state.counters["time_ratio"] = corvix / ffmpeg; // the target: at most 1.15
}
BENCHMARK(BM_EncodeAgainstFfmpeg)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithGuiApplication(argc, argv);
}
