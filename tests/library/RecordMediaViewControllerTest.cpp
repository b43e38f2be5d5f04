/*
 * Tests the recordings browser against real folders: listing and titles, first-frame stills,
 * dragging, deleting, and files that no decoder can read. A Browser sets the mode, sizes the view
 * and lists a folder; the controller then holds the items and the grid shows them. Stills are made
 * after the listing returns, so tests wait for isMakingStills() to turn false before looking at
 * pictures. Each test declares its folder before its Browser, so the files outlast the controller.
 */
#include "RecordTestSupport.h"

#include "appkit/DragSession.h"
#include "appkit/ImageBrowserThumbnails.h"
#include "library/record/RecordImageBrowserView.h"
#include "library/record/RecordMediaViewController.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace recordtest;
using testsupport::waitFor;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A short clip with a picture, made once for the tests.
QString clip()
{
    // Function statics are set up on the first call and kept until the program ends, so ffmpeg
    // runs once. The folder is declared before the path because the lambda uses it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("clip.mov");
        testmedia::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=0.5", "-c:v", "libx264",
                              "-pix_fmt", "yuv420p", p});
        return p;
    }();
    return path;
}

// Titles in the controller's own order, so comparing them checks sorting as well as content.
QStringList titles(const RecordMediaViewController& c)
{
    QStringList out;
    for (const auto& item : c.mtAryRecordBrowserItems())
        out.push_back(item->imageTitle());
    return out;
}

struct Browser {
    explicit Browser(const QString& folder, bool video = false) : controller(QString())
    {
        // The mode is set before the folder is listed, so the first listing already knows whether
        // to make stills.
        controller.setBIsVideoRecordDirecotry(video);
        controller.view()->resize(300, 400);
        controller.updateRecordDirectoryPath(folder);
    }
    // Lets running stills finish, for up to 10 seconds, before the controller is destroyed and the
    // test's folder is removed.
    ~Browser()
    {
        waitFor([&] { return !controller.isMakingStills(); }, 10000);
    }
    RecordImageBrowserView* grid() { return controller.vRecordImageBrowserView(); }
    RecordMediaViewController controller;
};

TEST(RecordMediaViewControllerTest, ListsEveryReadableEntryTitledWithoutItsLastExtension)
{
    QTemporaryDir dir;
    write(dir.filePath("clip.take.mov"), "x");
    write(dir.filePath("2012-05-14 09:03:27.m4a"), "x");
    write(dir.filePath(".hidden"), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    Browser b(dir.path());
    EXPECT_TRUE(b.controller.loadError().isEmpty()) << b.controller.loadError().toStdString();
    ASSERT_NE(b.grid(), nullptr);
    // The order is by name, with "." before digits before letters. Just the last extension goes,
    // so clip.take.mov becomes clip.take, and .hidden keeps its name because its one dot is at the
    // start.
    EXPECT_EQ(titles(b.controller), (QStringList{".hidden", "2012-05-14 09:03:27", "clip.take", "sub"}));
    EXPECT_EQ(b.grid()->numberOfItems(), 4);
    // Audio shows the browser's own preview of the path, not a still.
    const auto& item = b.controller.mtAryRecordBrowserItems()[1];
    EXPECT_EQ(item->imageRepresentationType(), ImageBrowserRepresentation::Path);
    EXPECT_EQ(item->imageRepresentation().toString(), dir.filePath("2012-05-14 09:03:27.m4a"));
    EXPECT_EQ(item->imageUID(), item->imageRepresentation().toString());
}

TEST(RecordMediaViewControllerTest, AMissingFolderOrAFileShowsAnEmptyGrid)
{
    QTemporaryDir dir;
    write(dir.filePath("file"), "x");
    // An absent path, a plain file and an empty path must each give an empty grid and no failure.
    for (const QString& path : {dir.filePath("missing"), dir.filePath("file"), QString()}) {
        Browser b(path);
        EXPECT_EQ(b.grid()->numberOfItems(), 0) << path.toStdString();
    }
    Browser empty(dir.path());
    write(dir.filePath("late.m4a"), "x");
    // Passing the same path again still rereads the folder: "file" and the new "late.m4a" make 2.
    empty.controller.updateRecordDirectoryPath(dir.path());
    EXPECT_EQ(empty.grid()->numberOfItems(), 2);
}

TEST(RecordMediaViewControllerTest, VideosShowTheirFirstFrameAndUnreadableOnesNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(clip(), dir.filePath("a.mov")));
    write(dir.filePath("b.mov"), QByteArray(4096, 'z'));
    Browser b(dir.path(), true);
    ASSERT_TRUE(waitFor([&] { return !b.controller.isMakingStills(); }, 10000));
    const auto& items = b.controller.mtAryRecordBrowserItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->imageRepresentationType(), ImageBrowserRepresentation::Image);
    const QImage still = items[0]->imageRepresentation().value<QImage>();
    EXPECT_EQ(still.size(), QSize(160, 120));
    // The unreadable movie keeps its place in the list with a null image, so one bad file does not
    // shift or hide the others.
    EXPECT_TRUE(items[1]->imageRepresentation().value<QImage>().isNull());
}

