#pragma once
// The "Slideshow:" panel of a slideshow segment: its slideshow template (picked in the picker,
// applied by the main window) and the seconds each photo lasts, up to the record's maximum.
// The duration is written at endEditting.
#include "editors/EditPanelController.h"
#include "model/items/SlideshowItem.h"

#include <memory>

class SlideshowViewController : public EditPanelController {
    Q_OBJECT
public:
    explicit SlideshowViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 176;

    void startEdittingSlideshowItem(const std::shared_ptr<SlideshowItem>& item);
    void endEditting() override;
    bool isEditing() const override { return bool(m_oCurrentSlideshowItem); }
    void durationChange();

    void previewItemDidChangedToNewTitle(const QString& title) override;

    Slider* sldDuration() { return control<Slider>("sldDuration"); }
    TextField* edtDuration() { return control<TextField>("edtDuration"); }
    std::shared_ptr<SlideshowItem> oCurrentSlideshowItem() const { return m_oCurrentSlideshowItem; }

protected:
    void panelDidLoad() override;

private:
    std::shared_ptr<SlideshowItem> m_oCurrentSlideshowItem;
};
