/*
 * Drives the media browser over real files in a temporary home and checks which folders it offers,
 * what it lists, what it drags out and how thumbnails are made. Each fixture test fills the
 * folders, opens a controller, picks a folder and waits for the listing, which finishes after the
 * call that started it. Thumbnails are a second asynchronous step, asked for by painting and then
 * awaited. HOME, Qt's test mode and the settings of Wendle are process-wide, so SetUp sets them
 * anew for each test. The last test uses the thumbnail cache on its own, without the fixture.
 */
#include "foundation/Bundle.h"
#include "appkit/DragSession.h"
#include "appkit/ImageBrowserThumbnails.h"
#include "support/TestSupport.h"
#include "wendle/Wendle.h"
#include "wendle/WendleViewController.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::waitFor;

namespace {

// Makes missing parent folders too, so a path such as Trip/hill.jpg also creates the sub-folder.
// It returns void because a failed ASSERT leaves the function with a bare return. One byte is
// enough where a file only has to be listed by its name.
void write(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes a JPEG that really decodes, unlike write, for the tests that need a picture and not just
// a name.
void photo(const QString& path, QSize size = QSize(400, 300))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    ASSERT_TRUE(image.save(path, "JPEG"));
}

QString location(QStandardPaths::StandardLocation l)
{
    return QStandardPaths::standardLocations(l).first();
}

// The user's folders under QStandardPaths' test mode, filled for one test and emptied after.
class WendleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A home of its own: the tests run side by side and each empties its folders.
        ASSERT_TRUE(home.isValid());
        previousHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        // Looked up only after HOME and the test mode are set: the three folders are deleted below
        // and must not be the user's own.
        pictures = location(QStandardPaths::PicturesLocation);
        music = location(QStandardPaths::MusicLocation);
        movies = location(QStandardPaths::MoviesLocation);
        for (const QString& d : {pictures, music, movies})
            QDir(d).removeRecursively();
        // These settings are static and outlive a test, and the flags test leaves them all off, so
        // they are put back here.
        Wendle::enableFucntionOfPhoto_iPhoto(true, true, true, false, false, false, true, true);
        // The data folder inside Movies, named after the bundle identifier, is to stay out of
        // lists and the source tree.
        Wendle::setExcludedFolders({QDir(movies).filePath(Bundle::bundleIdentifier())});
    }
    void TearDown() override
    {
        for (const QString& d : {pictures, music, movies})
            QDir(d).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        qputenv("HOME", previousHome);
    }

    QStringList listed(WendleViewController& c)
    {
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a timeout the titles present so far are returned.
        EXPECT_TRUE(waitFor([&] { return !c.isListing(); }, 5000));
        QStringList names;
        for (const auto& item : c.items())
            names.push_back(item->imageTitle());
        return names;
    }

    QTemporaryDir home;
    QByteArray previousHome;
    QString pictures, music, movies;
};

