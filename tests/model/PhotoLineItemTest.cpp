// Photo, clip and text-slide items: durations, templates, pictures and the notification.
#include "ModelTestSupport.h"

#include "foundation/NotificationCenter.h"
#include "model/items/FilterItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"

#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// The start values and the mask width of 0.8 are chosen so that tests can tell the template was
// copied into the motion status and mask records.
QVariantMap motionTemplate(double bestDuration)
{
    return {{"QuartzType", "QuartzType_Motion"},
            {"QuartzName", "ZoomIn.qtz"},
            {"BestDuration", bestDuration},
            {"DefaultArguments",
             QVariantMap{{"FromInfo", QVariantMap{{"X", 0.2}, {"Y", -0.1}, {"Zoom", 0.8}}},
                         {"ToInfo", QVariantMap{{"X", 0.0}, {"Y", 0.0}, {"Zoom", 1.0}}},
                         {"MaskInfo", QVariantMap{{"X", 0.1}, {"Y", 0.0}, {"Width", 0.8}, {"Height", 1.0}}}}}};
}

QVariantMap transitionTemplate(double bestDuration)
{
    return {{"QuartzType", "QuartzType_Transition"}, {"QuartzName", "Dissolve.qtz"}, {"BestDuration", bestDuration}};
}

class PhotoItemTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        photo = writePicture(dir.filePath("photo.png"), 400, 300, Qt::green);
        // The file only has to exist. Length and frame size come from the script, not from these
        // bytes.
        clipFile = dir.filePath("clip.mov");
        QFile f(clipFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not really a movie");
    }

    std::shared_ptr<PhotoLineItemVideo> clipOf(double length, int width = 320, int height = 240)
    {
        // The script is shared with the factory, so it is filled before the item is made. Each
        // call overwrites the values of the one before, which matters when a test holds several
        // clips.
        script->length = length;
        script->width = width;
        script->height = height;
        return PhotoLineItem::itemWithVideoPath(clipFile);
    }

    QTemporaryDir dir;
    QString photo;
    QString clipFile;
    // Must stay above factory: members are initialised in declaration order, and the factory is
    // built from this pointer.
    std::shared_ptr<FakeClipScript> script = std::make_shared<FakeClipScript>();
    FakeClipFactory factory{script};
};

} // namespace

TEST_F(PhotoItemTest, NewPhotoItem)
{
    auto item = PhotoLineItem::itemWithSourceImagePath(photo, photo);
    EXPECT_EQ(item->enumPhotoLineType(), 0);
    EXPECT_EQ(item->strSourceImageName(), "photo.png");
    EXPECT_EQ(item->strSmallImagePath(), photo);
    EXPECT_FALSE(item->bItemIsInTheProject());
    EXPECT_FALSE(item->bKeepStandardRatio());
    ASSERT_TRUE(item->oFilterItem());
    EXPECT_TRUE(item->oFilterItem()->isIdentity());
    EXPECT_EQ(item->imgPhotoLineThumb().size(), QSize(80, 70));
    EXPECT_EQ(item->imgPhotoLineThumb().pixelColor(40, 35), QColor(Qt::green));
    EXPECT_EQ(item->videoLength(), 0);
    EXPECT_EQ(item->motionDuration(), 5);
    // The motion's 5 seconds plus the default transition of 3.
    EXPECT_EQ(item->renderDuration(), 8);
}

