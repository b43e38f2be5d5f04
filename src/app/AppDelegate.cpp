/*
 * Starts the application's main parts, carries menu commands to them and ends the program.
 * applicationDidFinishLaunching() runs the startup and registers this object as the shared
 * services; launchMainWnd() creates the main window's controller and gives its window the menu
 * built by createMainMenu(). Project and export commands then go through mainWndController_, a
 * plain reference to the controller held in ownedMainWnd_. Each forwarding method tests its target
 * first, so a command without one does nothing.
 */
#include "app/AppDelegate.h"

#include "app/AppStartup.h"
#include "app/MainWndController.h"
#include "foundation/Workspace.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

AppDelegate::AppDelegate(QObject* parent) : QObject(parent)
{
}

AppDelegate::~AppDelegate()
{
    // Cleared before the controller is destroyed, so a command arriving while its window goes down
    // finds no target.
    mainWndController_ = nullptr;
    ownedMainWnd_.reset();
    // Unregisters only itself; if another delegate has been registered since, that one stays.
    if (appDelegateServices() == this)
        setAppDelegateServices(nullptr);
}

MainWndController* AppDelegate::launchMainWnd()
{
    ownedMainWnd_ = std::make_unique<MainWndController>();
    mainWndController_ = ownedMainWnd_.get();
    QWidget* window = ownedMainWnd_->window();
    // Only a QMainWindow has a place for a menu bar; a window of another type is shown without
    // one. setMenuBar() takes ownership of the bar.
    if (auto* mw = qobject_cast<QMainWindow*>(window))
        mw->setMenuBar(createMainMenu(mw));
    window->show();
    window->raise();
    window->activateWindow();
    return ownedMainWnd_.get();
}

bool AppDelegate::applicationDidFinishLaunching(QString* error)
{
    // A failed startup returns before anything is created or registered here, so
    // openPreferencesWnd() then has nothing to open.
    if (!AppStartup::run(error))
        return false;
    preferenceWndController_ = std::make_unique<PreferenceWndController>();
    preferenceWndController_->setDelegate(this);
    // Registered last, so whoever reaches the delegate through the shared services finds the
    // preferences ready.
    setAppDelegateServices(this);
    return true;
}

void AppDelegate::createProject()
{
    if (mainWndController_)
        mainWndController_->createProject();
}

void AppDelegate::saveProject()
{
    if (mainWndController_)
        mainWndController_->saveProject();
}

void AppDelegate::openPreferencesWnd()
{
    if (preferenceWndController_)
        preferenceWndController_->runPreferences();
}

void AppDelegate::reflushPhotoKeepSourceRate(bool keepSourceRate)
{
    if (mainWndController_)
        mainWndController_->reflushPhotoKeepSourceRate(keepSourceRate);
}

void AppDelegate::exportToDVD()
{
    if (mainWndController_)
        mainWndController_->exportToDVD();
}
void AppDelegate::exportToiTunes()
{
    if (mainWndController_)
        mainWndController_->exportToiTunes();
}
void AppDelegate::exportToMovie()
{
    if (mainWndController_)
        mainWndController_->exportToMovie();
}
void AppDelegate::exportToFacebook()
{
    if (mainWndController_)
        mainWndController_->exportToFacebook();
}
void AppDelegate::exportToYouTube()
{
    if (mainWndController_)
        mainWndController_->exportToYouTube();
}

// Null while there is no main window controller, so callers have to test the result.
QWidget* AppDelegate::exportProgressWnd()
{
    return mainWndController_ ? mainWndController_->exportProgressWnd() : nullptr;
}

// The address functions have no effect of their own; the matching open commands pass their result
// to Workspace.
QUrl AppDelegate::slideshowHelpURL()
{
    return QUrl(QStringLiteral("https://www.slideshowstudio.org/help/slideshows"));
}
QUrl AppDelegate::textAndAudioHelpURL()
{
    return QUrl(QStringLiteral("https://www.slideshowstudio.org/help/text-and-audio"));
}
QUrl AppDelegate::projectAndExportHelpURL()
{
    return QUrl(QStringLiteral("https://www.slideshowstudio.org/help/projects-and-export"));
}
QUrl AppDelegate::supportURL()
{
    return QUrl(QStringLiteral("https://www.slideshowstudio.org/support"));
}

void AppDelegate::openSlideshowHelpURL()
{
    Workspace::openUrl(slideshowHelpURL());
}
void AppDelegate::openTextAndAudioHelpURL()
{
    Workspace::openUrl(textAndAudioHelpURL());
}
void AppDelegate::openProjectAndExportHelpURL()
{
    Workspace::openUrl(projectAndExportHelpURL());
}
void AppDelegate::openSupportURL()
{
    Workspace::openUrl(supportURL());
}

void AppDelegate::quit()
{
    // Told first, while its window is still open and the controller intact.
    if (mainWndController_)
        mainWndController_->willTerminate();
    // Each window hears its close (and may save or refuse) before the application ends.
    QApplication::closeAllWindows();
    // closeAllWindows() returns no result, so a refused close is recognised by a window that is
    // still visible, and the application then keeps running. Hidden top-level widgets do not
    // count.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return;
    // An explicit call, so the end does not depend on whether Qt is set to quit with its last
    // window.
    QCoreApplication::quit();
}

// The parent owns the bar and thereby its menus and actions. The actions are connected with this
// delegate as receiver, so Qt drops the connections if it is destroyed first.
QMenuBar* AppDelegate::createMainMenu(QWidget* parent)
{
    auto* bar = new QMenuBar(parent);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("New Project"), QKeySequence::New, this, &AppDelegate::createProject);
    file->addAction(QStringLiteral("Save Project"), QKeySequence::Save, this, &AppDelegate::saveProject);
    file->addSeparator();
    QAction* prefs = file->addAction(QStringLiteral("Preferences..."), QKeySequence::Preferences, this,
                                     &AppDelegate::openPreferencesWnd);
    // On macOS the role moves this entry into the application menu, as the quit role does below;
    // on other platforms both stay under File.
    prefs->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    QAction* quitAction = file->addAction(QStringLiteral("Quit"), QKeySequence::Quit, this, &AppDelegate::quit);
    quitAction->setMenuRole(QAction::QuitRole);

    QMenu* share = bar->addMenu(QStringLiteral("&Export"));
    share->addAction(QStringLiteral("DVD..."), this, &AppDelegate::exportToDVD);
    share->addAction(QStringLiteral("iTunes..."), this, &AppDelegate::exportToiTunes);
    // This export has a shortcut spelled out, as Qt's standard keys include none for exporting; on
    // macOS Qt reads Ctrl as the Command key.
    share->addAction(QStringLiteral("Movie File..."), QKeySequence(QStringLiteral("Ctrl+E")), this,
                     &AppDelegate::exportToMovie);
    share->addAction(QStringLiteral("Facebook..."), this, &AppDelegate::exportToFacebook);
    share->addAction(QStringLiteral("YouTube..."), this, &AppDelegate::exportToYouTube);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("Slideshow Help Video"), this, &AppDelegate::openSlideshowHelpURL);
    help->addAction(QStringLiteral("Text and Audio Help Video"), this, &AppDelegate::openTextAndAudioHelpURL);
    help->addAction(QStringLiteral("Projects and Export Help Video"), this, &AppDelegate::openProjectAndExportHelpURL);
    help->addSeparator();
    help->addAction(QStringLiteral("Support"), this, &AppDelegate::openSupportURL);
    return bar;
}