TEST_F(WendleTest, TheEightFlagsChooseTheFolders)
{
    const struct {
        // The flags are in the order of the function's parameters. The third alone gives Photos
        // with images only, and the sixth alone gives Movies. The first case has Movies without
        // the sixth, so more than one flag can bring it in.
        bool flags[8];
        QStringList groups;
        QSet<QString> pictureKinds;
    } cases[] = {
        {{true, true, true, false, false, false, true, true}, {"Photos", "Music", "Movies"}, {"image", "video"}},
        {{false, false, true, false, false, false, false, false}, {"Photos"}, {"image"}},
        {{false, false, false, false, false, true, false, false}, {"Movies"}, {}},
        {{false, false, false, false, false, false, false, false}, {}, {}},
    };
    for (const auto& c : cases) {
        const bool* f = c.flags;
        Wendle::enableFucntionOfPhoto_iPhoto(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
        QStringList groups;
        for (const WendleSource& s : Wendle::sources()) {
            groups.push_back(s.group);
            // Kinds are compared for Photos only, so the empty sets in the last two cases are not
            // looked at.
            if (s.group == "Photos") {
                EXPECT_EQ(s.kinds, c.pictureKinds);
            }
        }
        EXPECT_EQ(groups, c.groups);
    }
}

TEST_F(WendleTest, ListsPicturesMusicAndVideosButNeverTheDataFolder)
{
    photo(QDir(pictures).filePath("beach.jpg"));
    // Has to be missing from the list below, as its suffix is no picture's; hill.jpg has to be
    // missing as well, because a folder lists its own files and not those of its sub-folders.
    write(QDir(pictures).filePath("notes.txt"));
    photo(QDir(pictures).filePath("Trip/hill.jpg"));
    write(QDir(music).filePath("song.mp3"));
    write(QDir(movies).filePath("holiday.mov"));
    const QString data = QDir(movies).filePath(Bundle::bundleIdentifier());
    write(QDir(data).filePath("RecordVideo/take.mov"));
    write(QDir(data).filePath("ProjectInfo/p/clip.mov"));

    WendleViewController c;
    c.view()->resize(300, 500);
    c.initialyExpandMainItem(0, 0, 0.4);
    EXPECT_FLOAT_EQ(c.browserView()->zoomValue(), 0.4f);
    EXPECT_EQ(c.currentFolder(), pictures);
    EXPECT_EQ(listed(c), QStringList{"beach.jpg"});

    // The source list: three main items, Pictures expanded with its sub-folder.
    QTreeWidget* tree = c.sourceList();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    // The tree has three levels: the group, its folder, then the sub-folders.
    QTreeWidgetItem* picturesItem = tree->topLevelItem(0)->child(0);
    ASSERT_EQ(picturesItem->childCount(), 1);
    EXPECT_EQ(picturesItem->child(0)->text(0), "Trip");
    // Changing the current item starts a new listing, which listed then waits for.
    tree->setCurrentItem(picturesItem->child(0));
    EXPECT_EQ(listed(c), QStringList{"hill.jpg"});

    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    EXPECT_EQ(listed(c), QStringList{"song.mp3"});

    QTreeWidgetItem* moviesItem = tree->topLevelItem(2)->child(0);
    tree->setCurrentItem(moviesItem);
    EXPECT_EQ(listed(c), QStringList{"holiday.mov"});
    // Expanded before counting, so that sub-folders added on expansion would show up.
    moviesItem->setExpanded(true);
    EXPECT_EQ(moviesItem->childCount(), 0) << "the data folder shows up in the source list";
    // Goes past the tree and asks for a folder inside the excluded one directly. take.mov lies
    // there and is a video, so only the exclusion can keep the list empty.
    c.showFolder(QDir(data).filePath("RecordVideo"), {"video"});
    EXPECT_TRUE(listed(c).isEmpty());
}

TEST_F(WendleTest, OutOfRangeMainItemsOnlySetTheZoom)
{
    WendleViewController c;
    // There are three main items, so 7 is out of range. The second call below names an existing
    // main item but a sub-item past its end, and no folder is opened either way.
    c.initialyExpandMainItem(7, 0, 0.9);
    EXPECT_FLOAT_EQ(c.browserView()->zoomValue(), 0.9f);
    EXPECT_TRUE(c.currentFolder().isEmpty());
    c.initialyExpandMainItem(0, 5, 0.2);
    EXPECT_TRUE(c.currentFolder().isEmpty());
}

TEST_F(WendleTest, DragsOutTheChosenFilesAsFileNames)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        photo(QDir(pictures).filePath(name));
    WendleViewController c;
    c.view()->resize(300, 500);
    c.initialyExpandMainItem(0, 0, 0.4);
    ASSERT_EQ(listed(c).size(), 3);
    // Chosen in the order 2, 0, yet the file names below are expected in the order of the list:
    // a.jpg, then c.jpg.
    c.browserView()->setSelectionIndexes({2, 0});
    // Has to exist before the drag starts, since it records the request and answers it with a
    // copy. A copy leaves the sources alone, hence the check that a.jpg is still there.
    DragRecorder drags(DragOperationCopy);
    c.browserView()->dragSelection();
    ASSERT_EQ(drags.requests().size(), 1u);
    EXPECT_EQ(drags.requests()[0].pasteboard.filenames(),
              (QStringList{QDir(pictures).filePath("a.jpg"), QDir(pictures).filePath("c.jpg")}));
    EXPECT_TRUE(QFile::exists(QDir(pictures).filePath("a.jpg")));
}

