/*
 * Exercises the export window through its named controls and public methods, with a fake main
 * window logging whether an export starts. Most tests pick a kind with shareVideoFormat, which
 * sets up the panel, then change controls and read back labels, paths or the window's geometry.
 * Temporary folders stand behind the global paths, and alerts, file panels and reveal requests are
 * recorded instead of needing a user. Where the modal loop matters, the action is queued first and
 * runs from inside it.
 */
#include "ExportWindowsTestSupport.h"

#include "appkit/AlertPanel.h"
#include "appkit/ModalSession.h"
#include "appkit/OpenPanel.h"
#include "foundation/RunLoopTimer.h"
#include "foundation/Workspace.h"
#include "export/windows/ExportWndController.h"
#include "export/windows/SingleMenuView.h"
#include "export/windows/WndTitleBackView.h"
#include "halvern/DVDBurn.h"
#include "halvern/DVDMenu.h"
#include "halvern/HalvernResource.h"
#include "model/Globals.h"
#include "halvern/MenuStyles.h"
#include "support/TestSupport.h"
#include "support/fakes/FakeMainWnd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using exportwindows::ScopedExportFolders;

namespace {

// Members are destroyed in reverse order: wnd goes before the main window it points to and before
// the folders it uses.
class ExportWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wnd.setDelegate(&mainWnd);
        // The window is requested before loadError is read and before the tests look up controls
        // in it.
        wnd.window();
        ASSERT_TRUE(wnd.loadError().isEmpty()) << wnd.loadError().toStdString();
    }

    // These helpers look a control up by name and widget type on each call, so a test needs no
    // pointers of its own.
    QLineEdit* field(const char* name) { return wnd.outlet<QLineEdit>(QString::fromLatin1(name)); }
    QComboBox* popUp(const char* name) { return wnd.outlet<QComboBox>(QString::fromLatin1(name)); }
    QLabel* label(const char* name) { return wnd.outlet<QLabel>(QString::fromLatin1(name)); }
    QPushButton* shareButton() { return wnd.outlet<QPushButton>(QStringLiteral("btnShare_")); }
    QCheckBox* menuCheckBox() { return wnd.outlet<QCheckBox>(QStringLiteral("btnAddMenu_")); }
    QRadioButton* radio(const char* name) { return wnd.outlet<QRadioButton>(QString::fromLatin1(name)); }
    // Creates an empty file to occupy a name. A failing ASSERT here leaves this helper, not the
    // calling test.
    void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Runs the window modally and presses Share from inside the loop; the loop's code.
    int runAndShare()
    {
        // Has to be queued before runModal, which blocks; the call then runs once the loop is
        // turning.
        performAfterDelay(&wnd, 0, [this] { wnd.share(); });
        int code = wnd.runModal();
        return code;
    }

    ScopedExportFolders folders;
    fakes::FakeMainWnd mainWnd;
    ExportWndController wnd;
    AlertRecorder alerts;
};

// Takes the first match in library order, and null when the aspect has no menu.
std::shared_ptr<DVDMenu> firstMenuOfAspect(int aspect)
{
    for (const auto& menu : HalvernResource::share().menus())
        if (menu->aspectType() == aspect)
            return menu;
    return nullptr;
}

} // namespace

