/*
 * The view shares ownership of a read-only frame source and polls it from its own timer, so the
 * source needs no link back to the widget.
 */
#pragma once
// Shows a camera's live picture, on black, scaled to the view.
#include <QTimer>
#include <QWidget>
#include <memory>

namespace tamsel {
class PreviewFrame;
}

class CaptureView : public QWidget {
    Q_OBJECT
public:
    explicit CaptureView(std::shared_ptr<const tamsel::PreviewFrame> frames, QWidget* parent = nullptr);

    void setPreservesAspectRatio(bool keep);
    bool preservesAspectRatio() const { return preservesAspectRatio_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void poll();

    std::shared_ptr<const tamsel::PreviewFrame> frames_;
    QTimer timer_;
    // Last serial a repaint was requested for; a source still at 0 triggers none.
    uint64_t shownSerial_ = 0;
    bool preservesAspectRatio_ = true;
};
