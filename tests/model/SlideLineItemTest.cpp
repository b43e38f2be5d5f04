// Slideshow segments: durations, templates, archive and backgrounds.
#include "ModelTestSupport.h"

#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Gives each test a temporary folder with one 40 by 30 picture and a clip file. The length of the
// clip comes from `script`, not from the file, so a test can choose it.
class SegmentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // in a folder that does not exist.
        ASSERT_TRUE(dir.isValid());
        photo = writePicture(dir.filePath("p.png"), 40, 30);
        clipPath = writeClipFile(dir.filePath("clip.mov"));
    }

    std::shared_ptr<PhotoLineItem> aPhoto() { return PhotoLineItem::itemWithSourceImagePath(photo, photo); }

    SlideLineItem::PhotoList photos(int n)
    {
        SlideLineItem::PhotoList list;
        for (int i = 0; i < n; ++i)
            list.push_back(aPhoto());
        return list;
    }

    QTemporaryDir dir;
    QString photo, clipPath;
    std::shared_ptr<FakeClipScript> script = std::make_shared<FakeClipScript>();
    // Members are built in declaration order, so `script` has to stay above `factory`, which takes
    // it in its initializer.
    FakeClipFactory factory{script};
};

// Only the three numbers vary. The two names and the video start ratio are fixed, and the tests
// compare against them literally.
QVariantMap slideshowTemplate(double normal, double first, double last)
{
    return {{"QuartzType", "QuartzType_Slideshow"},
            {"QuartzName", "Album.qtz"},
            {"QuartzIndex", "AlbumIdx.qtz"},
            {"NormalDuration", normal},
            {"FirstRatio", first},
            {"LastRatio", last},
            {"VideoStartRatio", 0.3}};
}

} // namespace

// The first photo counts `first` times, the last one `last` times and each one between once. Four
// photos of 4 seconds with 1.5 and 2 give 4 * (1.5 + 1 + 1 + 2) = 22. A single photo takes the
// first ratio only, 4 * 1.5 = 6, and two photos give 4 * 3.5 = 14.
TEST_F(SegmentTest, DurationsFollowThePhotosAndRatios)
{
    const struct {
        int photos;
        double perPhoto, first, last;
        double want;
    } cases[] = {
        {4, 5, 1, 1, 20}, {4, 4, 1.5, 2, 22}, {1, 4, 1.5, 2, 6}, {2, 4, 1.5, 2, 14}, {0, 4, 1.5, 2, 0},
    };
    for (const auto& c : cases) {
        SlideLineItem segment;
        segment.setMtAryPhotoLineItems(photos(c.photos));
        auto s = segment.oSlideshowItem();
        s->setDDuration(c.perPhoto);
        s->setDFirstRatio(c.first);
        s->setDLastRatio(c.last);
        SCOPED_TRACE(c.photos);
        EXPECT_DOUBLE_EQ(segment.slideshowDuration(), c.want);
        // The 3 is the length of the default transition. It is added even when the segment has no
        // photos.
        EXPECT_DOUBLE_EQ(segment.renderDuration(), c.want + 3);
    }

    // A clip adds its length on top of its slot; a transition not in use counts 0.
    SlideLineItem segment;
    segment.setMtAryPhotoLineItems(photos(3));
    script->length = 7;
    segment.insertPhotoLineItem(PhotoLineItem::itemWithVideoPath(clipPath), 1);
    // Four slots at the default 5 seconds make 20, and the clip's own 7 seconds bring it to 27.
    EXPECT_DOUBLE_EQ(segment.slideshowDuration(), 27);
    segment.useTransitionOrNot(false);
    EXPECT_DOUBLE_EQ(segment.renderDuration(), 27);
    // Switching the transition off leaves its stored length alone; only the total skips it.
    EXPECT_EQ(segment.oTransitionItem()->dDuration(), 3);

    auto list = segment.mtAryPhotoLineItems();
    // Index 1 is the clip inserted above. Its slot and its length both go, which leaves three
    // photos of 5 seconds.
    segment.removePhotoLineItem(list[1]);
    EXPECT_EQ(segment.photoCount(), 3u);
    EXPECT_DOUBLE_EQ(segment.slideshowDuration(), 15);
    segment.removeAllPhotoLineItems();
    EXPECT_EQ(segment.slideshowDuration(), 0);
}

