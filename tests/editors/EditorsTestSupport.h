#pragma once
// The inspector on a small template tree, a delegate that records what it hears, and records
// to edit. Headless: the inspector's view is shown off screen.
#include "QuartzGalleryFixture.h"

#include "appkit/Slider.h"
#include "appkit/TextField.h"
#include "editors/ItemEditViewController.h"
#include "editors/ItemEditViewControllerDelegate.h"
#include "render/gallery/QuartzPreviewController.h"
#include "support/fakes/CallLog.h"

#include <QTemporaryDir>
#include <memory>

class PhotoLineItemImage;
class PhotoLineItemText;
class PhotoLineItemVideo;

namespace editorstest {

class RecordingInspectorDelegate : public ItemEditViewControllerDelegate {
public:
    fakes::CallLog log;
    void updatePhotoMotionName(const QString& name) override { log.record("updatePhotoMotionName(" + name + ")"); }
    void updateTransitionName(const QString& name) override { log.record("updateTransitionName(" + name + ")"); }
    void updateTextMotionName(const QString& name) override { log.record("updateTextMotionName(" + name + ")"); }
    void updateSlideshowName(const QString& name) override { log.record("updateSlideshowName(" + name + ")"); }
    void updateTemplateName(const QString& name) override { log.record("updateTemplateName(" + name + ")"); }
    void filterDidChange() override { log.record("filterDidChange"); }
    void updatePhotoTextItem() override { log.record("updatePhotoTextItem"); }
    void updateNormalTextItem() override { log.record("updateNormalTextItem"); }
    void itemEditViewControllerWillEndEditting() override { log.record("itemEditViewControllerWillEndEditting"); }
};

// The user types text into a field (its editing begins with the first change) and, with
// confirm, presses Return.
void typeInto(TextField* field, const QString& text, bool confirm = true);

// Records of the three photo-track kinds; the files need not exist.
std::shared_ptr<PhotoLineItemImage> makePhoto();
std::shared_ptr<PhotoLineItemVideo> makeClip();
std::shared_ptr<PhotoLineItemText> makeTextSlide();

class InspectorFixture {
public:
    InspectorFixture();
    ~InspectorFixture();

    gallerytest::GalleryTree tree;
    QuartzPreviewController gallery;
    RecordingInspectorDelegate delegate;
    ItemEditViewController inspector;

    // The inspector's view sized and shown off screen.
    void show(double width = 316, double height = 640);
};

} // namespace editorstest
