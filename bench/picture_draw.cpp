// Drawing frames through the picture layer: a photo chain into a 1280x720 frame and a source-over
// of two frames, on one core and in bands; the chain also with the narrower kernels that processors
// without AVX-512 (or AVX2) run.
#include "picture/CIContext.h"
#include "picture/CIImage.h"
#include "picture/Kernels.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

QImage pattern(int w, int h, bool alpha)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = alpha ? (x * 255 / w) : 255;
            row[x] = qPremultiply(qRgba((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255, a));
        }
    }
    return img;
}

// The motion renderer's kind of chain: scale to cover, move, over black, crop to the frame,
// colour controls, sharpen.
CIImage photoChain()
{
    static const CIImage source = CIImage::imageWithQImage(pattern(1000, 700, false));
    const double s = 1280.0 / 1000.0 * 1.1;
    return source.imageByScaling(s, s)
        .imageByTranslating(-40.5, -60.25)
        .imageByCompositingOverImage(CIImage::imageWithColor({0, 0, 0, 1}))
        .imageByCroppingToRect({0, 0, 1280, 720})
        .imageByApplyingColorControls(1.2, 0.05, 1.1)
        .imageBySharpeningLuminance(0.4);
}

void drawChainOn(benchmark::State& state, int bandThreads)
{
    const CIContext context(CIContext::Options{bandThreads});
    const CIImage image = photoChain();
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    for (auto _ : state) {
        context.drawImage(image, frame, {0, 0, 1280, 720}, {0, 0, 1280, 720});
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void drawChain(benchmark::State& state)
{
    drawChainOn(state, int(state.range(0)));
}

// 0: portable loops only, 1: AVX2 kernels only.
void drawChainNarrow(benchmark::State& state)
{
    using picture::detail::VectorKernels;
    picture::detail::setVectorKernels(state.range(0) == 0 ? VectorKernels::Portable : VectorKernels::Avx2);
    drawChainOn(state, 1);
    picture::detail::setVectorKernels(VectorKernels::Automatic);
}

void sourceOverFrames(benchmark::State& state)
{
    const CIContext context(CIContext::Options{int(state.range(0))});
    const CIImage top = CIImage::imageWithQImage(pattern(1280, 720, true));
    const CIImage bottom = CIImage::imageWithQImage(pattern(1280, 720, false));
    const CIImage image = top.imageByCompositingOverImage(bottom);
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    for (auto _ : state) {
        context.drawImage(image, frame, {0, 0, 1280, 720}, {0, 0, 1280, 720});
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void downscaleLarge(benchmark::State& state)
{
    const CIContext context;
    const CIImage image = CIImage::imageWithQImage(pattern(4000, 3000, false)).imageByScaling(0.24, 0.24);
    QImage frame(960, 720, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    for (auto _ : state) {
        context.drawImage(image, frame, {0, 0, 960, 720}, {0, 0, 960, 720});
        benchmark::DoNotOptimize(frame.constBits());
    }
}

} // namespace

BENCHMARK(drawChain)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(drawChainNarrow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sourceOverFrames)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(downscaleLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
