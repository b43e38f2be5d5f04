// The project browser over a real store: rows of 86 points hanging from the top, the slide-in
// of a new project, the chosen and applied looks through launch, create and delete, and the
// media panel's tabs.
#include "StoreTestFixture.h"

#include "appkit/ScrollView.h"
#include "foundation/NotificationCenter.h"
#include "foundation/KeyedUnarchiver.h"
#include "library/ProjectInfoSetViewController.h"
#include "library/ProjectTextField.h"
#include "library/TopItemBackView.h"
#include "library/LibraryArtwork.h"
#include "library/UniversalMediaViewController.h"

#include <QAbstractButton>
#include <QTest>

using namespace librarytest;

namespace {

// Each test calls start() or startWithTwoProjects() first, because browserController is null until
// then. It is a plain pointer obtained from the panel, so it must not be used once the panel is
// gone. Tests then drive the store or the tiles and read the result back through tiles(), the
// applied and chosen looks, and the row frames.
class ProjectBrowserTest : public StoreTest {
protected:
    // The delegate is set before the project folder is handed over, because that last call lists
    // the projects and opens one, and the test timeline has to receive the opening. Folders a test
    // wants listed must therefore be written before start(). A failed ASSERT here leaves only this
    // helper, not the test that called it.
    void start()
    {
        panel = std::make_unique<UniversalMediaViewController>();
        ASSERT_TRUE(panel->loadError().isEmpty()) << panel->loadError().toStdString();
        panel->view()->show();
        browserController = panel->vCtrlProjectInfoBrowserController();
        ASSERT_TRUE(browserController->loadError().isEmpty()) << browserController->loadError().toStdString();
        panelTimeline = std::make_unique<TestTimeline>(panel->projectStore());
        panel->projectStore().setODelegate(panelTimeline.get());
        panel->updateRecordAudioDirectory(dir.filePath("RecordAudio"));
        panel->updateRecordVideoDirecotry(dir.filePath("RecordVideo"));
        panel->updateProjectInfoDirecotry(storeFolder);
    }
    // A launch, then a second project made and slid into place.
    void startWithTwoProjects()
    {
        start();
        // A project is identified by its creation date to the second, so the date has to move on
        // before each create or two projects would share one.
        advance(2);
        // Afterwards tiles()[0] is the new, open project and tiles()[1] the closed one from the
        // launch.
        projects().createProject();
        finishAnimation();
    }
    ProjectStore& projects() { return panel->projectStore(); }
    double scrollHeight() { return browserController->sclProjectInfoViews()->bounds().size.height; }
    // Ys are in tile order, top row first. The origin is at the bottom, so they fall by 86 from
    // row to row.
    QList<double> tileYs()
    {
        QList<double> ys;
        for (auto* tile : browserController->tiles())
            ys << tile->view()->frame().origin.y;
        return ys;
    }
    // The duration is in seconds and the wait in milliseconds: 0.3 gives 300 + 150 = 450. The
    // extra 150 leaves room for a late last step. qWait keeps the event loop running, which a
    // plain sleep would not.
    void finishAnimation() { QTest::qWait(int(browserController->dAnimationDuration() * 1000) + 150); }

    std::unique_ptr<UniversalMediaViewController> panel;
    ProjectInfoSetViewController* browserController = nullptr;
    std::unique_ptr<TestTimeline> panelTimeline;
};

TEST_F(ProjectBrowserTest, FirstLaunchTileIsChosenAndAppliedAndFillsTheTopRow)
{
    start();
    ASSERT_EQ(browserController->tiles().size(), 1);
    auto* tile = browserController->tiles()[0];
    EXPECT_TRUE(tile->isChoosen());
    EXPECT_TRUE(tile->isApplied());
    // With y growing upwards, the top row starts one row height below the upper edge.
    EXPECT_EQ(tile->view()->frame(),
              makeRect(0, scrollHeight() - 86, browserController->sclProjectInfoViews()->bounds().size.width, 86));
    // A single row is shorter than the visible area, so the document view is stretched to it.
    // Otherwise the row could not hang from the top.
    EXPECT_EQ(browserController->vInfoDocumentView()->frame().size.height, scrollHeight());
    EXPECT_EQ(tile->edtInfoName()->text(), "New Project");
    EXPECT_EQ(tile->tldInfoLength()->text(), "00:00:00");
    EXPECT_EQ(tile->tldInfoSize()->text(), "1280x720");
    // One tile never animates.
    browserController->reloadProjectInfosWithAnimation(true);
    EXPECT_FALSE(browserController->oViewsAnimation());
}

TEST_F(ProjectBrowserTest, LaunchWithProjectsAppliesTheOpenOneAndChoosesItWhenTheTabShows)
{
    // "Old" has the earlier creation date but the later modification date, 1 February against 5
    // January. The list is ordered by creation, so "New" comes first, while the project opened at
    // launch is the one modified last, so tiles[1] is applied.
    writeProjectFolder(storeFolder, "2026-01-01 10:00:00", "2026-01-01 10:00:00", "2026-02-01 09:00:00", "Old");
    writeProjectFolder(storeFolder, "2026-01-02 10:00:00", "2026-01-02 10:00:00", "2026-01-05 09:00:00", "New");
    start();
    const auto tiles = browserController->tiles();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0]->edtInfoName()->text(), "New");
    EXPECT_TRUE(tiles[1]->isApplied());
    // Launching applies a look but chooses nothing here. The choice is made when projectChoose()
    // shows the tab, and it falls on the applied tile.
    EXPECT_FALSE(browserController->isAnyProjectInfoChoosen());
    panel->projectChoose();
    EXPECT_TRUE(tiles[1]->isChoosen());
    EXPECT_EQ(browserController->oCurrentViewController(), tiles[1]);
}

