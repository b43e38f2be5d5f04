#pragma once
// The red insertion marker of drops: a view that fills its bounds with red. Each track owns one,
// 2 px wide and as high as the track, and moves it by its frame origin.
//
// Ownership: a child of its track's view while shown; main thread only.
#include "appkit/View.h"

class InsertLineDrawView : public View {
    Q_OBJECT
public:
    explicit InsertLineDrawView(const Rect& frame, QWidget* parent = nullptr);

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};
