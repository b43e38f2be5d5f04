/*
 * Shows a text item's template name and its two movement times, each in a slider paired with a
 * seconds field. Edits stay in the controls until endEditting copies them to the held item,
 * whereas a picked template name goes to the delegate at once.
 */
#include "editors/TemplateViewController.h"

#include "appkit/Slider.h"
#include "render/gallery/SinglePreviewController.h"

#include <algorithm>

TemplateViewController::TemplateViewController(QObject* parent)
    : EditPanelController(QStringLiteral("TemplateViewController"), QStringLiteral("Template:"), kExpandedHeight, 4,
                          parent)
{
}

void TemplateViewController::panelDidLoad()
{
    pairSecondsField(edtMoveInDuration(), sldMoveInDuration());
    pairSecondsField(edtMoveOutDuration(), sldMoveOutDuration());
}

double TemplateViewController::getAllowedDuration(double seconds)
{
    // For example 0.2 becomes 0.5, 7 becomes 5, and 3 is unchanged.
    return std::clamp(seconds, 0.5, 5.0);
}

void TemplateViewController::startEdittingTemplateItem(const std::shared_ptr<TemplateItem>& item)
{
    view();
    // A null item ends the hold on the previous one without writing its times, and the controls
    // keep their contents.
    m_oCurrentTemplateItem = item;
    if (!item)
        return;
    vCtrlSinglePreviewController()->updateWithTitle(item->strTemplateName());
    sldMoveInDuration()->setDoubleValue(item->dMoveInDuration());
    showSeconds(edtMoveInDuration(), item->dMoveInDuration());
    sldMoveOutDuration()->setDoubleValue(item->dMoveOutDuration());
    showSeconds(edtMoveOutDuration(), item->dMoveOutDuration());
}

void TemplateViewController::endEditting()
{
    if (!m_oCurrentTemplateItem)
        return;
    // Both times come from the sliders and not from the text of the fields, and are written before
    // the item is released.
    m_oCurrentTemplateItem->setDMoveInDuration(sldMoveInDuration()->doubleValue());
    m_oCurrentTemplateItem->setDMoveOutDuration(sldMoveOutDuration()->doubleValue());
    m_oCurrentTemplateItem.reset();
}

void TemplateViewController::moveInDurationChange()
{
    secondsSliderMoved(sldMoveInDuration());
}

void TemplateViewController::moveOutDurationChange()
{
    secondsSliderMoved(sldMoveOutDuration());
}

void TemplateViewController::previewItemDidChangedToNewTitle(const QString& title)
{
    if (oDelegate())
        oDelegate()->updateTemplateName(title);
}
