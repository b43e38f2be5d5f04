// The preferences window: the automatic-crop choice, its user default and the closing rule.
#include "ExportWindowsTestSupport.h"

#include "app/PreferenceWndController.h"
#include "appkit/ModalSession.h"
#include "foundation/UserDefaults.h"
#include "foundation/Workspace.h"
#include "model/Globals.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using exportwindows::CapturedLog;
using exportwindows::ScopedExportFolders;

namespace {

// Keeps what the delegate is told. The flag means keeping the source proportion, the opposite of
// g_AutoCrop.
struct RecordingDelegate : PreferenceWndDelegate {
    void reflushPhotoKeepSourceRate(bool keep) override { told.push_back(keep); }
    std::vector<bool> told;
};

class PreferencesTest : public ::testing::Test {
protected:
    // g_AutoCrop is global to the process, so its value is saved here and put back by the
    // destructor.
    PreferencesTest() : savedAutoCrop(g_AutoCrop.load()) { prefs.setDelegate(&delegate); }
    ~PreferencesTest() override { g_AutoCrop = savedAutoCrop; }

    // The user's close: the window asks its controller, then goes.
    void closeByUser()
    {
        // windowShouldClose is also what commits the choice: it stores, logs and tells the
        // delegate when the choice has changed.
        if (prefs.windowShouldClose())
            prefs.window()->close();
    }
    // What start-up reads.
    static bool storedAutoCrop()
    {
        // The second argument is the answer for a missing key, so an empty store reads as auto
        // crop.
        return PreferenceWndController::preferenceValueForKey(kAutoCropPhotoKey, true).toBool();
    }
    QRadioButton* row(int i) { return prefs.outlet<QRadioButton>(QStringLiteral("mtImageProportion_%1").arg(i)); }

    UserDefaultsTestScope defaults;
    ScopedExportFolders folders;
    bool savedAutoCrop;
    RecordingDelegate delegate;
    // Declared last, so it is built inside the test's defaults and folders and destroyed before
    // the delegate it points to.
    PreferenceWndController prefs;
};

TEST_F(PreferencesTest, NothingStoredMeansAutoCropAndTheWindowOpensOnRowOne)
{
    EXPECT_TRUE(storedAutoCrop());
    // As at start-up, the stored value goes into the global first, because initAutoCropMode takes
    // the row from there.
    g_AutoCrop = storedAutoCrop();
    prefs.initAutoCropMode();
    EXPECT_EQ(prefs.selectedRow(), 1);
    EXPECT_FALSE(prefs.isKeepSourceRate());
    EXPECT_EQ(row(0)->text(), QStringLiteral("Import Image keep source proportion"));
    EXPECT_EQ(row(1)->text(), QStringLiteral("Auto crop image to fit slideshow, keep best proportion for slideshow"));
    EXPECT_EQ(prefs.pathLabel()->text(), folders.dataFolder());
}

TEST_F(PreferencesTest, ChangingToRowZeroAndClosingStoresLogsAndTellsTheDelegate)
{
    g_AutoCrop = true;
    CapturedLog log;
    // Through the real modal run: the choice is made while the window is up, then it closes.
    QTimer::singleShot(0, [&] {
        row(0)->click();
        closeByUser();
    });
    // Blocks until the window closes, so the click and the close had to be queued beforehand.
    prefs.runPreferences();

    EXPECT_FALSE(g_AutoCrop.load());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("0")));
    // Row 0 turns auto crop off, so the log gets 0 while the delegate hears true.
    ASSERT_EQ(delegate.told, std::vector<bool>{true});
    EXPECT_TRUE(prefs.isKeepSourceRate());
    // The next launch reads it back.
    EXPECT_FALSE(storedAutoCrop());
    EXPECT_FALSE(prefs.isVisible());
}

TEST_F(PreferencesTest, OpenAndCloseWithoutAChangeStoresNothing)
{
    g_AutoCrop = true;
    CapturedLog log;
    QTimer::singleShot(0, [&] { closeByUser(); });
    prefs.runPreferences();
    EXPECT_TRUE(delegate.told.empty());
    // The key stays absent; an unchanged close does not write the default out.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey(kAutoCropPhotoKey).isValid());
    EXPECT_TRUE(g_AutoCrop.load());
    EXPECT_FALSE(log.lines().contains(QStringLiteral("1")));
}

TEST_F(PreferencesTest, AProjectOfTheOtherChoiceMakesAnUnchangedCloseCount)
{
    // The window loads with auto crop; then a project with its own flag off is opened.
    g_AutoCrop = true;
    // Loading the window while the flag is true makes row 1 the choice a close is compared with.
    // Row 0, set from the project afterwards, therefore counts as a change without a click.
    prefs.window();
    g_AutoCrop = false;
    prefs.initAutoCropMode();
    EXPECT_EQ(prefs.selectedRow(), 0); // shows the project's choice
    prefs.windowShouldClose();
    EXPECT_FALSE(g_AutoCrop.load());
    EXPECT_EQ(delegate.told, std::vector<bool>{true});
    EXPECT_FALSE(storedAutoCrop());
}

TEST_F(PreferencesTest, ShowFolderRevealsTheDataFolder)
{
    WorkspaceRecorder workspace;
    prefs.openPathButton()->click();
    ASSERT_EQ(workspace.requests().size(), 1u);
    EXPECT_EQ(workspace.requests()[0].kind, WorkspaceRequest::Kind::RevealFile);
    EXPECT_EQ(workspace.requests()[0].path, folders.dataFolder());
}

TEST_F(PreferencesTest, ClosingOutsideItsOwnModalRunLeavesAnotherWindowsLoopRunning)
{
    QWidget other;
    bool stillRunning = false;
    QTimer::singleShot(0, [&] {
        prefs.windowShouldClose();
        // Read before the test stops the loop itself, so true means that windowShouldClose left
        // the other window's modal run alone.
        stillRunning = ModalSession::isRunning();
        ModalSession::stopModal();
    });
    ModalSession::runModalForWindow(&other);
    EXPECT_TRUE(stillRunning);
}

} // namespace
