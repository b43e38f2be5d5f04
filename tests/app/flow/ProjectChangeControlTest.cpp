// The main window's project share: the change debounce, saving, the header on save, the
// window restored on open, the zoom, the project events and the preferences' change.
#include "FlowTestSupport.h"

#include "app/AppDelegate.h"
#include "app/AppStartup.h"
#include "app/PreferenceWndController.h"
#include "appkit/AlertPanel.h"
#include "foundation/MonotonicClock.h"
#include "foundation/UserDefaults.h"
#include "library/ProjectInfoItem.h"
#include "library/ProjectStore.h"
#include "model/services/ProjectStoreServices.h"
#include "model/Globals.h"
#include "support/LogCapture.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using flowtest::ProjectHost;
using flowtest::pump;

namespace {

// The inode of a file: a save swaps in new files, so a changed inode means it was rewritten.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    // 0 stands for a file that cannot be read, so two missing files would compare equal; a test
    // has to rule out 0 before it compares.
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

// Joins a real store, project control and size control in a temporary folder, with the recording
// host in place of the window. The globals they write are saved at construction and put back in
// TearDown.
class ProjectChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        registerLibraryArchiveClasses();
        setG_TempPath(dir.filePath(QStringLiteral("temp")));
        QDir().mkpath(g_TempPath());
        storeFolder = dir.filePath(QStringLiteral("ProjectInfo"));
        QDir().mkpath(storeFolder);
        sizes.setPopUp(&pop);
        control.setExportSizeControl(&sizes);
        // Closes the loop between the two controls: a size change reaches the host, which hands it
        // to the project control's debounce.
        host.onChange = [this] { control.changeTheProject(); };
        // Must be set before launch(), so that the project opened there reaches the control.
        store.setODelegate(&control);
    }
    // Without this, later tests would inherit the size, crop and zoom set here and paths into a
    // folder that is deleted with the fixture.
    void TearDown() override
    {
        setG_exportSize(savedSize);
        g_AutoCrop = savedAutoCrop;
        g_TimeLineRate = savedRate;
        setG_ProjectPath(savedProject);
        setG_TempPath(savedTemp);
    }

    // Opens the store: it creates "New Project" and opens it.
    void launch()
    {
        store.updateProjectInfoDirecotry(storeFolder);
        // Stops launch() alone when it fails; the calling test still continues.
        ASSERT_NE(store.oCurrentProjectInfoItem(), nullptr);
    }
    QString projectFile(const QString& name) const
    {
        // Needs an open project, since the current item is dereferenced without a check.
        return QDir(store.projectFolderOf(*store.oCurrentProjectInfoItem())).filePath(name);
    }
    // Lets the open's size request and its change debounce run out.
    void settle() { pump(400); }

    Size savedSize = g_exportSize();
    bool savedAutoCrop = g_AutoCrop.load();
    float savedRate = g_TimeLineRate.load();
    QString savedProject = g_ProjectPath();
    QString savedTemp = g_TempPath();
    QTemporaryDir dir;
    QString storeFolder;
    MonotonicClockOverride clock{1000};
    AlertRecorder alerts;
    ProjectHost host;
    QComboBox pop;
    ExportSizeControl sizes{host};
    ProjectStore store;
    // Built from host and store, so it comes after both and is destroyed first.
    ProjectChangeControl control{host, store};
};

} // namespace

TEST_F(ProjectChangeTest, TenRequestsWithinATenthOfASecondMarkEditedOnceAfterTheLast)
{
    // The requests are about 10 ms apart, so the last one comes roughly 0.1 s after the first.
    for (int i = 0; i < 10; ++i) {
        control.changeTheProject();
        pump(10);
    }
    EXPECT_FALSE(host.edited);
    EXPECT_EQ(control.changeProjectTimerCount(), 10);
    // Now about 0.25 s after the first request but 0.15 s after the last. A delay counted from the
    // first would already have fired.
    pump(150);
    EXPECT_FALSE(host.edited) << "0.2 s after the last, not the first";
    // About 0.3 s after the last request, past the 0.2 s delay. The ten requests end in a single
    // refresh and the count returns to 0.
    pump(150);
    EXPECT_TRUE(host.edited);
    EXPECT_EQ(control.changeProjectTimerCount(), 0);
    EXPECT_EQ(host.playVideoOnPixelCount, 1);
    EXPECT_EQ(host.count(QStringLiteral("refreshItemTimes")), 1);
    EXPECT_EQ(host.count(QStringLiteral("clearPlay")), 1);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("playVideoOnPixel(104)")));
}