TEST_F(ProjectBrowserTest, RowsHangFromTheTopAndScrollWhenTheyOverflow)
{
    start();
    // One project from the launch and six more make seven rows, 7 * 86 = 602 points.
    for (int i = 0; i < 6; ++i) {
        advance(2);
        projects().createProject();
    }
    finishAnimation();
    // The document is as high as its rows or as the visible area, whichever is greater. At exactly
    // 602 the top row sits at 516 and the last one at 0.
    const double H = std::max(7 * 86.0, scrollHeight());
    EXPECT_EQ(browserController->vInfoDocumentView()->frame().size.height, H);
    const QList<double> ys = tileYs();
    ASSERT_EQ(ys.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ys[i], H - (i + 1) * 86) << i;
}

TEST_F(ProjectBrowserTest, NewProjectSlidesInFromAboveAndKeepsTheChoice)
{
    startWithTwoProjects();
    // Held as a pointer and compared again after the create, so the test also shows that the
    // existing tile object survives the insertion.
    auto* chosenBefore = browserController->oCurrentViewController();
    ASSERT_TRUE(chosenBefore);
    advance(2);
    projects().createProject();

    // Read straight after the create, with no event loop in between, while the animation still
    // exists. It is gone once finishAnimation() returns.
    ViewAnimation* animation = browserController->oViewsAnimation();
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->duration(), 0.3);
    // Three rows need 258 points. In a visible area 400 high, H is 400 and the rows end at 314,
    // 228 and 142.
    const double H = std::max(3 * 86.0, scrollHeight());
    const auto tiles = browserController->tiles();
    ASSERT_EQ(tiles.size(), 3);
    // The entries cover views by pointer, so the new tile's entry is picked out by its view.
    for (const auto& entry : animation->entries())
        if (entry.view == tiles[0]->view()) {
            EXPECT_GE(entry.startFrame.origin.y, H - 86) << "starts above the top row";
            EXPECT_EQ(entry.endFrame.origin.y, H - 86);
        }
    finishAnimation();
    EXPECT_FALSE(browserController->oViewsAnimation());
    EXPECT_EQ(tileYs(), (QList<double>{H - 86, H - 172, H - 258}));
    EXPECT_EQ(browserController->oCurrentViewController(), chosenBefore);
    EXPECT_TRUE(chosenBefore->isChoosen());
    // Applied marks the open project and chosen marks the selection. Creating opens the new
    // project but leaves the selection where it was, so the two looks part here.
    EXPECT_TRUE(tiles[0]->isApplied());
    EXPECT_FALSE(tiles[0]->isChoosen());
}

TEST_F(ProjectBrowserTest, DeletingAnimatesOnlyWithTilesLeftAndChoosesTheAppliedTile)
{
    startWithTwoProjects();
    auto* openTile = browserController->tiles()[0];
    auto* closedTile = browserController->tiles()[1];
    // chooseProjectInfoFrom() sets the controller's current tile, and the looks are set on the
    // tiles separately. All three calls are needed for a consistent state with the closed tile
    // chosen.
    browserController->chooseProjectInfoFrom(closedTile);
    closedTile->getChoosen();
    openTile->loseChoosen();

    browserController->deleteProjectInfoFrom(closedTile);
    EXPECT_TRUE(browserController->oViewsAnimation());
    EXPECT_EQ(projects().numberOfProjectInfos(), 1);
    // The chosen tile was the one deleted, so the choice moves to the applied tile.
    EXPECT_EQ(browserController->oCurrentViewController(), openTile);
    EXPECT_TRUE(openTile->isChoosen());
    finishAnimation();

    // The only tile: its deletion makes a new project, and nothing animates.
    advance(2);
    browserController->deleteProjectInfoFrom(openTile);
    EXPECT_FALSE(browserController->oViewsAnimation());
    ASSERT_EQ(browserController->tiles().size(), 1);
    EXPECT_TRUE(browserController->tiles()[0]->isApplied());
}

