#include "timeline/TimelineItemInput.h"

#include <QMenu>

namespace TimelineItemInput {

QMenu* photoItemMenu(QMenu*& menu, QWidget* owner, bool editing, std::function<void()> edit,
                     std::function<void()> remove)
{
    if (!menu)
        menu = new QMenu(QStringLiteral("Photo Photo Item Menu"), owner);
    menu->clear();
    menu->addAction(editing ? QStringLiteral("Finish Edit") : QStringLiteral("Edit"), owner, std::move(edit));
    menu->addAction(QStringLiteral("Delete Selection Item"), owner, std::move(remove));
    return menu;
}

} // namespace TimelineItemInput