TEST_F(ProjectChangeTest, AChangeWhilePlayingPausesAtOnce)
{
    host.playing = true;
    // No event loop turn follows, so the pause has to happen inside the call and not when the
    // debounce ends.
    control.changeTheProject();
    EXPECT_FALSE(host.playing);
    EXPECT_EQ(host.count(QStringLiteral("playMovie")), 1);
}

TEST_F(ProjectChangeTest, AnOpenedProjectIsEditedAQuarterSecondLaterAndSavesOnce)
{
    launch();
    // The size request takes 0.05 s and the debounce it starts another 0.2 s, together the quarter
    // second of the test's name; settle() waits 0.4 s.
    settle();
    EXPECT_TRUE(host.edited);
    // The header stores whole seconds and cuts the fraction off: 12.9 becomes 12, not 13. These
    // values are set after the open because opening overwrites crop and zoom from the header.
    host.length = 12.9f;
    g_AutoCrop = false;
    g_TimeLineRate = 0.7f;
    control.saveProject();
    EXPECT_FALSE(host.edited);
    EXPECT_EQ(host.count(QStringLiteral("saveAllDateIntoDic")), 1);

    // The header took the window's state.
    const ProjectInfoItemPtr header = store.oCurrentProjectInfoItem();
    EXPECT_EQ(header->iProjectLength(), 12);
    EXPECT_EQ(header->szProjectResolution(), g_exportSize());
    EXPECT_FALSE(header->bKeepStandardRatio());
    EXPECT_FLOAT_EQ(float(header->dSlideZoomValue()), 0.7f);

    // A clean project rewrites no file.
    const QString data = projectFile(kProjectDataFileName);
    const QString info = projectFile(kProjectInfoFileName);
    // Taken after the first save, so a rewrite by the second one would show as a different inode.
    const ino_t dataInode = inodeOf(data), infoInode = inodeOf(info);
    ASSERT_NE(dataInode, ino_t(0));
    control.saveProject();
    EXPECT_EQ(host.count(QStringLiteral("saveAllDateIntoDic")), 1);
    EXPECT_EQ(inodeOf(data), dataInode);
    EXPECT_EQ(inodeOf(info), infoInode);
}

TEST_F(ProjectChangeTest, SaveDuringAnImportOrInsideASaveWritesNothing)
{
    launch();
    settle();
    host.importing = true;
    // The save gives up before it collects any data. The edited mark stays, so the work is still
    // due once the import ends, and the user gets no alert.
    control.saveProject();
    EXPECT_EQ(host.count(QStringLiteral("saveAllDateIntoDic")), 0);
    EXPECT_TRUE(host.edited);
    EXPECT_TRUE(alerts.records().empty());

    host.importing = false;
    testsupport::LogCapture log;
    // Calls save again from inside the running save. The inner call must be turned away before it
    // collects data, or it would call this hook again without end. The count of 1 below is the
    // outer save.
    host.onSave = [this](QVariantMap&) { control.saveProject(); };
    control.saveProject();
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Cannot Save Now")));
    EXPECT_EQ(host.count(QStringLiteral("saveAllDateIntoDic")), 1);
    // The block is lifted when the outer save ends, so later saves are possible.
    EXPECT_TRUE(control.bCanSaveNow());
}

