/*
 * Tests the temporary-file helpers on a real file system below a base folder that setTemporaryBase
 * redirects. Under the base lies one folder per user, in it one locked folder per running
 * instance, and in that one folder per prefix with the scratch files. Each level is reached
 * through the one above, so a refusal at the top shows up as empty paths further down. Links
 * planted at several levels check that neither creation nor removal follows them.
 */
#include "model/FileManagerExtention.h"

#include "model/Globals.h"
#include "model/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fm = FileManagerExtention;

namespace {

// Points the per-user temporary folder into a fresh folder for each test.
class FileManagerExtentionTest : public ::testing::Test {
protected:
    // Only the expected path is spelled out here; the folder itself appears when a test first asks
    // for it.
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        fm::setTemporaryBase(base.path());
        expected = base.path() + "/" + bundleIdentifier() + "-" + QString::number(::getuid());
    }
    // Runs before the base member is destroyed, so the helpers let go of the folder while it still
    // exists.
    void TearDown() override { fm::setTemporaryBase(QString()); }

    // A failed ASSERT here ends only this helper, not the test that called it.
    static void writeFile(const QString& path, const QByteArray& content = "x")
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static mode_t modeOf(const QString& path)
    {
        // Zeroed, so a path that lstat cannot read gives mode 0 and fails the comparisons. lstat
        // describes a link itself instead of its target, and the mask drops the file type bits.
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }
    static bool symlinkTo(const QString& target, const QString& link)
    {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
    }

    QTemporaryDir base;
    QString expected;
};

} // namespace

TEST_F(FileManagerExtentionTest, PerUserFolderIsNamedWithTheUserIdAndPrivate)
{
    QString error;
    EXPECT_EQ(fm::perUserTemporaryFolder(&error), expected) << error.toStdString();
    EXPECT_EQ(modeOf(expected), mode_t(0700));

    // A folder left readable by others is made private again.
    ::chmod(QFile::encodeName(expected).constData(), 0777);
    EXPECT_EQ(fm::perUserTemporaryFolder(), expected);
    EXPECT_EQ(modeOf(expected), mode_t(0700));
}

TEST_F(FileManagerExtentionTest, APlantedSymbolicLinkIsRefused)
{
    // The link leads to a genuine folder of the same user, so a check that looked through it would
    // see nothing odd; the entry itself has to be examined.
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("victim"));
    ASSERT_TRUE(symlinkTo(elsewhere.path(), expected));

    QString error;
    EXPECT_TRUE(fm::perUserTemporaryFolder(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(fm::tempFileDirectory("vc-video-converter-temp").isEmpty());
    EXPECT_TRUE(fm::tempFilePath("vc-video-converter-temp").isEmpty());
    EXPECT_TRUE(fm::processTemporaryFolder().isEmpty());
    // Cleaning up with no usable folder has to be harmless too.
    fm::removeTempFiles();
    // Nothing was made or deleted through the link.
    EXPECT_TRUE(QFile::exists(elsewhere.filePath("victim")));
    // This folder would exist if tempFileDirectory had worked through the link.
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("vc-video-converter-temp")));

    // A plain file under that name is refused as well.
    ::unlink(QFile::encodeName(expected).constData());
    writeFile(expected);
    EXPECT_TRUE(fm::perUserTemporaryFolder().isEmpty());
}

