// The frame renderers at the export size 1280 x 720 on one core: a photo with motion, a
// transition frame, a slideshow frame and the text overlay from preview pictures, and a
// full-size frame of a 12-megapixel photo after its first. Each frame is the controller's
// picture drawn into a 1280 x 720 bitmap, as the preview and the export do.
#include "BenchSupport.h"

#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/SlideLineItem.h"
#include "model/items/TemplateItem.h"
#include "model/items/TextItem.h"
#include "model/items/TextLineItem.h"
#include "picture/CIContext.h"
#include "render/PictureCache.h"
#include "render/RenderController.h"
#include "render/SlideshowRenderController.h"
#include "render/TextRenderController.h"
#include "render/UnionRenderController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

// The size each controller is set up for. drawFrame and Fixture::frame spell the same 1280 x 720
// out as literals, so all three have to change together.
const Size kSize = makeSize(1280, 720);

// A photo with detail everywhere, so no draw is cheaper than a real one.
QImage photoPattern(int w, int h, int seed)
{
    // RGB32 stores one QRgb per pixel, which is what lets each scan line be written through a QRgb
    // pointer. The & 255 wraps the ramps instead of clamping them, so they repeat across the whole
    // picture. The seed shifts red and green only: with seed 3, red at x = 40 is (280 + 93) & 255
    // = 117.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 7 + seed * 31) & 255, (y * 5 + seed * 17) & 255, ((x + y) * 3) & 255);
    }
    return img;
}

// What the benchmarks share: the photo files, the template store the controllers point to, and one
// target bitmap. As there is a single frame, only one draw may run at a time.
struct Fixture {
    QTemporaryDir dir;
    RenderController store; // the shipped templates
    CIContext context;
    CIContext bandedContext{CIContext::Options{4}};
    QImage frame{1280, 720, QImage::Format_ARGB32_Premultiplied};

    static Fixture& shared()
    {
        // Built on the first call, which comes from inside a running benchmark, and kept until
        // exit. Photos written for one benchmark run are therefore still there for the next.
        static Fixture f;
        return f;
    }
    QString writePhoto(const QString& name, int w, int h, int seed)
    {
        const QString path = QDir(dir.path()).filePath(name);
        // The library calls a benchmark function several times, so a file is encoded once and then
        // reused. Only the name is checked: a new size or seed needs a new name, or the old
        // picture comes back.
        if (!QFileInfo::exists(path))
            photoPattern(w, h, seed).save(path, "JPEG", 90);
        return path;
    }
    // A preview-sized photo (its small picture is the file itself).
    std::shared_ptr<PhotoLineItemImage> smallPhoto(int seed)
    {
        const QString path = writePhoto(QStringLiteral("small%1.jpg").arg(seed), 1024, 768, seed);
        return PhotoLineItem::itemWithSourceImagePath(path, path);
    }
    // Threads 1: the one-core figure; 4: the frame split into bands on a small pool.
    void drawFrame(const CIImage& picture, int threads = 1)
    {
        // Starting from black keeps the previous frame from showing through where a picture is
        // transparent or does not reach. The fill is part of the measured time. Any thread count
        // above 1 selects the same four-band context.
        frame.fill(Qt::black);
        (threads > 1 ? bandedContext : context)
            .drawImage(picture, frame, CIRect(0, 0, 1280, 720), CIRect(0, 0, 1280, 720));
        benchmark::DoNotOptimize(frame.constBits());
    }
};

// Gives an entry a 2 s transition followed by its motion. The callers' time ranges rest on that 2:
// below it they measure the transition, from it on the motion alone.
void zoomMotion(PhotoLineItem& item)
{
    item.oMotionItem()->setStrMotionName(QStringLiteral("ZoomIn.qtz"));
    item.oMotionStatusItem()->setSMotionStatusStart({-0.2, 0.1, 0.6});
    item.oMotionStatusItem()->setSMotionStatusEnd({0.2, -0.1, 1});
    item.oTransitionItem()->setStrTransitionName(QStringLiteral("Dissolve.qtz"));
    item.oTransitionItem()->setDDuration(2);
    item.useTransitionOrNot(true);
}

void photoWithMotion(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    auto item = f.smallPhoto(1);
    zoomMotion(*item);
    UnionRenderController controller(&f.store);
    controller.setupWith(item, kSize, 0);
    // No previous picture is needed, as the loop starts at 2 s, where the transition is over, and
    // wraps back to 2.
    controller.setupTransitionBackground(CIImage(), CIImage());
    double t = 2;
    for (auto _ : state) {
        f.drawFrame(controller.snapshotImageAtTime(t), int(state.range(0)));
        t = t >= 6.9 ? 2 : t + 1.0 / 30;
    }
}

