/*
 * Loads a segment's photo duration into a paired slider and field, and stores the slider's value
 * when editing ends. A newly picked template name is only passed to the delegate; the held item is
 * not changed here.
 */
#include "editors/SlideshowViewController.h"

#include "appkit/Slider.h"
#include "render/gallery/SinglePreviewController.h"

SlideshowViewController::SlideshowViewController(QObject* parent)
    : EditPanelController(QStringLiteral("SlideshowViewController"), QStringLiteral("Slideshow:"), kExpandedHeight, 0,
                          parent)
{
}

void SlideshowViewController::panelDidLoad()
{
    pairSecondsField(edtDuration(), sldDuration());
}

void SlideshowViewController::startEdittingSlideshowItem(const std::shared_ptr<SlideshowItem>& item)
{
    view();
    m_oCurrentSlideshowItem = item;
    if (!item)
        return;
    // The maximum is set before the value, so the new duration doesn't meet the previous segment's
    // range.
    sldDuration()->setMaxValue(item->dMaxDuration());
    sldDuration()->setDoubleValue(item->dDuration());
    showSeconds(edtDuration(), item->dDuration());
    vCtrlSinglePreviewController()->updateWithTitle(item->strSlideshowName());
}

void SlideshowViewController::endEditting()
{
    if (!m_oCurrentSlideshowItem)
        return;
    // The slider is the source of the stored value; releasing the item afterwards makes a repeated
    // call do nothing.
    m_oCurrentSlideshowItem->setDDuration(sldDuration()->doubleValue());
    m_oCurrentSlideshowItem.reset();
}

void SlideshowViewController::durationChange()
{
    secondsSliderMoved(sldDuration());
}

void SlideshowViewController::previewItemDidChangedToNewTitle(const QString& title)
{
    if (oDelegate())
        oDelegate()->updateSlideshowName(title);
}
