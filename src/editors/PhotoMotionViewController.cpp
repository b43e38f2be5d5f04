#include "editors/PhotoMotionViewController.h"

#include "appkit/Slider.h"
#include "model/items/PhotoLineItemVideo.h"
#include "render/gallery/SinglePreviewController.h"

#include <algorithm>

PhotoMotionViewController::PhotoMotionViewController(QObject* parent)
    : EditPanelController(QStringLiteral("PhotoMotionViewController"), QStringLiteral("Motion:"), kExpandedHeight, 1,
                          parent)
{
}

void PhotoMotionViewController::panelDidLoad()
{
    if (Slider* s = sldDuration())
        s->setAction([this] { durationChange(); });
    if (Slider* s = sldMotionEndAt())
        s->setAction([this] { motionEndAtChange(); });
}

bool PhotoMotionViewController::isClip() const
{
    return dynamic_cast<const PhotoLineItemVideo*>(m_oCurrentPhotoLineItem.get()) != nullptr;
}

void PhotoMotionViewController::startEdittingPhotoLineItem(const std::shared_ptr<PhotoLineItem>& item)
{
    view();
    m_oCurrentPhotoLineItem = item;
    m_oCurrentMotionItem = item ? item->oMotionItem() : nullptr;
    if (!m_oCurrentMotionItem)
        return;
    const MotionItem& motion = *m_oCurrentMotionItem;
    const double duration = motion.dUIDuration();
    sldDuration()->setMaxValue(motion.dMaxDuration());
    sldDuration()->setDoubleValue(duration);
    showSeconds(edtDuraion(), duration);
    showSeconds(edtFadeInDuration(), motion.dUIFadeInDuration());
    showSeconds(edtFadeOutDuration(), motion.dUIFadeOutDuration());
    showSeconds(edtMotionEndAt(), motion.dUIMotionEndAt());
    sldMotionEndAt()->setMaxValue(isClip() ? std::min(kClipMotionEndLimit, duration) : duration);
    sldMotionEndAt()->setDoubleValue(motion.dUIMotionEndAt());
    vCtrlSinglePreviewController()->updateWithTitle(motion.strMotionName());
}

void PhotoMotionViewController::getValueFromInterface()
{
    if (!m_oCurrentMotionItem)
        return;
    MotionItem& motion = *m_oCurrentMotionItem;
    motion.setDUIDuration(sldDuration()->doubleValue());
    motion.setDUIFadeInDuration(secondsIn(edtFadeInDuration()));
    motion.setDUIFadeOutDuration(secondsIn(edtFadeOutDuration()));
    motion.setDUIMotionEndAt(sldMotionEndAt()->doubleValue());
    motion.checkMotionInfo();
}

void PhotoMotionViewController::endEditting()
{
    if (!m_oCurrentPhotoLineItem && !m_oCurrentMotionItem)
        return;
    getValueFromInterface();
    m_oCurrentPhotoLineItem.reset();
    m_oCurrentMotionItem.reset();
}

void PhotoMotionViewController::becomeCustomMotion()
{
    if (!m_oCurrentMotionItem)
        return;
    m_oCurrentMotionItem->makeMotionCustom();
    vCtrlSinglePreviewController()->updateWithTitle(SinglePreviewController::customQuartzName());
}

void PhotoMotionViewController::previewMotionInMotionCrop() { getValueFromInterface(); }

void PhotoMotionViewController::moveMotionEndToLimit(double duration)
{
    const double end = isClip() ? std::min(kClipMotionEndLimit, duration) : duration;
    sldMotionEndAt()->setMaxValue(end);
    sldMotionEndAt()->setDoubleValue(end);
    showSeconds(edtMotionEndAt(), sldMotionEndAt()->doubleValue());
}

void PhotoMotionViewController::durationChange()
{
    const double d = sldDuration()->doubleValue();
    showSeconds(edtDuraion(), d);
    moveMotionEndToLimit(d);
}

void PhotoMotionViewController::motionEndAtChange()
{
    showSeconds(edtMotionEndAt(), sldMotionEndAt()->doubleValue());
}

void PhotoMotionViewController::previewItemDidChangedToNewTitle(const QString& title)
{
    if (oDelegate())
        oDelegate()->updatePhotoMotionName(title);
}

void PhotoMotionViewController::controlTextDidEndEditing(TextField* field)
{
    if (field == edtDuraion()) {
        endDurationField(field, sldDuration());
        moveMotionEndToLimit(sldDuration()->doubleValue());
    } else if (field == edtMotionEndAt()) {
        endDurationField(field, sldMotionEndAt());
    } else if (field == edtFadeInDuration() || field == edtFadeOutDuration()) {
        endDurationField(field, nullptr);
    }
    m_strTempStringValue.clear();
}
