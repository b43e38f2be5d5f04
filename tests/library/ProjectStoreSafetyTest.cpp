// What the store does so that no failing disk, interrupted save, damaged file or hostile
// folder loses a project: fault injection at every save step, leftovers of interrupted swaps,
// saves with nothing open, folders that are not what their names say, damaged timelines,
// reserved media names, shared inodes and failed deletes.
#include "StoreTestFixture.h"

#include "foundation/KeyedUnarchiver.h"
#include "foundation/PropertyList.h"

#include <sys/stat.h>

using namespace librarytest;
using Op = FileManager::Operation;

namespace {

// A row of a fault table: the file operations that fail, by kind and path.
struct FaultCase {
    const char* name;
    std::function<bool(Op, const QString&)> fails;
};

class ProjectStoreSafetyTest : public StoreTest {
protected:
    // A saved project of two photos, a clip and a song, opened by a fresh launch so its items
    // live in the project folder; then the first photo is dropped, so the next save renumbers.
    void makeSavedProject()
    {
        launch();
        addPhoto("a.png", 64, 48, Qt::red);
        addPhoto("b.png", 64, 48, Qt::green);
        addClip("clip.mov");
        addSong("song.mp3");
        ASSERT_TRUE(timeline->save());
        launch();
        ASSERT_EQ(timeline->photos.size(), 3u);
        timeline->photos.erase(timeline->photos.begin());
        timeline->edited = true;
        project = openFolder();
        before = snapshot(project);
        mediaBefore = mediaBytes();
    }

    // Bytes of each medium the timeline points at, in timeline order.
    QList<QByteArray> mediaBytes() const
    {
        QList<QByteArray> bytes;
        for (const auto& item : timeline->photos) {
            if (auto image = std::dynamic_pointer_cast<PhotoLineItemImage>(item))
                bytes << readAll(image->strSourceImagePath());
            else if (auto clip = std::dynamic_pointer_cast<PhotoLineItemVideo>(item))
                bytes << readAll(clip->strVideoPath());
        }
        for (const auto& item : timeline->music)
            bytes << readAll(item->audioPath);
        return bytes;
    }

    // A fresh launch lists the project once and opens it whole.
    void expectOneWholeProjectAfterRelaunch(size_t photos)
    {
        launch();
        EXPECT_EQ(store->numberOfProjectInfos(), 1);
        EXPECT_EQ(entries(storeFolder), QStringList{QFileInfo(project).fileName()});
        EXPECT_EQ(timeline->photos.size(), photos);
        QString why;
        EXPECT_TRUE(mediaPresent(*timeline, &why)) << why.toStdString();
    }