TEST_F(FileManagerExtentionTest, LaunchLeavesOtherInstancesAloneAndRemovesWhatDeadOnesLeft)
{
    const QString root = fm::perUserTemporaryFolder();
    ASSERT_FALSE(root.isEmpty());
    // Another running instance: its folder is locked for as long as it lives.
    const auto running = ScratchFolder::create(root);
    // The handle has to stay in scope to the end of the test, since its destruction removes the
    // folder and the lock.
    ASSERT_TRUE(running);
    QDir(running->path()).mkpath("CONVERT_TEMP_PATH_PREFIX");
    writeFile(running->path() + "/CONVERT_TEMP_PATH_PREFIX/mix.mov");
    // What an instance that was killed left: a folder whose lock nobody holds, one without a
    // lock, and inside one a link out that must not be followed.
    QTemporaryDir outside;
    writeFile(outside.filePath("keep"));
    // The nested folder makes the sweep remove a whole tree, not just an empty folder.
    QDir(root).mkpath("process-1-dead/sub");
    writeFile(root + "/process-1-dead/sub/file");
    writeFile(root + "/process-1-dead.lock");
    ASSERT_TRUE(symlinkTo(outside.path(), root + "/process-1-dead/linkOut"));
    QDir(root).mkpath("process-2-nolock");

    QString error;
    // Sweeps the leftovers and then gives this process its own folder, which g_TempPath answers.
    ASSERT_TRUE(initializeGlobalPaths(&error)) << error.toStdString();
    const QString mine = g_TempPath();
    EXPECT_TRUE(mine.startsWith(root + "/process-")) << mine.toStdString();
    EXPECT_NE(mine, running->path());
    EXPECT_EQ(modeOf(mine), mode_t(0700));
    EXPECT_TRUE(QDir(mine).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + "/process-1-dead"));
    EXPECT_FALSE(QFileInfo::exists(root + "/process-1-dead.lock"));
    EXPECT_FALSE(QFileInfo::exists(root + "/process-2-nolock"));
    // The sweep deleted linkOut as an entry and did not descend into its target.
    EXPECT_TRUE(QFile::exists(outside.filePath("keep")));

    // This process's scratch work and its clean-up stay inside its own folder.
    const QString piece = fm::createTempFile("CONVERT_TEMP_PATH_PREFIX", "mov");
    EXPECT_TRUE(piece.startsWith(mine + "/CONVERT_TEMP_PATH_PREFIX/")) << piece.toStdString();
    fm::removeTempFile("CONVERT_TEMP_PATH_PREFIX");
    fm::removeTempFiles();
    EXPECT_FALSE(QFileInfo::exists(piece));
    // Removing by prefix touches this process's folder only, although the other instance uses the
    // same prefix.
    EXPECT_TRUE(QFile::exists(running->path() + "/CONVERT_TEMP_PATH_PREFIX/mix.mov"));

    // A second start (another instance) sweeps nothing of the running ones.
    EXPECT_EQ(ScratchFolder::removeStaleFolders(root), 0);
    EXPECT_TRUE(QFileInfo(mine).isDir());
    EXPECT_TRUE(QFileInfo(running->path()).isDir());
}

TEST_F(FileManagerExtentionTest, AProcessFolderGoesWithItsOwnerAndIsMadeAgainForANewBase)
{
    const QString root = fm::perUserTemporaryFolder();
    QString path;
    {
        // The inner block ends the owner's life, and its destructor removes the folder together
        // with the lock file beside it.
        const auto folder = ScratchFolder::create(root);
        ASSERT_TRUE(folder);
        path = folder->path();
        writeFile(path + "/scratch");
        // A removal that followed this link would empty the base folder, which the check after the
        // block would show.
        ASSERT_TRUE(symlinkTo(base.path(), path + "/linkToBase"));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + ".lock"));
    EXPECT_TRUE(QFileInfo(base.path()).isDir());

    const QString first = fm::processTemporaryFolder();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(fm::processTemporaryFolder(), first) << "one folder for the life of the process";
    QTemporaryDir other;
    // The process folder is remembered between calls, so a change of base has to drop it, or the
    // next call would still answer the old path.
    fm::setTemporaryBase(other.path());
    const QString second = fm::processTemporaryFolder();
    EXPECT_TRUE(second.startsWith(other.path())) << second.toStdString();
    EXPECT_FALSE(QFileInfo::exists(first)) << "the folder of the old base went with it";
    // Released by hand, because the second base folder is deleted at the end of this test, before
    // TearDown runs.
    fm::releaseProcessTemporaryFolder();
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST_F(FileManagerExtentionTest, TempFilePathMakesTheFolderAndAnswersFreshNames)
{
    const QString folder = fm::tempFileDirectory("CONVERT_TEMP_PATH_PREFIX");
    EXPECT_EQ(folder, fm::processTemporaryFolder() + "/CONVERT_TEMP_PATH_PREFIX");
    EXPECT_TRUE(folder.startsWith(expected + "/process-")) << folder.toStdString();
    // Takes the folder away again, so that tempFilePath has to make it anew.
    fm::removeTempFile("CONVERT_TEMP_PATH_PREFIX");
    ASSERT_FALSE(QFileInfo::exists(folder));

    // Only names are handed out here and no file is made, so the second call cannot tell the first
    // name by a file on disk.
    const QString a = fm::tempFilePath("CONVERT_TEMP_PATH_PREFIX");
    const QString b = fm::tempFilePath("CONVERT_TEMP_PATH_PREFIX");
    EXPECT_TRUE(fm::isDirectoryAtPath(folder));
    for (const QString& p : {a, b}) {
        EXPECT_TRUE(p.startsWith(folder + "/CONVERT_TEMP_PATH_PREFIX")) << p.toStdString();
        EXPECT_TRUE(QFileInfo(p).suffix().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(p));
    }
    EXPECT_NE(a, b);

    // Unlike tempFilePath, this one creates the file at once, readable and writable by the owner
    // only.
    const QString made = fm::createTempFile("CONVERT_AUDIO_TEMP_PATH_PREFIX", "m4a");
    EXPECT_TRUE(made.endsWith(".m4a"));
    EXPECT_TRUE(QFileInfo(made).isFile());
    EXPECT_EQ(modeOf(made), mode_t(0600));
}

