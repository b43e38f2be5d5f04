#pragma once
// The "Motion:" panel of a single photo or clip: its motion template (picked in the picker,
// applied by the main window) and its timing: duration, fade-in, fade-out and the time the
// motion ends. The end of motion runs to the duration for a photo and to at most 5 s for a
// clip; every change of the duration moves it to its new maximum. The record is written at
// endEditting and before a motion preview.
#include "editors/EditPanelController.h"
#include "model/items/MotionItem.h"
#include "model/items/PhotoLineItem.h"

#include <memory>

class PhotoMotionViewController : public EditPanelController {
    Q_OBJECT
public:
    explicit PhotoMotionViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 176;
    // A clip's motion ends within its first 5 seconds.
    static constexpr double kClipMotionEndLimit = 5;

    void startEdittingPhotoLineItem(const std::shared_ptr<PhotoLineItem>& item);
    void endEditting() override;
    bool isEditing() const override { return bool(m_oCurrentMotionItem); }
    void becomeCustomMotion();
    void previewMotionInMotionCrop();

    // Actions.
    void durationChange();
    void motionEndAtChange();

    void previewItemDidChangedToNewTitle(const QString& title) override;
    void controlTextDidEndEditing(TextField* field) override;

    Slider* sldDuration() { return control<Slider>("sldDuration"); }
    TextField* edtDuraion() { return control<TextField>("edtDuraion"); }
    TextField* edtFadeInDuration() { return control<TextField>("edtFadeInDuration"); }
    TextField* edtFadeOutDuration() { return control<TextField>("edtFadeOutDuration"); }
    Slider* sldMotionEndAt() { return control<Slider>("sldMotionEndAt"); }
    TextField* edtMotionEndAt() { return control<TextField>("edtMotionEndAt"); }
    std::shared_ptr<PhotoLineItem> oCurrentPhotoLineItem() const { return m_oCurrentPhotoLineItem; }
    std::shared_ptr<MotionItem> oCurrentMotionItem() const { return m_oCurrentMotionItem; }

protected:
    void panelDidLoad() override;

private:
    void getValueFromInterface();
    bool isClip() const;
    // The end of motion follows a new duration: maximum and value at the duration's limit.
    void moveMotionEndToLimit(double duration);

    std::shared_ptr<PhotoLineItem> m_oCurrentPhotoLineItem;
    std::shared_ptr<MotionItem> m_oCurrentMotionItem;
};
