// One step of dragging a motion frame in the motion and crop editor at a 1280 x 720 output, on
// one thread: the mouse move mapped onto the chosen frame, the key frames written into the
// item's record, the preview picture of the edited motion rendered through the motion preview
// player's renderer into a 1280 x 720 bitmap, and the editor drawn again (picture, dimming,
// frames and arrow over a 1280 x 720 area). Keeping up with a 60 Hz pointer needs <= 16 ms.
//
// Run on one core: taskset -c 0 build/bench/bench_editors_motion_drag
#include "BenchSupport.h"
#include "editors/MotionCropViewController.h"
#include "editors/MotionCropGeometry.h"
#include "editors/MotionEditView.h"
#include "model/Globals.h"
#include "model/items/PhotoLineItemImage.h"
#include "render/PreviewMotionControl.h"
#include "render/RenderController.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A photo-like 1600 x 1200 picture and its 640 x 480 small copy, as an import makes them.
std::shared_ptr<PhotoLineItemImage> makePhoto(const QTemporaryDir& dir)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1600, 1200);
    g.setColorAt(0, QColor(70, 120, 200));
    g.setColorAt(1, QColor(230, 170, 60));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(Qt::white, 3));
    for (int i = 0; i < 60; ++i)
        p.drawEllipse(QPointF((i * 97) % 1600, (i * 61) % 1200), 30 + i, 20 + i);
    p.end();
    const QString source = QDir(dir.path()).filePath("photo.jpg");
    const QString small = QDir(dir.path()).filePath("small.jpg");
    image.save(source, "JPEG", 90);
    image.scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(small, "JPEG", 90);
    return PhotoLineItemImage::itemWithSourceImagePath(source, small);
}

void moveMouse(View& view, const Point& local)
{
    const QPointF at = view.toQt(local);
    QMouseEvent event(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

void pressMouse(View& view, const Point& local)
{
    const QPointF at = view.toQt(local);
    QMouseEvent event(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

void motionFrameDragStep(benchmark::State& state)
{
    static RenderController* store = [] {
        auto* r = new RenderController(); // the shipped templates, kept for the process
        g_renderController = r;
        return r;
    }();
    setG_exportSize(makeSize(1280, 720));
    QTemporaryDir dir;
    auto item = makePhoto(dir);
    item->updateTheInfoDic(store->informationOfQuartzType(1, 0)); // the first motion template
    item->oMotionItem()->makeMotionCustom();
    item->oMotionStatusItem()->setSMotionStatusStart({-0.2, 0.1, 0.7});
    item->oMotionStatusItem()->setSMotionStatusEnd({0.3, -0.1, 0.5});

    MotionCropViewController editor;
    View* root = editor.view();
    root->setFrame(makeRect(0, 0, 1280, 756)); // a 1280 x 720 picture area over the tool strip
    root->show();
    editor.updateDisplaySize(makeSize(1280, 720));
    editor.startEdittingMotionOn(item);
    MotionEditView& frames = *editor.vMotionEditView();

    PreviewMotionControl preview;
    preview.setPlayData(item);
    const float previewTime = preview.playStartTime();

    QImage screen(root->size(), QImage::Format_ARGB32_Premultiplied);
    const Point centre = MotionCropGeometry::centreOf(frames.rctStartFrame());
    pressMouse(frames, centre);
    int step = 0;
    double previewPixels = 0;
    for (auto _ : state) {
        const double dx = (step++ % 20) * 4.0 - 40;
        moveMouse(frames, makePoint(centre.x + dx, centre.y + dx / 2)); // the mapping
        editor.updateMotionStatusInfomation();                          // the record
        const QImage picture = PhotoLineItem::NSImageFromCIImage(preview.getImageForTime(previewTime));
        previewPixels = double(picture.width()) * picture.height(); // the preview picture
        root->render(&screen);                                      // the editor drawn
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["preview_px"] = previewPixels;
    // Where the dragged frame was written last: the drag reached the record.
    state.counters["start_x"] = item->oMotionStatusItem()->sMotionStatusStart().dXRatio;
}
BENCHMARK(motionFrameDragStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithApplication<QApplication>(argc, argv);
}