TEST_F(FileManagerExtentionTest, PrefixesThatLeaveTheFolderAreRefused)
{
    ASSERT_EQ(fm::perUserTemporaryFolder(), expected);
    // The prefixes climb out, nest, name the parent and name the folder itself; each has to give
    // an empty path.
    for (const char* prefix : {"../escape", "a/b", "..", "."}) {
        EXPECT_TRUE(fm::tempFileDirectory(prefix).isEmpty()) << prefix;
        EXPECT_TRUE(fm::tempFilePath(prefix).isEmpty()) << prefix;
    }
    // Taken literally, this would name the parent of the process folder, which is the per-user
    // folder with the scratch files of every instance.
    fm::removeTempFile("..");
    EXPECT_TRUE(QFileInfo::exists(expected));
}

TEST_F(FileManagerExtentionTest, RemoveTempFileDeletesTheTreeButNotWhatLinksPointTo)
{
    QTemporaryDir outside;
    writeFile(outside.filePath("keep"));
    fm::removeTempFile("never-made"); // nothing there: nothing happens

    const QString folder = fm::tempFileDirectory("vc-video-converter-temp");
    writeFile(folder + "/part.mov");
    ASSERT_TRUE(symlinkTo(outside.path(), folder + "/link"));
    fm::removeTempFile("vc-video-converter-temp");
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFile::exists(outside.filePath("keep")));
    // Only the prefix folder goes; the per-user folder above it stays.
    EXPECT_TRUE(QFileInfo::exists(expected));
}

TEST_F(FileManagerExtentionTest, CreateDirectoryLeavesAnExistingFileAlone)
{
    // The name is already taken by a file. Its content is compared afterwards, so a file that was
    // emptied or made anew would be noticed.
    const QString file = base.filePath("occupied");
    writeFile(file, "content");
    fm::createDirectoryAtPathIfCan(file);
    EXPECT_TRUE(QFileInfo(file).isFile());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "content");

    // Missing parents are made along the way.
    fm::createDirectoryAtPathIfCan(base.filePath("a/b/c"));
    EXPECT_TRUE(fm::isDirectoryAtPath(base.filePath("a/b/c")));
}

TEST_F(FileManagerExtentionTest, LinkQueriesDoNotFollowAndPrepareClearsThePath)
{
    const QString dir = base.filePath("dir");
    QDir().mkpath(dir);
    ASSERT_TRUE(symlinkTo(dir, base.filePath("link")));
    EXPECT_TRUE(fm::isDirectoryAtPath(dir));
    EXPECT_FALSE(fm::isSymbolicLinkFileAtPath(dir));
    EXPECT_TRUE(fm::isSymbolicLinkFileAtPath(base.filePath("link")));
    EXPECT_FALSE(fm::isDirectoryAtPath(base.filePath("missing")));

    // This file would be lost if the path were cleared through the link rather than by removing
    // the link.
    writeFile(dir + "/inside");
    fm::prepareForCreateFilePath(base.filePath("link"));
    EXPECT_FALSE(QFileInfo::exists(base.filePath("link")));
    EXPECT_TRUE(QFile::exists(dir + "/inside"));

    // With nothing to clear, the call still makes the parent folders, so the caller can create the
    // file straight away.
    fm::prepareForCreateFilePath(base.filePath("new/folder/out.mov"));
    EXPECT_TRUE(fm::isDirectoryAtPath(base.filePath("new/folder")));
}

TEST_F(FileManagerExtentionTest, NumberedPathsSkipExistingFiles)
{
    const QString dir = base.path();
    // A path without an extension gets .mov.
    EXPECT_EQ(fm::fullPathWithNumberIncreaseIfExist(dir + "/movie"), dir + "/movie.mov");
    writeFile(dir + "/movie.mov");
    EXPECT_EQ(fm::fullPathWithNumberIncreaseIfExist(dir + "/movie"), dir + "/movie1.mov");
    writeFile(dir + "/movie1.mov");
    // The number goes between stem and extension and counts up until a name is free: movie.mov and
    // movie1.mov exist, so 2 is next.
    EXPECT_EQ(fm::fullPathWithNumberIncreaseIfExist(dir + "/movie.mov"), dir + "/movie2.mov");
    // Another extension is kept, and a free name gets no number.
    EXPECT_EQ(fm::fullPathWithNumberIncreaseIfExist(dir + "/clip.mp4"), dir + "/clip.mp4");
}