    QString project;
    QMap<QString, QByteArray> before;
    QList<QByteArray> mediaBefore;
};

TEST_F(ProjectStoreSafetyTest, AFailureAtAnySaveStepKeepsTheProjectAsItWas)
{
    makeSavedProject();
    const QString temp = store->temporarySaveDirectory();
    const QString backup = store->backupSaveDirectory();
    const FaultCase cases[] = {
        {"temporary folder", [&](Op op, const QString& p) { return op == Op::CreateDirectory && p == temp; }},
        {"media link and copy",
         [&](Op op, const QString& p) { return (op == Op::Link || op == Op::Copy) && p == temp + "/Video1"; }},
        {"song link and copy",
         [&](Op op, const QString& p) { return (op == Op::Link || op == Op::Copy) && p == temp + "/song.mp3"; }},
        {"timeline archive", [&](Op op, const QString& p) { return op == Op::Write && p == temp + "/ProjectData"; }},
        {"header archive", [&](Op op, const QString& p) { return op == Op::Write && p == temp + "/ProjectInfo"; }},
        {"flush", [&](Op op, const QString& p) { return op == Op::Synchronize && p == temp; }},
        {"project to backup",
         [&](Op op, const QString& p) { return op == Op::Exchange || (op == Op::Rename && p == backup); }},
        {"save into place",
         [&, n = std::make_shared<int>(0)](Op op, const QString& p) {
             return op == Op::Exchange || (op == Op::Rename && p == project && (*n)++ == 0);
         }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t alertsBefore = alerts.count();
        {
            FaultInjection faults(c.fails);
            EXPECT_FALSE(timeline->save());
            EXPECT_GT(faults.injected(), 0);
        }
        EXPECT_EQ(snapshot(project), before);
        EXPECT_EQ(mediaBytes(), mediaBefore);
        EXPECT_TRUE(timeline->edited);
        EXPECT_EQ(alerts.count(), alertsBefore + 1);
        EXPECT_EQ(alerts.last().title, "The project could not be saved.");
        EXPECT_FALSE(QFileInfo::exists(temp));
        EXPECT_FALSE(QFileInfo::exists(backup));
        EXPECT_EQ(g_ProjectPath(), project);
        // A relaunch lists the project once, as it was; then the same change is made again.
        expectOneWholeProjectAfterRelaunch(3);
        timeline->photos.erase(timeline->photos.begin());
        timeline->edited = true;
        EXPECT_EQ(mediaBytes(), mediaBefore);
    }
    // Nothing left over stands in the way of the next save.
    ASSERT_TRUE(timeline->save());
    EXPECT_EQ(mediaBytes(), mediaBefore);
    expectOneWholeProjectAfterRelaunch(2);
}

TEST_F(ProjectStoreSafetyTest, SwapFailingHalfWayLeavesAWholeProjectForTheNextLaunch)
{
    makeSavedProject();
    {
        // Neither the save nor the old state can be renamed into place: the project folder is gone.
        FaultInjection faults(
            [&](Op op, const QString& p) { return op == Op::Exchange || (op == Op::Rename && p == project); });
        EXPECT_FALSE(timeline->save());
    }
    EXPECT_FALSE(QFileInfo::exists(project));
    expectOneWholeProjectAfterRelaunch(2);
}

TEST_F(ProjectStoreSafetyTest, FailuresAfterTheSwapAreNoFailureOfTheSave)
{
    makeSavedProject();
    const QString temp = store->temporarySaveDirectory();
    const QString backup = store->backupSaveDirectory();
    const FaultCase cases[] = {
        {"no exchange", [](Op op, const QString&) { return op == Op::Exchange; }},
        {"old copy stays", [&](Op op, const QString& p) { return op == Op::Remove && p == temp; }},
        {"backup stays",
         [&](Op op, const QString& p) { return op == Op::Exchange || (op == Op::Remove && p == backup); }},
        {"store folder flush", [&](Op op, const QString& p) { return op == Op::Synchronize && p == storeFolder; }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        timeline->edited = true;
        {
            FaultInjection faults(c.fails);
            EXPECT_TRUE(timeline->save());
        }
        EXPECT_EQ(mediaBytes(), mediaBefore);
        EXPECT_EQ(entries(project), (QStringList{"ProjectData", "ProjectInfo", "SourceImage1", "Video1", "song.mp3"}));
    }
    EXPECT_TRUE(alerts.records().empty());
    expectOneWholeProjectAfterRelaunch(2);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_FALSE(QFileInfo::exists(backup));
}

TEST_F(ProjectStoreSafetyTest, LeftoversOfAnInterruptedSwapAreRecoveredOrRemovedNeverListed)
{
    makeSavedProject();
    const QString temp = store->temporarySaveDirectory();
    const QString backup = store->backupSaveDirectory();
    const QString name = QFileInfo(project).fileName();
    struct Case {
        const char* name;
        std::function<void()> leave;
        QString expectName; // the project name the relaunch shows
    };
    auto copyProject = [&](const QString& to, const QString& projectName) {
        ASSERT_TRUE(FileManager::copyItem(project, to));
        auto header = KeyedUnarchiver::unarchiveRootObjectWithFile<ProjectInfoItem>(to + "/ProjectInfo");
        header->setStrProjectName(projectName);
        ASSERT_TRUE(KeyedArchiver::archiveRootObject(header, to + "/ProjectInfo"));
    };
    const Case cases[] = {
        // Killed while filling the temporary folder: the project stands, the leftover goes.
        {"stale temporary folder",
         [&] {
             QDir().mkpath(temp);
             writeFile(temp + "/SourceImage9", "stale");
         },
         "New Project"},
        {"complete temporary folder beside the project", [&] { copyProject(temp, "newer"); }, "New Project"},
        {"backup beside the project", [&] { copyProject(backup, "older"); }, "New Project"},
        // Killed between the two renames: the temporary folder is the newest whole state.
        {"temporary folder and backup, no project",
         [&] {
             copyProject(temp, "newer");
             copyProject(backup, "older");
             FileManager::removeItem(project);
         },
         "newer"},
        {"backup alone",
         [&] {
             copyProject(backup, "older");
             FileManager::removeItem(project);
         },
         "older"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        launch();
        EXPECT_EQ(entries(storeFolder), QStringList{name});
        ASSERT_EQ(store->numberOfProjectInfos(), 1);
        EXPECT_EQ(store->oCurrentProjectInfoItem()->strProjectName(), c.expectName);
        QString why;
        EXPECT_TRUE(mediaPresent(*timeline, &why)) << why.toStdString();
        // Put the project back as it was for the next case.
        ProjectInfoItemPtr header = store->oCurrentProjectInfoItem();
        header->setStrProjectName("New Project");
        store->updateCurrentProject();
    }
}

TEST_F(ProjectStoreSafetyTest, EverySaveStartsInAnEmptyTemporaryFolder)
{
    makeSavedProject();
    const QString temp = store->temporarySaveDirectory();
    QDir().mkpath(temp);
    writeFile(temp + "/SourceImage7", "stale");
    ASSERT_TRUE(timeline->save());
    EXPECT_EQ(entries(project), (QStringList{"ProjectData", "ProjectInfo", "SourceImage1", "Video1", "song.mp3"}));
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST_F(ProjectStoreSafetyTest, SaveWithNoOpenProjectWritesNothing)
{
    makeSavedProject();
    // A create whose folder cannot be made leaves no project open; g_ProjectPath still names
    // the old project.
    advance(5);
    {
        FaultInjection faults([](Op op, const QString&) { return op == Op::CreateDirectory; });
        store->createProject();
    }
    ASSERT_FALSE(store->oCurrentProjectInfoItem());
    EXPECT_EQ(store->numberOfProjectInfos(), 1);
    timeline->photos.clear();
    addPhoto("intruder.png");
    EXPECT_FALSE(store->saveProjectFrom(*timeline));
    QVariantMap empty;
    EXPECT_FALSE(store->saveProject(empty));
    EXPECT_FALSE(store->postSaveProject());
    EXPECT_EQ(snapshot(project), before);
    EXPECT_EQ(entries(storeFolder), QStringList{QFileInfo(project).fileName()});
}

TEST_F(ProjectStoreSafetyTest, FoldersThatAreNotWhatTheirNamesSayAreNotListedAndLeftAlone)
{
    launch();
    addPhoto("a.png");
    ASSERT_TRUE(timeline->save());
    const QString original = openFolder();
    const QString date = QFileInfo(original).fileName();
    const auto originalFiles = snapshot(original);

    // A copy made in the file manager carries the original's date.
    FileManager::copyItem(original, storeFolder + "/" + date + " copy");
    FileManager::copyItem(original, storeFolder + "/2025-01-01 00:00:00");
    writeProjectFolder(storeFolder, "2025-02-02 00:00:00", "", "2025-02-02 00:00:00", "empty date");
    writeProjectFolder(storeFolder, "2025-03-03 00:00:00", "../2025-03-03 00:00:00", "2025-03-03 00:00:00", "escape");
    writeProjectFolder(storeFolder, "2025-04-04 00:00:00", "/", "2025-04-04 00:00:00", "root");
    QDir().mkpath(storeFolder + "/2025-05-05 00:00:00");
    writeFile(storeFolder + "/2025-05-05 00:00:00/ProjectInfo", "not an archive");
    const auto storeFiles = snapshot(storeFolder);

    launch();
    ASSERT_EQ(store->numberOfProjectInfos(), 1);
    EXPECT_EQ(store->projectInfoOfIndex(0)->strProjectCreationDate(), date);
    // Deleting the one listed project removes its folder only.
    advance(2);
    store->willDeleteProjectItem(store->projectInfoOfIndex(0));
    auto left = snapshot(storeFolder);
    for (auto it = storeFiles.begin(); it != storeFiles.end(); ++it) {
        if (!it.key().startsWith(date + "/")) {
            EXPECT_EQ(left.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo::exists(storeFolder + "/" + date + " copy/SourceImage1"));
    EXPECT_EQ(snapshot(storeFolder + "/" + date + " copy"), originalFiles);
}

TEST_F(ProjectStoreSafetyTest, DamagedTimelineIsNeverOpenedForEditing)
{
    writeProjectFolder(storeFolder, "2026-01-01 10:00:00", "2026-01-01 10:00:00", "2026-01-01 10:00:00", "Good");
    const QString damaged = writeProjectFolder(storeFolder, "2026-01-02 10:00:00", "2026-01-02 10:00:00",
                                               "2026-02-01 10:00:00", "Damaged");
    writeFile(damaged + "/ProjectData.new", "bplist00 garbage");
    ASSERT_TRUE(FileManager::removeItem(damaged + "/ProjectData"));
    ASSERT_TRUE(FileManager::renameItem(damaged + "/ProjectData.new", damaged + "/ProjectData"));
    const auto damagedFiles = snapshot(damaged);

    launch();
    ASSERT_TRUE(store->oCurrentProjectInfoItem());
    EXPECT_EQ(store->oCurrentProjectInfoItem()->strProjectName(), "Good");
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "The project \u201cDamaged\u201d could not be opened.");
    EXPECT_EQ(store->numberOfProjectInfos(), 2);

    // Asking for it from the browser leaves the open project open.
    timeline->log.clear();
    store->willOpenProjectItem(store->projectInfoOfIndex(0));
    EXPECT_EQ(store->oCurrentProjectInfoItem()->strProjectName(), "Good");
    EXPECT_TRUE(timeline->log.calls().isEmpty());
    timeline->edited = true;
    ASSERT_TRUE(timeline->save());
    EXPECT_EQ(snapshot(damaged), damagedFiles);

    // With only the damaged one left, a new project is made and opened.
    store->willDeleteProjectItem(store->projectInfoOfIndex(1));
    ASSERT_TRUE(store->oCurrentProjectInfoItem());
    EXPECT_EQ(store->oCurrentProjectInfoItem()->strProjectName(), "New Project");
    EXPECT_EQ(snapshot(damaged), damagedFiles);
}

TEST_F(ProjectStoreSafetyTest, MissingTimelineOpensAsAnEmptyTimeline)
{
    const QString folder = writeProjectFolder(storeFolder, "2026-01-01 10:00:00", "2026-01-01 10:00:00",
                                              "2026-01-01 10:00:00", "Bare");
    FileManager::removeItem(folder + "/ProjectData");
    launch();
    EXPECT_EQ(store->oCurrentProjectInfoItem()->strProjectName(), "Bare");
    EXPECT_EQ(timeline->log.calls(), QStringList{"willOpenProjectWith(none)"});
    EXPECT_TRUE(alerts.records().empty());
}

TEST_F(ProjectStoreSafetyTest, MediumTakingAReservedNameFailsTheSave)
{
    makeSavedProject();
    timeline->music[0]->forcedName = "ProjectInfo";
    EXPECT_FALSE(timeline->save());
    EXPECT_EQ(snapshot(project), before);
    // Audio named like the archives is numbered instead.
    timeline->music[0]->forcedName.clear();
    const QString song = QDir(mediaFolder).filePath("ProjectData");
    writeFile(song, "a song called ProjectData");
    timeline->music.push_back(std::make_shared<TestAudioItem>(song));
    ASSERT_TRUE(timeline->save());
    EXPECT_EQ(readAll(project + "/ProjectData_1."), "a song called ProjectData");
}

TEST_F(ProjectStoreSafetyTest, FilesSharingAnInodeWithTheProjectAreNeverWrittenThrough)
{
    makeSavedProject();
    // The user's own file shares inodes with the project's header and a medium.
    const QString outsideInfo = dir.filePath("outside-info");
    const QString outsideMedia = dir.filePath("outside-media");
    ASSERT_TRUE(FileManager::linkItem(project + "/ProjectInfo", outsideInfo));
    ASSERT_TRUE(FileManager::linkItem(project + "/SourceImage1", outsideMedia));
    const QByteArray info = readAll(outsideInfo);
    const QByteArray media = readAll(outsideMedia);
    ASSERT_TRUE(timeline->save());
    store->oCurrentProjectInfoItem()->setStrProjectName("Renamed");
    ASSERT_TRUE(store->updateCurrentProject());
    EXPECT_EQ(readAll(outsideInfo), info);
    EXPECT_EQ(readAll(outsideMedia), media);
}

TEST_F(ProjectStoreSafetyTest, FailedDeleteKeepsTheHeaderAndReloadsTheBrowser)
{
    launch();
    advance(2);
    store->createProject();
    const auto closed = store->projectInfoOfIndex(1);
    browser->log.clear();
    {
        FaultInjection faults([](Op op, const QString&) { return op == Op::Rename; });
        store->willDeleteProjectItem(closed);
    }
    EXPECT_EQ(store->numberOfProjectInfos(), 2);
    EXPECT_EQ(store->projectInfoOfIndex(1), closed);
    EXPECT_TRUE(browser->log.calls().contains("reload(still)"));
    EXPECT_TRUE(QFileInfo::exists(store->projectFolderOf(*closed) + "/ProjectInfo"));
}

} // namespace
