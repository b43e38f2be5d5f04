/*
 * Draws the latest image of a shared frame source. A timer polls the source's serial and requests
 * a repaint only when it has changed, so frames arriving between two ticks cost one repaint.
 */
#include "tamsel/CaptureView.h"

#include "tamsel/PreviewFrame.h"

#include <QPainter>

CaptureView::CaptureView(std::shared_ptr<const tamsel::PreviewFrame> frames, QWidget* parent)
    : QWidget(parent), frames_(std::move(frames))
{
    // paintEvent() fills the whole widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&timer_, &QTimer::timeout, this, &CaptureView::poll);
    timer_.start(33);
}

void CaptureView::setPreservesAspectRatio(bool keep)
{
    preservesAspectRatio_ = keep;
    update();
}

void CaptureView::poll()
{
    const uint64_t serial = frames_->serial();
    if (serial != shownSerial_) {
        shownSerial_ = serial;
        update();
    }
}

void CaptureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage image = frames_->image();
    if (image.isNull())
        return;
    QRect target = rect();
    if (preservesAspectRatio_) {
        // A 1920x1080 image in a 400x400 view becomes 400x225, centred between black bands.
        const QSize size = image.size().scaled(rect().size(), Qt::KeepAspectRatio);
        target = QRect(QPoint(0, 0), size);
        target.moveCenter(rect().center());
    }
    // Plain scaling: Qt's smooth scaling fans out to its thread pool, which buys a preview nothing.
    painter.drawImage(target, image);
}