TEST_F(ProjectChangeTest, AFailedSaveKeepsTheProjectMarkedEdited)
{
    launch();
    settle();
    // The store's folder vanished: nothing can be written.
    ASSERT_TRUE(QDir(storeFolder).removeRecursively());
    // The failure is returned as well as shown to the user. The edited mark must survive it, or
    // the next save would treat the project as clean and skip it, and the block against nested
    // saves must be lifted on this path too.
    EXPECT_FALSE(control.saveProjectInMain());
    EXPECT_TRUE(host.edited);
    EXPECT_TRUE(control.bCanSaveNow());
    ASSERT_FALSE(alerts.records().empty());
    EXPECT_EQ(alerts.last().title, QStringLiteral("The project could not be saved."));
}

TEST_F(ProjectChangeTest, OpeningTakesTheHeadersSizeCropChoiceAndZoom)
{
    launch();
    settle();
    struct Case {
        Size size;
        bool crop;
        double zoom;
        Size wantSize;
        float wantZoom;
    };
    const Size before = g_exportSize();
    // The order matters: the third row has no size of its own and expects the 640*480 left by the
    // second. Zoom values go through the slider's range of 0.4 to 1.0, so 0.1 and 0.0 end as 0.4
    // and 3.0 as 1.0, and the global rate takes the limited value.
    const Case cases[] = {
        {makeSize(1000, 600), false, 0.6, makeSize(1000, 600), 0.6f},
        {makeSize(640, 480), true, 0.1, makeSize(640, 480), 0.4f},    // below the slider
        {makeSize(0, 0), true, 0.0, makeSize(640, 480), 0.4f},        // keys missing: the size stays
        {makeSize(1280, 720), false, 3.0, makeSize(1280, 720), 1.0f}, // above the slider
    };
    (void)before;
    for (const Case& c : cases) {
        const ProjectInfoItemPtr header = store.oCurrentProjectInfoItem();
        // The control reads size, crop and zoom from the store's current header, so changing that
        // header is enough to pose as another project. The timeline map is passed through to the
        // host by address.
        header->setSzProjectResolution(c.size);
        header->setBKeepStandardRatio(c.crop);
        header->setDSlideZoomValue(c.zoom);
        const QVariantMap timeline{{QStringLiteral("AllPhotoTemplateItems"), QVariantList{}}};
        control.willOpenProjectWith(&timeline);
        EXPECT_EQ(g_exportSize(), c.wantSize) << c.size.width;
        EXPECT_EQ(pop.currentText(), ExportSizeControl::titleForSize(c.wantSize));
        EXPECT_EQ(g_AutoCrop.load(), c.crop);
        EXPECT_FLOAT_EQ(g_TimeLineRate.load(), c.wantZoom) << c.zoom;
        EXPECT_EQ(host.lastRead, &timeline);
        EXPECT_EQ(host.title, header->strProjectName());
    }
    // Cleared because the settle() at the start had set it. The loop never turned the event loop,
    // so the change filed by the opens is still to come.
    host.edited = false;
    settle();
    EXPECT_TRUE(host.edited) << "an open files a change through the size";
}

TEST_F(ProjectChangeTest, ZoomKeepsThePlayheadOnTheSameTime)
{
    // The playhead starts at 754. At zoom 0.4 a second is 40 pixels wide, so 7.5 s moves to 4 +
    // 300 = 304.
    host.pointx = 4 + 7.5f * 100; // 7.5 s at zoom 1
    control.changeSlideZoomValue(0.4f);
    EXPECT_FLOAT_EQ(g_TimeLineRate.load(), 0.4f);
    EXPECT_FLOAT_EQ(host.pointx, 4 + 7.5f * 40);
    // The photo flush comes directly before the others; it is the one that brings the host's zoom
    // up to the new rate.
    EXPECT_EQ(host.calls.indexOf(QStringLiteral("flushPhotoZoomValue")),
              host.calls.indexOf(QStringLiteral("flushOtherZoomValues")) - 1);
}

