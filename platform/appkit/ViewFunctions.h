#pragma once
// Window and view helpers the controllers share; they live here so the model stays free of widgets.
class QWidget;
class View;
class WindowController;

namespace ViewFunctions {

// Shows the controller's window: a visible window is told showWindow again, a hidden one is
// shown, brought to the front and made active.
void showWindowNib(WindowController* controller);
void showWindowNib(QWidget* window);
// Gives the view the superview's bounds as its frame and adds it to the superview.
void setFullSubview(View* view, View* superview);

} // namespace ViewFunctions
