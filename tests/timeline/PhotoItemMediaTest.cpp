// The media copies a photo tile makes: free names taken atomically, the small copy, the pixel
// check, clips linked, and failures that make no tile.
#include "TimelineTestSupport.h"

#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "timeline/PhotoItemMedia.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <thread>

using namespace timelinetest;

namespace {

// Loads photos and clips into tiles and checks the files this leaves in the temporary folder:
// their names, pixel sizes, contents and links. Sources are written to the input folder of a
// FolderScope, a tile's load call makes the copies, and the tile's item tells their paths. A load
// that fails has to leave neither an item nor a file behind, also when several imports compete for
// one name.
class PhotoItemMediaTest : public ::testing::Test {
protected:
    FolderScope folders;
    QString temp(const QString& name) const { return QDir(folders.tempPath()).filePath(name); }
};

// Asks the reader for the size instead of decoding the picture, which matters for the 4000 x 3000
// one. An unreadable file gives an invalid size, which equals none of the expected ones.
QSize pixelSize(const QString& path)
{
    return QImageReader(path).size();
}

} // namespace

TEST_F(PhotoItemMediaTest, ReimportGivesNumberedCopiesAndALargePhotoASmallCopy)
{
    const QString small = writePhoto(folders.inputPath("beach.jpg"), 400, 300);
    PhotoItemModel first, second;
    // The same source is loaded twice. The first copy keeps the name and the second finds it
    // taken, so it gets _0 before the extension.
    ASSERT_TRUE(first.loadImageFromPath(small));
    ASSERT_TRUE(second.loadImageFromPath(small));
    auto a = std::dynamic_pointer_cast<PhotoLineItemImage>(first.photoLineItem());
    auto b = std::dynamic_pointer_cast<PhotoLineItemImage>(second.photoLineItem());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->strSourceImagePath(), temp("beach.jpg"));
    EXPECT_EQ(b->strSourceImagePath(), temp("beach_0.jpg"));
    EXPECT_EQ(a->strSmallImagePath(), a->strSourceImagePath()) << "small enough: no small copy";
    EXPECT_EQ(a->strProjectPath(), folders.projectPath());
    EXPECT_FALSE(first.thumbnailImage_().isNull());

    const QString large = writePhoto(folders.inputPath("wide.png"), 4000, 3000);
    PhotoItemModel big;
    ASSERT_TRUE(big.loadImageFromPath(large));
    auto c = std::dynamic_pointer_cast<PhotoLineItemImage>(big.photoLineItem());
    EXPECT_EQ(c->strSourceImagePath(), temp("wide.png"));
    EXPECT_EQ(c->strSmallImagePath(), temp("wide_0.png")) << "the next free name, whatever it is written as";
    // The small copy is 700 px high with the proportions kept: 4000 * 700 / 3000 = 933.3, cut to
    // 933.
    EXPECT_EQ(pixelSize(c->strSmallImagePath()), QSize(933, 700));
    EXPECT_EQ(pixelSize(c->strSourceImagePath()), QSize(4000, 3000));
}