TEST_F(ProjectChangeTest, ClosingForAnotherProjectSavesAnEditedOneDeletingDoesNot)
{
    launch();
    settle();
    host.calls.clear();
    // The project is still marked edited here, yet nothing is saved, as it is about to be deleted.
    control.willDeleteProject();
    EXPECT_EQ(host.calls, (QStringList{"stopPlay", "stopEditItem", "clearAllData"}));

    host.calls.clear();
    // Still edited, because deleting did not clear the mark. The save has to come before
    // clearAllData, or an emptied timeline would be written.
    control.willCloseProject();
    EXPECT_EQ(host.calls, (QStringList{"stopPlay", "stopEditItem", "saveAllDateIntoDic", "clearAllData"}));
    host.calls.clear();
    control.willCloseProject();
    EXPECT_EQ(host.calls, (QStringList{"stopPlay", "stopEditItem", "clearAllData"})) << "clean: nothing written";

    // A change still in its debounce is saved too.
    control.changeTheProject();
    host.calls.clear();
    // The event loop has not turned since the change, so the project is not marked edited yet.
    // Closing must take the waiting change into account or it would be lost.
    control.windowWillClose();
    EXPECT_TRUE(host.calls.contains(QStringLiteral("saveAllDateIntoDic")));
}

TEST_F(ProjectChangeTest, CreatingSavesTheEditedProjectFirstAndTheNewOneTakesTheSlidersZoom)
{
    launch();
    settle();
    clock.advance(2);
    host.slider = 0.55f;
    host.calls.clear();
    control.createProject();
    // A running edit is ended before the old project is saved.
    EXPECT_EQ(host.calls.first(), QStringLiteral("stopEditItem"));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("saveAllDateIntoDic")));
    // The project made by launch() and the new one.
    EXPECT_EQ(store.mtAryProjectInfos().size(), 2u);
    // The new header's zoom is the slider's, which the open had set from the new header.
    EXPECT_FLOAT_EQ(float(store.oCurrentProjectInfoItem()->dSlideZoomValue()), host.slider);
}

// The preferences' closing rule reaches the project through the application delegate.
namespace {
// Takes the main window's place behind the application delegate and passes the crop choice on to
// the project control, which must outlive it.
struct MenuTarget : AppMenuTarget {
    explicit MenuTarget(ProjectChangeControl& c) : control(c) {}
    void reflushPhotoKeepSourceRate(bool keep) override { control.reflushPhotoKeepSourceRate(keep); }
    ProjectChangeControl& control;
};
} // namespace

TEST_F(ProjectChangeTest, ThePreferencesCropChangeMarksTheProjectEditedAndIsStored)
{
    UserDefaultsTestScope defaults;
    g_AutoCrop = true;
    AppDelegate app;
    MenuTarget target(control);
    // The choice travels from the preferences to the delegate, to this target and to the project
    // control, whose debounce then marks the project edited.
    app.setMainWnd(&target);
    PreferenceWndController prefs;
    prefs.setDelegate(&app);
    prefs.window();

    // Open and close unchanged: nothing stored, nothing edited.
    prefs.initAutoCropMode();
    prefs.windowShouldClose();
    // Longer than the 0.2 s debounce, so a change filed by mistake would show.
    pump(300);
    EXPECT_FALSE(host.edited);
    // An invalid value means the key was never written, which differs from a stored false.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey(kAutoCropPhotoKey).isValid());

    testsupport::LogCapture log;
    prefs.initAutoCropMode();
    // Selects the other choice, so the flag goes from true to false by the time the window has
    // closed.
    prefs.outlet<QRadioButton>(QStringLiteral("mtImageProportion_0"))->click();
    prefs.windowShouldClose();
    EXPECT_FALSE(g_AutoCrop.load());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("0")));
    pump(300);
    EXPECT_TRUE(host.edited);

    // The next launch reads it back.
    g_AutoCrop = true;
    // The flag was just forced back to true, so the false below can only come from the stored
    // preference.
    AppStartup::readAutoCrop();
    EXPECT_FALSE(g_AutoCrop.load());
}
