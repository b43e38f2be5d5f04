#pragma once
// The timing form the two motion panels share: the slide's duration (slider up to the record's
// maximum), fade-in and fade-out (fields without a range) and the time the motion ends (slider
// up to a limit the duration sets). Every change of the duration moves the end of motion to
// its new limit. The record is written at endEditting and before a motion preview, then
// committed with checkMotionInfo.
#include "editors/EditPanelController.h"
#include "model/items/MotionItem.h"
#include "model/items/PhotoLineItem.h"

#include <memory>

class MotionTimingPanelController : public EditPanelController {
    Q_OBJECT
public:
    void startEdittingPhotoLineItem(const std::shared_ptr<PhotoLineItem>& item);
    void endEditting() override;
    bool isEditing() const override { return bool(m_oCurrentMotionItem); }
    // The motion becomes the one drawn by hand ("Custom.qtz").
    void becomeCustomMotion();
    void previewMotionInMotionCrop() { getValueFromInterface(); }

    // Actions.
    void durationChange();
    void motionEndAtChange();

    Slider* sldDuration() { return control<Slider>("sldDuration"); }
    TextField* edtDuraion() { return control<TextField>("edtDuraion"); }
    TextField* edtFadeInDuration() { return control<TextField>("edtFadeInDuration"); }
    TextField* edtFadeOutDuration() { return control<TextField>("edtFadeOutDuration"); }
    Slider* sldMotionEndAt() { return control<Slider>("sldMotionEndAt"); }
    TextField* edtMotionEndAt() { return control<TextField>("edtMotionEndAt"); }
    std::shared_ptr<PhotoLineItem> oCurrentPhotoLineItem() const { return m_oCurrentPhotoLineItem; }
    std::shared_ptr<MotionItem> oCurrentMotionItem() const { return m_oCurrentMotionItem; }

protected:
    using EditPanelController::EditPanelController;
    void panelDidLoad() override;
    // The end-of-motion slider's maximum for a duration.
    virtual double motionEndLimit(double duration) const { return duration; }
    // Shows the record's motion name when editing starts, and the custom motion after it.
    virtual void showMotionName(const QString& name) = 0;
    void secondsSliderDidMove(Slider* slider) override;
    void secondsFieldDidEnd(TextField* field) override;

private:
    void getValueFromInterface();
    void moveMotionEndToLimit(double duration);

    std::shared_ptr<PhotoLineItem> m_oCurrentPhotoLineItem;
    std::shared_ptr<MotionItem> m_oCurrentMotionItem;
};
