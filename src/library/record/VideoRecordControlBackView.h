#pragma once
// The background of the camera dialog's control strip: grey 0.12 at the bottom rising to 0.2,
// with a grey and a black hairline along the top edge.
#include "appkit/View.h"

class VideoRecordControlBackView : public View {
    Q_OBJECT
public:
    using View::View;

protected:
    void drawRect(const Rect& dirtyRect, QPainter& painter) override;
};