TEST_F(PhotoItemMediaTest, ANonScreenResolutionPhotoIsRewrittenAtItsPixels)
{
    const QString path = writePhoto(folders.inputPath("scan.png"), 300, 200, Qt::red, 300);
    PhotoItemModel tile;
    ASSERT_TRUE(tile.loadImageFromPath(path));
    auto item = std::dynamic_pointer_cast<PhotoLineItemImage>(tile.photoLineItem());
    EXPECT_EQ(item->strSourceImagePath(), temp("scan.png")) << "its own name and extension";
    QImageReader reader(item->strSourceImagePath());
    // The reader goes by the file's content, so it reports JPEG although the copy still has a .png
    // name.
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(300, 200));

    // A JPEG at 300 dpi keeps its picture: only its stated resolution changes, so it is not
    // decoded whole nor compressed again, and its small copy is made as for any photo.
    const QString jpeg = writePhoto(folders.inputPath("camera.jpg"), 1200, 900, Qt::blue, 300);
    PhotoItemModel camera;
    ASSERT_TRUE(camera.loadImageFromPath(jpeg));
    auto photo = std::dynamic_pointer_cast<PhotoLineItemImage>(camera.photoLineItem());
    ASSERT_EQ(photo->strSourceImagePath(), temp("camera.jpg"));
    const QImage copied(photo->strSourceImagePath());
    EXPECT_EQ(copied.size(), QSize(1200, 900));
    // At 300 dpi the picture would measure 288 x 216 points. Equal points and pixels show that the
    // copy no longer states that resolution.
    EXPECT_EQ(PhotoItemMedia::pointSizeOfImage(copied), QSizeF(1200, 900)) << "points at its pixels";
    // JFIF holds the resolution in one unit byte and two values of two bytes, so it can be changed
    // in place without changing the file's length. Compressing the picture again would hardly give
    // the same size.
    EXPECT_EQ(QFileInfo(photo->strSourceImagePath()).size(), QFileInfo(jpeg).size()) << "the same bytes but five";
    EXPECT_EQ(pixelSize(photo->strSmallImagePath()), QSize(933, 700));
    EXPECT_FALSE(photo->imgPhotoLineThumb().isNull());
}

TEST_F(PhotoItemMediaTest, ImportsAtOnceNeverShareACopyName)
{
    QStringList sources;
    for (int i = 0; i < 8; ++i) {
        // Separate folders allow eight sources with the same file name, and the hue, 40 degrees
        // further for each, tells their pictures apart.
        QDir().mkpath(folders.inputPath(QString::number(i)));
        sources << writePhoto(folders.inputPath(QStringLiteral("%1/same.png").arg(i)), 40, 30,
                              QColor::fromHsv(i * 40, 200, 200));
    }
    // The vector has its full size before a thread starts, so its slots never move, and a thread
    // uses only the slot of its own i, captured by value.
    std::vector<std::unique_ptr<PhotoItemModel>> tiles(sources.size());
    std::vector<std::thread> threads;
    for (int i = 0; i < sources.size(); ++i) {
        tiles[i] = std::make_unique<PhotoItemModel>();
        threads.emplace_back([&, i] { tiles[i]->loadImageFromPath(sources[i]); });
    }
    for (auto& t : threads)
        t.join();
    // A set drops duplicates, so two tiles with the same copy name would leave fewer than eight
    // entries.
    std::set<QString> names;
    for (int i = 0; i < sources.size(); ++i) {
        auto item = std::dynamic_pointer_cast<PhotoLineItemImage>(tiles[i]->photoLineItem());
        ASSERT_TRUE(item) << i;
        names.insert(item->strSourceImagePath());
        // Each copy holds its own source's picture.
        EXPECT_EQ(QImage(item->strSourceImagePath()).pixelColor(5, 5), QImage(sources[i]).pixelColor(5, 5)) << i;
    }
    EXPECT_EQ(names.size(), std::size_t(sources.size()));
}

TEST_F(PhotoItemMediaTest, AFailedCopyIsLoggedAndMakesNoItem)
{
    // Has to exist before the load, since it collects the lines logged from here on.
    LogLines log;
    PhotoItemModel missing;
    EXPECT_FALSE(missing.loadImageFromPath(folders.inputPath("gone.png")));
    EXPECT_FALSE(missing.photoLineItem());
    EXPECT_TRUE(log.contains("Error In: loadImageFromPath:"));
    EXPECT_FALSE(QFileInfo::exists(temp("gone.png"))) << "the reserved name is given back";

    // A picture's header without its pixels makes no copy.
    QFile broken(folders.inputPath("header.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000"));
    broken.close();
    // The file exists and can be read, so the failure comes from its content and not from a
    // missing source. It still may not leave a copy behind.
    PhotoItemModel headerOnly;
    EXPECT_FALSE(headerOnly.loadImageFromPath(broken.fileName()));
    EXPECT_FALSE(QFileInfo::exists(temp("header.jpg")));

    // A temporary folder that cannot be written.
    const QString photo = writePhoto(folders.inputPath("p.png"), 20, 20);
    ::chmod(QFile::encodeName(folders.tempPath()).constData(), 0500);
    PhotoItemModel locked;
    // The result is only stored here and checked after the permissions are restored, so that the
    // folder is writable again whatever the outcome.
    const bool loaded = locked.loadImageFromPath(photo);
    ::chmod(QFile::encodeName(folders.tempPath()).constData(), 0700);
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(locked.photoLineItem());
    }

    // None of the paths can be loaded, so the call returns false and the entry gets no empty
    // tiles.
    auto entry = std::make_shared<PhotoTemplateModel>();
    EXPECT_FALSE(entry->loadPhotosFromPaths({folders.inputPath("gone.png"), folders.inputPath("nothing.txt")}, -1));
    EXPECT_TRUE(entry->aryPhotoItems().empty());
}

