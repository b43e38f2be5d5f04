// The application entry point: the single-instance check, the start-up steps, then the main
// window, which lives until the application ends.
#include "app/AppDelegate.h"
#include "app/MainWndController.h"
#include "app/SingleInstance.h"
#include "appkit/Theme.h"
#include "foundation/TerminationSignals.h"
#include "model/FileManagerExtention.h"
#include "model/items/ModelArchiveClasses.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("SlideshowStudio");
    QCoreApplication::setApplicationName("Slideshow Studio");
    applyDarkTheme(app);
    // SIGINT or SIGTERM (a session's logout) saves what is edited, then ends the event loop, so
    // what follows it removes this process's files.
    std::unique_ptr<MainWndController> mainWnd;
    const TerminationSignals stopSignals([&app, &mainWnd](int) {
        if (mainWnd)
            mainWnd->willTerminate();
        app.quit();
    });

    // A second start brings the first one's window forward and ends, before it could touch the
    // first one's temporary folder.
    SingleInstance instance;
    QString error;
    if (!instance.tryToBecomePrimary(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 0;
    }
    AppDelegate delegate;
    if (!delegate.applicationDidFinishLaunching(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Slideshow Studio"), error);
        return 1;
    }
    registerModelArchiveClasses();

    mainWnd = std::make_unique<MainWndController>();
    delegate.setMainWnd(mainWnd.get());

    QWidget* window = mainWnd->window();
    if (auto* mw = qobject_cast<QMainWindow*>(window))
        mw->setMenuBar(delegate.createMainMenu(mw));
    window->show();
    window->raise();
    window->activateWindow();
    QObject::connect(&instance, &SingleInstance::activationRequested, window, [window] {
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
    const int result = app.exec();
    delegate.setMainWnd(nullptr);
    mainWnd.reset();
    FileManagerExtention::releaseProcessTemporaryFolder();
    return TerminationSignals::received() ? TerminationSignals::exitCode(TerminationSignals::received()) : result;
}
