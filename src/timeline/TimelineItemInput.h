#pragma once
// Clicks and the context menu, as every photo-track item view takes them.
#include "appkit/Event.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <type_traits>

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

// An item's context menu with the title: "Edit" (or "Finish Edit" while editing) and "Delete
// Selection Item". Made on first use as a child of owner and filled anew each time.
QMenu* itemMenu(QMenu*& menu, const QString& title, QWidget* owner, bool editing, std::function<void()> edit,
                std::function<void()> remove);
// The photo track's: "Photo Photo Item Menu".
QMenu* photoItemMenu(QMenu*& menu, QWidget* owner, bool editing, std::function<void()> edit,
                     std::function<void()> remove);

// The context menu of an item view under the title, its actions sent to the view's model
// (isEditing, editISelectItem, deleteSelectItem) while the view and its model live.
template <class ItemView>
QMenu* itemMenuForView(ItemView* view, QMenu*& menu, const QString& title)
{
    const auto& model = view->model();
    if (!model)
        return nullptr;
    using Model = std::remove_reference_t<decltype(*model)>;
    QPointer<ItemView> self(view);
    const auto forward = [self](void (Model::*message)()) {
        return [self, message] {
            if (self && self->model())
                ((*self->model()).*message)();
        };
    };
    return itemMenu(menu, title, view, model->isEditing(), forward(&Model::editISelectItem),
                    forward(&Model::deleteSelectItem));
}

} // namespace TimelineItemInput
