/*
 * Runs a text panel whose edits go into the held item as they happen. A change in the content,
 * font, colour or size control leads to writeAndReport, which copies the controls into the item
 * and then lets the subclass notify its delegate. The form supplied by the subclass sets the
 * placeholder and whether the remembered font name follows each write. Font entries carry their
 * family name as a represented object, because opening the menu rewrites their titles.
 */
#include "editors/TextItemPanelController.h"

#include "appkit/ColorWell.h"
#include "foundation/FontManager.h"
#include "appkit/PopUpButton.h"
#include "appkit/Slider.h"

#include <QFontInfo>
#include <QWidget>

const QString& TextItemPanelController::defaultFontName()
{
    static const QString name = QStringLiteral("Lucida Grande");
    return name;
}

TextItemPanelController::TextItemPanelController(const Form& form, const QString& initialFontName, QObject* parent)
    : EditPanelController(form.layoutName, QStringLiteral("Text:"), form.expandedHeight, -1, parent), m_form(form),
      m_strTempFontName(initialFontName)
{
}

QStringList TextItemPanelController::availableFonts()
{
    return FontManager::availableFontFamilies();
}

void TextItemPanelController::panelDidLoad()
{
    if (PopUpButton* popUp = ppBtnFontName()) {
        // The family is stored twice, as title and as represented object; the second copy stays
        // when menuWillOpen changes the title.
        for (const QString& family : availableFonts())
            popUp->addItemWithTitle(family, family);
        popUp->setAction([this] { fontNameChange(); });
        popUp->setMenuWillOpen([this] { menuWillOpen(); });
        popUp->setMenuDidClose([this] { menuDidClose(); });
        showFontName(defaultFontName());
    }
    if (ColorWell* well = clwlFontColor())
        well->setAction([this] { fontColorChange(); });
    // A layout may have no size slider; the item's font size is then left as it is.
    if (Slider* size = fontSizeSlider())
        size->setAction([this] { writeAndReport(); });
}

int TextItemPanelController::indexOfFontName(const QString& family)
{
    PopUpButton* popUp = ppBtnFontName();
    // Compares represented objects, since a title may already show the resolved face's name
    // instead of the family.
    for (int i = 0; i < popUp->numberOfItems(); ++i)
        if (popUp->representedObjectAtIndex(i).toString() == family)
            return i;
    return -1;
}

void TextItemPanelController::showFontName(const QString& family)
{
    PopUpButton* popUp = ppBtnFontName();
    const int index = indexOfFontName(family);
    if (index >= 0) {
        popUp->selectItemAtIndex(index);
        return;
    }
    // A family missing from the menu is appended and selected, so the item's font name survives
    // the next write even if it isn't installed.
    popUp->addItemWithTitle(family, family);
    popUp->selectItemAtIndex(popUp->numberOfItems() - 1);
}

void TextItemPanelController::startEdittingTextItem(const std::shared_ptr<TextItem>& item)
{
    view();
    m_oCurrentTextItem = item;
    if (!item)
        return;
    // Remembered for plainChosenEntries, which needs it when no menu entry was chosen.
    m_strTempFontName = item->strFontName();
    edtContent()->setStringValue(item->strContent());
    showFontName(m_strTempFontName);
    if (Slider* size = fontSizeSlider())
        size->setDoubleValue(item->dFontSize());
    clwlFontColor()->setColor(item->clFontColor());
    makeMenuItemValid();
    // Typing goes straight into the text.
    edtContent()->setFocus(Qt::OtherFocusReason);
}

void TextItemPanelController::endEditting()
{
    if (!m_oCurrentTextItem)
        return;
    // The write comes before the release, because getValueFromInterface does nothing without an
    // item.
    getValueFromInterface();
    m_oCurrentTextItem.reset();
}

void TextItemPanelController::getValueFromInterface()
{
    if (!m_oCurrentTextItem)
        return;
    PopUpButton* popUp = ppBtnFontName();
    const int chosen = popUp->indexOfSelectedItem();
    // Nothing chosen keeps the record's font.
    QString family = m_oCurrentTextItem->strFontName();
    if (chosen >= 0) {
        const QString represented = popUp->representedObjectAtIndex(chosen).toString();
        // An entry without a represented family falls back to its title.
        family = represented.isEmpty() ? popUp->itemTitleAtIndex(chosen) : represented;
    }
    const Slider* size = fontSizeSlider();
    m_oCurrentTextItem->setTextAndStyle(edtContent()->stringValue(), family,
                                        size ? size->doubleValue() : m_oCurrentTextItem->dFontSize(),
                                        clwlFontColor()->color());
    // Otherwise the remembered name stays at the font the item had when editing started.
    if (m_form.fontNameFollowsWrites)
        m_strTempFontName = family;
}

void TextItemPanelController::writeAndReport()
{
    // The item is written first, so whoever handles the report finds the new values in it.
    getValueFromInterface();
    reportTextItemChange();
}

void TextItemPanelController::controlTextDidChange(TextField* field)
{
    if (field != edtContent())
        return;
    // An emptied field is refilled before the write, so the item receives the placeholder and not
    // an empty string.
    if (field->stringValue().isEmpty()) {
        field->setStringValue(m_form.emptyText);
        // The next keystroke replaces the placeholder instead of adding to it.
        field->selectAll();
    }
    writeAndReport();
}

void TextItemPanelController::menuWillOpen()
{
    PopUpButton* popUp = ppBtnFontName();
    for (int i = 0; i < popUp->numberOfItems(); ++i) {
        // An entry whose styled text still matches its title is skipped, so reopening the menu
        // only redoes entries that were made plain or retitled.
        if (popUp->hasStyledTitle(i) && popUp->styledTitleText(i) == popUp->itemTitleAtIndex(i))
            continue;
        QString family = popUp->representedObjectAtIndex(i).toString();
        if (family.isEmpty())
            family = popUp->itemTitleAtIndex(i);
        QFont font(family);
        font.setPointSizeF(kMenuFontSize);
        // The face the font resolves to; a family that is not installed shows the default face.
        const QString displayName = QFontInfo(font).family();
        const QString title = displayName.isEmpty() ? family : displayName;
        // Only the title changes; the represented family stays, and lookups and writes keep using
        // it.
        popUp->setItemTitle(i, title);
        popUp->setStyledTitle(i, title, font);
    }
}

void TextItemPanelController::plainChosenEntries(int chosen)
{
    PopUpButton* popUp = ppBtnFontName();
    // Removes the styling from the chosen entry, or from the remembered font's entry when the
    // index is negative. The next menuWillOpen styles it again.
    popUp->clearStyledTitle(chosen >= 0 ? chosen : indexOfFontName(m_strTempFontName));
    if (m_strTempFontName == defaultFontName())
        popUp->clearStyledTitle(popUp->numberOfItems() - 1);
}

void TextItemPanelController::menuDidClose()
{
    // A negative highlighted index, with no entry under the pointer, selects the remembered font's
    // entry instead.
    plainChosenEntries(ppBtnFontName()->highlightedIndexAtClose());
}

void TextItemPanelController::makeMenuItemValid()
{
    // Passing -1 picks the entry by the remembered font, which startEdittingTextItem has just set.
    plainChosenEntries(-1);
}
