#pragma once
// The form every edit panel of the inspector shares: a layout named after the class with a
// 20-point header (vTopTitleView) above a dark body (vBackgroundView); the header's expansion
// shows or hides the body; number fields validated as the field helpers lay down; an optional
// single-template picker; and a delegate (the inspector) that is not owned.
//
// A panel is idle or editing one record, which it holds without owning from its start message
// to endEditting. Main thread only.
#include "appkit/Slider.h"
#include "appkit/TextField.h"
#include "appkit/ViewController.h"
#include "editors/ItemEditViewControllerDelegate.h"
#include "editors/ViewControllerCommon.h"
#include "model/services/ItemEditServices.h"
#include "render/gallery/QuartzPreviewController.h"

#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

class NormalDisplayView;
class SinglePreviewController;
class TopTitleView;

class EditPanelController : public ViewController, public TextFieldDelegate, public SinglePreviewControllerDelegate {
    Q_OBJECT
public:
    // pickerKind: the template kind of the panel's picker, or -1 for a panel without one.
    EditPanelController(const QString& layoutName, const QString& title, qint64 expandedHeight, int pickerKind,
                        QObject* parent = nullptr);
    ~EditPanelController() override;

    static constexpr const char* kSecondsSuffix = "S";

    TopTitleView* vTopTitleView();
    NormalDisplayView* vBackgroundView();
    QString title() const { return m_title; }
    qint64 expandedHeight() const { return m_expandedHeight; }

    ItemEditViewControllerDelegate* oDelegate() const { return m_oDelegate; }
    void setODelegate(ItemEditViewControllerDelegate* delegate) { m_oDelegate = delegate; }

    // The picker, or null; hand it the gallery before the view is first asked for.
    SinglePreviewController* vCtrlSinglePreviewController() const { return m_vCtrlSinglePreviewController; }
    void setGallery(QuartzPreviewController* gallery);

    QString strTempStringValue() const { return m_strTempStringValue; }

    // Writes the controls into the held record and lets go of it; nothing when idle.
    virtual void endEditting() = 0;
    virtual bool isEditing() const = 0;

    // Ends any editing in progress in the panel's fields, as moving the focus away does.
    void commitFieldEditing();

    // TextFieldDelegate: keeps the text a field had when its editing began; a paired seconds
    // field is validated against its slider when its editing ends.
    void controlTextDidBeginEditing(TextField* field) override;
    void controlTextDidEndEditing(TextField* field) override;

protected:
    void awakeFromNib() override;
    // The panel's own set-up, after the common steps.
    virtual void panelDidLoad() {}

    // A seconds field and the slider beside it (none for a field without a range): the slider's
    // moves show in the field, and the field's end of editing is clamped to the slider's range
    // and moves the slider. The hooks run after each.
    void pairSecondsField(TextField* field, Slider* slider);
    void secondsSliderMoved(Slider* slider);
    virtual void secondsSliderDidMove(Slider* slider) { (void)slider; }
    virtual void secondsFieldDidEnd(TextField* field) { (void)field; }
    static TextFieldValueRange rangeOf(const Slider* slider);
    static void showSeconds(TextField* field, double seconds);
    static double secondsIn(const TextField* field);

    template <class T>
    T* control(const char* name)
    {
        return outlet<T>(QString::fromLatin1(name));
    }

    QString m_strTempStringValue;

private:
    QString m_title;
    qint64 m_expandedHeight;
    int m_pickerKind;
    QPointer<TopTitleView> m_vTopTitleView;
    QPointer<NormalDisplayView> m_vBackgroundView;
    SinglePreviewController* m_vCtrlSinglePreviewController = nullptr; // child QObject
    std::vector<std::pair<QPointer<TextField>, QPointer<Slider>>> m_secondsFields;
    ItemEditViewControllerDelegate* m_oDelegate = nullptr;
};
