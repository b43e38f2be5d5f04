#pragma once
// Application-modal loops and sheets. Timers and posted work keep running inside them.
#include <QString>
#include <functional>

class QWidget;

enum ModalResponse : int { ModalResponseStop = -1000, ModalResponseAbort = -1001, ModalResponseContinue = -1002 };

class ModalSession {
public:
    // Shows window application-modal and runs a loop until stopModal; returns its code.
    // Closing the window ends the loop with ModalResponseAbort. The window stays shown.
    static int runModalForWindow(QWidget* window);
    // Ends the innermost modal loop; nothing when none runs.
    static void stopModal(int code = ModalResponseStop);
    static void abortModal() { stopModal(ModalResponseAbort); }
    static bool isRunning();
    static QWidget* modalWindow(); // of the innermost loop

    // A sheet: sheet shown window-modal over parentWindow. done runs once, from endSheet.
    static void beginSheet(QWidget* sheet, QWidget* parentWindow, std::function<void(int)> done = {});
    // Hides the sheet, gives it back its own window and runs its done with code.
    static void endSheet(QWidget* sheet, int code = ModalResponseStop);
    static QWidget* attachedSheet(const QWidget* parentWindow);
};
