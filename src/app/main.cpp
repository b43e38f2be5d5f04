// The application entry point: the single-instance check, then the application delegate's
// start-up steps and the main window, which lives until the application ends.
#include "app/AppDelegate.h"
#include "app/MainWndController.h"
#include "app/SingleInstance.h"
#include "appkit/Theme.h"
#include "foundation/TerminationSignals.h"
#include "model/FileManagerExtention.h"
#include "model/items/ModelArchiveClasses.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("SlideshowStudio");
    QCoreApplication::setApplicationName("Slideshow Studio");
    applyDarkTheme(app);
    AppDelegate delegate;
    // SIGINT or SIGTERM (a session's logout) saves what is edited, then ends the event loop, so
    // what follows it removes this process's files.
    const TerminationSignals stopSignals([&app, &delegate](int) {
        if (MainWndController* wnd = delegate.mainWnd())
            wnd->willTerminate();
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
    if (!delegate.applicationDidFinishLaunching(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Slideshow Studio"), error);
        return 1;
    }
    registerModelArchiveClasses();
    QWidget* window = delegate.launchMainWnd()->window();
    QObject::connect(&instance, &SingleInstance::activationRequested, window, [window] {
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
    const int result = app.exec();
    FileManagerExtention::releaseProcessTemporaryFolder();
    return TerminationSignals::received() ? TerminationSignals::exitCode(TerminationSignals::received()) : result;
}
