/*
 * Checks how recordings are named and filed, in throwaway folders. freePath picks a name without
 * creating anything, so the tests create a file under it before asking for the next. fileRecording
 * gives an existing recording a second name in another folder, numbered the same way, and reports
 * failure through an empty result and an error text.
 */
#include "library/record/RecordFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The file is closed when f goes out of scope, so the bytes are on disk for the caller's next
// check.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Two hard links to one file share this number, while a copy gets its own. Returns 0 when the path
// cannot be examined.
ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(RecordFileNamesTest, StampsFollowTheDialogsFormats)
{
    const QDateTime when(QDate(2012, 5, 14), QTime(9, 3, 27));
    EXPECT_EQ(RecordFileNames::voiceoverStamp(when), "2012-05-14 09:03:27");
    EXPECT_EQ(RecordFileNames::cameraStamp(when), "2012-05-14 09-03-27");
}

TEST(RecordFileNamesTest, TakenNamesAreNumberedFromZero)
{
    QTemporaryDir dir;
    const QString base = "2012-05-14 09:03:27";
    const QString first = RecordFileNames::freePath(dir.path(), base, "m4a");
    EXPECT_EQ(first, dir.filePath(base + ".m4a"));
    touch(first);
    const QString second = RecordFileNames::freePath(dir.path(), base, "m4a");
    EXPECT_EQ(second, dir.filePath(base + "_0.m4a"));
    touch(second);
    EXPECT_EQ(RecordFileNames::freePath(dir.path(), base, "m4a"), dir.filePath(base + "_1.m4a"));
    // A dangling link holds its name too.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath(base + "_1.m4a")));
    // The link's target does not exist, so a check that follows links would call _1 free. The link
    // itself has to count as taken.
    EXPECT_EQ(RecordFileNames::freePath(dir.path(), base, "m4a"), dir.filePath(base + "_2.m4a"));
}

TEST(RecordFileNamesTest, APictureAndSoundBaseIsFreeForBoth)
{
    QTemporaryDir dir;
    touch(dir.filePath("clip.m4a")); // only the sound's name is taken
    // clip.mov is free, but the base must suit both extensions, so it moves on to clip_0. The
    // returned path carries the first extension of the list.
    EXPECT_EQ(RecordFileNames::freePath(dir.path(), "clip", QStringList{"mov", "m4a"}), dir.filePath("clip_0.mov"));
}

TEST(RecordFileNamesTest, FilingLinksUnderAFreeNameAndNeverReplaces)
{
    // Both folders are made in the same temporary location, as a hard link cannot cross file
    // systems.
    QTemporaryDir temp, folder;
    const QString recording = temp.filePath("2012-05-14 09-03-27.mov");
    touch(recording, "new take");
    const QString occupied = folder.filePath("2012-05-14 09-03-27.mov");
    touch(occupied, "older take");

    QString error;
    const QString filed = RecordFileNames::fileRecording(recording, folder.path(), &error);
    ASSERT_FALSE(filed.isEmpty()) << error.toStdString();
    EXPECT_EQ(filed, folder.filePath("2012-05-14 09-03-27_0.mov"));
    EXPECT_EQ(inode(filed), inode(recording)); // a hard link, no copy
    QFile older(occupied);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "older take");
}

TEST(RecordFileNamesTest, FilingFailuresAreReported)
{
    QTemporaryDir temp;
    QString error;
    EXPECT_TRUE(RecordFileNames::fileRecording(temp.filePath("missing.m4a"), temp.path(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    touch(temp.filePath("take.m4a"));
    // Cleared so that the second check cannot pass on the first failure's message.
    error.clear();
    EXPECT_TRUE(
        RecordFileNames::fileRecording(temp.filePath("take.m4a"), temp.filePath("no/such/folder"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