TEST_F(WendleTest, ThumbnailsArriveOffTheMainThreadAndBadFilesGetIcons)
{
    photo(QDir(pictures).filePath("big.jpg"), QSize(1600, 1200));
    write(QDir(pictures).filePath("broken.jpg"), QByteArray(5000, 'q'));
    write(QDir(pictures).filePath("empty.jpg"), {});
    {
        QFile sparse(QDir(pictures).filePath("sparse.jpg"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Growing the file by resize sets its length without writing 300 MB of data.
        ASSERT_TRUE(sparse.resize(300ll * 1024 * 1024)); // under the size limit: the decoder sees zeros
    }
    // Opening a pipe for reading normally blocks until someone opens it for writing. A worker that
    // tried would hang, and the wait for this file's thumbnail below would time out.
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(pictures).filePath("fifo.jpg")).constData(), 0600), 0);
    // Each link points at the other, so following them never reaches a file. The first is made
    // while its target does not exist yet, which a symbolic link allows.
    ASSERT_TRUE(QFile::link(QDir(pictures).filePath("loop2.jpg"), QDir(pictures).filePath("loop1.jpg")));
    ASSERT_TRUE(QFile::link(QDir(pictures).filePath("loop1.jpg"), QDir(pictures).filePath("loop2.jpg")));
    WendleViewController c;
    c.view()->resize(400, 500);
    c.view()->show();
    c.initialyExpandMainItem(0, 0, 0.4);
    // All seven names are listed, the bad ones too; a bad file shows up only later, as an icon in
    // place of its picture.
    ASSERT_EQ(listed(c).size(), 7);
    ImageBrowserView* grid = c.browserView();
    ImageBrowserThumbnails* thumbs = grid->thumbnails();
    grid->snapshot(); // the first paint asks for the visible thumbnails
    const int side = grid->cellSide();
    for (const char* name : {"big.jpg", "broken.jpg", "empty.jpg", "sparse.jpg", "fifo.jpg", "loop1.jpg"})
        EXPECT_TRUE(waitFor([&] { return thumbs->contains(QDir(pictures).filePath(name), side); }, 5000)) << name;
    const QImage big = thumbs->thumbnail(QDir(pictures).filePath("big.jpg"), side);
    // Thumbnails are made for a bucket size derived from the cell's side, so the bucket limits the
    // longer edge. 1600 by 1200 is 4 to 3, and the tolerance covers the rounding to whole pixels.
    EXPECT_LE(std::max(big.width(), big.height()), ImageBrowserThumbnails::bucketSide(side));
    EXPECT_NEAR(double(big.width()) / big.height(), 4.0 / 3.0, 0.05);
    // The broken photo shows the picture icon, not a decoded image.
    EXPECT_EQ(thumbs->thumbnail(QDir(pictures).filePath("broken.jpg"), side),
              ImageBrowserThumbnails::iconForKind("image", ImageBrowserThumbnails::bucketSide(side)));
}

TEST(ImageBrowserThumbnailsTest, TheCacheStaysUnderItsCap)
{
    QTemporaryDir dir;
    ImageBrowserThumbnails thumbs(2);
    // The limit is 1,048,576 bytes. A thumbnail of 256 by 256 at 4 bytes a pixel takes 262,144, so
    // the fifth of the twelve already needs room made for it.
    thumbs.setCacheLimit(1024 * 1024);
    const int side = 256; // 256 KB a thumbnail: four fit
    for (int i = 0; i < 12; ++i) {
        const QString path = dir.filePath(QString("%1.jpg").arg(i));
        QImage image(512, 512, QImage::Format_RGB32);
        image.fill(QColor(i * 20, 0, 0));
        ASSERT_TRUE(image.save(path, "JPEG"));
        // The returned image is dropped: the call is made to get the thumbnail loaded into the
        // cache.
        thumbs.thumbnail(path, side);
    }
    // Waits until no request is pending, because a late thumbnail could still change the size
    // checked below.
    EXPECT_TRUE(waitFor([&] { return thumbs.pendingCount() == 0; }, 10000));
    EXPECT_LE(thumbs.cacheBytes(), thumbs.cacheLimit());
    // Without this and the count above 0 further down, a cache that stored nothing would pass.
    EXPECT_GT(thumbs.cacheBytes(), 0);
    int cached = 0;
    // contains yields a bool, so the sum counts the paths still held. Which ones stay is left
    // open; only their number is checked.
    for (int i = 0; i < 12; ++i)
        cached += thumbs.contains(dir.filePath(QString("%1.jpg").arg(i)), side);
    EXPECT_GT(cached, 0);
    EXPECT_LE(cached, 4);
}

} // namespace