TEST_F(PhotoItemTest, ALargePhotoDecodedReducedGivesTheSameThumbnail)
{
    // Quadrants of four colours, as a camera JPEG far larger than the thumbnail.
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(Qt::red);
    // Each temporary painter is destroyed at the end of its statement. That matters because a
    // QImage can be painted by only one active QPainter at a time.
    QPainter(&big).fillRect(800, 0, 800, 600, Qt::blue);
    QPainter(&big).fillRect(0, 600, 800, 600, Qt::yellow);
    QPainter(&big).fillRect(800, 600, 800, 600, Qt::darkGreen);
    const QString path = dir.filePath("big.jpg");
    ASSERT_TRUE(big.save(path, "JPEG", 95));

    auto item = PhotoLineItem::itemWithSourceImagePath(path, path);
    const QImage thumb = item->imgPhotoLineThumb();
    // The reference thumbnail is made from the fully decoded file, so it shows what the item's own
    // loading must match.
    const QImage whole = PhotoLineItem::thumbnailOfImage(QImage(path), PhotoLineItem::ThumbnailFit::Cover);
    ASSERT_EQ(thumb.size(), QSize(80, 70));
    ASSERT_EQ(whole.size(), thumb.size());
    int worst = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 80; ++x) {
            // Skips columns 38 to 42 and rows 33 to 37, where two colours meet and a one-pixel
            // shift would look like a large colour error.
            if (std::abs(x - 40) < 3 || std::abs(y - 35) < 3)
                continue; // the quadrant edges may fall a pixel apart
            const QColor a = thumb.pixelColor(x, y), b = whole.pixelColor(x, y);
            worst = std::max(
                {worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        }
    // The largest difference found in any one colour channel, out of 255. It leaves room for JPEG
    // and scaling noise but not for a swapped or shifted quadrant.
    EXPECT_LE(worst, 12);
}

TEST_F(PhotoItemTest, UnreadablePhotoGivesNoThumbnailAndNoPictures)
{
    auto item = PhotoLineItem::itemWithSourceImagePath(dir.filePath("missing.png"), dir.filePath("missing.png"));
    EXPECT_TRUE(item->imgPhotoLineThumb().isNull());
    LogCapture log;
    EXPECT_TRUE(item->sourceSlideshowCIImageAtTime(0).isNull());
    // The lines also pin the order of the chain: rotate, crop, filter, then cut to ratio. A null
    // picture is passed along rather than stopping the chain, so each step logs once.
    EXPECT_EQ(log.lines(), (QStringList{"RotateCIImage: Image is nil", "CropCIImage: Image is nil",
                                        "FilterCIImage: Image is nil", "standardRatioCuttedCIImage: Image is nil"}));
    LogCapture filled;
    item->setBKeepStandardRatio(true);
    EXPECT_TRUE(item->smallSlideshowCIImageAtTime(0).isNull());
    // With the ratio kept, the last step fills with bars instead of cutting, and its log line
    // changes accordingly.
    EXPECT_EQ(filled.lines().last(), "standardRatioFilledCIImage: Image is nil");
}

TEST_F(PhotoItemTest, ClipDurationRules)
{
    // The motion end is the clip length capped at 5: 3.2 stays 3.2, while 12 becomes 5. The
    // duration itself is not capped, so a 12 second clip still plays for 12.
    const struct {
        double length;
        double endAt;
    } cases[] = {{3.2, 3.2}, {12, 5}, {5, 5}, {0.1, 0.1}};
    for (const auto& c : cases) {
        auto clip = clipOf(c.length);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(clip->enumPhotoLineType(), 1);
        EXPECT_DOUBLE_EQ(clip->videoLength(), c.length);
        EXPECT_DOUBLE_EQ(clip->motionDuration(), c.length);
        EXPECT_EQ(clip->oMotionItem()->dMaxDuration(), 120);
        EXPECT_DOUBLE_EQ(clip->oMotionItem()->dMotionEndAt(), c.endAt);
        EXPECT_DOUBLE_EQ(clip->oMotionItem()->dUIMotionEndAt(), c.endAt);
        EXPECT_DOUBLE_EQ(clip->oMotionItem()->dUIDuration(), c.length);
        EXPECT_EQ(clip->oMotionItem()->dFadeInDuration(), 1);
        EXPECT_EQ(clip->oMotionItem()->dFadeOutDuration(), 1);
        // The added 3 is the default transition duration.
        EXPECT_DOUBLE_EQ(clip->renderDuration(), c.length + 3);
    }

    // A motion template keeps the clip's length whatever it says, and the maximum follows it.
    auto clip = clipOf(3.2);
    clip->updateTheInfoDic(motionTemplate(9));
    // The template asks for 9 seconds, but a clip cannot play longer than it is, so 3.2 stays. The
    // maximum drops from 120 to the same 3.2.
    EXPECT_DOUBLE_EQ(clip->motionDuration(), 3.2);
    EXPECT_DOUBLE_EQ(clip->oMotionItem()->dMaxDuration(), 3.2);
    EXPECT_EQ(clip->oMotionItem()->strMotionName(), "ZoomIn.qtz");

    // Turning the transition off leaves its own duration.
    auto twelve = clipOf(12);
    EXPECT_DOUBLE_EQ(twelve->renderDuration(), 15);
    twelve->useTransitionOrNot(false);
    EXPECT_EQ(twelve->transitionDuration(), 0);
    // The item reports a transition of 0 while it is off, so 12 + 3 becomes 12 + 0. The record
    // keeps its 3 and can be switched on again without losing the setting.
    EXPECT_DOUBLE_EQ(twelve->renderDuration(), 12);
    EXPECT_EQ(twelve->oTransitionItem()->dDuration(), 3);

    // No reader (the factory cannot open the file): length 0 and no pictures.
    auto lost = PhotoLineItem::itemWithVideoPath(dir.filePath("gone.mov"));
    EXPECT_FALSE(lost->hasVideoDecoder());
    EXPECT_EQ(lost->videoLength(), 0);
    EXPECT_TRUE(lost->imgPhotoLineThumb().isNull());
}

TEST_F(PhotoItemTest, EditorStillOfAClip)
{
    // Each row gives the clip length, the times at which the reader has no picture, and the times
    // that must be asked for, in order. At length 12 the tries are 5, then 12 - 0.2 = 11.8, then
    // 0. At length 3 they start at 3 - 0.2 = 2.8. At length 0.1 that subtraction would be
    // negative, so 0 is asked for directly.
    const struct {
        double length;
        std::vector<float> missing;
        std::vector<float> asked;
    } cases[] = {
        {12, {}, {5}},   {12, {5}, {5, 11.8f}},  {12, {5, 11.8f}, {5, 11.8f, 0}},
        {3, {}, {2.8f}}, {3, {2.8f}, {2.8f, 0}}, {0.1, {}, {0}},
    };
    for (const auto& c : cases) {
        auto clip = clipOf(c.length);
        {
            std::lock_guard<std::mutex> lock(script->mutex);
            // Drops times recorded while the clip was being made, so that only the still's own
            // requests are counted.
            script->previewTimes.clear();
            script->missingTimes = c.missing;
        }
        // Called with the mutex released. A reader that locks the same mutex to record its times
        // would otherwise block forever on this thread.
        const CIImage still = clip->smallFilterCIImageWith(1);
        std::lock_guard<std::mutex> lock(script->mutex);
        SCOPED_TRACE(c.length);
        ASSERT_EQ(script->previewTimes.size(), c.asked.size());
        // The times are floats, so 11.8 is compared with a tolerance.
        for (std::size_t i = 0; i < c.asked.size(); ++i)
            EXPECT_NEAR(script->previewTimes[i], c.asked[i], 1e-5);
        EXPECT_FALSE(still.isNull());
        // Turned by the given quarter turn: 320 x 240 becomes about 239 x 320.
        EXPECT_NEAR(still.extent().height, 320, 0.01);
        // The next clip is created before its own list is set, so this case's gaps must not carry
        // over into its creation.
        script->missingTimes.clear();
    }
}

TEST_F(PhotoItemTest, SlideshowChainOfAClipFrame)
{
    auto clip = clipOf(10, 1920, 1080);
    clip->setBKeepStandardRatio(false);
    // At 4:3 a height of 1080 allows a width of 1440, and the excess of 480 is cut equally from
    // both sides, hence x = 240.
    EXPECT_EQ(clip->sourceSlideshowCIImageAtTime(1).extent(), CIRect(240, 0, 1440, 1080));
    clip->setBKeepStandardRatio(true);
    const CIImage filled = clip->sourceSlideshowCIImageAtTime(1);
    // A width of 1920 needs a height of 1440 at 4:3, which adds a bar of 180 above and below. Row
    // 10 falls in a bar and row 720 in the frame.
    EXPECT_EQ(filled.extent(), CIRect(0, 0, 1920, 1440));
    const QImage bitmap = render(filled);
    EXPECT_EQ(bitmap.pixelColor(960, 10), QColor(Qt::black));
    EXPECT_EQ(bitmap.pixelColor(960, 720), QColor(Qt::blue));

    // The motion chain turns by the motion record and ignores crop and ratio.
    clip->oMotionStatusItem()->setEnumRotationDegree(2);
    clip->oImageCropItem()->setDWidthRatio(0.5);
    clip->setBKeepStandardRatio(false);
    EXPECT_NEAR(clip->sourceMotionCIImageAtTime(1).extent().width, 1920, 0.01);
    EXPECT_NEAR(clip->smallSlideshowCIImageAtTime(1).extent().width, 960, 0.01);
}

TEST_F(PhotoItemTest, PhotoChainsAndFilter)
{
    const QString big = writePicture(dir.filePath("big.png"), 1600, 1200, QColor(100, 150, 200));
    // The two paths lead to pictures of different size, so an extent shows which of them a chain
    // started from: 1600 x 1200 for source, 400 x 300 for small.
    auto item = PhotoLineItem::itemWithSourceImagePath(big, photo);
    // Default crop, 4:3 already: unchanged.
    EXPECT_EQ(item->sourceSlideshowCIImageAtTime(0).extent(), CIRect(0, 0, 1600, 1200));
    EXPECT_EQ(item->smallMotionCIImageAtTime(0).extent(), CIRect(0, 0, 400, 300));
    item->oFilterItem()->setDBrightness(0.2);
    // Red starts at 100, so any higher value shows that the filter record reached the motion
    // chain.
    const QColor brighter = render(item->sourceMotionCIImageAtTime(0)).pixelColor(5, 5);
    EXPECT_GT(brighter.red(), 100);
    // The editor's picture is the full-size one, turned as asked.
    EXPECT_NEAR(item->smallFilterCIImageWith(1).extent().width, 1199, 0.01);
}

TEST_F(PhotoItemTest, TemplatesAcceptedByKind)
{
    auto photoItem = PhotoLineItem::itemWithSourceImagePath(photo, photo);
    auto textSlide = PhotoLineItem::itemWithText("Hello");
    // Each row names a template type and whether a photo and a text slide accept it. Only the
    // subtitle type separates the two, and an empty type is refused by both.
    const struct {
        const char* type;
        bool photo;
        bool text;
    } cases[] = {{"QuartzType_Motion", true, true},      {"QuartzType_Transition", true, true},
                 {"QuartzType_Subtitle", false, true},   {"QuartzType_Text", false, false},
                 {"QuartzType_Slideshow", false, false}, {"", false, false}};
    for (const auto& c : cases) {
        const QVariantMap info{{"QuartzType", c.type}};
        EXPECT_EQ(photoItem->canAcceptInfoDic(info), c.photo) << c.type;
        EXPECT_EQ(textSlide->canAcceptInfoDic(info), c.text) << c.type;
    }
    EXPECT_EQ(photoItem->motionRenderInfoDic().value("QuartzType").toString(), "QuartzType_Motion");
    // A text slide is rendered as a subtitle even before a template has been applied.
    EXPECT_EQ(textSlide->motionRenderInfoDic().value("QuartzType").toString(), "QuartzType_Subtitle");
}

TEST_F(PhotoItemTest, MotionAndTransitionTemplatesFillTheRecords)
{
    auto item = PhotoLineItem::itemWithSourceImagePath(photo, photo);
    // Set before the template so the later check can show that the rotation survives, whereas the
    // fade-in of 4 set next is reset to 1.
    item->oMotionStatusItem()->setEnumRotationDegree(1);
    item->oMotionItem()->setDUIFadeInDuration(4);
    item->updateTheInfoDic(motionTemplate(7));
    EXPECT_EQ(item->oMotionItem()->strMotionName(), "ZoomIn.qtz");
    EXPECT_EQ(item->motionDuration(), 7);
    EXPECT_EQ(item->oMotionItem()->dMotionEndAt(), 7);
    EXPECT_EQ(item->oMotionItem()->dUIFadeInDuration(), 1);
    // Unlike a clip's, a photo's maximum does not follow the template: the duration becomes 7 and
    // the maximum is 20.
    EXPECT_EQ(item->oMotionItem()->dMaxDuration(), 20);
    EXPECT_EQ(item->oMotionStatusItem()->sMotionStatusStart(), (_MotionStatus_{0.2, -0.1, 0.8}));
    EXPECT_EQ(item->oMotionStatusItem()->enumRotationDegree(), 1);
    EXPECT_EQ(item->oMaskItem()->dX(), 0.1);
    EXPECT_EQ(item->oMaskItem()->dWidth(), 0.8);
    EXPECT_TRUE(item->isMasked());
    EXPECT_FALSE(item->isCustomMotion());
    item->oMotionItem()->makeMotionCustom();
    EXPECT_TRUE(item->isCustomMotion());

    // A template without a mask rectangle leaves the picture unmasked.
    auto plain = PhotoLineItem::itemWithSourceImagePath(photo, photo);
    QVariantMap noMask = motionTemplate(6);
    // toMap returns a copy, so the edited arguments have to be stored back into the template
    // below.
    QVariantMap arguments = noMask["DefaultArguments"].toMap();
    arguments.remove("MaskInfo");
    noMask["DefaultArguments"] = arguments;
    plain->updateTheInfoDic(noMask);
    EXPECT_FALSE(plain->isMasked());

    // Switched off first, so that the check after the update proves the template switches the
    // transition on again.
    item->useTransitionOrNot(false);
    item->updateTheInfoDic(transitionTemplate(1.5));
    EXPECT_EQ(item->oTransitionItem()->strTransitionName(), "Dissolve.qtz");
    EXPECT_TRUE(item->isTransitionUsed());
    EXPECT_EQ(item->transitionDuration(), 1.5);
    EXPECT_EQ(item->transitionRenderInfoDic(),
              (QVariantMap{{"QuartzType", "QuartzType_Transition"}, {"QuartzName", "Dissolve.qtz"}}));

    // Other kinds change nothing; a missing number reads 0.
    item->updateTheInfoDic({{"QuartzType", "QuartzType_Slideshow"}, {"QuartzName", "X.qtz"}});
    // The name comes from makeMotionCustom above. X.qtz here would mean that a slideshow template
    // had been applied to the motion.
    EXPECT_EQ(item->oMotionItem()->strMotionName(), "Custom.qtz");
    item->updateTheInfoDic({{"QuartzType", "QuartzType_Transition"}, {"QuartzName", "Cut.qtz"}});
    // The template has no BestDuration, and the previous 1.5 is replaced by 0 rather than kept.
    EXPECT_EQ(item->transitionDuration(), 0);
}

TEST_F(PhotoItemTest, TransitionDurationApplyToAllReachesEveryLivingItem)
{
    auto a = PhotoLineItem::itemWithSourceImagePath(photo, photo);
    auto b = clipOf(4);
    // The new duration must reach the record of an item whose transition is off, without switching
    // it on.
    b->useTransitionOrNot(false);
    auto segment = std::make_shared<SlideLineItem>();
    auto gone = PhotoLineItem::itemWithSourceImagePath(photo, photo);
    // Drops the test's only reference before the post, so delivery has to cope with an observer
    // that has already gone.
    gone.reset();

    NotificationCenter::defaultCenter().postNotification("TransitionDurationApplyToAll", nullptr,
                                                         {{"TransitionDuration", 2.5}});
    // Checked straight after the post with no event loop in between, so delivery has to be
    // synchronous.
    EXPECT_EQ(a->oTransitionItem()->dDuration(), 2.5);
    EXPECT_EQ(b->oTransitionItem()->dDuration(), 2.5);
    EXPECT_FALSE(b->isTransitionUsed());
    EXPECT_EQ(segment->oTransitionItem()->dDuration(), 2.5);
    EXPECT_TRUE(segment->isTransitionUsed());

    // Decoded items observe as well.
    auto decoded = roundTrip<PhotoLineItem>(a);
    ASSERT_TRUE(decoded);
    NotificationCenter::defaultCenter().postNotification("TransitionDurationApplyToAll", nullptr,
                                                         {{"TransitionDuration", 1.5}});
    EXPECT_EQ(decoded->oTransitionItem()->dDuration(), 1.5);
    EXPECT_EQ(segment->oTransitionItem()->dDuration(), 1.5);

    // A post without a number changes nothing.
    NotificationCenter::defaultCenter().postNotification("TransitionDurationApplyToAll", nullptr, {});
    // Still the value of the second post. A missing number must not be read as 0 here, unlike a
    // missing BestDuration in a template.
    EXPECT_EQ(a->oTransitionItem()->dDuration(), 1.5);
}

TEST_F(PhotoItemTest, TextSlide)
{
    auto slide = PhotoLineItem::itemWithText("Hello");
    EXPECT_EQ(slide->enumPhotoLineType(), 2);
    EXPECT_EQ(slide->oTextItem()->strContent(), "Hello");
    EXPECT_EQ(slide->oTextItem()->dFontSize(), 25);
    EXPECT_EQ(slide->oMotionItem()->dMaxDuration(), 20);
    // A text slide has no filter record, so code that handles items of mixed kinds must check for
    // null before using it.
    EXPECT_FALSE(slide->oFilterItem());
    EXPECT_EQ(slide->imgPhotoLineThumb().size(), QSize(80, 70));

    const QImage small = slide->smallImageAtTime(0);
    const QImage source = slide->sourceImageAtTime(0);
    ASSERT_FALSE(small.isNull());
    // Both pictures draw the same text at different scales, and only a ratio is checked because
    // exact widths depend on the installed fonts.
    EXPECT_GT(source.width(), 5 * small.width());
    EXPECT_EQ(small.pixelColor(0, 0), QColor(Qt::black));
    // The renderers get no picture from a text slide.
    EXPECT_TRUE(slide->sourceMotionCIImageAtTime(0).isNull());
    EXPECT_TRUE(slide->smallSlideshowCIImageAtTime(0).isNull());
    EXPECT_TRUE(slide->smallFilterCIImageWith(0).isNull());

    slide->makeMotionUpToDown();
    EXPECT_EQ(slide->oMotionItem()->strMotionName(), "UpToDown");
    EXPECT_EQ(slide->oMotionItem()->dDuration(), 5);
    // The two directions mirror each other: 1.95 is the start position when moving from up to down
    // and the end position when moving from down to up.
    EXPECT_EQ(slide->oMotionStatusItem()->sMotionStatusStart().dYRatio, 1.95);
    slide->makeMotionDownToUp();
    EXPECT_EQ(slide->oMotionStatusItem()->sMotionStatusEnd().dYRatio, 1.95);

    // Archived with its text record; the thumbnail is made again when it is read.
    auto back = roundTrip<PhotoLineItemText>(slide);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->enumPhotoLineType(), 2);
    EXPECT_EQ(back->oTextItem()->strContent(), "Hello");
    EXPECT_EQ(back->oMotionItem()->strMotionName(), "DownToUp");
    EXPECT_EQ(back->imgPhotoLineThumb().size(), QSize(80, 70));

    // Nothing to draw, or far too much: no picture that size, no crash.
    slide->oTextItem()->setDFontSize(0);
    EXPECT_TRUE(slide->smallImageAtTime(0).isNull());
    slide->oTextItem()->setDFontSize(1e9);
    const QImage huge = slide->sourceImageAtTime(0);
    // The size limit applies to each side separately. The check also passes for a null picture,
    // whose width and height are 0.
    EXPECT_LE(huge.width(), 16384);
    EXPECT_LE(huge.height(), 16384);

    auto segment = std::make_shared<SlideLineItem>();
    EXPECT_FALSE(segment->canAcceptPhotoLineItem(*slide));
    // The temporary item lives until the end of the full expression, so the reference passed in
    // stays valid during the call.
    EXPECT_TRUE(segment->canAcceptPhotoLineItem(*PhotoLineItem::itemWithSourceImagePath(photo, photo)));
}
