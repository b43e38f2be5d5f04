// The project store's life cycle: first launch, listing and the project opened at launch, the
// create guard, saves and their media, open, delete, rename and the filing of recordings.
#include "StoreTestFixture.h"

#include <QRegularExpression>
#include <sys/stat.h>

using namespace librarytest;

namespace {

ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

using ProjectStoreTest = StoreTest;

TEST_F(ProjectStoreTest, FirstLaunchCreatesOpensAndWritesNewProject)
{
    launch();
    const QStringList folders = entries(storeFolder);
    ASSERT_EQ(folders.size(), 1);
    // The folder is named after the creation date, down to the second, so two projects can't share
    // one second.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(folders[0]).hasMatch());
    EXPECT_EQ(entries(QDir(storeFolder).filePath(folders[0])), (QStringList{"ProjectData", "ProjectInfo"}));
    // With nothing on disk the timeline is first asked to open without a dictionary, and hears of
    // the new project after that.
    EXPECT_EQ(timeline->log.calls(), (QStringList{"willOpenProjectWith(none)", "didCreateProject"}));

    const auto header = store->oCurrentProjectInfoItem();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->strProjectCreationDate(), folders[0]);
    EXPECT_EQ(g_ProjectPath(), QDir(storeFolder).filePath(folders[0]));
    EXPECT_EQ(browser->applied, QStringList{folders[0]});

    // What a later launch reads back from the files.
    launch();
    // Must stop here on failure, as the lines below use the header. A count of 1 also shows that
    // the second launch made no project of its own.
    ASSERT_EQ(store->numberOfProjectInfos(), 1);
    const auto read = store->oCurrentProjectInfoItem();
    EXPECT_EQ(read->strProjectName(), "New Project");
    EXPECT_EQ(read->iProjectLength(), 0);
    EXPECT_EQ(read->szProjectResolution(), makeSize(1280, 720));
    EXPECT_EQ(read->dSlideZoomValue(), 1.0);
    EXPECT_FALSE(read->bKeepStandardRatio());
    EXPECT_EQ(read->strProjectModificationDate(), read->strProjectCreationDate());
    // The log holds this launch's calls alone. The header now comes from disk, so the open carries
    // a dictionary and no creation is reported.
    EXPECT_EQ(timeline->log.calls(), QStringList{"willOpenProjectWith(dictionary)"});
}

// A and C share the latest modification, 1 February, so the tie goes to A, created on 1 January
// against C's 3 January. The list ignores modification and runs by creation: C, B, A.
TEST_F(ProjectStoreTest, ListsNewestCreationFirstAndOpensLastModifiedEarlierCreatedOnTies)
{
    writeProjectFolder(storeFolder, "2026-01-01 10:00:00", "2026-01-01 10:00:00", "2026-02-01 09:00:00", "A");
    writeProjectFolder(storeFolder, "2026-01-03 10:00:00", "2026-01-03 10:00:00", "2026-02-01 09:00:00", "C");
    writeProjectFolder(storeFolder, "2026-01-02 10:00:00", "2026-01-02 10:00:00", "2026-01-05 09:00:00", "B");
    // Neither a plain file nor a folder without a header may appear in the list or stop the
    // launch.
    writeFile(QDir(storeFolder).filePath("notes.txt"), "a plain file");
    QDir(storeFolder).mkdir("2026-01-04 10:00:00"); // no header

    launch();
    QStringList names;
    for (const auto& header : store->mtAryProjectInfos())
        names << header->strProjectName();
    EXPECT_EQ(names, (QStringList{"C", "B", "A"}));
    EXPECT_EQ(store->oCurrentProjectInfoItem()->strProjectName(), "A");
    // Listing existing projects reloads without animation; creating one reloads with it.
    EXPECT_EQ(browser->log.calls(), QStringList{"reload(still)"});
    EXPECT_EQ(browser->applied, QStringList{"2026-01-01 10:00:00"});
}

