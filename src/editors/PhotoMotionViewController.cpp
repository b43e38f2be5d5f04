/*
 * Adapts the shared motion timing panel to one photo or clip: it caps where motion may end and
 * carries the motion name to the preview and the delegate.
 */
#include "editors/PhotoMotionViewController.h"

#include "model/items/PhotoLineItemVideo.h"
#include "render/gallery/SinglePreviewController.h"

#include <algorithm>

PhotoMotionViewController::PhotoMotionViewController(QObject* parent)
    : MotionTimingPanelController(QStringLiteral("PhotoMotionViewController"), QStringLiteral("Motion:"),
                                  kExpandedHeight, 1, parent)
{
}

double PhotoMotionViewController::motionEndLimit(double duration) const
{
    // The item's runtime type picks the rule: a 12 s clip gives 5, a 3 s clip gives 3, and a 12 s
    // photo gives 12.
    const bool clip = dynamic_cast<const PhotoLineItemVideo*>(oCurrentPhotoLineItem().get()) != nullptr;
    return clip ? std::min(kClipMotionEndLimit, duration) : duration;
}

void PhotoMotionViewController::showMotionName(const QString& name)
{
    vCtrlSinglePreviewController()->updateWithTitle(name);
}

void PhotoMotionViewController::previewItemDidChangedToNewTitle(const QString& title)
{
    if (oDelegate())
        oDelegate()->updatePhotoMotionName(title);
}
