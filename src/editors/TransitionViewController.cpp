/*
 * Loads a transition item into the panel's controls and writes duration and use flag back when
 * editing ends. In between, the controls hold the edits and the item keeps its old values. "Apply
 * to All" works from the slider too, and a newly picked template goes to the delegate by its
 * title.
 */
#include "editors/TransitionViewController.h"

#include "appkit/AlertPanel.h"
#include "foundation/NotificationCenter.h"
#include "appkit/Slider.h"
#include "render/gallery/SinglePreviewController.h"

#include <QCheckBox>
#include <QPushButton>

TransitionViewController::TransitionViewController(QObject* parent)
    : EditPanelController(QStringLiteral("TransitionViewController"), QStringLiteral("Transition:"), kExpandedHeight, 3,
                          parent)
{
}

void TransitionViewController::panelDidLoad()
{
    pairSecondsField(edtDuration(), sldDuration());
    if (auto* button = control<QPushButton>("btnApplyToAll"))
        connect(button, &QPushButton::clicked, this, [this] { applyToAll(); });
}

void TransitionViewController::startEdittingTransitionItem(const std::shared_ptr<TransitionItem>& item)
{
    view();
    // A null item ends up stored as well: isEditing() then gives false and the controls keep what
    // they last showed.
    m_oCurrentTransitionItem = item;
    if (!item)
        return;
    vCtrlSinglePreviewController()->updateWithTitle(item->strTransitionName());
    sldDuration()->setDoubleValue(item->dDuration());
    showSeconds(edtDuration(), item->dDuration());
    btnUsingTransition()->setChecked(item->bBeUsed());
}

void TransitionViewController::endEditting()
{
    if (!m_oCurrentTransitionItem)
        return;
    // The slider is the source here, not the text field beside it.
    m_oCurrentTransitionItem->setDDuration(sldDuration()->doubleValue());
    m_oCurrentTransitionItem->setBBeUsed(btnUsingTransition()->checkState() != Qt::Unchecked);
    // Letting go of the item makes a second call return at the check above.
    m_oCurrentTransitionItem.reset();
}

void TransitionViewController::durationChange()
{
    secondsSliderMoved(sldDuration());
}

void TransitionViewController::applyToAll()
{
    // A duration typed but not confirmed is validated and reaches the slider first.
    commitFieldEditing();
    view()->setFocus();
    // The typed duration is committed before the question, so it stays in the panel when the user
    // cancels.
    const int answer = AlertPanel::run(QStringLiteral("Do you want to apply the duration to all transitions?"),
                                       QString(), QStringLiteral("OK"), QStringLiteral("Cancel"));
    if (answer != AlertDefaultReturn)
        return;
    // The current item is not written here directly; the notification carries the duration and
    // names no sender.
    NotificationCenter::defaultCenter().postNotification(kTransitionDurationApplyToAllNotification, nullptr,
                                                         {{kTransitionDurationKey, sldDuration()->doubleValue()}});
}

void TransitionViewController::previewItemDidChangedToNewTitle(const QString& title)
{
    if (oDelegate())
        oDelegate()->updateTransitionName(title);
}