TEST_F(ExportWndTest, EachMovieKindSetsUpItsPanelAndIs468High)
{
    const struct {
        int kind;
        const char* title;
        const char* caption;
        const char* description;
        QStringList presets;
    } kinds[] = {
        {1,
         "iTunes",
         "iTunes:",
         "Export movie to iTunes, the software will auto load movie with iTunes.",
         {"iTunes (H.264)"}},
        {2,
         "Movie",
         "Movie:",
         "Export video to local and share your video to iPad, iPhone or Apple TV .",
         {"MOV (Computer's Video format)", "iPhone (H.264)", "iPad (H.264)", "Apple TV (H.264)"}},
        {3, "Facebook", "Facebook:", "Export movie to local, Facebook support the video format.", {"Facebook (H.264)"}},
        {4, "YouTube", "YouTube:", "Export movie to local, YouTube support the video format.", {"YouTube (H.264)"}},
    };
    QWidget* w = wnd.window();
    // Starts at 560 so that the first kind really has to shrink: keeping the centre moves the top
    // from 100 to about 146, half of the 92 pixels lost.
    w->setGeometry(100, 100, w->width(), 560);
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.title);
        // Taken anew for each kind, so the centre is compared with the step just before it.
        const QRect before = w->geometry();
        wnd.shareVideoFormat(k.kind);
        EXPECT_EQ(wnd.shareType_(), k.kind);
        EXPECT_EQ(wnd.titleStrip()->wndTitle(), QString::fromLatin1(k.title));
        EXPECT_EQ(label("lblExportType_")->text(), QString::fromLatin1(k.caption));
        EXPECT_EQ(label("lblExportInfo_")->text(), QString::fromLatin1(k.description));
        QStringList presets;
        for (int i = 0; i < popUp("popVideoFormat_")->count(); ++i)
            presets << popUp("popVideoFormat_")->itemText(i);
        EXPECT_EQ(presets, k.presets);
        EXPECT_EQ(w->height(), 468);
        // One pixel of slack covers the rounding when a height difference is halved.
        EXPECT_NEAR(w->geometry().center().y(), before.center().y(), 1) << "keeps its vertical centre";
        EXPECT_FALSE(wnd.outlet<QWidget>(QStringLiteral("exportVideoView_"))->isHidden());
        EXPECT_TRUE(wnd.outlet<QWidget>(QStringLiteral("exportDVDView_"))->isHidden());
        EXPECT_TRUE(shareButton()->isEnabled());
        EXPECT_EQ(label("lblResolution_")->text(), QStringLiteral("1280*720"));
    }
}

TEST_F(ExportWndTest, TheDVDWindowIs560HighWithItsMenuStripAnd460WithoutKeepingItsTop)
{
    QWidget* w = wnd.window();
    // Starts at 468, the movie height, so the DVD panel has to grow. Unlike the movie kinds it
    // keeps its top at 100 and grows downwards.
    w->setGeometry(100, 100, w->width(), 468);
    wnd.shareVideoFormat(0);
    EXPECT_EQ(wnd.titleStrip()->wndTitle(), QStringLiteral("DVD"));
    EXPECT_TRUE(wnd.outlet<QWidget>(QStringLiteral("exportVideoView_"))->isHidden());
    EXPECT_FALSE(wnd.outlet<QWidget>(QStringLiteral("exportDVDView_"))->isHidden());
    ASSERT_TRUE(menuCheckBox()->isChecked());
    auto* options = wnd.outlet<View>(QStringLiteral("dvdChooseBackView_"));
    auto* strip = wnd.outlet<View>(QStringLiteral("menuShowBackView_"));
    EXPECT_EQ(w->geometry(), QRect(100, 100, w->width(), 560));
    EXPECT_FALSE(strip->isHidden());
    // Measured from the bottom: with the menu strip hidden the options drop from 232 to 132, the
    // same 100 the window loses.
    EXPECT_EQ(options->frame().origin, makePoint(0, 232));

    menuCheckBox()->setChecked(false); // its action re-lays the panel
    EXPECT_EQ(w->geometry(), QRect(100, 100, w->width(), 460));
    EXPECT_TRUE(strip->isHidden());
    EXPECT_EQ(options->frame().origin, makePoint(0, 132));
    EXPECT_FALSE(wnd.exportDVDHaveMenu_());

    // The title strip stays along the top whatever the height.
    View* content = wnd.contentView();
    // The strip is 25 high but starts 24 below the top, so it reaches one unit past the edge: in a
    // content view 460 high it covers 436 to 461.
    EXPECT_EQ(wnd.titleStrip()->frame(),
              makeRect(0, content->frame().size.height - 24, content->frame().size.width, 25));
}

