// One drag step of the text box at 1280 x 720: the mouse move mapped to the box's clamped
// place, the place written into the text item as ratios, and the editor's picture drawn again
// (the 1280 x 720 photo behind the text, the text and its outline), as each pointer move does;
// and the same step with the item's text template rendered over the photo at the new place.
// The steps run on the main thread, one core.
#include "BenchSupport.h"
#include "editors/EditTextView.h"
#include "editors/TextEditViewController.h"
#include "model/items/TextItem.h"
#include "model/items/TextLineItem.h"
#include "model/items/TemplateItem.h"
#include "picture/CIContext.h"
#include "picture/CIImage.h"
#include "render/RenderController.h"
#include "render/TextRenderController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A photo-like picture: gradients and shapes, so scaling it costs what a photo costs.
QImage makePhoto()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(230, 180, 120));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv((i * 37) % 360, 160, 200, 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF((i * 97) % kWidth, (i * 53) % kHeight), 30 + i % 50, 20 + i % 40);
    }
    return image;
}

struct Editor {
    View superview;
    TextEditViewController controller;
    std::shared_ptr<TextLineItem> item = std::make_shared<TextLineItem>();
    QImage frame{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    // The output is 1280 x 720; the preview area that shows the editor is viewWidth wide.
    explicit Editor(int viewWidth)
    {
        superview.setFrame(makeRect(0, 0, viewWidth, viewWidth * 9 / 16));
        superview.addSubview(controller.view());
        superview.show();
        controller.updateDisplaySize(makeSize(kWidth, kHeight));
        item->oTextItem()->setTextAndStyle("A summer by the sea", "DejaVu Sans", 48, Qt::white);
        controller.startEdittingTextLineItem(item);
        controller.updateBackgroundImage(CIImage::imageWithQImage(makePhoto()));
        send(QEvent::MouseButtonPress, pressPoint(), Qt::LeftButton, Qt::LeftButton);
    }
    ~Editor() { send(QEvent::MouseButtonRelease, pressPoint(), Qt::LeftButton, Qt::NoButton); }

    EditTextView* box() { return controller.vEditTextView(); }
    QPointF pressPoint() { return QPointF(box()->width() / 2.0, box()->height() / 2.0); }
    void send(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, box()->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(box(), &event);
    }
    void dragStep(int step)
    {
        // The box stays where it was pressed, so the offsets stay relative to the press: a
        // wander back and forth across the picture, partly into the clamp.
        const double dx = double((step * 37) % 1400) - 700;
        const double dy = double((step * 23) % 800) - 400;
        const QPointF base = box()->mapFromGlobal(pressGlobal);
        send(QEvent::MouseMove, base + QPointF(dx, dy), Qt::NoButton, Qt::LeftButton);
    }
    void drawPicture()
    {
        QPainter painter(&frame);
        controller.view()->render(&painter);
    }
    QPointF pressGlobal;
};

void BM_TextBoxDragStep(benchmark::State& state)
{
    Editor editor(int(state.range(0)));
    editor.pressGlobal = editor.box()->mapToGlobal(editor.pressPoint());
    int step = 0;
    for (auto _ : state) {
        editor.dragStep(++step);
        editor.drawPicture();
        benchmark::DoNotOptimize(editor.frame.constBits());
    }
    state.counters["ratioX"] = editor.item->dPositionX();
}
// At the output's own size, and in a preview area of 800 points (the photo scaled down).
BENCHMARK(BM_TextBoxDragStep)->Arg(kWidth)->Arg(800)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The mapping and the record write alone, without drawing.
void BM_TextBoxDragMappingOnly(benchmark::State& state)
{
    Editor editor(kWidth);
    editor.pressGlobal = editor.box()->mapToGlobal(editor.pressPoint());
    int step = 0;
    for (auto _ : state) {
        editor.dragStep(++step);
        benchmark::DoNotOptimize(editor.item->dPositionX());
    }
}
BENCHMARK(BM_TextBoxDragMappingOnly)->Unit(benchmark::kMicrosecond);

// The same step with the picture the preview player shows for the item: its text template set
// up again from the moved item at 1280 x 720 (the position is one of its ports), rendered at the
// item's middle and laid over the photo, on one thread.
void BM_TextBoxDragStepWithTemplate(benchmark::State& state)
{
    Editor editor(kWidth);
    editor.pressGlobal = editor.box()->mapToGlobal(editor.pressPoint());
    const RenderController store; // the shipped templates
    TextRenderController text(&store);
    editor.item->oTemplateItem()->setStrTemplateName(QStringLiteral("Plain.qtz"));
    editor.item->oTemplateItem()->setDDuration(4);
    const CIImage photo = CIImage::imageWithQImage(makePhoto());
    const CIContext context; // one band: the calling thread
    QImage preview(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    text.setupWith(editor.item, makeSize(kWidth, kHeight), 0);
    if (!text.oTextRenderer()) {
        state.SkipWithError("no text template \"Plain.qtz\"");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        editor.dragStep(++step);
        text.setupWith(editor.item, makeSize(kWidth, kHeight), 0);
        const CIImage overlay = text.snapshotImageAtTime(2);
        context.drawImage(overlay.imageByCompositingOverImage(photo), preview, CIRect(0, 0, kWidth, kHeight),
                          CIRect(0, 0, kWidth, kHeight));
        benchmark::DoNotOptimize(preview.constBits());
    }
}
BENCHMARK(BM_TextBoxDragStepWithTemplate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runWithApplication<QApplication>(argc, argv);
}
