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
    if (Slider* s = sldDuration())
        s->setAction([this] { durationChange(); });
}

void SlideshowViewController::startEdittingSlideshowItem(const std::shared_ptr<SlideshowItem>& item)
{
    view();
    m_oCurrentSlideshowItem = item;
    if (!item)
        return;
    sldDuration()->setMaxValue(item->dMaxDuration());
    sldDuration()->setDoubleValue(item->dDuration());
    showSeconds(edtDuration(), item->dDuration());
    vCtrlSinglePreviewController()->updateWithTitle(item->strSlideshowName());
}

void SlideshowViewController::endEditting()
{
    if (!m_oCurrentSlideshowItem)
        return;
    m_oCurrentSlideshowItem->setDDuration(sldDuration()->doubleValue());
    m_oCurrentSlideshowItem.reset();
}

void SlideshowViewController::durationChange() { showSeconds(edtDuration(), sldDuration()->doubleValue()); }

void SlideshowViewController::previewItemDidChangedToNewTitle(const QString& title)
{
    if (oDelegate())
        oDelegate()->updateSlideshowName(title);
}

void SlideshowViewController::controlTextDidEndEditing(TextField* field)
{
    if (field == edtDuration())
        endDurationField(field, sldDuration());
    m_strTempStringValue.clear();
}
