#pragma once
// Dims the picture outside the crop rectangle by half, so the part the slideshow will show
// stands out. It is the crop frame view's superview, so the crop rectangle (in that view's
// superview coordinates) is read unchanged in its own; it redraws whenever the frame changes.
// With no crop frame view watched, the whole bounds are dimmed. Main thread only.
#include "appkit/View.h"

#include <QPointer>

class CropFrameView;

class CropDisplayView : public View {
    Q_OBJECT
public:
    explicit CropDisplayView(QWidget* parent = nullptr);

    CropFrameView* vWatchedCropFrameView() const { return m_vWatchedCropFrameView; }
    // Not owned.
    void setVWatchedCropFrameView(CropFrameView* view);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    QPointer<CropFrameView> m_vWatchedCropFrameView;
    QMetaObject::Connection m_watch;
};
