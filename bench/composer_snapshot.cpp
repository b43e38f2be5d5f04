// Snapshot costs of the shipped compositions on one core: render, snapshot, sharpen where the
// renderers sharpen, and draw the lazy result into a bitmap (what a consumer pays).
#include "BenchSupport.h"

#include "composer/QCComposition.h"
#include "composer/QCRenderer.h"
#include "picture/CIContext.h"
#include "picture/CIFilter.h"
#include "picture/CIImage.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// The resource folder is a string literal macro, so it is joined to "/Template/" at compile time;
// the relative part starts with the template's kind, as in "Texts/01 Fade/Fade.qtz".
std::shared_ptr<const QCComposition> shipped(const char* relative)
{
    return QCComposition::compositionWithFile(QStringLiteral(STUDIO_RESOURCE_DIR "/Template/")
                                              + QString::fromUtf8(relative));
}

// Makes a synthetic photo from a diagonal gradient and an ellipse, so no image files are needed.
// The second colour lies 90 degrees further round the hue circle and wraps: hue 300 pairs with
// (300 + 90) % 360 = 30.
QImage picture(QSize size, int hue)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(hue, 200, 230));
    g.setColorAt(1, QColor::fromHsv((hue + 90) % 360, 160, 90));
    p.fillRect(img.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(size.width() / 4, size.height() / 4, size.width() / 3, size.height() / 3));
    return img;
}

// Only builds the filtered image. Since that is lazy, the pixel work falls due when the result is
// drawn.
CIImage sharpen(const CIImage& img)
{
    return CIFilter::apply(
        QStringLiteral("CISharpenLuminance"),
        {{QStringLiteral("inputImage"), QVariant::fromValue(img)}, {QStringLiteral("inputSharpness"), 0.4}});
}

// state.range(0) == 1 also draws the (lazy) snapshot into a bitmap, as the consumer later does.
void run(benchmark::State& state, QCRenderer& r, double t0, double t1, bool sharpened)
{
    const bool draw = state.range(0) == 1;
    // The context and the target are made once, before the loop, so their allocation stays out of
    // the measured time.
    CIContext context;
    QImage target(r.size(), QImage::Format_ARGB32_Premultiplied);
    const CIRect all(0, 0, r.size().width(), r.size().height());
    int i = 0;
    for (auto _ : state) {
        // Sixteen evenly spaced moments, both ends included, then round again. From 0.05 to 0.95
        // the step is 0.06: i = 0 gives 0.05, i = 15 gives 0.95 and i = 16 is back at 0.05.
        // Changing the time on each pass keeps one frame from standing for the whole stretch.
        const double t = t0 + (t1 - t0) * ((i++ % 16) / 15.0);
        // The moment reaches the composition through its Time input, which must be set before the
        // render; the argument of renderAtTime stays 0 throughout.
        r.setValue(t, QStringLiteral("Time"));
        r.renderAtTime(0);
        CIImage shot = r.snapshotCIImage();
        if (sharpened)
            shot = sharpen(shot);
        if (draw) {
            // Clears the last pass's pixels so they cannot show through transparent parts of the
            // new frame. The fill is part of the measured time.
            target.fill(Qt::transparent);
            context.drawImage(shot, target, all, all);
            benchmark::DoNotOptimize(target.constBits());
        }
        // Without drawing, this is the only use of the snapshot, and it does not force the lazy
        // pixels. The gap between the /0 and /1 results is therefore the cost of drawing.
        benchmark::DoNotOptimize(shot);
    }
}