TEST_F(ExportWndTest, TheMoviePresetsAddTheirResolutionHints)
{
    // The export size is a global shared with other tests, so it is kept here and put back at the
    // end.
    const Size saved = g_exportSize();
    // The fractions show that the label cuts off and does not round: 960.7 appears as 960, not
    // 961.
    setG_exportSize(makeSize(960.7, 540.2));
    wnd.shareVideoFormat(2);
    const QString hints[] = {
        "960*540",
        "960*540 , the best resolution for iPhone is 1280*720, 960*540 or 640*360 .",
        "960*540 , the best resolution for iPad is 1280*720, 960*540 or 640*360 .",
        "960*540 , the best resolution for Apple TV is 960*540 or 640*360 .",
    };
    // The first preset shows the size alone; the three device presets append their own advice to
    // it.
    for (int i = 0; i < 4; ++i) {
        popUp("popVideoFormat_")->setCurrentIndex(i);
        wnd.chooseVideoFormat();
        EXPECT_EQ(label("lblResolution_")->text(), hints[i]);
    }
    // The other kinds show the size alone.
    wnd.shareVideoFormat(4);
    EXPECT_EQ(label("lblResolution_")->text(), QStringLiteral("960*540"));
    setG_exportSize(saved);
}

TEST_F(ExportWndTest, AnEmptyMovieNameIsRefusedAndNothingStarts)
{
    wnd.shareVideoFormat(2);
    // A name of nothing but spaces counts as empty.
    field("edtVideoName_")->setText(QStringLiteral("  "));
    // Shown without a modal loop, so the check for visibility below proves that the refusal left
    // the window open.
    wnd.showWindow();
    wnd.share();
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, QStringLiteral("Please input video name ."));
    EXPECT_EQ(alerts.last().message, QString());
    EXPECT_EQ(alerts.last().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(mainWnd.log.count("startConverting"), 0);
    EXPECT_TRUE(wnd.isVisible());
}

TEST_F(ExportWndTest, ShareClosesTheWindowEndsItsLoopThenStartsTheExport)
{
    wnd.shareVideoFormat(1);
    field("edtVideoName_")->setText(QStringLiteral("Holiday"));
    // Starts as true, so the test also fails if onStart does not run at all.
    bool visibleAtStart = true;
    // Samples the window's visibility at the very moment the export is asked to start, then passes
    // the call on so that it is logged.
    struct Probe : fakes::FakeMainWnd {
        std::function<void()> onStart;
        void startConverting() override
        {
            onStart();
            FakeMainWnd::startConverting();
        }
    } probe;
    probe.onStart = [&] { visibleAtStart = wnd.isVisible(); };
    // Replaces the fixture's main window as delegate, which is why the calls are counted in
    // probe.log below.
    wnd.setDelegate(&probe);
    EXPECT_EQ(runAndShare(), ModalResponseStop);
    EXPECT_EQ(probe.log.count("startConverting"), 1);
    EXPECT_FALSE(visibleAtStart) << "the window closed itself before the export starts";
    EXPECT_EQ(alerts.count(), 0u);
}

TEST_F(ExportWndTest, ADVDExportIsNeverBlockedByTheHiddenMovieNameAndGetsADiscName)
{
    wnd.shareVideoFormat(0);
    // Folder output needs no burner, so the state of the device cannot stop this export.
    popUp("popBurnType_")->setCurrentIndex(ExportWndController::OutputFolder);
    // Both names are emptied: the DVD name falls back to the default, and the hidden movie name is
    // filled in again without an alert.
    field("edtVideoName_")->clear();
    field("edtDVDName_")->clear();
    EXPECT_EQ(runAndShare(), ModalResponseStop);
    EXPECT_EQ(alerts.count(), 0u);
    EXPECT_EQ(mainWnd.log.count("startConverting"), 1);
    EXPECT_EQ(wnd.dvdName_(), ExportWndController::defaultDVDName());
    EXPECT_FALSE(field("edtVideoName_")->text().isEmpty());
    EXPECT_EQ(wnd.saveDVDPath_(), folders.dataFolder() + "/My DVD.dvdmedia");
}

