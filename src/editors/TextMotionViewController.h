#pragma once
// The "Motion:" panel of a text slide: the scroll preset ("UpToDown", "DownToUp", or "Custom"
// once the motion was shaped by hand) in a pop-up of its own, and the slide's timing as in the
// photo motion panel, the end of motion running to the duration. Choosing an entry other than
// the one in force tells the delegate; the record is written at endEditting and before a
// motion preview.
#include "editors/EditPanelController.h"
#include "model/items/MotionItem.h"
#include "model/items/PhotoLineItem.h"

#include "appkit/PopUpButton.h"

#include <memory>


class TextMotionViewController : public EditPanelController {
    Q_OBJECT
public:
    explicit TextMotionViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 180;

    void startEdittingPhotoLineItem(const std::shared_ptr<PhotoLineItem>& item);
    void endEditting() override;
    bool isEditing() const override { return bool(m_oCurrentMotionItem); }
    void becomeCustomMotion();
    void previewMotionInMotionCrop();

    void switchTextMotionUpToDown();
    void switchTextMotionDownToUp();
    void switchTextMotionCustom();

    // Actions.
    void test();
    void durationChange();
    void motionEndAtChange();

    void previewItemDidChangedToNewTitle(const QString& title) override;
    void controlTextDidEndEditing(TextField* field) override;

    qint64 iMotionIndex() const { return m_iMotionIndex; }
    PopUpButton* ppBtnMotionType() { return control<PopUpButton>("ppBtnMotionType"); }
    Slider* sldDuration() { return control<Slider>("sldDuration"); }
    TextField* edtDuraion() { return control<TextField>("edtDuraion"); }
    TextField* edtFadeInDuration() { return control<TextField>("edtFadeInDuration"); }
    TextField* edtFadeOutDuration() { return control<TextField>("edtFadeOutDuration"); }
    Slider* sldMotionEndAt() { return control<Slider>("sldMotionEndAt"); }
    TextField* edtMotionEndAt() { return control<TextField>("edtMotionEndAt"); }
    std::shared_ptr<MotionItem> oCurrentMotionItem() const { return m_oCurrentMotionItem; }

protected:
    void panelDidLoad() override;

private:
    void getValueFromInterface();
    void moveMotionEndTo(double duration);

    std::shared_ptr<PhotoLineItem> m_oCurrentPhotoLineItem;
    std::shared_ptr<MotionItem> m_oCurrentMotionItem;
    qint64 m_iMotionIndex = 0;
};