TEST_F(ProjectBrowserTest, FailedDeleteBringsTheTileBack)
{
    startWithTwoProjects();
    auto* closedTile = browserController->tiles()[1];
    // Taken before the delete, as the identity to look for afterwards.
    const QString date = closedTile->oProjectInfo()->strProjectCreationDate();
    {
        // The faults last only for this block, so the second delete below can succeed.
        FaultInjection faults(
            [](FileManager::Operation op, const QString&) { return op == FileManager::Operation::Rename; });
        browserController->deleteProjectInfoFrom(closedTile);
    }
    ASSERT_EQ(browserController->tiles().size(), 2);
    // The tile is fetched from the list again, because a failed delete reloads the browser and
    // closedTile may no longer be the one shown.
    EXPECT_EQ(browserController->tiles()[1]->oProjectInfo()->strProjectCreationDate(), date);
    // The next delete takes the project its tile shows.
    browserController->deleteProjectInfoFrom(browserController->tiles()[1]);
    // The project folder is named after the creation date.
    EXPECT_FALSE(QFileInfo::exists(QDir(storeFolder).filePath(date)));
    EXPECT_EQ(projects().numberOfProjectInfos(), 1);
}

TEST_F(ProjectBrowserTest, OpenActionOpensOnlyAChosenClosedProject)
{
    startWithTwoProjects();
    auto* openTile = browserController->tiles()[0];
    auto* closedTile = browserController->tiles()[1];
    // Drops the calls made by the launch and the create, so that only those caused by
    // openProject() are counted.
    panelTimeline->log.clear();
    for (auto* tile : browserController->tiles())
        tile->loseChoosen();
    // Two cases must stay silent: nothing chosen, then the chosen project being the one already
    // open.
    browserController->openProject();
    browserController->chooseProjectInfoFrom(openTile);
    openTile->getChoosen();
    browserController->openProject();
    EXPECT_TRUE(panelTimeline->log.calls().isEmpty());

    // Unlike chooseProjectInfoFrom() above, this goes through the tile, which also sets the looks.
    closedTile->chooseProjectInfoView();
    browserController->openProject();
    // The old project is closed before the new one is opened, and the new one arrives with its
    // saved timeline.
    EXPECT_EQ(panelTimeline->log.calls(), (QStringList{"willCloseProject", "willOpenProjectWith(dictionary)"}));
    EXPECT_TRUE(closedTile->isApplied());
    EXPECT_FALSE(openTile->isApplied());
    EXPECT_FALSE(openTile->isChoosen());
}

TEST_F(ProjectBrowserTest, RenameInTheTileReachesTheStore)
{
    startWithTwoProjects();
    auto* closedTile = browserController->tiles()[1];
    closedTile->chooseProjectInfoView();
    QTest::mouseClick(closedTile->edtInfoName(), Qt::LeftButton, {}, QPoint(3, 3));
    // With everything selected, the typed text replaces the old name instead of being added to it.
    // Return then commits it.
    closedTile->edtInfoName()->selectAll();
    QTest::keyClicks(closedTile->edtInfoName(), "Trip");
    QTest::keyClick(closedTile->edtInfoName(), Qt::Key_Return);
    const QString folder = projects().projectFolderOf(*closedTile->oProjectInfo());
    // Read from the file, not from the tile's header, to prove that the name of a project that is
    // not open was written to disk.
    auto header = KeyedUnarchiver::unarchiveRootObjectWithFile<ProjectInfoItem>(folder + "/ProjectInfo");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->strProjectName(), "Trip");
}

TEST_F(ProjectBrowserTest, NewProjectButtonPostsTheRequest)
{
    start();
    int posted = 0;
    const void* sender = nullptr;
    // The null sender filter accepts posts from any object, so the check on sender below really
    // tests who posted.
    NotificationToken token = NotificationCenter::defaultCenter().addObserver(
        kNotificationNewProject, nullptr, [&](const Notification& n) { ++posted, sender = n.object; });
    browserController->outlet<QAbstractButton>("btnNewProject")->click();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(sender, static_cast<const void*>(browserController));
}

