/*
 * Converts a mask record's fractions into whole pixels in four text fields and back, with the
 * display size as the factor both ways. Starting an edit fills the fields, a finished field edit
 * first fits its position and size pair into the frame and then writes all four values, and ending
 * the edit writes once more and lets go of the record.
 */
#include "editors/MaskViewController.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using namespace ViewControllerCommon;

MaskViewController::MaskViewController(QObject* parent)
    : EditPanelController(QStringLiteral("MaskViewController"), QStringLiteral("Mask:"), kExpandedHeight, -1, parent)
{
}

void MaskViewController::panelDidLoad()
{
    if (auto* reset = control<QPushButton>("btnReset"))
        connect(reset, &QPushButton::clicked, this, [this] { resetArguments(); });
}

void MaskViewController::showPixels(TextField* field, double value)
{
    if (field)
        field->setStringValue(stringFromValue(value, 0));
}

double MaskViewController::pixelsIn(const TextField* field)
{
    // What the field shows is what counts: its whole number.
    return std::round(valueOfTextField(field, QString()));
}

void MaskViewController::updateDisplaySize(const Size& size)
{
    m_szDisplaySize = size;
    if (!m_oCurrentMaskItem)
        return;
    // The local pointer is needed because endEditting resets the member. The first start refills
    // the fields at the new size, the end writes the rounded pixels back, and the second start
    // resumes editing. A fraction of 0.333 at width 100 shows 33 and is stored as 0.33.
    const std::shared_ptr<MaskItem> item = m_oCurrentMaskItem;
    startEdittingMaskItem(item);
    endEditting();
    startEdittingMaskItem(item);
}

void MaskViewController::startEdittingMaskItem(const std::shared_ptr<MaskItem>& item)
{
    view();
    // Set before the null check, so a null item leaves the panel not editing; the size label is
    // still updated, but the fields keep their old text.
    m_oCurrentMaskItem = item;
    const double w = m_szDisplaySize.width, h = m_szDisplaySize.height;
    if (QLabel* label = tlkSourceSize())
        label->setText(QStringLiteral("%1 x %2").arg(qint64(w)).arg(qint64(h)));
    if (!item)
        return;
    const QVariantMap mask = item->makeInfoDictionary();
    showPixels(edtMaskX(), std::round(w * mask.value(QStringLiteral("X")).toDouble()));
    showPixels(edtMaskY(), std::round(h * mask.value(QStringLiteral("Y")).toDouble()));
    showPixels(edtMaskWidth(), std::round(w * mask.value(QStringLiteral("Width")).toDouble()));
    showPixels(edtMaskHeight(), std::round(h * mask.value(QStringLiteral("Height")).toDouble()));
}

void MaskViewController::endEditting()
{
    if (!m_oCurrentMaskItem)
        return;
    getValueFromInterface();
    m_oCurrentMaskItem.reset();
}

void MaskViewController::getValueFromInterface()
{
    const double w = m_szDisplaySize.width, h = m_szDisplaySize.height;
    // The fields are divided by the size, so with a zero or non-finite side nothing is written and
    // the record keeps its fractions.
    if (!m_oCurrentMaskItem || !(w != 0) || !(h != 0) || !std::isfinite(w) || !std::isfinite(h))
        return;
    m_oCurrentMaskItem->keepTheSameFrom({{QStringLiteral("X"), pixelsIn(edtMaskX()) / w},
                                         {QStringLiteral("Y"), pixelsIn(edtMaskY()) / h},
                                         {QStringLiteral("Width"), pixelsIn(edtMaskWidth()) / w},
                                         {QStringLiteral("Height"), pixelsIn(edtMaskHeight()) / h}});
}

// Shows the whole frame as the mask, and stores it at once if a record is being edited.
void MaskViewController::resetArguments()
{
    showPixels(edtMaskX(), 0);
    showPixels(edtMaskY(), 0);
    showPixels(edtMaskWidth(), m_szDisplaySize.width);
    showPixels(edtMaskHeight(), m_szDisplaySize.height);
    getValueFromInterface();
}

// The edited field wins and its partner gives way. With a length of 1920 and a width of 600,
// typing 1500 as X makes the sum 2100, so the width drops to 420. Text that is not allowed is
// replaced by the saved string and the partner stays as it was.
void MaskViewController::endSideField(TextField* field, TextField* partner, double length)
{
    if (!isContentAllowed(field->stringValue())) {
        field->setStringValue(m_strTempStringValue);
        return;
    }
    // Capping at the length first keeps the partner from going negative when it takes the
    // remainder.
    const double v = std::min(pixelsIn(field), length);
    showPixels(field, v);
    if (pixelsIn(field) + pixelsIn(partner) > length)
        showPixels(partner, length - pixelsIn(field));
}

void MaskViewController::controlTextDidEndEditing(TextField* field)
{
    const double w = m_szDisplaySize.width, h = m_szDisplaySize.height;
    if (field == edtMaskX())
        endSideField(field, edtMaskWidth(), w);
    else if (field == edtMaskY())
        endSideField(field, edtMaskHeight(), h);
    else if (field == edtMaskWidth())
        endSideField(field, edtMaskX(), w);
    else if (field == edtMaskHeight())
        endSideField(field, edtMaskY(), h);
    else
        return;
    // Cleared only after endSideField, which may still need the saved text to restore the field.
    m_strTempStringValue.clear();
    getValueFromInterface();
}
