#pragma once
// The "Transition:" panel: the transition template into the item (picked in its picker and
// applied by the main window), its duration and whether it is used. "Apply to All" gives every
// transition of the project the slider's duration through the synchronous notification
// "TransitionDurationApplyToAll", after the user confirms; use flags stay as they are.
// The record is written at endEditting.
#include "editors/EditPanelController.h"
#include "model/items/TransitionItem.h"

#include <QCheckBox>
#include <memory>

class TransitionViewController : public EditPanelController {
    Q_OBJECT
public:
    explicit TransitionViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 176;

    void startEdittingTransitionItem(const std::shared_ptr<TransitionItem>& item);
    void endEditting() override;
    bool isEditing() const override { return bool(m_oCurrentTransitionItem); }

    // Actions.
    void durationChange();
    void applyToAll();

    void previewItemDidChangedToNewTitle(const QString& title) override;

    Slider* sldDuration() { return control<Slider>("sldDuration"); }
    TextField* edtDuration() { return control<TextField>("edtDuration"); }
    QCheckBox* btnUsingTransition() { return control<QCheckBox>("btnUsingTransition"); }
    std::shared_ptr<TransitionItem> oCurrentTransitionItem() const { return m_oCurrentTransitionItem; }

protected:
    void panelDidLoad() override;

private:
    std::shared_ptr<TransitionItem> m_oCurrentTransitionItem;
};
