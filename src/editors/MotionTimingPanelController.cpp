/*
 * Copies a slide's timing from its motion record into the controls and back again.
 * startEdittingPhotoLineItem fills the form and keeps the record, changes then live only in the
 * controls, and getValueFromInterface writes them back for a preview or at the end. A change of
 * duration also resets the end of motion. Without a current record, writing and ending do nothing.
 */
#include "editors/MotionTimingPanelController.h"

void MotionTimingPanelController::panelDidLoad()
{
    pairSecondsField(edtDuraion(), sldDuration());
    pairSecondsField(edtMotionEndAt(), sldMotionEndAt());
    // The fades have no slider, so getValueFromInterface reads them from their fields.
    pairSecondsField(edtFadeInDuration(), nullptr);
    pairSecondsField(edtFadeOutDuration(), nullptr);
}

void MotionTimingPanelController::startEdittingPhotoLineItem(const std::shared_ptr<PhotoLineItem>& item)
{
    view();
    m_oCurrentPhotoLineItem = item;
    m_oCurrentMotionItem = item ? item->oMotionItem() : nullptr;
    if (!m_oCurrentMotionItem)
        return;
    const MotionItem& motion = *m_oCurrentMotionItem;
    showMotionName(motion.strMotionName());
    const double duration = motion.dUIDuration();
    sldDuration()->setMaxValue(motion.dMaxDuration());
    sldDuration()->setDoubleValue(duration);
    showSeconds(edtDuraion(), duration);
    showSeconds(edtFadeInDuration(), motion.dUIFadeInDuration());
    showSeconds(edtFadeOutDuration(), motion.dUIFadeOutDuration());
    showSeconds(edtMotionEndAt(), motion.dUIMotionEndAt());
    // The stored end is shown as it is; only a later change of duration moves it to the limit.
    sldMotionEndAt()->setMaxValue(motionEndLimit(duration));
    sldMotionEndAt()->setDoubleValue(motion.dUIMotionEndAt());
}

void MotionTimingPanelController::getValueFromInterface()
{
    if (!m_oCurrentMotionItem)
        return;
    MotionItem& motion = *m_oCurrentMotionItem;
    motion.setDUIDuration(sldDuration()->doubleValue());
    motion.setDUIFadeInDuration(secondsIn(edtFadeInDuration()));
    motion.setDUIFadeOutDuration(secondsIn(edtFadeOutDuration()));
    motion.setDUIMotionEndAt(sldMotionEndAt()->doubleValue());
    // Runs last, once the four values are in the record.
    motion.checkMotionInfo();
}

void MotionTimingPanelController::endEditting()
{
    if (!m_oCurrentMotionItem)
        return;
    // Must come before the resets, because it writes nothing once the record is released.
    getValueFromInterface();
    m_oCurrentMotionItem.reset();
    m_oCurrentPhotoLineItem.reset();
}

void MotionTimingPanelController::becomeCustomMotion()
{
    if (!m_oCurrentMotionItem)
        return;
    m_oCurrentMotionItem->makeMotionCustom();
    showMotionName(m_oCurrentMotionItem->strMotionName());
}

// Overrides an end the user chose: with the default limit, a duration of 8 sets the end to 8 even
// if it was 5. The field shows the value read back from the slider, so the two agree.
void MotionTimingPanelController::moveMotionEndToLimit(double duration)
{
    const double end = motionEndLimit(duration);
    sldMotionEndAt()->setMaxValue(end);
    sldMotionEndAt()->setDoubleValue(end);
    showSeconds(edtMotionEndAt(), sldMotionEndAt()->doubleValue());
}

void MotionTimingPanelController::durationChange()
{
    secondsSliderMoved(sldDuration());
}

void MotionTimingPanelController::motionEndAtChange()
{
    secondsSliderMoved(sldMotionEndAt());
}

void MotionTimingPanelController::secondsSliderDidMove(Slider* slider)
{
    if (slider == sldDuration())
        moveMotionEndToLimit(slider->doubleValue());
}

void MotionTimingPanelController::secondsFieldDidEnd(TextField* field)
{
    // Takes the slider's value rather than the field's text, the same source that
    // getValueFromInterface stores as the duration.
    if (field == edtDuraion())
        moveMotionEndToLimit(sldDuration()->doubleValue());
}