// The segment takes two kinds of template and sends each to its own record: slideshow templates
// set durations and ratios, transition templates set the transition. The meta ratio is the current
// duration divided by the template's standard duration.
TEST_F(SegmentTest, TemplatesAndMetaRatio)
{
    SlideLineItem segment;
    EXPECT_TRUE(segment.canAcceptInfoDic({{"QuartzType", "QuartzType_Slideshow"}}));
    EXPECT_TRUE(segment.canAcceptInfoDic({{"QuartzType", "QuartzType_Transition"}}));
    EXPECT_FALSE(segment.canAcceptInfoDic({{"QuartzType", "QuartzType_Motion"}}));
    EXPECT_FALSE(segment.canAcceptInfoDic({{"QuartzType", "QuartzType_Text"}}));

    // Set before the template is applied, so that the check further down shows the template leaves
    // the maximum alone.
    segment.oSlideshowItem()->setDMaxDuration(30);
    segment.updateTheInfoDic(slideshowTemplate(6, 1.5, 2));
    EXPECT_EQ(segment.slideshowName(), "Album.qtz");
    EXPECT_EQ(segment.oSlideshowItem()->strValidIndexsName(), "AlbumIdx.qtz");
    EXPECT_EQ(segment.slideshowMetaDuration(), 6);
    // The template sets both the current and the standard duration to 6, so the ratio starts at 1.
    // A current duration of 3 then gives 3 / 6 = 0.5.
    EXPECT_EQ(segment.slideshowMetaRatio(), 1);
    EXPECT_EQ(segment.slideshowFirstRatio(), 1.5);
    EXPECT_EQ(segment.slideshowLastRatio(), 2);
    EXPECT_EQ(segment.slideshowVideoStartRatio(), 0.3);
    EXPECT_EQ(segment.oSlideshowItem()->dMaxDuration(), 30);
    segment.oSlideshowItem()->setDDuration(3);
    EXPECT_EQ(segment.slideshowMetaRatio(), 0.5);

    // A template without its numbers, or an archive without the standard duration: the
    // stretch counts as 1 and the stored zero stays.
    segment.updateTheInfoDic({{"QuartzType", "QuartzType_Slideshow"}, {"QuartzName", "Bare.qtz"}});
    EXPECT_EQ(segment.oSlideshowItem()->dStandardDuration(), 0);
    EXPECT_EQ(segment.slideshowMetaRatio(), 1);
    // NaN fails every ordered comparison and would spread through a division, so it needs the same
    // fallback to 1 as zero.
    segment.oSlideshowItem()->setDStandardDuration(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(segment.slideshowMetaRatio(), 1);

    segment.useTransitionOrNot(false);
    segment.updateTheInfoDic(
        {{"QuartzType", "QuartzType_Transition"}, {"QuartzName", "Push.qtz"}, {"BestDuration", 2}});
    // Applying a transition template also switches the transition back on.
    EXPECT_TRUE(segment.isTransitionUsed());
    EXPECT_EQ(segment.transitionDuration(), 2);
    EXPECT_EQ(segment.transitionRenderInfoDic().value("QuartzName").toString(), "Push.qtz");
    // This kind is refused by canAcceptInfoDic(), but here it is passed in directly. Neither the
    // transition nor the slideshow record may change.
    segment.updateTheInfoDic({{"QuartzType", "QuartzType_Motion"}, {"QuartzName", "Z.qtz"}, {"BestDuration", 9}});
    EXPECT_EQ(segment.transitionDuration(), 2);
    EXPECT_EQ(segment.slideshowName(), "Bare.qtz");
}

TEST_F(SegmentTest, ArchiveLeavesThePhotosOutAndMissingRecordsBecomeDefaults)
{
    auto segment = std::make_shared<SlideLineItem>();
    segment->setMtAryPhotoLineItems(photos(4));
    segment->updateTheInfoDic(slideshowTemplate(4, 1.5, 2));
    segment->oSlideshowBGItem()->setEnumColorType(1);
    segment->oSlideshowBGItem()->setClSingleColor(Qt::red);
    segment->updateTransitionThumbnail(CIImage::imageWithQImage(solidImage(200, 100, Qt::blue)));
    // The 200 by 100 source is stored at 80 by 70, so the thumbnail's size does not follow the
    // shape of its source.
    ASSERT_EQ(segment->imgTransitionThumb().size(), QSize(80, 70));

    auto decoded = roundTrip<SlideLineItem>(segment);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->photoCount(), 0u);
    EXPECT_EQ(decoded->slideshowDuration(), 0);
    EXPECT_EQ(decoded->slideshowName(), "Album.qtz");
    EXPECT_EQ(decoded->oSlideshowBGItem()->clSingleColor(), QColor(Qt::red));
    // The probe is the centre of the 80 by 70 thumbnail.
    EXPECT_EQ(decoded->imgTransitionThumb().pixelColor(40, 35), QColor(Qt::blue));
    // The archive holds no photos, so the caller has to hand them back after decoding. The length
    // of 4 * (1.5 + 1 + 1 + 2) = 22 then shows that the duration and both ratios survived.
    decoded->setMtAryPhotoLineItems(segment->mtAryPhotoLineItems());
    EXPECT_DOUBLE_EQ(decoded->slideshowDuration(), 22);

    // Decodes an archive with no keys at all. Each missing record is replaced by a new default
    // one, so the accessors below never meet a null record.
    auto foreign = decodeForeign<SlideLineItem>("SlideLineItem", {});
    ASSERT_TRUE(foreign);
    EXPECT_TRUE(foreign->imgTransitionThumb().isNull());
    EXPECT_EQ(foreign->oSlideshowItem()->dDuration(), 5);
    EXPECT_EQ(foreign->transitionDuration(), 3);
    EXPECT_EQ(foreign->oSlideshowBGItem()->enumColorType(), 0);
}

