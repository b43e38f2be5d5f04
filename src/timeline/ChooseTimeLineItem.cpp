/*
 * Keeps an item's chosen flag, its observer token and its redraw in step; a click also posts the
 * notice and reports to the container, while onlyChooseTheItem does neither.
 */
#include "timeline/ChooseTimeLineItem.h"

void ChoosableTimelineItem::chooseTheItem()
{
    if (m_chosen)
        return;
    m_chosen = true;
    choiceStateDidChange();
    TimelineChoice::postChoiceDidChange();
    m_observer = NotificationCenter::defaultCenter().addObserver(kChooseTimeLineItemViewDidChange, nullptr,
                                                                 [this](const Notification&) { chooseDidChange(); });
    reportChoiceToContainer(true);
}

void ChoosableTimelineItem::onlyChooseTheItem(bool chosen)
{
    if (m_chosen == chosen)
        return;
    setChosen(chosen);
}

void ChoosableTimelineItem::chooseDidChange()
{
    // The state drops before the report, so the container's handler already finds isChoose_()
    // false.
    setChosen(false);
    reportChoiceToContainer(false);
}

void ChoosableTimelineItem::setChosen(bool chosen)
{
    m_chosen = chosen;
    // An item that is already observing keeps its token, so one notice reaches it once.
    if (chosen && !m_observer.isActive())
        m_observer = NotificationCenter::defaultCenter().addObserver(
            kChooseTimeLineItemViewDidChange, nullptr, [this](const Notification&) { chooseDidChange(); });
    else if (!chosen)
        m_observer.reset();
    choiceStateDidChange();
}

namespace TimelineChoice {

void postChoiceDidChange()
{
    NotificationCenter::defaultCenter().postNotification(kChooseTimeLineItemViewDidChange);
}

} // namespace TimelineChoice