TEST_F(ExportWndTest, NamesThatCannotBeFileNamesAreRefused)
{
    // Covers a slash, a parent folder name, a backslash, a control character and a name of 230
    // characters, spread over movie and disc names.
    const struct {
        int kind;
        const char* fieldName;
        QString name;
    } cases[] = {
        {2, "edtVideoName_", "Trip/2024"}, {3, "edtVideoName_", ".."},   {4, "edtVideoName_", "a\\b"},
        {1, "edtVideoName_", "tab\there"}, {0, "edtDVDName_", "Disc/1"}, {0, "edtDVDName_", QString(230, QChar('x'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        wnd.shareVideoFormat(c.kind);
        // Image output makes the disc cases depend on the name alone, not on a burner.
        popUp("popBurnType_")->setCurrentIndex(ExportWndController::OutputImage);
        field(c.fieldName)->setText(c.name);
        wnd.showWindow();
        // Alerts add up over the loop, so each case is measured against the count before it.
        const std::size_t before = alerts.count();
        wnd.share();
        ASSERT_EQ(alerts.count(), before + 1);
        // Compares the first 20 characters, so the alert is free to shorten a very long name.
        EXPECT_TRUE(alerts.last().title.contains(c.name.left(20))) << alerts.last().title.toStdString();
        EXPECT_TRUE(wnd.isVisible());
        // The fields keep their text between cases; a valid name here means the next case is
        // refused for its own name.
        field(c.fieldName)->setText(QStringLiteral("Fine"));
    }
    EXPECT_EQ(mainWnd.log.count("startConverting"), 0);
    // The refusals must come before anything is created in the output folder.
    EXPECT_TRUE(QDir(folders.dataFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(ExportWndTest, MoviePathsTakeTheNextFreeNumber)
{
    wnd.shareVideoFormat(2);
    const QString data = folders.dataFolder();
    // A typed extension is replaced, not kept: "Trip.avi" gives Trip.mov.
    field("edtVideoName_")->setText(QStringLiteral("Trip.avi"));
    EXPECT_EQ(wnd.getVideoPath(), data + "/Trip.mov");
    // With Trip.mov and Trip_1.mov taken, the count goes on to Trip_2.mov.
    touch(data + "/Trip.mov");
    touch(data + "/Trip_1.mov");
    EXPECT_EQ(wnd.getVideoPath(), data + "/Trip_2.mov");
    // Just the part after the last dot is dropped, so "a.b.c" keeps "a.b".
    field("edtVideoName_")->setText(QStringLiteral("a.b.c"));
    EXPECT_EQ(wnd.getVideoPath(), data + "/a.b.mov");
    EXPECT_TRUE(QFile::exists(data + "/Trip.mov")) << "existing movies are never removed";
}

TEST_F(ExportWndTest, DVDPathsByOutputKind)
{
    wnd.shareVideoFormat(0);
    const QString data = folders.dataFolder();
    field("edtDVDName_")->setText(QStringLiteral("Wedding.iso"));

    // Burning goes to a disc, so there is no path to save to.
    popUp("popBurnType_")->setCurrentIndex(ExportWndController::OutputBurn);
    EXPECT_EQ(wnd.saveDVDType_(), 0);
    EXPECT_EQ(wnd.saveDVDPath_(), QString());

    popUp("popBurnType_")->setCurrentIndex(ExportWndController::OutputImage);
    EXPECT_EQ(wnd.saveDVDPath_(), data + "/Wedding.iso");
    // Once Wedding.iso exists the image takes the first number, Wedding_1.iso.
    touch(data + "/Wedding.iso");
    EXPECT_EQ(wnd.saveDVDPath_(), data + "/Wedding_1.iso");

    // The folder has an extension of its own, so the existing Wedding.iso does not clash and no
    // number is added.
    popUp("popBurnType_")->setCurrentIndex(ExportWndController::OutputFolder);
    EXPECT_EQ(wnd.saveDVDType_(), 2);
    EXPECT_EQ(wnd.saveDVDPath_(), data + "/Wedding.dvdmedia");

    // The DVD renders to one scratch file, cleared before each export.
    const QString scratch = folders.tempFolder() + "/tempVideo.dvd";
    touch(scratch);
    // For a DVD this call has a side effect: it removes the old scratch file while returning its
    // path, as the next check shows.
    EXPECT_EQ(wnd.getVideoPath(), scratch);
    EXPECT_FALSE(QFile::exists(scratch));
}

TEST_F(ExportWndTest, TheBurnerStatusLinesInOrder)
{
    QTemporaryDir discs;
    mainWnd.videoLength = 1; // 1 s needs 1073741 bytes
    DVDBurn* burner = wnd.dVDBurn_();
    // The file's parent folder does not exist, which this device reports as having no disc.
    const int empty = burner->addFileDevice(discs.filePath("missing-folder/disc.img"), 1 << 30);
    QFile used(discs.filePath("used.img"));
    ASSERT_TRUE(used.open(QIODevice::WriteOnly));
    // Content in the file makes the disc count as not blank, although its capacity would be ample.
    used.write(QByteArray(4096, 'x'));
    used.close();
    const int written = burner->addFileDevice(used.fileName(), 1 << 30);
    // These two devices straddle the limit: 1073741 bytes are just enough, one byte less is
    // refused.
    const int exact = burner->addFileDevice(discs.filePath("exact.img"), 1073741);
    const int small = burner->addFileDevice(discs.filePath("small.img"), 1073740);

    wnd.shareVideoFormat(0);
    EXPECT_EQ(wnd.totalUsedSpace_(), 1073741);
    // Index 0 is burning, the one output for which the device decides whether Share is enabled.
    ASSERT_EQ(popUp("popBurnType_")->currentIndex(), 0);
    const struct {
        int device;
        const char* status;
        bool canBurn;
    } cases[] = {
        {-1, "NO Device.", false},
        {empty, "No disc, please insert a blank disc.", false},
        {written, "Disc not blank, please insert a blank disc.", false},
        {exact, "Ready to burn", true},
        {small, "Disc space is not enough.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The device is set first, then the status is refreshed by hand, so each row is judged on
        // its own.
        burner->setDevice(c.device);
        wnd.updateDVDBurnStatus();
        EXPECT_EQ(label("lblBurnStart_")->text(), QString::fromLatin1(c.status));
        EXPECT_EQ(wnd.canBurn(), c.canBurn);
        EXPECT_EQ(shareButton()->isEnabled(), c.canBurn);
        // The status is blue when burning is possible and red in the four cases that refuse it.
        EXPECT_EQ(wnd.statusColor(), c.canBurn ? QColor::fromRgbF(75 / 255.0f, 139 / 255.0f, 1) : QColor(Qt::red));
    }

    // A folder or an image needs no burner: Share stays enabled whatever it reports.
    popUp("popBurnType_")->setCurrentIndex(ExportWndController::OutputImage);
    EXPECT_TRUE(shareButton()->isEnabled());
    EXPECT_EQ(label("lblBurnStart_")->text(), QStringLiteral("Ready to burn"));
    // Removing the device and reporting a change must not disturb an image export either.
    burner->setDevice(-1);
    wnd.deviceStatusDidChanged();
    EXPECT_TRUE(shareButton()->isEnabled());
    EXPECT_EQ(label("lblBurnStart_")->text(), QStringLiteral("Ready to burn"));

    // Back on burn, the chosen pop-up device becomes the burner's device.
    popUp("popBurnType_")->setCurrentIndex(ExportWndController::OutputBurn);
    EXPECT_EQ(label("lblBurnStart_")->text(), QStringLiteral("NO Device."));
    // The devices were added in the order empty, written, exact, small, so the last but one is the
    // exact fit.
    popUp("popDeviceName_")->setCurrentIndex(popUp("popDeviceName_")->count() - 2);
    wnd.dvdDeviceChanged();
    EXPECT_EQ(label("lblBurnStart_")->text(), QStringLiteral("Ready to burn"));
}

TEST_F(ExportWndTest, ABurnerEventDuringAMovieExportLeavesShareAlone)
{
    wnd.shareVideoFormat(2);
    // A missing device would disable Share when burning; with a movie chosen the event has to
    // leave it enabled.
    wnd.dVDBurn_()->setDevice(-1);
    wnd.devicesDidChanged();
    EXPECT_TRUE(shareButton()->isEnabled());
}

TEST_F(ExportWndTest, ATenMinuteTimelineNeedsAlmost644MegabytesAndLogsIt)
{
    mainWnd.videoLength = 600;
    // Has to exist before shareVideoFormat, which works out the space and logs it.
    exportwindows::CapturedLog log;
    wnd.shareVideoFormat(0);
    // Fits 1073741.824 bytes a second, cut off after multiplying: 600 s give 644245094.4. Cutting
    // per second first would give 644244600.
    EXPECT_EQ(wnd.totalUsedSpace_(), 644245094);
    EXPECT_TRUE(log.contains(QStringLiteral("video space   = 644245094"))) << log.lines().join('\n').toStdString();
}

TEST_F(ExportWndTest, TheMenuStripShowsTheMenusOfTheAspectAndKeepsOneChosen)
{
    const auto& all = HalvernResource::share().menus();
    ASSERT_GE(all.size(), 2u);
    wnd.shareVideoFormat(0);
    ASSERT_EQ(wnd.dvdZoomType_(), 1);

    QList<SingleMenuView*> thumbnails = wnd.menuViews();
    // Counts the 16:9 menus in the library itself, so the test does not depend on how many designs
    // there are.
    int wide = 0;
    for (const auto& m : all)
        wide += m->aspectType() == 1;
    ASSERT_EQ(thumbnails.size(), wide);
    for (int n = 0; n < thumbnails.size(); ++n) {
        // Thumbnails are 120 wide with 5 between them, so the third starts at x = 255.
        EXPECT_EQ(thumbnails[n]->frame(), makeRect(5 + 125 * n, 0, 120, 90));
        EXPECT_EQ(thumbnails[n]->dvdMenu()->aspectType(), 1);
    }
    auto* strip = wnd.outlet<View>(QStringLiteral("menuBackView_"));
    // The width is reckoned from half of all menus: a library of 10 gives 5 + 125 * 5 = 630.
    EXPECT_EQ(strip->frame().size.width, 5 + 125 * double(all.size() / 2));

    // A new window starts with the first 16:9 menu.
    EXPECT_EQ(wnd.chooseDVDMenu_(), firstMenuOfAspect(1));
    EXPECT_TRUE(thumbnails[0]->isChoose());

    // Choosing another withdraws the first.
    ASSERT_GE(thumbnails.size(), 2);
    // The middle of a 120 by 90 thumbnail.
    exportwindows::clickAt(thumbnails[1], 60, 45);
    EXPECT_TRUE(thumbnails[1]->isChoose());
    EXPECT_FALSE(thumbnails[0]->isChoose());
    EXPECT_EQ(wnd.chooseDVDMenu_(), thumbnails[1]->dvdMenu());
    // The name is what links a design's two aspects, so it is noted before the switch and compared
    // afterwards.
    const QString chosenName = thumbnails[1]->dvdMenu()->name();

    // The other aspect brings the same design along.
    radio("matZoomSize_0")->setChecked(true);
    EXPECT_EQ(wnd.dvdZoomType_(), 0);
    // Read again, because the strip now shows the menus of the other aspect.
    thumbnails = wnd.menuViews();
    ASSERT_EQ(thumbnails.size(), int(all.size()) - wide);
    ASSERT_TRUE(wnd.chooseDVDMenu_());
    EXPECT_EQ(wnd.chooseDVDMenu_()->aspectType(), 0);
    EXPECT_EQ(wnd.chooseDVDMenu_()->name(), chosenName);
    int chosen = 0;
    // Each chosen thumbnail adds one, so a sum of 1 means exactly one is marked.
    for (SingleMenuView* t : thumbnails)
        chosen += t->isChoose();
    EXPECT_EQ(chosen, 1);
}

TEST_F(ExportWndTest, AnAspectWithoutTheChosenDesignKeepsTheEarlierChoice)
{
    // A design that only exists in 4:3.
    static halvern::MenuStyle style;
    style.name = QStringLiteral("Only Narrow");
    style.category = QStringLiteral("Test");
    style.unitItems = {QRectF(0.1, 0.1, 0.8, 0.8)};
    // Aspect 0 is 4:3, and this menu is not put into the library, so no 16:9 menu of its name can
    // be found.
    auto narrowOnly = std::make_shared<DVDMenu>(style, 0);

    // Moves to 4:3 first, so the choice matches the aspect when it is made; the switch back then
    // looks for a partner that does not exist.
    radio("matZoomSize_0")->setChecked(true);
    wnd.chooseMenuItem(narrowOnly);
    radio("matZoomSize_1")->setChecked(true);
    EXPECT_EQ(wnd.chooseDVDMenu_(), narrowOnly);
    // The kept choice is not on the 16:9 strip, so no thumbnail may be marked.
    for (SingleMenuView* t : wnd.menuViews())
        EXPECT_FALSE(t->isChoose());
}

TEST_F(ExportWndTest, TheRatesAndMatricesAnswerTheirNumbers)
{
    // Changes the frame rate alone; the bit rate read next is still its initial 5000.
    popUp("popFrameRate_")->setCurrentIndex(1);
    EXPECT_FLOAT_EQ(wnd.frameRate_(), 25);
    EXPECT_FLOAT_EQ(wnd.bitRate_(), 5000);
    popUp("popBitRate_")->setCurrentIndex(0);
    EXPECT_FLOAT_EQ(wnd.bitRate_(), 12000);
    EXPECT_EQ(wnd.tvStandardType_(), 0);
    // Checking one radio button of the matrix is enough to change the number it answers, from 0 to
    // 1.
    radio("matTVStandard_1")->setChecked(true);
    EXPECT_EQ(wnd.tvStandardType_(), 1);
}

TEST_F(ExportWndTest, TheFolderPanelsAndRevealButtons)
{
    // Both paths start at the global data folder and part once a panel has changed one of them.
    EXPECT_EQ(wnd.moviePath(), folders.dataFolder());
    EXPECT_EQ(wnd.dvdPath(), folders.dataFolder());
    const QString movies = folders.path("movies");
    const QString discs = folders.path("discs");
    QDir().mkpath(movies);
    QDir().mkpath(discs);

    FilePanelScript panels;
    // The answers are used in the order given: the first for the movie folder, the second for the
    // disc folder.
    panels.scriptPaths({movies});
    // When a panel returns several paths the last one counts, here discs.
    panels.scriptPaths({folders.path("other"), discs});
    wnd.changePath();
    wnd.shareVideoFormat(0);
    popUp("popBurnType_")->setCurrentIndex(ExportWndController::OutputImage);
    wnd.changeDVDOuputDir();
    // The panels answer through the event loop, so the test waits for both requests and for the
    // second result to arrive.
    ASSERT_TRUE(testsupport::waitFor([&] { return panels.requests().size() == 2 && wnd.dvdPath() == discs; }));
    // Choosing a disc folder leaves the movie folder as it was.
    EXPECT_EQ(wnd.moviePath(), movies);

    const auto requests = panels.requests();
    EXPECT_TRUE(requests[0].asSheet);
    EXPECT_EQ(requests[0].options.prompt, QStringLiteral("Select"));
    EXPECT_TRUE(requests[0].options.canChooseDirectories);
    EXPECT_FALSE(requests[0].options.canChooseFiles);
    EXPECT_TRUE(requests[0].options.canCreateDirectories);
    EXPECT_EQ(requests[1].options.title, QStringLiteral("Choose Directory"));
    EXPECT_EQ(requests[1].options.prompt, QStringLiteral("Choose"));
    // The new folder is empty, so the default name needs no number.
    EXPECT_EQ(wnd.saveDVDPath_(), discs + "/My DVD.iso");

    // Records the reveal requests, so the test can compare which folder each button asked for.
    WorkspaceRecorder workspace;
    wnd.openPath();
    wnd.openDVDOutputDir();
    ASSERT_EQ(workspace.requests().size(), 2u);
    EXPECT_EQ(workspace.requests()[0].path, movies);
    EXPECT_EQ(workspace.requests()[1].path, discs);
}

TEST_F(ExportWndTest, CancelClosesTheWindowWithoutStarting)
{
    wnd.shareVideoFormat(3);
    performAfterDelay(&wnd, 0, [this] { wnd.cancel(); });
    // Cancel ends the loop with the same code as Share, so it is the missing startConverting that
    // tells the two apart.
    EXPECT_EQ(wnd.runModal(), ModalResponseStop);
    EXPECT_FALSE(wnd.isVisible());
    EXPECT_EQ(mainWnd.log.count("startConverting"), 0);
}
