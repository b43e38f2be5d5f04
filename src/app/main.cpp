// The application entry point. Until the main window lands, a start window shows the template
// galleries, so the shipped templates and their hover previews can be seen running.
#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "appkit/Theme.h"
#include "model/FileManagerExtention.h"
#include "model/Globals.h"
#include "foundation/TerminationSignals.h"
#include "model/items/ModelArchiveClasses.h"
#include "render/RenderController.h"
#include "render/gallery/QuartzPreviewController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("SlideshowStudio");
    QCoreApplication::setApplicationName("Slideshow Studio");
    applyDarkTheme(app);
    // SIGINT or SIGTERM ends the event loop, so what follows it removes this process's files.
    const TerminationSignals stopSignals([&app](int) { app.quit(); });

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

    RenderController store;
    g_renderController.store(&store);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Slideshow Studio"));
    auto* layout = new QVBoxLayout(&window);
    auto* note = new QLabel(QStringLiteral("Template galleries: hover a template to preview it."), &window);
    layout->addWidget(note);

    QuartzPreviewController galleries;
    galleries.setORenderController(&store);
    auto* tabs = new QHBoxLayout;
    const struct {
        const char* title;
        void (QuartzPreviewController::*show)();
    } kinds[] = {
        {"Slideshows", &QuartzPreviewController::quartzSlideshow},
        {"Motions", &QuartzPreviewController::quartzMotion},
        {"Transitions", &QuartzPreviewController::quartzTransition},
        {"Texts", &QuartzPreviewController::quartzText},
    };
    for (const auto& kind : kinds) {
        auto* button = new QPushButton(QString::fromLatin1(kind.title), &window);
        QObject::connect(button, &QPushButton::clicked, &galleries,
                         [&galleries, show = kind.show] { (galleries.*show)(); });
        tabs->addWidget(button);
    }
    layout->addLayout(tabs);
    layout->setMenuBar(delegate.createMainMenu(&window));
    View* panel = galleries.view();
    panel->setParent(&window);
    panel->setMinimumSize(330, 420);
    layout->addWidget(panel, 1);

    window.resize(360, 540);
    window.show();
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    const int result = app.exec();
    g_renderController.store(nullptr);
    FileManagerExtention::releaseProcessTemporaryFolder();
    return TerminationSignals::received() ? TerminationSignals::exitCode(TerminationSignals::received()) : result;
}
