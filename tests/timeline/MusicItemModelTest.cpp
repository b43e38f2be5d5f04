// The audio item's record: copy names in the temporary and project folders (also chosen from
// several threads at once), the archive's keys, hostile names and numbers, and the items'
// files after a save and a re-open.
#include "TimelineTestSupport.h"

#include "foundation/KeyedUnarchiver.h"
#include "foundation/PropertyList.h"
#include "model/Globals.h"
#include "model/items/MediaSaveSession.h"
#include "timeline/MusicItemModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// Gives an empty path when the file can't be opened or was written only in part, so the caller's
// next step fails on it.
QString writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// The marker keeps a file that can't be read apart from one that is empty.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Archiving does more than read the item: it also puts its sound into the current project folder
// and may give the item a new file name there. The order of these calls therefore decides who gets
// which name.
QByteArray archive(const std::shared_ptr<MusicItemModel>& item)
{
    return KeyedArchiver::archivedDataWithRootObject(item);
}

// The stored fields of an archived item, as the file holds them.
QVariantMap recordOf(const QByteArray& data)
{
    // Reads the property list directly, without building an item, so that the tests see the stored
    // keys and not what the reader makes of them. A missing root gives an empty map.
    return PropertyList::read(data).toMap().value("root").toMap();
}

std::shared_ptr<MusicItemModel> unarchive(const QByteArray& data)
{
    return KeyedUnarchiver::unarchiveRootObject<MusicItemModel>(data);
}

// A record of the audio item's class holding exactly the given values, as a tampered or older
// project would.
class RawRecord : public Archivable {
public:
    explicit RawRecord(QVariantMap values) : m_values(std::move(values)) {}
    // The name under which audio items are archived, so that reading the record back builds a
    // MusicItemModel.
    QString archiveClassName() const override { return QStringLiteral("MusicItemView"); }
    void encodeWithCoder(KeyedArchiver& coder) override
    {
        // Only the given keys are written, so one left out is truly absent from the record and not
        // stored as 0.
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            coder.encodeValue(it.key(), it.value());
    }

private:
    QVariantMap m_values;
};

// Takes the values through a real archive and back, which exercises the item's own decoding.
std::shared_ptr<MusicItemModel> readRecord(const QVariantMap& values)
{
    return unarchive(KeyedArchiver::archivedDataWithRootObject(std::make_shared<RawRecord>(values)));
}

class MusicItemModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The archive needs the classes registered before it can turn a stored class name into an
        // item. The save session is static and shared between tests, so each test begins its own
        // before it asks for failed() or calls revert().
        registerMusicArchiveClasses();
        MediaSaveSession::begin();
    }
    // Three songs of one name in three folders, each with its own content.
    std::vector<std::shared_ptr<MusicItemModel>> threeSongs()
    {
        std::vector<std::shared_ptr<MusicItemModel>> items;
        for (int i = 0; i < 3; ++i) {
            // Equal file names in separate folders force a clash at each copy, and the letters A,
            // B and C tell afterwards whose sound a copy holds.
            const QString source = writeFile(folders.inputPath(QStringLiteral("in%1/song.mp3").arg(i)),
                                             QByteArray("sound ") + char('A' + i));
            auto item = std::make_shared<MusicItemModel>();
            EXPECT_TRUE(item->loadAudio(source));
            items.push_back(item);
        }
        return items;
    }

    FolderScope folders;
};

} // namespace

