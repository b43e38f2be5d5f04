#include "editors/TextMotionViewController.h"

#include "appkit/PopUpButton.h"
#include "appkit/Slider.h"

namespace {
const QString kUpToDown = QStringLiteral("UpToDown");
const QString kDownToUp = QStringLiteral("DownToUp");
const QString kCustom = QStringLiteral("Custom");
constexpr qint64 kCustomIndex = 2;
} // namespace

TextMotionViewController::TextMotionViewController(QObject* parent)
    : EditPanelController(QStringLiteral("TextMotionViewController"), QStringLiteral("Motion:"), kExpandedHeight, -1,
                          parent)
{
}

void TextMotionViewController::panelDidLoad()
{
    if (PopUpButton* popUp = ppBtnMotionType()) {
        popUp->addItemWithTitle(kUpToDown);
        popUp->addItemWithTitle(kDownToUp);
        popUp->setAction([this] { test(); });
    }
    m_iMotionIndex = 0;
    if (Slider* s = sldDuration())
        s->setAction([this] { durationChange(); });
    if (Slider* s = sldMotionEndAt())
        s->setAction([this] { motionEndAtChange(); });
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

void TextMotionViewController::startEdittingPhotoLineItem(const std::shared_ptr<PhotoLineItem>& item)
{
    view();
    m_oCurrentPhotoLineItem = item;
    m_oCurrentMotionItem = item ? item->oMotionItem() : nullptr;
    if (!m_oCurrentMotionItem)
        return;
    const MotionItem& motion = *m_oCurrentMotionItem;
    const QString name = motion.strMotionName();
    if (name == kUpToDown)
        switchTextMotionUpToDown();
    else if (name == kDownToUp)
        switchTextMotionDownToUp();
    else
        switchTextMotionCustom();
    const double duration = motion.dUIDuration();
    sldDuration()->setMaxValue(motion.dMaxDuration());
    sldDuration()->setDoubleValue(duration);
    showSeconds(edtDuraion(), duration);
    showSeconds(edtFadeInDuration(), motion.dUIFadeInDuration());
    showSeconds(edtFadeOutDuration(), motion.dUIFadeOutDuration());
    showSeconds(edtMotionEndAt(), motion.dUIMotionEndAt());
    sldMotionEndAt()->setMaxValue(duration);
    sldMotionEndAt()->setDoubleValue(motion.dUIMotionEndAt());
}

void TextMotionViewController::getValueFromInterface()
{
    if (!m_oCurrentMotionItem)
        return;
    MotionItem& motion = *m_oCurrentMotionItem;
    motion.setDUIDuration(sldDuration()->doubleValue());
    motion.setDUIFadeInDuration(secondsIn(edtFadeInDuration()));
    motion.setDUIFadeOutDuration(secondsIn(edtFadeOutDuration()));
    motion.setDUIMotionEndAt(sldMotionEndAt()->doubleValue());
    motion.checkMotionInfo();
}

void TextMotionViewController::endEditting()
{
    if (!m_oCurrentMotionItem)
        return;
    getValueFromInterface();
    m_oCurrentMotionItem.reset();
    m_oCurrentPhotoLineItem.reset();
}

void TextMotionViewController::becomeCustomMotion()
{
    if (!m_oCurrentMotionItem)
        return;
    m_oCurrentMotionItem->makeMotionCustom();
    switchTextMotionCustom();
}

void TextMotionViewController::previewMotionInMotionCrop() { getValueFromInterface(); }

void TextMotionViewController::test()
{
    PopUpButton* popUp = ppBtnMotionType();
    const int index = popUp->indexOfSelectedItem();
    // Nothing selected is no choice.
    if (index < 0 || index == m_iMotionIndex)
        return;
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

void TextMotionViewController::moveMotionEndTo(double duration)
{
    sldMotionEndAt()->setMaxValue(duration);
    sldMotionEndAt()->setDoubleValue(duration);
    showSeconds(edtMotionEndAt(), sldMotionEndAt()->doubleValue());
}

void TextMotionViewController::durationChange()
{
    const double d = sldDuration()->doubleValue();
    showSeconds(edtDuraion(), d);
    moveMotionEndTo(d);
}

void TextMotionViewController::motionEndAtChange()
{
    showSeconds(edtMotionEndAt(), sldMotionEndAt()->doubleValue());
}

void TextMotionViewController::previewItemDidChangedToNewTitle(const QString& title)
{
    if (oDelegate())
        oDelegate()->updateTextMotionName(title);
}

void TextMotionViewController::controlTextDidEndEditing(TextField* field)
{
    if (field == edtDuraion()) {
        endDurationField(field, sldDuration());
        moveMotionEndTo(sldDuration()->doubleValue());
    } else if (field == edtMotionEndAt()) {
        endDurationField(field, sldMotionEndAt());
    } else if (field == edtFadeInDuration() || field == edtFadeOutDuration()) {
        endDurationField(field, nullptr);
    }
    m_strTempStringValue.clear();
}
