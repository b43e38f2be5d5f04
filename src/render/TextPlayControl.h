#pragma once
// The text overlay: finds the text-track item under a timeline time and returns its picture,
// always at the export size g_exportSize with preview pictures, in the preview and the export.
//
// Threads: the main thread (preview) and the render thread (export) come here. The choice of
// the current item, its set-up, the snapshot and clearPlay() all run inside the lock
// "playDataInitForText", shared by every instance; the current item is held by shared_ptr, so
// an item the track drops meanwhile stays valid until the next set-up.
#include "foundation/Geometry.h"
#include "picture/CIImage.h"
#include "render/TimelineSources.h"

#include <memory>

class RenderController;
class TextLineItem;
class TextRenderController;

class TextPlayControl {
public:
    // Its text render controller bound to the given store, g_renderController when none is given.
    explicit TextPlayControl(const RenderController* store = nullptr);
    ~TextPlayControl();
    TextPlayControl(const TextPlayControl&) = delete;
    TextPlayControl& operator=(const TextPlayControl&) = delete;

    // The text track (not owned); set once by the main window.
    void setTextTimeLineViewController(TextTrackSource* track);
    TextTrackSource* textTimeLineViewController() const { return textTimeLineViewController_; }

    // The text picture at a timeline time, or nothing where no text item covers it.
    CIImage getImageForTextAtTime(float seconds);
    // Forgets the current item: the next picture sets the renderer up anew.
    void clearPlay();

    // The item the renderer is set up for, and how many set-ups were made.
    std::shared_ptr<TextLineItem> currentTextLineItem() const;
    int setupCount() const;
    TextRenderController* textRenderController() const { return textRenderController_.get(); }

private:
    void setPlayPhotoData(const std::shared_ptr<TextLineItem>& item);
    CIImage getImageForTime(float seconds);

    std::unique_ptr<TextRenderController> textRenderController_;
    TextTrackSource* textTimeLineViewController_ = nullptr;
    std::shared_ptr<TextLineItem> textViewItem_;
    int setupCount_ = 0;
};