TEST_F(MusicItemModelTest, CopyNamesCountOnTheLastCandidate)
{
    QStringList names;
    // Each call must claim its name in the folder, or the next call would get the same one. The
    // number is added to the last name tried, not to the original: song_1 is taken, so the third
    // try becomes song_1_2.
    for (int i = 0; i < 4; ++i)
        names << QFileInfo(MusicItemModel::reserveAudioCopyPath(QStringLiteral("/music/song.mp3"), folders.tempPath()))
                     .fileName();
    EXPECT_EQ(names, (QStringList{"song.mp3", "song_1.mp3", "song_1_2.mp3", "song_1_2_3.mp3"}));
    // Without an extension the number goes to the very end of the name.
    EXPECT_EQ(QFileInfo(MusicItemModel::reserveAudioCopyPath(QStringLiteral("README"), folders.tempPath())).fileName(),
              "README");
    EXPECT_EQ(QFileInfo(MusicItemModel::reserveAudioCopyPath(QStringLiteral("README"), folders.tempPath())).fileName(),
              "README_1");

    // An empty source name and a target folder that doesn't exist both give an empty path. The
    // second call passes no error string, which is optional.
    QString error;
    EXPECT_TRUE(MusicItemModel::reserveAudioCopyPath(QString(), folders.tempPath(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(MusicItemModel::reserveAudioCopyPath(QStringLiteral("a.mp3"), folders.tempPath() + "/no/such/folder")
                    .isEmpty());
}

TEST_F(MusicItemModelTest, ImportsAtOnceNeverShareACopyName)
{
    constexpr int kThreads = 8;
    // Sized up front so that each thread writes a slot of its own and the vector needs no lock.
    std::vector<QString> paths(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            paths[i] = MusicItemModel::reserveAudioCopyPath(QStringLiteral("song.mp3"), folders.tempPath());
        });
    // All threads must end before the paths are read.
    for (auto& t : threads)
        t.join();
    QSet<QString> distinct;
    for (const QString& p : paths) {
        EXPECT_FALSE(p.isEmpty());
        distinct.insert(p);
    }
    // Two threads that picked one name would leave fewer than 8 entries in the set.
    EXPECT_EQ(distinct.size(), kThreads);
}

TEST_F(MusicItemModelTest, LoadingLinksTheFileIntoTheTemporaryFolder)
{
    const auto items = threeSongs();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QFileInfo(items[i]->audioPath()).absolutePath(), QFileInfo(folders.tempPath()).absoluteFilePath());
        // The three copies share one folder, so matching content shows that no song replaced
        // another of the same name.
        EXPECT_EQ(contentOf(items[i]->audioPath()), QByteArray("sound ") + char('A' + i));
    }
    EXPECT_FLOAT_EQ(items[0]->volumeValue(), 1);

    // A source that doesn't exist must leave the item without a path and claim no name in the
    // temporary folder.
    MusicItemModel missing;
    QString error;
    EXPECT_FALSE(missing.loadAudio(folders.inputPath("none.mp3"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(missing.audioPath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(folders.tempPath()).filePath("none.mp3"))) << "no empty file left behind";
}

TEST_F(MusicItemModelTest, ArchivesEveryFieldUnderItsKey)
{
    // The first song meets an empty project folder and so keeps its plain name on saving.
    auto item = threeSongs().front();
    item->setTrimStart_(1.5f);
    item->setTrimEnd_(4);
    item->setFadeInTime_(2);
    item->setFadeOutTime_(3);
    item->setVolumeValue(0.5f);
    item->setItemStartTime_(6);
    item->setItemEndTime_(9.5f);
    item->setIsRecordViewControl(true);
    const QByteArray data = archive(item);
    const QVariantMap record = recordOf(data);
    EXPECT_EQ(record.value("AudioName").toString(), "song.mp3");
    // These values are exact in binary, so a float stored as a double can be compared without a
    // wider tolerance.
    const std::pair<const char*, double> numbers[] = {
        {"TrimStartTime", 1.5}, {"TrimEndTime", 4},   {"FadeInTime", 2},   {"FadeOutTime", 3},
        {"VolumeValue", 0.5},   {"ItemStartTime", 6}, {"ItemEndTime", 9.5}};
    for (const auto& [key, value] : numbers)
        EXPECT_DOUBLE_EQ(record.value(key).toDouble(), value) << key;
    EXPECT_TRUE(record.value("IsRecordViewControl").toBool());

    const auto back = unarchive(data);
    ASSERT_TRUE(back);
    // The record holds a bare file name, and reading joins it to the project folder of the moment.
    EXPECT_EQ(back->audioPath(), QDir(folders.projectPath()).filePath("song.mp3"));
    // The length isn't a stored number but the trim end less the trim start: 4 - 1.5 = 2.5.
    EXPECT_FLOAT_EQ(back->audioLength_(), 2.5f);
    EXPECT_FLOAT_EQ(back->volumeValue(), 0.5f);
    EXPECT_FLOAT_EQ(back->itemEndTime_(), 9.5f);
    EXPECT_TRUE(back->isRecordViewControl());
    EXPECT_FALSE(MediaSaveSession::failed());
}

TEST_F(MusicItemModelTest, SameNamedSongsKeepTheirOwnSoundThroughSaveAndReopen)
{
    // First save: three songs named song.mp3 into the project folder.
    const auto items = threeSongs();
    // Saved one after another into one folder, the songs are counted up there in the same way as
    // in the temporary folder.
    std::vector<QByteArray> saved;
    for (const auto& item : items)
        saved.push_back(archive(item));
    QStringList names;
    for (const auto& data : saved)
        names << recordOf(data).value("AudioName").toString();
    EXPECT_EQ(names, (QStringList{"song.mp3", "song_1.mp3", "song_1_2.mp3"}));

    // Re-open them with a new import of another song.mp3 in front, and save into an empty
    // folder: the new song takes the plain name, so each stored item gets a new one.
    const QString fresh = writeFile(folders.inputPath(QStringLiteral("new/song.mp3")), "sound D");
    auto imported = std::make_shared<MusicItemModel>();
    ASSERT_TRUE(imported->loadAudio(fresh));
    // The order here is the order of saving. Song A, stored as song.mp3, must give way to the
    // import and can land on a name that song B had before, so a mix-up would show as the wrong
    // letter.
    std::vector<std::shared_ptr<MusicItemModel>> opened{imported, unarchive(saved[0]), unarchive(saved[1]),
                                                        unarchive(saved[2])};
    QTemporaryDir saveFolder;
    // Saving writes to whatever folder this global names. It is set back before the items are read
    // again, because stored names are resolved against it.
    setG_ProjectPath(saveFolder.path());
    std::vector<QByteArray> resaved;
    for (const auto& item : opened)
        resaved.push_back(archive(item));
    // The store builds the project folder anew from what the save wrote.
    QDir project(folders.projectPath());
    // QFile::copy doesn't overwrite, so an old file left in place would keep its former sound
    // under a name that now belongs to another song.
    for (const QString& name : project.entryList(QDir::Files))
        project.remove(name);
    for (const QString& name : QDir(saveFolder.path()).entryList(QDir::Files))
        QFile::copy(QDir(saveFolder.path()).filePath(name), project.filePath(name));
    setG_ProjectPath(folders.projectPath());

    const QByteArray expected[] = {"sound D", "sound A", "sound B", "sound C"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(contentOf(opened[i]->audioPath()), expected[i]) << "the open item follows its new name, item " << i;
        EXPECT_EQ(contentOf(unarchive(resaved[i])->audioPath()), expected[i])
            << "and so does the re-opened one, item " << i;
    }

    // An abandoned save puts the names back.
    MediaSaveSession::revert();
    // Item 1 is song A, which was called song.mp3 when it was opened and lost that name to the
    // import.
    EXPECT_EQ(QFileInfo(opened[1]->audioPath()).fileName(), "song.mp3");
}

TEST_F(MusicItemModelTest, AFileThatCannotBeSavedFailsTheSave)
{
    auto item = std::make_shared<MusicItemModel>();
    item->setAudioPath(folders.inputPath("gone.mp3"));
    // The archive is still written and readable, only without the file name. Whoever saves must
    // ask the session whether it failed, since the data doesn't say so.
    const QVariantMap record = recordOf(archive(item));
    EXPECT_FALSE(record.contains("AudioName"));
    EXPECT_TRUE(MediaSaveSession::failed());
}

TEST_F(MusicItemModelTest, StoredNamesAndNumbersAreOutsideInput)
{
    // Only the last part of a stored path counts, so "../../home/user/secret.txt" becomes
    // secret.txt inside the project folder. Names with no usable last part give no path. None of
    // these files exists here: the check is on the path alone.
    const struct {
        const char* name;
        const char* expectedName; // in the project folder; empty: no file at all
    } names[] = {{"song.mp3", "song.mp3"},
                 {"../../home/user/secret.txt", "secret.txt"},
                 {"/etc/passwd", "passwd"},
                 {"..", ""},
                 {".", ""},
                 {"", ""}};
    for (const auto& c : names) {
        const auto item = readRecord({{"AudioName", QString::fromUtf8(c.name)}});
        ASSERT_TRUE(item) << c.name;
        const QString expected = *c.expectedName ? QDir(folders.projectPath()).filePath(c.expectedName) : QString();
        EXPECT_EQ(item->audioPath(), expected) << c.name;
    }

    // Missing numbers read as 0 (a record without a volume is silent), ones that are not finite too.
    const auto item = readRecord({{"AudioName", "a.mp3"},
                                  {"TrimEndTime", std::numeric_limits<double>::infinity()},
                                  {"ItemEndTime", std::numeric_limits<double>::quiet_NaN()},
                                  {"FadeInTime", 2.0}});
    ASSERT_TRUE(item);
    EXPECT_FLOAT_EQ(item->volumeValue(), 0);
    EXPECT_FLOAT_EQ(item->trimEnd_(), 0);
    EXPECT_FLOAT_EQ(item->itemEndTime_(), 0);
    EXPECT_FLOAT_EQ(item->fadeInTime_(), 2);
    EXPECT_FALSE(item->isRecordViewControl());
}

TEST_F(MusicItemModelTest, TheFrameOnTheTrackIsStoredAndABrokenOneReadsAsNothingHuge)
{
    auto item = threeSongs().front();
    item->setFrame(makeRect(120.5, 4, 300, 32));
    const auto back = unarchive(archive(item));
    ASSERT_TRUE(back);
    EXPECT_TRUE(rectsClose(back->frame(), makeRect(120.5, 4, 300, 32)));

    // Position and width are held within 1e7 either way, and a negative width becomes 0. The
    // height is 32 whatever was stored, as the 99 in the first case shows. Text that can't be
    // parsed reads as an empty rectangle of that height at the origin.
    const struct {
        const char* stored;
        Rect expected;
    } cases[] = {{"{{0, 4}, {1e300, 99}}", makeRect(0, 4, 1e7, 32)},
                 {"{{-1e300, 0}, {-50, 32}}", makeRect(-1e7, 0, 0, 32)},
                 {"not a rectangle", makeRect(0, 0, 0, 32)}};
    for (const auto& c : cases) {
        const auto read = readRecord({{"AudioName", "song.mp3"}, {"MusicItemFrame", QString::fromUtf8(c.stored)}});
        ASSERT_TRUE(read) << c.stored;
        EXPECT_TRUE(rectsClose(read->frame(), c.expected))
            << c.stored << ": " << stringFromRect(read->frame()).toStdString();
    }
}
