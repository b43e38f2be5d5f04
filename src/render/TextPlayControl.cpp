/*
 * Turns a timeline time into a text picture: it asks the track for the item there, sets the text
 * render controller up when the item has changed, and renders at the time from the item's start.
 * The lock is recursive and is released while the track is asked.
 */
#include "render/TextPlayControl.h"

#include "model/Globals.h"
#include "render/PlayDataLocks.h"
#include "render/TextRenderController.h"

#include <cmath>
#include <mutex>

TextPlayControl::TextPlayControl(const RenderController* store)
    : textRenderController_(std::make_unique<TextRenderController>(store))
{
}

TextPlayControl::~TextPlayControl() = default;

void TextPlayControl::setTextTimeLineViewController(TextTrackSource* track)
{
    std::lock_guard<std::recursive_mutex> lock(playDataInitForText());
    textTimeLineViewController_ = track;
}

CIImage TextPlayControl::getImageForTextAtTime(float seconds)
{
    if (!std::isfinite(seconds))
        return {};
    TextTrackSource* track = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(playDataInitForText());
        // Only the pointer is copied under the lock, so the track itself must outlive the call.
        track = textTimeLineViewController_;
    }
    if (!track)
        return {};
    // The track is asked outside the lock: it answers with a snapshot that holds the record.
    const TextItemEntry entry = track->getTextItemForAtTime(seconds);
    if (entry.isNull())
        return {};
    // Comparison, set-up and snapshot share one lock, or another thread could switch the renderer
    // to its item in between.
    std::lock_guard<std::recursive_mutex> lock(playDataInitForText());
    // Compares identity, not content: an edit to the same item shows up only after clearPlay().
    if (entry.textLineItem != textViewItem_)
        setPlayPhotoData(entry.textLineItem);
    // An item starting at 12 s is asked for 2.5 s when the timeline is at 14.5 s.
    return getImageForTime(seconds - entry.startTime_);
}

// The caller holds the lock. The export size is read here, so a change of it waits for the next
// set-up.
void TextPlayControl::setPlayPhotoData(const std::shared_ptr<TextLineItem>& item)
{
    textViewItem_ = item;
    textRenderController_->setupWith(item, g_exportSize(), 0);
    ++setupCount_;
}

CIImage TextPlayControl::getImageForTime(float seconds)
{
    return textRenderController_->snapshotImageAtTime(seconds);
}

void TextPlayControl::clearPlay()
{
    std::lock_guard<std::recursive_mutex> lock(playDataInitForText());
    textViewItem_.reset();
}

std::shared_ptr<TextLineItem> TextPlayControl::currentTextLineItem() const
{
    std::lock_guard<std::recursive_mutex> lock(playDataInitForText());
    return textViewItem_;
}

int TextPlayControl::setupCount() const
{
    std::lock_guard<std::recursive_mutex> lock(playDataInitForText());
    return setupCount_;
}