void transitionFrame(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    auto previous = f.smallPhoto(2);
    auto item = f.smallPhoto(3);
    zoomMotion(*previous);
    zoomMotion(*item);
    UnionRenderController before(&f.store);
    before.setupWith(previous, kSize, 0);
    // The previous entry's picture at its very end, which the new entry's transition starts from.
    // It is made once, before the timed loop.
    const CIImage last = before.snapshotImageAtTime(previous->renderDuration());
    UnionRenderController controller(&f.store);
    controller.setupWith(item, kSize, 0);
    controller.setupTransitionBackground(CIImage(), last);
    double t = 0;
    for (auto _ : state) {
        f.drawFrame(controller.snapshotImageAtTime(t));
        // Stays inside the 2 s transition: 58/30 = 1.933 still steps on, 59/30 = 1.967 is drawn
        // and then wraps to 0, giving 60 different frames.
        t = t >= 1.95 ? 0 : t + 1.0 / 30;
    }
}

void slideshowFrame(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    auto segment = std::make_shared<SlideLineItem>();
    auto show = segment->oSlideshowItem();
    show->setStrSlideshowName(QStringLiteral("Grid.qtz"));
    show->setDDuration(3);
    show->setDStandardDuration(3);
    show->setDFirstRatio(1);
    show->setDLastRatio(1.5);
    show->setDVideoStartRatio(0.5);
    segment->useTransitionOrNot(false);
    SlideLineItem::PhotoList photos;
    // Seeds 10 to 17 give eight files of their own, apart from those of the other benchmarks.
    for (int i = 0; i < 8; ++i)
        photos.push_back(f.smallPhoto(10 + i));
    segment->setMtAryPhotoLineItems(photos);
    SlideshowRenderController controller(&f.store);
    controller.setupWith(segment, kSize, 0, 0);
    // Pictures are refreshed once per template second, as the player does.
    double t = 0, refreshed = 0;
    for (auto _ : state) {
        // The second test catches the wrap from 20 s back to 0, where the difference turns
        // negative. Rounding refreshed down keeps the refreshes on whole seconds even when a step
        // lands just past one. The refresh is paused out of the frame time.
        if (t - refreshed >= 1 || t < refreshed) {
            state.PauseTiming();
            controller.updateImagesContentAtTime(t);
            refreshed = std::floor(t);
            state.ResumeTiming();
        }
        f.drawFrame(controller.snapshotImageAtTime(t));
        t = t >= 20 ? 0 : t + 1.0 / 30;
    }
}

void textOverlay(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    auto text = TextLineItem::itemWithText(QStringLiteral("A summer by the sea"));
    text->oTemplateItem()->setStrTemplateName(QStringLiteral("Fade.qtz"));
    text->oTemplateItem()->setDDuration(6);
    text->oTextItem()->setDFontSize(36);
    TextRenderController controller(&f.store);
    controller.setupWith(text, kSize, 0);
    double t = 0;
    for (auto _ : state) {
        // The overlay laid over a finished frame.
        f.drawFrame(controller.snapshotImageAtTime(t));
        t = t >= 6 ? 0 : t + 1.0 / 30;
    }
}

void fullSizePhotoFrame(benchmark::State& state)
{
    Fixture& f = Fixture::shared();
    const QString path = f.writePhoto(QStringLiteral("twelve.jpg"), 4000, 3000, 5);
    auto item = PhotoLineItem::itemWithSourceImagePath(path,
                                                       f.writePhoto(QStringLiteral("twelve-small.jpg"), 640, 480, 5));
    zoomMotion(*item);
    // Earlier runs of this function leave the photo decoded in the shared cache; without clearing
    // it, firstFrameMs would not include the decode. The miss count is read afterwards, so the
    // difference below belongs to this run alone.
    PictureCache::shared().clear();
    const int missesBefore = PictureCache::shared().misses();
    QElapsedTimer firstFrame;
    firstFrame.start();
    UnionRenderController controller(&f.store);
    controller.setupWith(item, kSize, 1);
    controller.setupTransitionBackground(CIImage(), CIImage());
    // Drawn on one thread whatever the argument, and outside the loop, so the decode shows in
    // firstFrameMs and not in the time per frame. The loop goes on one step later.
    f.drawFrame(controller.snapshotImageAtTime(2)); // the first frame decodes
    state.counters["firstFrameMs"] = double(firstFrame.nsecsElapsed()) / 1e6;
    double t = 2 + 1.0 / 30;
    for (auto _ : state) {
        f.drawFrame(controller.snapshotImageAtTime(t), int(state.range(0)));
        t = t >= 6.9 ? 2 : t + 1.0 / 30;
    }
    // The same entry set up again (as the player does for the previous entry) decodes nothing.
    controller.clear();
    controller.setupWith(item, kSize, 1);
    // Covers both set-ups, so a decode caused by the second one would raise the figure.
    state.counters["decodes"] = PictureCache::shared().misses() - missesBefore;
}

} // namespace

// The four-band variant works on pool threads, which the calling thread's CPU time leaves out, so
// wall time is what makes 1 and 4 comparable.
BENCHMARK(photoWithMotion)
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(transitionFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(slideshowFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(textOverlay)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(fullSizePhotoFrame)
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return benchsupport::runWithGuiApplication(argc, argv);
}
