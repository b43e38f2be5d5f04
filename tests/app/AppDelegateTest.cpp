// The application delegate: its menu's actions, the help pages and what it passes on.
#include "ExportWindowsTestSupport.h"

#include "app/AppDelegate.h"
#include "app/MainWndController.h"
#include "timeline/TextLineModel.h"
#include "timeline/TextLineViewController.h"
#include "foundation/UserDefaults.h"
#include "foundation/Workspace.h"
#include "model/FileManagerExtention.h"
#include "model/Globals.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Takes the main window's place and notes the commands in the order they arrive. Its progress
// widget only lends an address that a test can compare.
struct RecordingMainWnd : AppMenuTarget {
    void createProject() override { calls << "create"; }
    void saveProject() override { calls << "save"; }
    void reflushPhotoKeepSourceRate(bool keep) override { calls << (keep ? "keep" : "crop"); }
    QWidget* exportProgressWnd() override { return &progress; }
    QStringList calls;
    QWidget progress;
};

// Looks one level deep, in the menus directly on the bar, and returns the first action whose text
// matches exactly, dots included. It returns null when there is none, so a test that triggers the
// result at once relies on the entry being there.
QAction* actionNamed(QMenuBar* bar, const QString& text)
{
    for (QAction* menu : bar->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == text)
                    return a;
    return nullptr;
}

// Gives each test a launched delegate with its menu on a plain widget. The paths and the crop
// setting are globals of the whole process, so they are put back afterwards for the tests that
// follow.
class AppDelegateTest : public ::testing::Test {
protected:
    // The old values are read in the initialiser list, before the launch in the body can change
    // the globals.
    AppDelegateTest() : oldTemp(g_TempPath()), oldData(g_StrBundleIDPath()), oldAutoCrop(g_AutoCrop.load())
    {
        // Comes before the launch, so that temporary files made from then on belong under the
        // test's own folder.
        FileManagerExtention::setTemporaryBase(tmp.path());
        QString error;
        // The result is only stored, since a fatal gtest assertion cannot be used in a
        // constructor; tests that depend on the launch assert it first.
        started = delegate.applicationDidFinishLaunching(&error);
        bar = delegate.createMainMenu(&window);
    }
    ~AppDelegateTest() override
    {
        FileManagerExtention::setTemporaryBase(QString());
        setG_TempPath(oldTemp);
        setG_StrBundleIDPath(oldData);
        g_AutoCrop = oldAutoCrop;
    }

    // The order of these members matters: they are destroyed from last to first, so the window and
    // the delegate are gone before the folders and the settings scope they were used with.
    UserDefaultsTestScope defaults;
    QTemporaryDir tmp;
    exportwindows::ScopedExportFolders folders;
    QString oldTemp, oldData;
    bool oldAutoCrop;
    AppDelegate delegate;
    bool started = false;
    QWidget window;
    QMenuBar* bar = nullptr;
};

TEST_F(AppDelegateTest, ProjectCommandsReachTheMainWindowOnceItIsThere)
{
    ASSERT_TRUE(started);
    // Before the main window exists the commands do nothing.
    actionNamed(bar, QStringLiteral("New Project"))->trigger();
    RecordingMainWnd mainWnd;
    delegate.setMainWnd(&mainWnd);
    actionNamed(bar, QStringLiteral("New Project"))->trigger();
    actionNamed(bar, QStringLiteral("Save Project"))->trigger();
    // Exactly two calls: the trigger made before setMainWnd was dropped, not kept for later.
    EXPECT_EQ(mainWnd.calls, (QStringList{"create", "save"}));
    EXPECT_EQ(appDelegateServices(), &delegate);
    EXPECT_EQ(appDelegateServices()->exportProgressWnd(), &mainWnd.progress);
}

TEST_F(AppDelegateTest, HelpEntriesOpenTheirPages)
{
    WorkspaceRecorder workspace;
    const QStringList entries{"Slideshow Help Video", "Text and Audio Help Video", "Projects and Export Help Video",
                              "Support"};
    for (const QString& entry : entries) {
        QAction* action = actionNamed(bar, entry);
        ASSERT_TRUE(action) << entry.toStdString();
        action->trigger();
    }
    // Stops here on a wrong count, as the loop below indexes four requests.
    ASSERT_EQ(workspace.requests().size(), 4u);
    // In the order of the entries above, so that index i pairs a menu entry with its page.
    const QUrl expected[] = {AppDelegate::slideshowHelpURL(), AppDelegate::textAndAudioHelpURL(),
                             AppDelegate::projectAndExportHelpURL(), AppDelegate::supportURL()};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(workspace.requests()[i].kind, WorkspaceRequest::Kind::OpenUrl);
        EXPECT_EQ(workspace.requests()[i].url, expected[i]);
        EXPECT_EQ(expected[i].scheme(), QStringLiteral("https"));
    }
}

TEST_F(AppDelegateTest, APreferencesChangeFilesAChangeWithTheMainWindow)
{
    RecordingMainWnd mainWnd;
    delegate.setMainWnd(&mainWnd);
    // Starts from true, so that choosing the other proportion is a real change.
    g_AutoCrop = true;
    PreferenceWndController* prefs = delegate.preferenceWndController();
    // Queued before the trigger, because the checks follow trigger() directly: the click has to
    // happen in an event loop that runs inside it.
    QTimer::singleShot(0, [prefs] {
        prefs->outlet<QRadioButton>(QStringLiteral("mtImageProportion_0"))->click();
        if (prefs->windowShouldClose())
            prefs->window()->close();
    });
    actionNamed(bar, QStringLiteral("Preferences..."))->trigger();
    // One call only, and with keep set: keeping the source proportions is the opposite of
    // automatic cropping, hence false below.
    EXPECT_EQ(mainWnd.calls, QStringList{"keep"});
    EXPECT_FALSE(g_AutoCrop.load());
}

} // namespace

namespace {

TEST_F(AppDelegateTest, TheMainWindowOpensWithTheMenuAndQuitSavesItsEditsFirst)
{
    ASSERT_TRUE(started);
    // The window's data folder is the test's.
    setG_StrBundleIDPath(folders.dataFolder());
    MainWndController* wnd = delegate.launchMainWnd();
    ASSERT_TRUE(wnd);
    auto* mainWindow = qobject_cast<QMainWindow*>(wnd->window());
    ASSERT_TRUE(mainWindow);
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_TRUE(actionNamed(mainWindow->menuBar(), QStringLiteral("Quit")));
    EXPECT_TRUE(actionNamed(mainWindow->menuBar(), QStringLiteral("Movie File...")));
    EXPECT_EQ(appDelegateServices()->exportProgressWnd(), wnd->exportProgressWnd());

    // An edit, then Quit at once: the pending change is saved before the windows close.
    wnd->addText();
    // Makes sure the edit took hold before quitting; otherwise the count after the second launch
    // would prove nothing.
    ASSERT_EQ(wnd->textLineViewController()->model().aryTextItems().size(), 1u);
    delegate.quit();
    EXPECT_FALSE(mainWindow->isVisible());

    // A second window over the same data folder. The one text item it shows has outlived the first
    // window.
    MainWndController* again = delegate.launchMainWnd();
    EXPECT_EQ(again->textLineViewController()->model().aryTextItems().size(), 1u);
}

} // namespace
