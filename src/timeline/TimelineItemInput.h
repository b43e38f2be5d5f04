#pragma once
// Clicks and the context menu, as every photo-track item view takes them.
#include "appkit/Event.h"

#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace TimelineItemInput {

// Cmd toggles, Shift (without Cmd) takes a run, a plain click chooses.
template <class Item>
void chooseByModifiers(Item& item, unsigned modifierFlags)
{
    if (modifierFlags & ModifierCommand)
        item.commandChooseTheItem();
    else if (modifierFlags & ModifierShift)
        item.shiftChooseTheItem();
    else
        item.chooseTheItem();
}

// The menu "Photo Photo Item Menu": "Edit" (or "Finish Edit" while editing) and "Delete
// Selection Item". Made on first use as a child of owner and filled anew each time.
QMenu* photoItemMenu(QMenu*& menu, QWidget* owner, bool editing, std::function<void()> edit,
                     std::function<void()> remove);

} // namespace TimelineItemInput