TEST_F(PhotoItemMediaTest, ClipsAreLinkedAndFilesLoadInOrder)
{
    FakeClips clips(5);
    const QString clip = writeClipFile(folders.inputPath("movie.mov"));
    PhotoItemModel tile;
    ASSERT_TRUE(tile.loadVideoFromPath(clip));
    EXPECT_TRUE(tile.isVideoItem());
    EXPECT_EQ(tile.videoPath_(), temp("movie.mov"));
    struct stat a {
    }, b{};
    // Equal inode numbers mean one file under two names. They say so only within one file system,
    // which a hard link needs anyway.
    ASSERT_EQ(::stat(QFile::encodeName(clip).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(tile.videoPath_()).constData(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino) << "a hard link, not a copy";

    auto segment = std::make_shared<PhotoTemplateModel>();
    segment->setIsSinglePhotoTemplate_(false);
    const QString p1 = writePhoto(folders.inputPath("one.png"), 40, 30),
                  p2 = writePhoto(folders.inputPath("two.png"), 40, 30);
    // The text file between the two photos does not exist and is skipped without ending the load.
    // The call still succeeds, and the photos keep the order of the list.
    EXPECT_TRUE(segment->loadPhotosFromPaths({p1, folders.inputPath("nothing.txt"), p2}, -1));
    ASSERT_EQ(segment->aryPhotoItems().size(), 2u);
    auto first = std::dynamic_pointer_cast<PhotoLineItemImage>(segment->aryPhotoItems()[0]->photoLineItem());
    EXPECT_EQ(first->strSourceImagePath(), temp("one.png"));
    EXPECT_FALSE(segment->aryPhotoItems()[0]->isSinglePhoto_());
    // The segment's slide item has to count the loaded photos, not the three paths that were
    // passed.
    EXPECT_EQ(segment->slideLineItem()->photoCount(), 2u);
}

// The dots per metre are rounded to whole dpi before the size is worked out as pixels * 72 / dpi.
// 11811 * 0.0254 = 299.9994 becomes 300, and 6000 * 72 / 300 = 1440. 3779 and 3780 both round to
// 96, which counts as no stated resolution, so the points equal the pixels instead of shrinking to
// 4500 x 3000. Zero gives the pixels too, where the formula would divide by zero.
TEST(PhotoItemMedia, PointSizesFollowTheWholeDpiTheFileStates)
{
    struct Case {
        int dpm; // as Qt reports it
        QSizeF points;
    };
    const QSize pixels(6000, 4000);
    const Case cases[] = {
        {2834, {6000, 4000}},                       // 72 dpi, rounded down to metre-dots
        {2835, {6000, 4000}}, {3779, {6000, 4000}}, // no resolution (a JPEG that states only its aspect)
        {3780, {6000, 4000}},                       // Qt's default
        {0, {6000, 4000}},    {11811, {1440, 960}}, // 300 dpi
        {5669, {3000, 2000}},                       // 144 dpi
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoItemMedia::pointSize(pixels, c.dpm, c.dpm), c.points) << c.dpm;
}
