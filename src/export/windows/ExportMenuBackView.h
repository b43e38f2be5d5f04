#pragma once
// The export menu's dark, rounded background.
#include "appkit/View.h"

class ExportMenuBackView : public View {
    Q_OBJECT
public:
    using View::View;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};
