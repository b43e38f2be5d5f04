#pragma once
// The application delegate: runs the start-up steps, keeps the preferences window controller for
// the life of the process, and answers the main menu. Project commands and the preferences'
// change go on to the main window (an AppMenuTarget, set once it exists); the help entries open
// fixed web pages. It is also what the DVD exporter reaches for the export progress window.
// Main thread.
#include "app/PreferenceWndController.h"
#include "model/services/MainWndServices.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class MainWndController;
class QMenuBar;
class QWidget;

// What the main window answers of the menu; "does not answer" defaults.
class AppMenuTarget {
public:
    virtual ~AppMenuTarget() = default;
    virtual void createProject() {}
    virtual void saveProject() {}
    virtual void reflushPhotoKeepSourceRate(bool keepSourceRate) { (void)keepSourceRate; }
    virtual QWidget* exportProgressWnd() { return nullptr; }
    virtual void exportToDVD() {}
    virtual void exportToiTunes() {}
    virtual void exportToMovie() {}
    virtual void exportToFacebook() {}
    virtual void exportToYouTube() {}
    // The application is about to end (Quit, a termination signal): save what is edited.
    virtual void willTerminate() {}
};

class AppDelegate : public QObject, public PreferenceWndDelegate, public AppDelegateServices {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up steps, then the preferences controller; the application's delegate from now.
    // False, with the reason, when start-up cannot go on.
    bool applicationDidFinishLaunching(QString* error = nullptr);

    // The main window: made from its layout, given the main menu and shown in front. The
    // delegate owns it from then on and answers the menu through it.
    MainWndController* launchMainWnd();
    MainWndController* mainWnd() const { return ownedMainWnd_.get(); }
    // Not owned: another receiver of the menu's project commands (tests).
    void setMainWnd(AppMenuTarget* target) { mainWndController_ = target; }
    PreferenceWndController* preferenceWndController() const { return preferenceWndController_.get(); }

    // Menu actions.
    void createProject();
    void saveProject();
    void openPreferencesWnd();
    void openSlideshowHelpURL();
    void openTextAndAudioHelpURL();
    void openProjectAndExportHelpURL();
    void openSupportURL();
    void exportToDVD();
    void exportToiTunes();
    void exportToMovie();
    void exportToFacebook();
    void exportToYouTube();
    // Lets the main window save, closes every window (each may refuse), then ends the application.
    void quit();

    // From the preferences window: passed on to the main window.
    void reflushPhotoKeepSourceRate(bool keepSourceRate) override;
    QWidget* exportProgressWnd() override;

    // The help and support pages.
    static QUrl slideshowHelpURL();
    static QUrl textAndAudioHelpURL();
    static QUrl projectAndExportHelpURL();
    static QUrl supportURL();

    // The main menu with these actions, for the window that shows it (owned by parent).
    QMenuBar* createMainMenu(QWidget* parent);

private:
    AppMenuTarget* mainWndController_ = nullptr;
    std::unique_ptr<PreferenceWndController> preferenceWndController_;
    std::unique_ptr<MainWndController> ownedMainWnd_;
};
