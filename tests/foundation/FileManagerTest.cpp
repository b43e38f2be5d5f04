/*
 * Runs the file operations on real files in a temporary folder and reads contents and inodes back
 * with plain Qt and POSIX calls. The fixture gives each test a folder of its own, which is deleted
 * with the fixture. Failures show as a false or empty result, with a text in the error string
 * where one was passed. The fault hook is set through a static call and outlives the test body, so
 * the test that sets it also clears it.
 */
#include "foundation/FileManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    // A failed ASSERT_TRUE leaves this helper only, and the calling test carries on. The file is
    // closed when f goes out of scope, so the bytes are written out before the caller looks at
    // them.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file and an empty one look alike;
    // comparing with non-empty contents catches both.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ino_t inode(const QString& path)
{
    // Zeroed first, so a failed lstat yields inode 0. lstat describes a symbolic link itself, not
    // the file it points to.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

class FileManagerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(FileManagerTest, LinkSharesTheInodeAndFallsBackToACopy)
{
    writeFile(path("a.jpg"), "picture");
    QString error;
    ASSERT_TRUE(FileManager::linkOrCopyItem(path("a.jpg"), path("b.jpg"), &error)) << error.toStdString();
    // Equal inodes on one file system mean a hard link; a copy would have an inode of its own.
    EXPECT_EQ(inode(path("a.jpg")), inode(path("b.jpg")));

    // A folder cannot be hard-linked: it is copied, tree and all.
    ASSERT_TRUE(FileManager::createDirectory(path("media/sub"), true, &error)) << error.toStdString();
    writeFile(path("media/sub/c.mov"), "movie");
    ASSERT_TRUE(FileManager::linkOrCopyItem(path("media"), path("copy"), &error)) << error.toStdString();
    EXPECT_EQ(readFile(path("copy/sub/c.mov")), QByteArray("movie"));

    // Across file systems where the machine has two (the shared-memory folder usually is one).
    QTemporaryDir other(QStringLiteral("/dev/shm/appkit-test-XXXXXX"));
    // Skipped where the folder cannot be made, for example on a machine without /dev/shm.
    if (other.isValid()) {
        struct stat a {
        }, b{};
        ::stat(QFile::encodeName(dir.path()).constData(), &a);
        ::stat(QFile::encodeName(other.path()).constData(), &b);
        const QString dst = other.filePath("a.jpg");
        ASSERT_TRUE(FileManager::linkOrCopyItem(path("a.jpg"), dst, &error)) << error.toStdString();
        EXPECT_EQ(readFile(dst), QByteArray("picture"));
        // A hard link cannot cross devices, so here linkItem has to fail, while linkOrCopyItem
        // above succeeded by copying.
        if (a.st_dev != b.st_dev) {
            EXPECT_FALSE(FileManager::linkItem(path("a.jpg"), other.filePath("x.jpg"), &error));
            EXPECT_NE(inode(path("a.jpg")), inode(dst));
        }
    }

    // Nothing is overwritten.
    EXPECT_FALSE(FileManager::linkOrCopyItem(path("a.jpg"), path("b.jpg"), &error));
    EXPECT_TRUE(error.contains(path("b.jpg")));
    EXPECT_FALSE(FileManager::copyItem(path("missing"), path("z"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileManagerTest, RecursiveRemoveDoesNotFollowAPlantedLink)
{
    QTemporaryDir outside;
    writeFile(outside.filePath("precious.txt"), "keep me");
    ASSERT_TRUE(FileManager::createDirectory(path("work/deeper"), true));
    writeFile(path("work/deeper/scratch.tmp"), "x");
    // Both links lead out of the tree that is about to be removed: this one to a whole folder, the
    // next to a single file. A removal that walked through this one would delete precious.txt.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                        QFile::encodeName(path("work/deeper/link")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside.filePath("precious.txt")).constData(),
                        QFile::encodeName(path("work/file-link")).constData()),
              0);

    QString error;
    ASSERT_TRUE(FileManager::removeItem(path("work"), &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("work")));
    EXPECT_EQ(readFile(outside.filePath("precious.txt")), QByteArray("keep me"));

    // A link given directly is removed itself.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(), QFile::encodeName(path("top-link")).constData()),
              0);
    ASSERT_TRUE(FileManager::removeItem(path("top-link"), &error));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("precious.txt")));

    EXPECT_FALSE(FileManager::removeItem(path("never-was"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("never-was")));
}

