/*
 * Builds the items' context menus in a menu the caller keeps, so one menu serves repeated
 * openings.
 */
#include "timeline/TimelineItemInput.h"

#include <QMenu>

namespace TimelineItemInput {

QMenu* itemMenu(QMenu*& menu, const QString& title, QWidget* owner, bool editing, std::function<void()> edit,
                std::function<void()> remove)
{
    if (!menu)
        menu = new QMenu(title, owner);
    // Removes the last opening's actions, so the label matches the present editing state and the
    // old callbacks cannot run again.
    menu->clear();
    menu->addAction(editing ? QStringLiteral("Finish Edit") : QStringLiteral("Edit"), owner, std::move(edit));
    menu->addAction(QStringLiteral("Delete Selection Item"), owner, std::move(remove));
    return menu;
}

QMenu* photoItemMenu(QMenu*& menu, QWidget* owner, bool editing, std::function<void()> edit,
                     std::function<void()> remove)
{
    return itemMenu(menu, QStringLiteral("Photo Photo Item Menu"), owner, editing, std::move(edit), std::move(remove));
}

} // namespace TimelineItemInput
