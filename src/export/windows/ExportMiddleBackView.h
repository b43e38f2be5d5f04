#pragma once
// The body of the export windows: "ExportMiddle.png" stretched over it.
#include "appkit/View.h"

class ExportMiddleBackView : public View {
    Q_OBJECT
public:
    using View::View;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};
