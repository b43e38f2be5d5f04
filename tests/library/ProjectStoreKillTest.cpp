// A child process saves a project of 50 photos, 2 clips and a song over and over, alternating
// two versions, and is killed with SIGKILL at random moments. After each kill a fresh store must
// list the project once and open it whole: every medium present, header and timeline of one
// and the same version. STORE_KILL_COUNT sets the number of kills (100 by default).
#include "StoreTestFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <random>

using namespace librarytest;

namespace {

constexpr int kPhotos = 50;
const char* const kChildFolderVariable = "STORE_KILL_CHILD_FOLDER";
const char* const kReady = "STORE-KILL-CHILD-READY";

// The version a timeline holds: odd versions have the last photo dropped.
size_t photoItemsOf(qint64 version)
{
    return size_t(kPhotos - (version % 2) + 2);
}

// Turns the open project into the next version and saves it.
bool saveNextVersion(TestTimeline& timeline, ProjectStore& store, const QList<std::shared_ptr<PhotoLineItem>>& all)
{
    const qint64 version = timeline.version + 1;
    timeline.version = version;
    timeline.photos.assign(all.begin(), all.end());
    if (version % 2)
        timeline.photos.erase(timeline.photos.begin() + (kPhotos - 1));
    store.oCurrentProjectInfoItem()->setStrProjectName(QStringLiteral("v%1").arg(version));
    timeline.edited = true;
    return timeline.save();
}

class ProjectStoreKillTest : public StoreTest {
protected:
    // The items of the project's media, made in the media folder.
    QList<std::shared_ptr<PhotoLineItem>> makeMedia()
    {
        QList<std::shared_ptr<PhotoLineItem>> items;
        for (int i = 0; i < kPhotos; ++i) {
            const QString path = writePhoto(QDir(mediaFolder).filePath(QStringLiteral("p%1.png").arg(i)), 64, 48,
                                            Qt::GlobalColor(Qt::red + i % 12));
            items.append(PhotoLineItem::itemWithSourceImagePath(path, path));
        }
        for (int i = 0; i < 2; ++i) {
            const QString path = QDir(mediaFolder).filePath(QStringLiteral("clip%1.mov").arg(i));
            writeFile(path, QByteArray("clip ") + QByteArray::number(i));
            items.append(PhotoLineItem::itemWithVideoPath(path));
        }
        return items;
    }
};

// The child: skipped unless the parent started it.
TEST_F(ProjectStoreKillTest, ChildSavesUntilKilled)
{
    const QString folder = QString::fromLocal8Bit(qgetenv(kChildFolderVariable));
    if (folder.isEmpty())
        GTEST_SKIP() << "run by KillAtRandomMomentsLosesNoProject";
    storeFolder = folder;
    launch();
    QList<std::shared_ptr<PhotoLineItem>> all(timeline->photos.begin(), timeline->photos.end());
    ASSERT_EQ(all.size(), kPhotos + 2 - qsizetype(timeline->version % 2));
    if (timeline->version % 2) {
        // The dropped photo comes back from the even version's media in the media folder.
        const QString path = QDir(QString::fromLocal8Bit(qgetenv("STORE_KILL_CHILD_MEDIA")))
                                 .filePath(QStringLiteral("p%1.png").arg(kPhotos - 1));
        all.insert(kPhotos - 1, PhotoLineItem::itemWithSourceImagePath(path, path));
    }
    std::printf("%s\n", kReady);
    std::fflush(stdout);
    for (;;) {
        ASSERT_TRUE(saveNextVersion(*timeline, *store, all));
        std::printf("SAVED\n");
        std::fflush(stdout);
    }
}

TEST_F(ProjectStoreKillTest, KillAtRandomMomentsLosesNoProject)
{
    if (!qgetenv(kChildFolderVariable).isEmpty())
        GTEST_SKIP();
    const int kills = qEnvironmentVariableIsSet("STORE_KILL_COUNT") ? qEnvironmentVariableIntValue("STORE_KILL_COUNT")
                                                                    : 100;

    launch();
    const auto all = makeMedia();
    timeline->music.push_back([&] {
        const QString path = QDir(mediaFolder).filePath("song.mp3");
        writeFile(path, "song");
        return std::make_shared<TestAudioItem>(path);
    }());
    QElapsedTimer saveTimer;
    saveTimer.start();
    ASSERT_TRUE(saveNextVersion(*timeline, *store, all));
    const qint64 saveNs = std::max<qint64>(saveTimer.nsecsElapsed(), 1000000);
    const QString project = openFolder();
    store.reset();

    std::mt19937 random(20261219);
    std::uniform_int_distribution<qint64> delay(0, 3 * saveNs);
    int lost = 0, leftovers = 0, saves = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildFolderVariable, storeFolder);
        env.insert("STORE_KILL_CHILD_MEDIA", mediaFolder);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=ProjectStoreKillTest.ChildSavesUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray out;
        while (!out.contains(kReady) && child.state() == QProcess::Running)
            if (child.waitForReadyRead(10000))
                out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains(kReady)) << out.toStdString();
        QThread::usleep(unsigned(delay(random) / 1000));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        out += child.readAllStandardOutput();
        saves += int(out.count("SAVED\n"));
        // A kill inside a save leaves its temporary folder (or the backup) for the next launch.
        if (entries(storeFolder).size() > 1)
            ++leftovers;

        launch();
        QString why;
        const auto header = store->oCurrentProjectInfoItem();
        const bool whole = store->numberOfProjectInfos() == 1 && header && openFolder() == project
                           && entries(storeFolder) == QStringList{QFileInfo(project).fileName()}
                           && timeline->openedWithDictionary && mediaPresent(*timeline, &why)
                           && header->strProjectName() == QStringLiteral("v%1").arg(timeline->version)
                           && timeline->photos.size() == photoItemsOf(timeline->version) && timeline->music.size() == 1;
        if (!whole) {
            ++lost;
            ADD_FAILURE() << "kill " << kill << ": " << why.toStdString() << " listed " << store->numberOfProjectInfos()
                          << " entries " << entries(storeFolder).join(", ").toStdString();
        }
        store.reset();
    }
    std::printf("kills tried: %d, kills that left a half-done save: %d, saves completed: %d, projects lost: %d\n",
                kills, leftovers, saves, lost);
    EXPECT_EQ(lost, 0);
}

} // namespace