// Times count from launch. The create at 5 s succeeds and the one at 5.5 s is refused. The one at
// 6.3 s is refused too, though 1.3 s after the last success, because a refused request also
// restarts the wait. At 7.3 s a full second has passed since the last request, which is enough.
TEST_F(ProjectStoreTest, CreateRequestsWithinOneSecondOfThePreviousAreIgnored)
{
    launch();
    ASSERT_EQ(store->numberOfProjectInfos(), 1);
    advance(5);
    store->createProject();
    ASSERT_EQ(store->numberOfProjectInfos(), 2);
    advance(0.5);
    store->createProject();
    advance(0.8);
    store->createProject();
    EXPECT_EQ(store->numberOfProjectInfos(), 2);
    advance(1.0);
    store->createProject();
    ASSERT_EQ(store->numberOfProjectInfos(), 3);
    // Newest creation comes first, so the project just made sits at index 0 and is the open one.
    EXPECT_EQ(store->projectInfoOfIndex(0), store->oCurrentProjectInfoItem());
    EXPECT_EQ(store->projectInfoOfIndex(0)->strProjectCreationDate(), ProjectInfoItem::dateString(now));
    EXPECT_EQ(entries(storeFolder).size(), 3);
    EXPECT_EQ(browser->log.count("reload(animated)"), 3); // the first launch's project too
}

TEST_F(ProjectStoreTest, CreateInATakenSecondStepsTheDateForward)
{
    launch();
    const QString first = store->oCurrentProjectInfoItem()->strProjectCreationDate();
    // Moves the guard's clock alone: the create is allowed, but its date is the one the first
    // project already uses.
    clock.advance(2); // the wall clock stands still (or was set back)
    store->createProject();
    ASSERT_EQ(store->numberOfProjectInfos(), 2);
    const QString second = store->oCurrentProjectInfoItem()->strProjectCreationDate();
    // The date moves on by one second, which keeps the folder name unique and the new project
    // sorted as the newer.
    EXPECT_EQ(second, ProjectInfoItem::dateString(now.addSecs(1)));
    EXPECT_EQ(entries(storeFolder), (QStringList{first, second}));
}

TEST_F(ProjectStoreTest, SaveRoundTripKeepsExactlyTheMediaInUseHardLinked)
{
    launch();
    // This photo has no separate small version, so the save below writes SourceImage1 without a
    // SmallImage1.
    const auto small = addPhoto("small.png");
    const QString bigPath = writePhoto(QDir(mediaFolder).filePath("big.jpg"), 1200, 800, Qt::blue);
    const QString bigSmall = writePhoto(QDir(mediaFolder).filePath("big_small.jpg"), 600, 400, Qt::blue);
    timeline->photos.push_back(PhotoLineItem::itemWithSourceImagePath(bigPath, bigSmall));
    addClip("clip.mov");
    addSong("song.mp3");
    ASSERT_TRUE(timeline->save());

    const QString folder = openFolder();
    // Images are numbered by their place among the photos, and a small image takes its source's
    // number. The clip starts at Video1 although it is third in the list, while the song keeps its
    // own file name.
    EXPECT_EQ(entries(folder), (QStringList{"ProjectData", "ProjectInfo", "SmallImage2", "SourceImage1", "SourceImage2",
                                            "Video1", "song.mp3"}));
    EXPECT_FALSE(QFileInfo::exists(store->temporarySaveDirectory()));
    EXPECT_EQ(inode(QDir(folder).filePath("SourceImage1")), inode(small->strSourceImagePath()));
    EXPECT_EQ(inode(QDir(folder).filePath("SourceImage2")), inode(bigPath));
    EXPECT_EQ(inode(QDir(folder).filePath("song.mp3")), inode(QDir(mediaFolder).filePath("song.mp3")));
    // The path must name the final folder, not the temporary one the save worked in.
    EXPECT_EQ(g_ProjectPath(), folder);
    EXPECT_EQ(store->oCurrentProjectInfoItem()->iProjectLength(), 15);

    // A fresh launch opens it whole, the items pointing into the project folder.
    launch();
    // Two photos and the clip share one list, hence three; the song is held apart.
    ASSERT_EQ(timeline->photos.size(), 3u);
    ASSERT_EQ(timeline->music.size(), 1u);
    QString why;
    EXPECT_TRUE(mediaPresent(*timeline, &why)) << why.toStdString();
    EXPECT_EQ(QFileInfo(timeline->music[0]->audioPath).absolutePath(), folder);
    EXPECT_EQ(store->oCurrentProjectInfoItem()->iProjectLength(), 15);

    // Dropping the first photo renumbers the rest; the file no longer used goes with the old folder.
    timeline->photos.erase(timeline->photos.begin());
    ASSERT_TRUE(timeline->save());
    // The big photo moves from number 2 to 1, so SourceImage2 and SmallImage2 become SourceImage1
    // and SmallImage1.
    EXPECT_EQ(entries(folder),
              (QStringList{"ProjectData", "ProjectInfo", "SmallImage1", "SourceImage1", "Video1", "song.mp3"}));
    EXPECT_TRUE(mediaPresent(*timeline, &why)) << why.toStdString();
    EXPECT_EQ(readAll(QDir(folder).filePath("SourceImage1")), readAll(bigPath));

    // Saving again without change keeps the same content, still one project and no leftovers.
    const auto before = snapshot(folder);
    ASSERT_TRUE(timeline->save());
    auto after = snapshot(folder);
    // The header is left out on both sides, so the comparison covers the project data and the
    // media.
    after.remove("ProjectInfo");
    auto expected = before;
    expected.remove("ProjectInfo");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(entries(storeFolder).size(), 1);
}