TEST_F(FileManagerTest, MoveListAndAttributes)
{
    writeFile(path("one.txt"), "12345");
    ASSERT_TRUE(FileManager::createDirectory(path("folder"), false));
    QString error;
    // Without the intermediates flag, a folder that already exists counts as a failure.
    EXPECT_FALSE(FileManager::createDirectory(path("folder"), false, &error));
    EXPECT_TRUE(FileManager::createDirectory(path("folder"), true)); // intermediates: an existing folder is fine
    // one.txt is a file, so nothing can be created beneath it even with intermediates allowed.
    EXPECT_FALSE(FileManager::createDirectory(path("one.txt/sub"), true, &error));

    ASSERT_TRUE(FileManager::moveItem(path("one.txt"), path("folder/two.txt"), &error)) << error.toStdString();
    // Entries come back as bare names. Comparing whole lists also shows that the move left no
    // one.txt behind.
    EXPECT_EQ(FileManager::contentsOfDirectory(path("folder")), QStringList{"two.txt"});
    EXPECT_EQ(FileManager::contentsOfDirectory(dir.path()), QStringList{"folder"});
    FileManager::contentsOfDirectory(path("nope"), &error);
    EXPECT_FALSE(error.isEmpty());

    const auto attrs = FileManager::attributesOfItem(path("folder/two.txt"));
    ASSERT_TRUE(attrs.has_value());
    EXPECT_EQ(attrs->size, 5);
    EXPECT_FALSE(attrs->isDirectory);
    EXPECT_TRUE(attrs->modificationDate.isValid());
    EXPECT_TRUE(FileManager::attributesOfItem(path("folder"))->isDirectory);
    EXPECT_FALSE(FileManager::attributesOfItem(path("absent"), &error).has_value());

    bool isDir = false;
    EXPECT_TRUE(FileManager::fileExists(path("folder"), &isDir));
    EXPECT_TRUE(isDir);
}

TEST_F(FileManagerTest, RenameNeverReplacesAndExchangeSwapsInOneStep)
{
    // Both folders hold a file called one with different contents, so the contents tell which
    // folder sits at which path after each step.
    QDir(dir.path()).mkpath("a");
    QDir(dir.path()).mkpath("b");
    writeFile(path("a/one"), "A");
    writeFile(path("b/one"), "B");
    QString error;
    EXPECT_FALSE(FileManager::renameItem(path("a"), path("b"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path("b/one")), "B");

    // Starts as true, so the check below proves that the call itself set it to false.
    bool unsupported = true;
    ASSERT_TRUE(FileManager::exchangeItems(path("a"), path("b"), &error, &unsupported)) << error.toStdString();
    EXPECT_FALSE(unsupported);
    EXPECT_EQ(readFile(path("a/one")), "B");
    EXPECT_EQ(readFile(path("b/one")), "A");

    EXPECT_TRUE(FileManager::renameItem(path("a"), path("c")));
    // The exchange had put the folder holding "B" at a, and the rename carried it on to c.
    EXPECT_EQ(readFile(path("c/one")), "B");
    EXPECT_TRUE(FileManager::synchronizeItem(path("c")));
    EXPECT_FALSE(FileManager::synchronizeItem(path("missing")));
}

TEST_F(FileManagerTest, FaultHookFailsTheChosenOperationsWithoutChangingAnything)
{
    writeFile(path("src"), "data");
    // Returning true makes the operation fail. Link and Copy both have to be refused, or
    // linkOrCopyItem would still succeed by its other route. Rename is not listed, so it works
    // while the hook is set.
    FileManager::setFaultHook([](FileManager::Operation op, const QString&) {
        return op == FileManager::Operation::Link || op == FileManager::Operation::Copy
               || op == FileManager::Operation::Remove;
    });
    QString error;
    EXPECT_FALSE(FileManager::linkOrCopyItem(path("src"), path("dst"), &error));
    EXPECT_TRUE(error.contains("Injected fault")) << error.toStdString();
    EXPECT_FALSE(FileManager::removeItem(path("src")));
    EXPECT_TRUE(FileManager::renameItem(path("src"), path("moved")));
    // The removal at the end needs the hook gone. The checks before this line are EXPECT ones,
    // which carry on after a failure, so the hook is cleared even when one of them fails.
    FileManager::setFaultHook(nullptr);
    EXPECT_FALSE(QFile::exists(path("dst")));
    EXPECT_EQ(readFile(path("moved")), "data");
    EXPECT_TRUE(FileManager::removeItem(path("moved")));
}
