/*
 * Wraps the combo box's popup calls with open and close handlers and paints the closed button from
 * the entry's title role.
 */
#include "render/gallery/QuartzPopUpButton.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

QuartzPopUpButton::QuartzPopUpButton(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(68, 51));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void QuartzPopUpButton::showPopup()
{
    // m_open lets the handler run once per opening, and before the list appears, so entries can
    // change their look in time.
    if (!m_open) {
        m_open = true;
        if (m_willOpen)
            m_willOpen();
    }
    QComboBox::showPopup();
}

void QuartzPopUpButton::hidePopup()
{
    QComboBox::hidePopup();
    // A hide without a preceding show runs no handler.
    if (m_open) {
        m_open = false;
        if (m_didClose)
            m_didClose();
    }
}

void QuartzPopUpButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QVariant title = itemData(currentIndex(), kTitleRole);
    if (title.isValid())
        option.currentText = title.toString();
    // The label is drawn without the entry's icon.
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
