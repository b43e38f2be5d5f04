#pragma once
// The preview surface: black, with the last picture it was given stretched over its bounds.
#include "appkit/View.h"
#include "picture/CIImage.h"

class PlayShowView : public View {
    Q_OBJECT
public:
    explicit PlayShowView(QWidget* parent = nullptr);
    explicit PlayShowView(const Rect& frame, QWidget* parent = nullptr);
    ~PlayShowView() override;

    // Stores the picture; the caller marks the view for display.
    void setImageShow(const CIImage& image) { imageShow_ = image; }
    const CIImage& imageShow() const { return imageShow_; }

    void drawRect(const Rect& dirtyRect, QPainter& painter) override;

private:
    CIImage imageShow_;
};