TEST_F(SegmentTest, Backgrounds)
{
    SlideshowBGItem bg;
    bg.setEnumColorType(1);
    bg.setClSingleColor(Qt::red);
    const QImage flat = render(bg.backgroundImageOfSize({64, 36}));
    // The size is asserted first because the pixel reads below need coordinates inside the bitmap.
    ASSERT_EQ(flat.size(), QSize(64, 36));
    EXPECT_EQ(flat.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(flat.pixelColor(63, 35), QColor(Qt::red));

    // Colour type 5: yellow at the left to green at the right.
    bg.setEnumColorType(5);
    const QImage across = render(bg.backgroundImageOfSize({100, 10}));
    EXPECT_GT(across.pixelColor(0, 5).red(), 240);
    EXPECT_LT(across.pixelColor(99, 5).red(), 15);
    // Equal colours at the top and the bottom of one column show that the gradient runs purely
    // from left to right.
    EXPECT_EQ(across.pixelColor(0, 0), across.pixelColor(0, 9));

    // Colour type 2: the start colour at the top.
    bg.setClGradientColorFrom(Qt::red);
    bg.setClGradientColorTo(Qt::blue);
    bg.setEnumColorType(2);
    const QImage down = render(bg.backgroundImageOfSize({10, 100}));
    // Row 0 of a QImage is the top row, so red belongs there and blue in row 99.
    EXPECT_GT(down.pixelColor(5, 0).red(), 240);
    EXPECT_GT(down.pixelColor(5, 99).blue(), 240);
    EXPECT_EQ(down.pixelColor(0, 50), down.pixelColor(9, 50));

    // A side shorter than one pixel gives a null picture, even though the other side is large
    // enough.
    EXPECT_TRUE(bg.backgroundImageOfSize({0.5, 100}).isNull());
    // An unknown background type also gives a null picture and does not fall back to the colour
    // settings, which are still set here.
    bg.setEnumBackgroundType(7);
    EXPECT_TRUE(bg.backgroundImageOfSize({10, 10}).isNull());
}

// A picture background is cropped to the asked shape but not scaled: the extent stays in the
// file's own pixels. A 400 by 300 file asked for 1280 by 720 keeps its full width and 400 * 720 /
// 1280 = 225 rows. A 300 by 100 file asked for a square keeps its full height and 100 columns.
TEST_F(SegmentTest, PictureBackgroundsKeepTheFilesPixels)
{
    SlideshowBGItem bg;
    bg.setEnumBackgroundType(1);
    const struct {
        int fileW, fileH;
        double askW, askH;
        CIRect want;
    } cases[] = {
        {400, 300, 1280, 720, CIRect(0, 0, 400, 225)},
        {400, 300, 800, 600, CIRect(0, 0, 400, 300)},
        {100, 200, 1280, 720, CIRect(0, 0, 100, 56.25)},
        {300, 100, 100, 100, CIRect(0, 0, 100, 100)},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString("bg-%1x%2.png").arg(c.fileW).arg(c.fileH));
        QImage file = solidImage(c.fileW, c.fileH, Qt::green);
        // A red top row shows which band survives.
        for (int x = 0; x < c.fileW; ++x)
            file.setPixelColor(x, 0, Qt::red);
        writePicture(path, file);
        bg.setStrImagePath(path);
        const CIImage picture = bg.backgroundImageOfSize({c.askW, c.askH});
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(picture.extent(), c.want);
        const QImage bitmap = render(picture);
        // When the height is cut, the red top row must be gone, so the kept band does not start at
        // the top of the file. When only the width is cut or nothing is, the red row stays.
        const bool cutVertically = c.want.height < c.fileH;
        EXPECT_EQ(bitmap.pixelColor(bitmap.width() / 2, 0), cutVertically ? QColor(Qt::green) : QColor(Qt::red));
    }

    // The capture starts after the table of good files, so the expected list holds just the line
    // for the missing file.
    LogCapture log;
    const QString missing = dir.filePath("nothing.png");
    bg.setStrImagePath(missing);
    EXPECT_TRUE(bg.backgroundImageOfSize({1280, 720}).isNull());
    EXPECT_EQ(log.lines(), QStringList{"Error With Image Path:" + missing});
    bg.setStrImagePath(QString());
    EXPECT_TRUE(bg.backgroundImageOfSize({1280, 720}).isNull());
}
