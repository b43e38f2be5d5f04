#pragma once
// The bar along the bottom of the export windows: "ExportBottom.png" stretched over it.
#include "appkit/View.h"

class ExportBottomBackBiew : public View {
    Q_OBJECT
public:
    using View::View;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};
