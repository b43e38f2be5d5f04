/*
 * Keeps the motion pop-up and m_iMotionIndex in step. The switch methods show a preset without
 * telling the delegate, while test(), the pop-up's action, compares the user's choice with the
 * stored index and reports a new one by title. The entry "Custom" is in the list just while a
 * hand-shaped motion is shown; picking a preset takes it out again.
 */
#include "editors/TextMotionViewController.h"

namespace {
const QString kUpToDown = QStringLiteral("UpToDown");
const QString kDownToUp = QStringLiteral("DownToUp");
const QString kCustom = QStringLiteral("Custom");
constexpr qint64 kCustomIndex = 2;
} // namespace

TextMotionViewController::TextMotionViewController(QObject* parent)
    : MotionTimingPanelController(QStringLiteral("TextMotionViewController"), QStringLiteral("Motion:"),
                                  kExpandedHeight, -1, parent)
{
}

// The two presets must be added first and in this order, as the switch methods select them by the
// fixed positions 0 and 1, and "Custom" then lands at kCustomIndex, 2.
void TextMotionViewController::panelDidLoad()
{
    if (PopUpButton* popUp = ppBtnMotionType()) {
        popUp->addItemWithTitle(kUpToDown);
        popUp->addItemWithTitle(kDownToUp);
        popUp->setAction([this] { test(); });
    }
    m_iMotionIndex = 0;
    MotionTimingPanelController::panelDidLoad();
}

void TextMotionViewController::switchTextMotionUpToDown()
{
    ppBtnMotionType()->selectItemAtIndex(0);
    m_iMotionIndex = 0;
}

void TextMotionViewController::switchTextMotionDownToUp()
{
    ppBtnMotionType()->selectItemAtIndex(1);
    m_iMotionIndex = 1;
}

void TextMotionViewController::switchTextMotionCustom()
{
    PopUpButton* popUp = ppBtnMotionType();
    if (popUp->indexOfItemWithTitle(kCustom) < 0)
        popUp->addItemWithTitle(kCustom);
    popUp->selectItemWithTitle(kCustom);
    m_iMotionIndex = kCustomIndex;
}

// Any name other than the two presets, an empty one included, is shown as "Custom".
void TextMotionViewController::showMotionName(const QString& name)
{
    if (name == kUpToDown)
        switchTextMotionUpToDown();
    else if (name == kDownToUp)
        switchTextMotionDownToUp();
    else
        switchTextMotionCustom();
}

void TextMotionViewController::test()
{
    PopUpButton* popUp = ppBtnMotionType();
    const int index = popUp->indexOfSelectedItem();
    // Nothing selected is no choice.
    if (index < 0 || index == m_iMotionIndex)
        return;
    // Stored before the delegate is told, so a further action on the same entry returns early
    // above.
    m_iMotionIndex = index;
    const QString title = popUp->titleOfSelectedItem();
    if (index != kCustomIndex) {
        const int custom = popUp->indexOfItemWithTitle(kCustom);
        if (custom >= 0)
            popUp->removeItemAtIndex(custom);
    }
    if (oDelegate())
        oDelegate()->updateTextMotionName(title);
}

void TextMotionViewController::previewItemDidChangedToNewTitle(const QString& title)
{
    if (oDelegate())
        oDelegate()->updateTextMotionName(title);
}
