#pragma once
// The "Template:" panel of a text-track item: its text template (picked in the picker, applied
// by the main window, which resets both times to 1 s) and how long the text takes to move in
// and out. The times are written at endEditting.
#include "editors/EditPanelController.h"
#include "model/items/TemplateItem.h"

#include <memory>

class TemplateViewController : public EditPanelController {
    Q_OBJECT
public:
    explicit TemplateViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 176;

    void startEdittingTemplateItem(const std::shared_ptr<TemplateItem>& item);
    void endEditting() override;
    bool isEditing() const override { return bool(m_oCurrentTemplateItem); }
    void moveInDurationChange();
    void moveOutDurationChange();
    // The value clamped to 0.5 .. 5 seconds.
    static double getAllowedDuration(double seconds);

    void previewItemDidChangedToNewTitle(const QString& title) override;

    Slider* sldMoveInDuration() { return control<Slider>("sldMoveInDuration"); }
    TextField* edtMoveInDuration() { return control<TextField>("edtMoveInDuration"); }
    Slider* sldMoveOutDuration() { return control<Slider>("sldMoveOutDuration"); }
    TextField* edtMoveOutDuration() { return control<TextField>("edtMoveOutDuration"); }
    std::shared_ptr<TemplateItem> oCurrentTemplateItem() const { return m_oCurrentTemplateItem; }

protected:
    void panelDidLoad() override;

private:
    std::shared_ptr<TemplateItem> m_oCurrentTemplateItem;
};