TEST_F(ProjectStoreTest, OpeningTheOpenProjectDoesNothingAndSwitchingSavesOnlyWhenEdited)
{
    launch();
    advance(2);
    store->createProject();
    const auto second = store->oCurrentProjectInfoItem();
    // Index 1 is the older project, because the list starts with the newest.
    const auto first = store->projectInfoOfIndex(1);
    timeline->log.clear();

    store->willOpenProjectItem(second);
    EXPECT_TRUE(timeline->log.calls().isEmpty());

    store->willOpenProjectItem(first);
    // Nothing was edited, so the switch closes and opens without a save in between.
    EXPECT_EQ(timeline->log.calls(), (QStringList{"willCloseProject", "willOpenProjectWith(dictionary)"}));
    EXPECT_EQ(store->oCurrentProjectInfoItem(), first);
    EXPECT_EQ(browser->applied, QStringList{first->strProjectCreationDate()});

    timeline->edited = true;
    addPhoto("a.png");
    timeline->log.clear();
    store->willOpenProjectItem(second);
    // The save has to come before the next open, while the timeline still holds the old project's
    // items.
    EXPECT_EQ(timeline->log.calls(), (QStringList{"willCloseProject", "save", "willOpenProjectWith(dictionary)"}));
    // Looks in the first project's own folder, since the second is open by now and the photo must
    // not land there.
    EXPECT_TRUE(QFileInfo::exists(QDir(store->projectFolderOf(*first)).filePath("SourceImage1")));
}

TEST_F(ProjectStoreTest, DeletingTheOnlyProjectCreatesANewOne)
{
    launch();
    const auto only = store->oCurrentProjectInfoItem();
    // Steps past the create guard and gives the replacement a different date, and so a different
    // folder name.
    advance(3);
    store->willDeleteProjectItem(only);
    ASSERT_EQ(store->numberOfProjectInfos(), 1);
    EXPECT_NE(store->oCurrentProjectInfoItem(), only);
    EXPECT_EQ(store->oCurrentProjectInfoItem()->strProjectName(), "New Project");
    EXPECT_EQ(entries(storeFolder), QStringList{store->oCurrentProjectInfoItem()->strProjectCreationDate()});
    EXPECT_TRUE(timeline->log.calls().contains("willDeleteProject"));
    // Saving a project on its way out would write its folder again.
    EXPECT_FALSE(timeline->log.calls().contains("save"));
}

