/*
 * Brings windows to the front and fits one view to another, doing nothing when an argument is
 * null.
 */
#include "appkit/ViewFunctions.h"

#include "appkit/View.h"
#include "appkit/WindowController.h"

#include <QWidget>

namespace ViewFunctions {

void showWindowNib(WindowController* controller)
{
    if (!controller)
        return;
    // window() loads the layout on first use, so a window exists here even if the controller was
    // never shown.
    QWidget* window = controller->window();
    if (window->isVisible())
        controller->showWindow();
    else
        showWindowNib(window);
}

void showWindowNib(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void setFullSubview(View* view, View* superview)
{
    if (!view || !superview)
        return;
    view->setFrame(superview->bounds());
    superview->addSubview(view);
}

} // namespace ViewFunctions
