#pragma once
// The two plain views of the motion and crop editor's tool strip: the strip itself, a dark
// gradient (grey 40/255 at the top to 20/255 at the bottom) under a black top rule, and the
// containers of its colour and crop controls, which draw nothing.
#include "appkit/View.h"

class MotionTopBackView : public View {
    Q_OBJECT
public:
    explicit MotionTopBackView(QWidget* parent = nullptr) : View(parent) {}

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};

class ColorView : public View {
    Q_OBJECT
public:
    explicit ColorView(QWidget* parent = nullptr) : View(parent) {}
};
