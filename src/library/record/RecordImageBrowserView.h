#pragma once
// The recordings grid: a drag is offered as a move inside the application and as a copy to
// other applications.
#include "appkit/ImageBrowserView.h"

class RecordImageBrowserView : public ImageBrowserView {
    Q_OBJECT
public:
    using ImageBrowserView::ImageBrowserView;

    unsigned draggingSourceOperationMaskForLocal(bool local) const override;
};