TEST_F(ProjectBrowserTest, MediaPanelStartsOnTheMediaTabAndSwitchesByHeaders)
{
    start();
    EXPECT_EQ(panel->enumMediaBrowserType(), 0);
    for (int tab = 0; tab < 4; ++tab) {
        ASSERT_TRUE(panel->headerBack(tab));
        EXPECT_EQ(panel->headerBack(tab)->isChoose_(), tab == 0) << tab;
        EXPECT_EQ(panel->headerButton(tab)->property("imageName").toString(),
                  UniversalMediaViewController::headerImageName(tab, tab == 0));
        EXPECT_EQ(panel->headerLabel(tab)->palette().color(QPalette::WindowText),
                  tab == 0 ? UniversalMediaViewController::chosenLabelColor()
                           : UniversalMediaViewController::plainLabelColor());
        EXPECT_EQ(panel->contentViewOfTab(tab)->isVisible(), tab == 0) << tab;
    }
    EXPECT_EQ(UniversalMediaViewController::headerImageName(0, true), "TopMedia2.png");
    EXPECT_EQ(UniversalMediaViewController::headerImageName(3, false), "TopProject.png");
    // Every header has its picture, chosen or not, and the two looks differ.
    for (int tab = 0; tab < 4; ++tab) {
        const QImage plain = LibraryArtwork::imageNamed(UniversalMediaViewController::headerImageName(tab, false));
        const QImage chosen = LibraryArtwork::imageNamed(UniversalMediaViewController::headerImageName(tab, true));
        EXPECT_FALSE(plain.isNull()) << tab;
        EXPECT_FALSE(chosen.isNull()) << tab;
        EXPECT_NE(plain, chosen) << tab;
    }

    // The valid tabs are 0 to 3. The values just outside on either side are ignored and the
    // current tab stays.
    for (int bad : {4, -1}) {
        panel->switchToMediaBrowserType(bad);
        EXPECT_EQ(panel->enumMediaBrowserType(), 0);
    }
    panel->headerButton(2)->click();
    EXPECT_EQ(panel->enumMediaBrowserType(), 2);
    EXPECT_TRUE(panel->contentViewOfTab(2)->isVisible());
    EXPECT_FALSE(panel->contentViewOfTab(0)->isVisible());

    // Showing the projects tab reloads the list; clicking its header again does not.
    panel->projectChoose();
    auto* tile = browserController->tiles()[0];
    EXPECT_TRUE(tile->isChoosen());
    // Taking the look away by hand leaves a mark: a reload would choose the tile again, so its
    // absence after the second projectChoose() shows that nothing was reloaded.
    tile->loseChoosen();
    panel->projectChoose();
    EXPECT_FALSE(tile->isChoosen());

    panel->endDisplaying();
    EXPECT_FALSE(panel->view()->isVisible());
    panel->startDisplaying();
    EXPECT_TRUE(panel->view()->isVisible());
}

TEST_F(ProjectBrowserTest, PanelFilesRecordingsIntoItsFolders)
{
    start();
    // Only the video folder is created. The audio folder has a path but does not exist, which the
    // failing audio call below relies on.
    QDir().mkpath(panel->strRecordVideoDirectory());
    const QString recording = dir.filePath("Camera.mov");
    writeFile(recording, "camera");
    EXPECT_TRUE(panel->loadReocrdVideo(recording));
    EXPECT_EQ(readAll(QDir(panel->strRecordVideoDirectory()).filePath("Camera.mov")), "camera");
    EXPECT_FALSE(panel->loadReocrdAudio(recording)) << "its folder does not exist";

    // The tabs hold the browsers: the video tab lists what was filed, as videos.
    RecordMediaViewController* videos = panel->vCtrlRecordVideoBrowserController();
    EXPECT_EQ(panel->contentViewOfTab(2), videos->view());
    EXPECT_TRUE(videos->bIsVideoRecordDirecotry());
    // The filed recording is listed without the tab having been switched to.
    ASSERT_EQ(videos->mtAryRecordBrowserItems().size(), 1u);
    EXPECT_EQ(videos->strRecordDirectoryPath(), panel->strRecordVideoDirectory());
    EXPECT_FALSE(panel->vCtrlRecordAudioBrowserController()->bIsVideoRecordDirecotry());
    EXPECT_EQ(panel->contentViewOfTab(0), panel->vCtrlMediaBrowserController()->view());
}

} // namespace
