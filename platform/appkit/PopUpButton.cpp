/*
 * Extends a combo box so that user picks run an action while selections made by code do not, and
 * so that hooks learn when the list opens and closes. Picks arrive through Qt's activated signal,
 * which setCurrentIndex does not emit. showPopup and hidePopup bracket one opening: highlighted
 * rows are noted in between, and the last is kept for the close hook. Styled text and represented
 * values sit in item roles of their own, so titles stay plain for searching and painting.
 */
#include "appkit/PopUpButton.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

PopUpButton::PopUpButton(QWidget* parent) : QComboBox(parent)
{
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (m_action)
            m_action();
    });
    connect(this, qOverload<int>(&QComboBox::highlighted), this, [this](int index) { m_highlighted = index; });
}

void PopUpButton::addItemWithTitle(const QString& title, const QVariant& representedObject)
{
    addItem(title);
    if (representedObject.isValid())
        setItemData(count() - 1, representedObject, kRepresentedObjectRole);
}

void PopUpButton::removeItemAtIndex(int index)
{
    if (index >= 0 && index < count())
        removeItem(index);
}

// The match is exact and case-sensitive; among duplicate titles the first wins.
int PopUpButton::indexOfItemWithTitle(const QString& title) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == title)
            return i;
    return -1;
}

bool PopUpButton::selectItemWithTitle(const QString& title)
{
    const int index = indexOfItemWithTitle(title);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

void PopUpButton::setTitle(const QString& title)
{
    if (selectItemWithTitle(title))
        return;
    addItemWithTitle(title);
    setCurrentIndex(count() - 1);
}

void PopUpButton::setStyledTitle(int index, const QString& text, const QFont& font)
{
    if (index < 0 || index >= count())
        return;
    setItemData(index, text, kStyledTitleRole);
    // The font goes under Qt's standard role, which item views read by themselves.
    setItemData(index, font, Qt::FontRole);
}

void PopUpButton::clearStyledTitle(int index)
{
    if (index < 0 || index >= count())
        return;
    // Storing an invalid value makes hasStyledTitle false again, and styledTitleFont falls back to
    // the button's font.
    setItemData(index, QVariant(), kStyledTitleRole);
    setItemData(index, QVariant(), Qt::FontRole);
}

QFont PopUpButton::styledTitleFont(int index) const
{
    const QVariant f = itemData(index, Qt::FontRole);
    return f.isValid() ? f.value<QFont>() : font();
}

void PopUpButton::pickByUser(int index)
{
    if (index < 0 || index >= count())
        return;
    // Selected before the signal, so the action already reads the new entry.
    setCurrentIndex(index);
    emit activated(index);
}

void PopUpButton::showPopup()
{
    // Reset before the hook and the list, so a row from the previous opening cannot be reported
    // for this one.
    m_highlighted = -1;
    m_open = true;
    if (m_willOpen)
        m_willOpen();
    QComboBox::showPopup();
}

void PopUpButton::hidePopup()
{
    QComboBox::hidePopup();
    // Qt may call hidePopup with no list open; the flag lets the close hook run once per opening.
    if (!m_open)
        return;
    m_open = false;
    // Saved before the hook, which can then ask highlightedIndexAtClose.
    m_highlightedAtClose = m_highlighted;
    if (m_didClose)
        m_didClose();
}

void PopUpButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = titleOfSelectedItem();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.setFont(font());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
