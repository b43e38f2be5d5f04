/*
 * Connects three sliders and their percentage fields to one filter record. A slider move, an
 * accepted field entry or a reset brings slider and field into step, then filterDidChange reads
 * all three sliders into the record and tells the delegate. The sliders are the working state: a
 * field's text reaches the record only by way of its slider.
 */
#include "editors/FilterViewController.h"

#include "appkit/Slider.h"

#include <QPushButton>
#include <algorithm>

using namespace ViewControllerCommon;

FilterViewController::FilterViewController(QObject* parent)
    : EditPanelController(QStringLiteral("FilterViewController"), QStringLiteral("Filter:"), kExpandedHeight, -1,
                          parent)
{
}

FilterItem::Values FilterViewController::valuesFromSliders(double saturation, double brightness, double contrast)
{
    // The upper half of the contrast slider is stretched threefold: 0.5 stays 0.5, 1.5 becomes 2.5
    // and 2 becomes 4. Brightness is only shifted, so 0.5 is stored as -0.5.
    return {saturation, brightness - 1, contrast <= 1 ? contrast : 3 * (contrast - 1) + 1};
}

double FilterViewController::contrastToSlider(double contrast)
{
    // Exact inverse of the contrast rule in valuesFromSliders, so 2.5 returns to 1.5; both
    // branches meet at 1. Change the two together, or a record would shift each time it is opened
    // and closed.
    return contrast <= 1 ? contrast : (contrast - 1) / 3 + 1;
}

void FilterViewController::panelDidLoad()
{
    if (Slider* s = sldSaturation())
        s->setAction([this] { saturationChange(); });
    if (Slider* s = sldBrightness())
        s->setAction([this] { brightnessChange(); });
    if (Slider* s = sldContrast())
        s->setAction([this] { contrastChange(); });
    if (auto* reset = control<QPushButton>("btnReset"))
        connect(reset, &QPushButton::clicked, this, [this] { resetArguments(); });
}

void FilterViewController::startEdittingFilterItem(const std::shared_ptr<FilterItem>& item)
{
    // Loads the layout if needed, since the sliders and fields used below are looked up in it.
    view();
    // A record still held is replaced without being written; call endEditting first to store its
    // controls. A null item leaves the panel idle.
    m_oCurrentFilterItem = item;
    if (!item)
        return;
    const FilterItem::Values v = item->values();
    const double s = v.saturation, b = v.brightness + 1, c = contrastToSlider(v.contrast);
    sldSaturation()->setDoubleValue(s);
    sldBrightness()->setDoubleValue(b);
    sldContrast()->setDoubleValue(c);
    showPercentage(edtSaturation(), sldSaturation()->doubleValue());
    showPercentage(edtBrightness(), sldBrightness()->doubleValue());
    showPercentage(edtContrast(), sldContrast()->doubleValue());
}

void FilterViewController::endEditting()
{
    if (!m_oCurrentFilterItem)
        return;
    getValueFromInterface();
    m_oCurrentFilterItem.reset();
}

void FilterViewController::getValueFromInterface()
{
    if (!m_oCurrentFilterItem)
        return;
    m_oCurrentFilterItem->setValues(valuesFromSliders(sldSaturation()->doubleValue(), sldBrightness()->doubleValue(),
                                                      sldContrast()->doubleValue()));
}

void FilterViewController::filterDidChange()
{
    // The record is written before the delegate hears of it, so a listener reading it finds the
    // new values.
    getValueFromInterface();
    if (oDelegate())
        oDelegate()->filterDidChange();
}

void FilterViewController::showPercentage(TextField* field, double factor)
{
    if (field)
        field->setStringValue(percentageFromValue(factor, 0));
}

void FilterViewController::saturationChange()
{
    showPercentage(edtSaturation(), sldSaturation()->doubleValue());
    filterDidChange();
}

void FilterViewController::brightnessChange()
{
    showPercentage(edtBrightness(), sldBrightness()->doubleValue());
    filterDidChange();
}

void FilterViewController::contrastChange()
{
    showPercentage(edtContrast(), sldContrast()->doubleValue());
    filterDidChange();
}

void FilterViewController::resetArguments()
{
    // Slider value 1 is stored as saturation 1, brightness 0 and contrast 1. The delegate is told
    // once, after all three are set.
    for (Slider* s : {sldSaturation(), sldBrightness(), sldContrast()})
        s->setDoubleValue(1);
    for (TextField* f : {edtSaturation(), edtBrightness(), edtContrast()})
        showPercentage(f, 1);
    filterDidChange();
}

Slider* FilterViewController::sliderOf(TextField* field)
{
    if (field == edtSaturation())
        return sldSaturation();
    if (field == edtBrightness())
        return sldBrightness();
    if (field == edtContrast())
        return sldContrast();
    return nullptr;
}

void FilterViewController::controlTextDidEndEditing(TextField* field)
{
    Slider* slider = sliderOf(field);
    if (!slider)
        return;
    const QString text = field->stringValue();
    double v = 0;
    // A percentage is converted by percentValue, while a plain number is taken as the factor
    // itself: typing 1.5 means one and a half times, not 1.5 per cent.
    if (isPercentageWithPoint(true, text)) {
        v = percentValue(text);
    } else if (isContentAllowed(text)) {
        v = leadingNumber(text);
    } else {
        // Anything else restores the text saved when editing began and leaves slider and record
        // untouched.
        field->setStringValue(m_strTempStringValue);
        m_strTempStringValue.clear();
        return;
    }
    m_strTempStringValue.clear();
    v = std::clamp(v, 0.0, 2.0);
    showPercentage(field, v);
    // Has to precede filterDidChange, which reads the slider and not the field. An entry of 3 has
    // been clamped to 2 by now, which for contrast is stored as 4.
    slider->setDoubleValue(v);
    filterDidChange();
}
