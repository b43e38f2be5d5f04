#pragma once
// The "Motion:" panel of a text slide: the scroll preset ("UpToDown", "DownToUp", or "Custom"
// once the motion was shaped by hand) in a pop-up of its own, and the slide's timing, the end
// of motion running to the duration. Choosing an entry other than the one in force tells the
// delegate.
#include "appkit/PopUpButton.h"
#include "editors/MotionTimingPanelController.h"

class TextMotionViewController : public MotionTimingPanelController {
    Q_OBJECT
public:
    explicit TextMotionViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 180;

    void switchTextMotionUpToDown();
    void switchTextMotionDownToUp();
    void switchTextMotionCustom();

    // The pop-up's action.
    void test();

    void previewItemDidChangedToNewTitle(const QString& title) override;

    qint64 iMotionIndex() const { return m_iMotionIndex; }
    PopUpButton* ppBtnMotionType() { return control<PopUpButton>("ppBtnMotionType"); }

protected:
    void panelDidLoad() override;
    void showMotionName(const QString& name) override;

private:
    qint64 m_iMotionIndex = 0;
};