TEST(RecordMediaViewControllerTest, DraggingThreeItemsGivesOneListOfThreePathsInGridOrderAndKeepsTheFiles)
{
    QTemporaryDir dir;
    for (const char* name : {"a.m4a", "b.m4a", "c.m4a", "d.m4a"})
        write(dir.filePath(name), "x");
    Browser b(dir.path());
    // Given out of order on purpose: indexes 3, 0, 1 must arrive on the pasteboard as a, b, d.
    b.grid()->setSelectionIndexes({3, 0, 1});
    DragRecorder drags(DragOperationMove); // a destination inside the program that "moves"
    EXPECT_EQ(b.grid()->dragSelection(), unsigned(DragOperationMove));
    ASSERT_EQ(drags.requests().size(), 1u);
    const DragRequest& r = drags.requests()[0];
    EXPECT_EQ(r.pasteboard.filenames(),
              (QStringList{dir.filePath("a.m4a"), dir.filePath("b.m4a"), dir.filePath("d.m4a")}));
    // The request carries the inside and outside operations together, since the destination is not
    // known when the drag starts.
    EXPECT_EQ(r.allowedOperations, unsigned(DragOperationMove | DragOperationCopy));
    // A move never makes the source delete anything.
    for (const char* name : {"a.m4a", "b.m4a", "d.m4a"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name)));
    EXPECT_EQ(b.grid()->numberOfItems(), 4);
}

TEST(RecordMediaViewControllerTest, DragsAreMovesInsideAndCopiesOutside)
{
    RecordImageBrowserView view;
    // The argument tells whether the destination is inside this program.
    EXPECT_EQ(view.draggingSourceOperationMaskForLocal(true), unsigned(DragOperationMove));
    EXPECT_EQ(view.draggingSourceOperationMaskForLocal(false), unsigned(DragOperationCopy));
}

TEST(RecordMediaViewControllerTest, TheDeleteKeyRemovesTheSelectedFilesAndRelists)
{
    QTemporaryDir dir;
    for (const char* name : {"a.m4a", "b.m4a", "c.m4a"})
        write(dir.filePath(name), "x");
    Browser b(dir.path());
    b.grid()->setSelectionIndexes({0, 2});
    b.controller.view()->show();
    QTest::keyClick(b.grid(), Qt::Key_Backspace);
    // Checked straight after the key press, so removing and relisting must both be done when the
    // event returns.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.m4a")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("c.m4a")));
    EXPECT_EQ(titles(b.controller), QStringList{"b"});
    EXPECT_EQ(b.grid()->numberOfItems(), 1);
    // A selection kept by index would now point at "b", and a second key press would delete a file
    // the user never picked.
    EXPECT_TRUE(b.grid()->selectionIndexes().isEmpty());
}

TEST(RecordMediaViewControllerTest, AFileThatCannotBeRemovedShowsUpAgain)
{
    // Permission bits do not stop root, so the removal below would succeed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may delete anything";
    QTemporaryDir dir;
    write(dir.filePath("kept.m4a"), "x");
    // Removing a file needs write permission on its folder, not on the file. The permission is
    // given back at the end so that the temporary folder can be cleaned up.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    {
        Browser b(dir.path());
        b.grid()->setSelectionIndexes({0});
        b.grid()->deleteSelection();
        // The list comes from the disk again after the attempt, so a file that is still there
        // returns to the grid.
        EXPECT_EQ(titles(b.controller), QStringList{"kept"});
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
}

TEST(RecordMediaViewControllerTest, FilesNoDecoderReadsNeverBlockOrBreakTheGrid)
{
    QTemporaryDir dir;
    write(dir.filePath("garbage.mov"), QByteArray(70000, '\x7f'));
    write(dir.filePath("empty.mov"), {});
    {
        QFile sparse(dir.filePath("sparse.mov"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Resizing without writing gives a file of 1 GiB in length that takes almost no disk
        // space. Reading it whole would be slow and costly in memory.
        ASSERT_TRUE(sparse.resize(1024ll * 1024 * 1024));
    }
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.mov")).constData(), 0600), 0);
    // The two links point at each other, so resolving either one fails.
    ASSERT_TRUE(QFile::link(dir.filePath("loop2.mov"), dir.filePath("loop1.mov")));
    ASSERT_TRUE(QFile::link(dir.filePath("loop1.mov"), dir.filePath("loop2.mov")));

    for (bool video : {true, false}) {
        QElapsedTimer timer;
        timer.start();
        Browser b(dir.path(), video);
        b.controller.view()->show();
        // Forces a paint while stills and thumbnails may still be under way, so drawing must not
        // wait for them either.
        b.grid()->snapshot();
        // Covers listing, showing and painting. The slower work on the files is waited for
        // separately below.
        EXPECT_LT(timer.elapsed(), 2000) << "the listing waited on a file";
        // The loop is not readable and is left out; the FIFO is never opened.
        EXPECT_FALSE(titles(b.controller).contains("loop1"));
        EXPECT_TRUE(titles(b.controller).contains("fifo"));
        EXPECT_TRUE(waitFor([&] { return !b.controller.isMakingStills(); }, 20000));
        EXPECT_TRUE(waitFor([&] { return b.grid()->thumbnails()->pendingCount() == 0; }, 20000));
        // Paints once more now that the results, including the failed ones, are in.
        b.grid()->snapshot();
    }
}

} // namespace
