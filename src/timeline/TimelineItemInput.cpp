#include "timeline/TimelineItemInput.h"

#include <QMenu>

namespace TimelineItemInput {

QMenu* photoItemMenu(QMenu*& menu, QWidget* owner, bool editing, std::function<void()> edit,
                     std::function<void()> remove)
{
    return itemMenu(menu, owner, QStringLiteral("Photo Photo Item Menu"), editing, std::move(edit), std::move(remove));
}

QMenu* itemMenu(QMenu*& menu, QWidget* owner, const QString& title, bool editing, std::function<void()> edit,
                std::function<void()> remove)
{
    if (!menu)
        menu = new QMenu(title, owner);
    menu->clear();
    menu->addAction(editing ? QStringLiteral("Finish Edit") : QStringLiteral("Edit"), owner, std::move(edit));
    menu->addAction(QStringLiteral("Delete Selection Item"), owner, std::move(remove));
    return menu;
}

} // namespace TimelineItemInput
