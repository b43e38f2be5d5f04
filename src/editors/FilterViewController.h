#pragma once
// The "Filter:" panel: saturation, brightness and contrast of a photo or clip, each a slider of
// factors 0..2 (1 neutral) beside a percentage field, and a reset. It writes the record at every
// change and tells its delegate at once, so the picture under the motion editor follows.
//
// Slider to record: saturation s; brightness s - 1; contrast s up to 1, then 3 (s - 1) + 1.
#include "editors/EditPanelController.h"
#include "model/items/FilterItem.h"

#include <memory>

class QPushButton;

class FilterViewController : public EditPanelController {
    Q_OBJECT
public:
    explicit FilterViewController(QObject* parent = nullptr);

    static constexpr qint64 kExpandedHeight = 144;

    // Slider factor to and from the record's values.
    static FilterItem::Values valuesFromSliders(double saturation, double brightness, double contrast);
    static double contrastToSlider(double contrast);

    void startEdittingFilterItem(const std::shared_ptr<FilterItem>& item);
    void endEditting() override;
    bool isEditing() const override { return bool(m_oCurrentFilterItem); }

    // Actions.
    void saturationChange();
    void brightnessChange();
    void contrastChange();
    void resetArguments();

    void controlTextDidEndEditing(TextField* field) override;

    Slider* sldSaturation() { return control<Slider>("sldSaturation"); }
    Slider* sldBrightness() { return control<Slider>("sldBrightness"); }
    Slider* sldContrast() { return control<Slider>("sldContrast"); }
    TextField* edtSaturation() { return control<TextField>("edtSaturation"); }
    TextField* edtBrightness() { return control<TextField>("edtBrightness"); }
    TextField* edtContrast() { return control<TextField>("edtContrast"); }
    std::shared_ptr<FilterItem> oCurrentFilterItem() const { return m_oCurrentFilterItem; }

protected:
    void panelDidLoad() override;

private:
    void getValueFromInterface();
    void filterDidChange();
    static void showPercentage(TextField* field, double factor);
    Slider* sliderOf(TextField* field);

    std::shared_ptr<FilterItem> m_oCurrentFilterItem;
};