void BM_Transition(benchmark::State& state, const char* file)
{
    QCRenderer r(QSize(1280, 720), shipped(file));
    r.setValue(QVariant::fromValue(CIImage::imageWithQImage(picture(QSize(1280, 720), 20))), QStringLiteral("ImageA"));
    r.setValue(QVariant::fromValue(CIImage::imageWithQImage(picture(QSize(1280, 720), 200))), QStringLiteral("ImageB"));
    run(state, r, 0.05, 0.95, true);
}
// Registers two runs, BM_Transition/Dissolve/0 without drawing and /1 with it; the argument is
// what run() reads as state.range(0).
BENCHMARK_CAPTURE(BM_Transition, Dissolve, "Transitions/09 Dissolve/Dissolve.qtz")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transition, ZoomDissolve, "Transitions/08 Zoom Dissolve/Zoom Dissolve.qtz")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transition, PageCurlMid, "Transitions/06 Page Curl Mid/Page Curl Mid.qtz")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transition, CircleClose, "Transitions/10 Circle Close/Circle Close.qtz")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transition, Fold1, "Transitions/01 Fold 1/Fold 1.qtz")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Four photos visible at once (a full page of the grid, a stretch of the carousel).
void BM_Slideshow(benchmark::State& state, const char* file, double t0, double t1)
{
    QCRenderer r(QSize(1280, 720), shipped(file));
    QVariantList images;
    // Each entry is a map with its picture under "Image". Hues 0 to 330 in steps of 30 make all
    // twelve pictures different.
    for (int i = 0; i < 12; ++i)
        images << QVariantMap{
            {QStringLiteral("Image"), QVariant::fromValue(CIImage::imageWithQImage(picture(QSize(640, 480), i * 30)))}};
    r.setValue(images, QStringLiteral("Images"));
    r.setValue(QVariant::fromValue(CIImage::imageWithQImage(picture(QSize(1280, 720), 300))),
               QStringLiteral("BackgroundImage"));
    run(state, r, t0, t1, true);
}
// The last two values are the stretch of Time to sample, here 9.5 to 11.5 in steps of about 0.13.
BENCHMARK_CAPTURE(BM_Slideshow, Grid, "Slideshows/01 Grid/Grid.qtz", 9.5, 11.5)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Slideshow, StackOfPrints, "Slideshows/03 Stack of Prints/StackOfPrints.qtz", 9.5, 11.5)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Slideshow, Carousel, "Slideshows/05 Carousel/Carousel.qtz", 7.5, 9.5)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_Text(benchmark::State& state, const char* file)
{
    QCRenderer r(QSize(1280, 720), shipped(file));
    r.setValue(QStringLiteral("A title of some length"), QStringLiteral("Content"));
    r.setValue(48, QStringLiteral("FontSize"));
    // Text is measured without the sharpening that transitions and slideshows get.
    run(state, r, 0.3, 0.7, false);
}
BENCHMARK_CAPTURE(BM_Text, Fade, "Texts/01 Fade/Fade.qtz")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Text, Outline, "Texts/06 Outline/Outline.qtz")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A gallery hover frame: 100 x 75, sample pictures set once at hover start.
void BM_Gallery(benchmark::State& state, const char* file)
{
    QCRenderer r(QSize(100, 75), shipped(file));
    // One set of inputs serves all four kinds of template registered below, so the function needs
    // no case for each kind. Pictures go in as plain QImage here, not wrapped in CIImage as above.
    r.setValue(picture(QSize(800, 600), 20), QStringLiteral("ImageA"));
    r.setValue(picture(QSize(800, 600), 200), QStringLiteral("ImageB"));
    r.setValue(picture(QSize(800, 600), 120), QStringLiteral("Image"));
    QVariantList images;
    for (int i = 0; i < 9; ++i)
        images << QVariantMap{{QStringLiteral("Image"), picture(QSize(800, 600), i * 40)}};
    r.setValue(images, QStringLiteral("Images"));
    int i = 0;
    for (auto _ : state) {
        // Thirty steps of 0.1 from 0 to 2.9, then back to 0, like a three-second loop.
        r.setValue((i++ % 30) / 30.0 * 3.0, QStringLiteral("Time"));
        r.renderAtTime(0);
        // The temporary image lives until the end of this statement, long enough for its pointer
        // to be used.
        benchmark::DoNotOptimize(r.snapshotImage().constBits());
    }
}
BENCHMARK_CAPTURE(BM_Gallery, Transition, "Transitions/08 Zoom Dissolve/Zoom Dissolve.qtz")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gallery, Motion, "Motions/01 Zoom In/ZoomIn.qtz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gallery, Slideshow, "Slideshows/03 Stack of Prints/StackOfPrints.qtz")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gallery, Text, "Texts/01 Fade/Fade.qtz")->Unit(benchmark::kMillisecond);

// The composer's own part: render into its frame, no picture-layer conversion.
void BM_RenderOnly(benchmark::State& state, const char* file)
{
    QCRenderer r(QSize(1280, 720), shipped(file));
    r.setValue(picture(QSize(1280, 720), 20), QStringLiteral("ImageA"));
    r.setValue(picture(QSize(1280, 720), 200), QStringLiteral("ImageB"));
    QVariantList images;
    for (int i = 0; i < 12; ++i)
        images << QVariantMap{{QStringLiteral("Image"), picture(QSize(640, 480), i * 30)}};
    r.setValue(images, QStringLiteral("Images"));
    r.setValue(picture(QSize(1280, 720), 300), QStringLiteral("BackgroundImage"));
    int i = 0;
    for (auto _ : state) {
        // Here the argument is a start time in hundredths, because benchmark arguments are
        // integers, and not the draw flag of run(). Arg(40) covers 0.4 to 0.49375, as the
        // sixteenth step adds 15 / 160 = 0.09375.
        r.setValue(state.range(0) / 100.0 + (i++ % 16) / 160.0, QStringLiteral("Time"));
        r.renderAtTime(0);
        benchmark::DoNotOptimize(r.snapshotImage().constBits());
    }
}
BENCHMARK_CAPTURE(BM_RenderOnly, Dissolve, "Transitions/09 Dissolve/Dissolve.qtz")
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);
// 1000 means a start at 10.0, inside the stretch BM_Slideshow samples for the same grid.
BENCHMARK_CAPTURE(BM_RenderOnly, Grid, "Slideshows/01 Grid/Grid.qtz")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderOnly, Fade, "Texts/01 Fade/Fade.qtz")->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The macros above only register the benchmarks; their bodies run inside this call, once the
    // application exists.
    return benchsupport::runWithGuiApplication(argc, argv);
}