TEST_F(ProjectStoreTest, DeletingAClosedProjectLeavesTheOpenOneAlone)
{
    launch();
    addPhoto("a.png");
    ASSERT_TRUE(timeline->save());
    advance(2);
    store->createProject();
    addPhoto("b.png");
    ASSERT_TRUE(timeline->save());
    const auto open = store->oCurrentProjectInfoItem();
    const auto closed = store->projectInfoOfIndex(1);
    // Taken after the last save, so a difference later can come from the delete alone.
    const auto openFiles = snapshot(openFolder());
    timeline->log.clear();

    store->willDeleteProjectItem(closed);
    EXPECT_EQ(store->numberOfProjectInfos(), 1);
    EXPECT_EQ(store->oCurrentProjectInfoItem(), open);
    // The timeline knows just the open project, so deleting another must not reach it.
    EXPECT_TRUE(timeline->log.calls().isEmpty());
    EXPECT_EQ(snapshot(openFolder()), openFiles);
    EXPECT_EQ(entries(storeFolder), QStringList{open->strProjectCreationDate()});
    EXPECT_EQ(timeline->photos.size(), 1u);
}

TEST_F(ProjectStoreTest, RenamingAClosedProjectRewritesItsHeaderAtOnce)
{
    launch();
    advance(2);
    store->createProject();
    const auto closed = store->projectInfoOfIndex(1);
    // Makes the renamed project the last modified, 60 s after the other was created. The relaunch
    // below therefore opens it, and its header can be read as the current one.
    advance(60);
    closed->setStrProjectName("Trip");
    // The call below passes the name alone; the store learns from the browser which project it
    // belongs to.
    browser->current = closed;
    store->didUpdateProjectName("Trip");

    launch();
    EXPECT_EQ(store->oCurrentProjectInfoItem()->strProjectName(), "Trip");
    EXPECT_EQ(store->oCurrentProjectInfoItem()->strProjectModificationDate(), ProjectInfoItem::dateString(now));
}

TEST_F(ProjectStoreTest, RenamingTheOpenProjectTellsTheWindow)
{
    launch();
    const auto open = store->oCurrentProjectInfoItem();
    const QByteArray file = readAll(QDir(openFolder()).filePath("ProjectInfo"));
    open->setStrProjectName("Party");
    browser->current = open;
    store->didUpdateProjectName("Party");
    EXPECT_EQ(timeline->log.calls().last(), "didUpdateProjectName(Party)");
    // Renaming the open project passes the name to the timeline and leaves the header file as it
    // was, unlike the rename of a closed one.
    EXPECT_EQ(readAll(QDir(openFolder()).filePath("ProjectInfo")), file);
}

TEST_F(ProjectStoreTest, RecordingsAreLinkedIntoTheirFolders)
{
    const QString audioFolder = dir.filePath("RecordAudio");
    QDir().mkpath(audioFolder);
    const QString recording = dir.filePath("Voice 10-00-00.m4a");
    writeFile(recording, "voice");
    EXPECT_TRUE(ProjectStore::loadReocrdAudio(recording, audioFolder));
    EXPECT_EQ(inode(QDir(audioFolder).filePath("Voice 10-00-00.m4a")), inode(recording));
    // A name taken there is never overwritten: the next take gets the first free numbered name.
    const QString second = dir.filePath("later/Voice 10-00-00.m4a");
    // A second folder allows the same file name, which forces the clash in the audio folder.
    QDir().mkpath(dir.filePath("later"));
    writeFile(second, "other");
    EXPECT_TRUE(ProjectStore::loadReocrdAudio(second, audioFolder));
    EXPECT_EQ(readAll(QDir(audioFolder).filePath("Voice 10-00-00.m4a")), "voice");
    // The number goes before the extension and starts at 0.
    EXPECT_EQ(inode(QDir(audioFolder).filePath("Voice 10-00-00_0.m4a")), inode(second));
    // A missing recording is no success.
    EXPECT_FALSE(ProjectStore::loadReocrdVideo(dir.filePath("missing.mov"), dir.filePath("RecordVideo")));
}

} // namespace
