/*
 * Exercises the controller that renders one slideshow segment: a transition into it, the photos
 * and clips in their time slots, and the background. The tests build a segment, pass it to
 * setupWith() and ask for snapshots by segment time, then read back the ports of the renderers and
 * the list of loaded pictures. Segment time includes the transition of 1 s, so slideshow time runs
 * 1 s behind it. The template's own time follows from that, stretched by the photo duration and
 * held still while a clip plays.
 */
#include "FrameRenderFixtures.h"

#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "render/SlideshowRenderController.h"
#include "render/SlideshowRenderer.h"
#include "render/TransitionRenderer.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace rendertest;

namespace {

// By default the photo duration equals the template's standard one, so slideshow time and template
// time agree unless a test changes a value. The first and last ratios lengthen the outer slots,
// and videoStart is the part of its slot that passes before a clip begins.
struct Timing {
    double perPhoto = 3, standard = 3, first = 1, last = 1, videoStart = 0.5;
};

class SlideshowRenderControllerTest : public ::testing::Test {
protected:
    std::shared_ptr<PhotoLineItem> still(const QColor& color)
    {
        // The file is named after the colour, red becoming ff0000.png, so different colours never
        // overwrite each other.
        const QString path = tree.writeSolid(color.name().mid(1) + QStringLiteral(".png"), 160, 120, color);
        return PhotoLineItem::itemWithSourceImagePath(path, path);
    }
    std::shared_ptr<PhotoLineItem> clip(double length)
    {
        // The length goes into the script that the whole fixture shares, so the latest call
        // decides what it holds. It is set before the item is made.
        script->length = length;
        return PhotoLineItem::itemWithVideoPath(tree.writeSolid(QStringLiteral("clip.mov"), 4, 4, Qt::black));
    }
    // A segment with a 1 s transition (when used) over the photos.
    std::shared_ptr<SlideLineItem> segment(std::vector<std::shared_ptr<PhotoLineItem>> photos, const Timing& t,
                                           const QString& slideshow = kSlideshow, bool transition = true)
    {
        auto s = std::make_shared<SlideLineItem>();
        auto show = s->oSlideshowItem();
        show->setStrSlideshowName(slideshow);
        show->setDDuration(t.perPhoto);
        show->setDStandardDuration(t.standard);
        show->setDFirstRatio(t.first);
        show->setDLastRatio(t.last);
        show->setDVideoStartRatio(t.videoStart);
        s->oTransitionItem()->setStrTransitionName(kTransition);
        s->oTransitionItem()->setDDuration(1);
        s->useTransitionOrNot(transition);
        s->setMtAryPhotoLineItems(std::move(photos));
        return s;
    }
    // The composition's time of the picture at segment time t.
    double templateTimeAt(double t)
    {
        // The Time port is read after a snapshot because drawing is what brings it to time t. A
        // missing picture is reported with its time.
        EXPECT_FALSE(controller.snapshotImageAtTime(t).isNull()) << t;
        return controller.oSlideshowRenderer()->valueForInputKey(QStringLiteral("Time")).toDouble();
    }
    // Lists the indexes in rising order, so tests can compare it with a plain list.
    std::vector<int> loaded() const
    {
        std::vector<int> indexes;
        for (int i = 0; i < int(controller.photos().size()); ++i)
            if (controller.isImageLoaded(i))
                indexes.push_back(i);
        return indexes;
    }

    // The order matters: the factory is built from the script and the controller from the tree's
    // store, and destruction runs the other way round, the controller going first.
    TemplateTree tree;
    std::shared_ptr<ClipScript> script = std::make_shared<ClipScript>();
    ScopedClipFactory factory{script};
    SlideshowRenderController controller{&tree.store()};
    const Size size = makeSize(160, 90);
};

TEST_F(SlideshowRenderControllerTest, SlotsAndTemplateTime)
{
    Timing t;
    t.first = 1.5;
    t.last = 1.5;
    controller.setupWith(segment({still(Qt::red), still(Qt::green), still(Qt::blue)}, t), size, 0, 0);
    // The outer slots last 3 * 1.5 = 4.5 s and the middle one 3 s. The slots therefore begin at 0,
    // 4.5 and 7.5 and end at 12, which the rows below probe at the borders.
    EXPECT_DOUBLE_EQ(controller.renderDurationOfIndex(0), 4.5);
    EXPECT_DOUBLE_EQ(controller.renderDurationOfIndex(1), 3);
    EXPECT_DOUBLE_EQ(controller.renderDurationOfIndex(2), 4.5);

    struct Row {
        double st;
        int index, videoIndex;
    };
    // A slot holds its start; the last one its end as well; past the slots: the last photo,
    // or one past it for the clip lookup.
    const Row rows[] = {{0, 0, 0}, {4.49, 0, 0}, {4.5, 1, 1}, {5, 1, 1}, {7.5, 2, 2}, {12, 2, 2}, {12.5, 2, 3}};
    for (const Row& row : rows) {
        EXPECT_EQ(controller.indexForTime(row.st), row.index) << row.st;
        EXPECT_EQ(controller.videoIndexForTime(row.st), row.videoIndex) << row.st;
    }

    // Slideshow time 5 s (segment time 6 s after the 1 s transition) gives template time 5.
    EXPECT_DOUBLE_EQ(templateTimeAt(6), 5);

    // Twice the template's per-photo duration halves the template time.
    Timing slow;
    slow.perPhoto = 6;
    controller.setupWith(segment({still(Qt::red), still(Qt::green), still(Qt::blue)}, slow), size, 0, 0);
    // Segment time 6 is slideshow time 5, and the stretch of 6 / 3 = 2 brings that to 2.5.
    EXPECT_DOUBLE_EQ(templateTimeAt(6), 2.5);

    // A per-photo duration of 0 (an archive without it) counts as no stretch.
    Timing none;
    none.perPhoto = 0;
    controller.setupWith(segment({still(Qt::red), still(Qt::green)}, none), size, 0, 0);
    // Taken literally, 0 / 3 would give a ratio of 0, which is no use for scaling time, so 1 is
    // expected and segment time 3 gives template time 2.
    EXPECT_DOUBLE_EQ(controller.metaRatio(), 1);
    EXPECT_DOUBLE_EQ(templateTimeAt(3), 2);
}

TEST_F(SlideshowRenderControllerTest, ClipInAMiddleSlotHoldsTheTemplateTimeWhileItPlays)
{
    // The clip's slot begins at 3 s and lasts 3 s in the template. With a start ratio of 0.5 the
    // clip begins at 3 + 1.5 = 4.5 s and plays its 10 s until 14.5.
    controller.setupWith(segment({still(Qt::red), clip(10), still(Qt::blue)}, Timing()), size, 0, 0);
    struct Row {
        double st, templateTime;
        bool playing;
    };
    const Row rows[] = {{4, 4, false},     {4.5, 4.5, false},  {5, 4.5, true}, {10, 4.5, true},
                        {14.4, 4.5, true}, {14.5, 4.5, false}, {16, 6, false}};
    // The template time stands at 4.5 during the clip and then goes on from there, so slideshow
    // time 16 gives 16 - 10 = 6. At exactly 4.5 and 14.5 the clip does not count as playing.
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(templateTimeAt(1 + row.st), row.templateTime) << row.st;
        EXPECT_EQ(controller.bIsDisplayingVideo(), row.playing) << row.st;
    }

    // While it plays, the clip's slot shows the frame at the time into the clip.
    controller.snapshotImageAtTime(1 + 10);
    EXPECT_DOUBLE_EQ(controller.dVideoStartTime(), 4.5);
    EXPECT_DOUBLE_EQ(controller.dVideoEndTime(), 14.5);
    const QVariantMap dict = controller.mtAryImageDics().at(1).toMap();
    ASSERT_TRUE(dict.contains(QStringLiteral("Image")));
    const QImage frame = draw(dict.value(QStringLiteral("Image")).value<CIImage>());
    // Slideshow time 10 is 5.5 s into a clip that began at 4.5, and the red value tells which
    // frame was taken.
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2).red(), clipRed(5.5));
}

TEST_F(SlideshowRenderControllerTest, ClipStillsAreItsFirstFrameBeforeAndItsLastAfter)
{
    // The index composition reports every photo, so every picture loads.
    auto seg = segment({clip(4), still(Qt::green), still(Qt::blue)}, Timing(), kSlideshowAll);
    controller.setupWith(seg, size, 0, 0);
    EXPECT_EQ(loaded(), (std::vector<int>{0, 1, 2}));
    ASSERT_FALSE(script->takenTimes().empty());
    // The clip has not begun at the start of the segment, so the last frame asked of it is the one
    // at 0.
    EXPECT_FLOAT_EQ(script->takenTimes().back(), 0);

    // Time 100 lies beyond every slot. The clip lookup gives 3, one past the last photo, so the
    // clip in slot 0 counts as over and its frame at 4 s is taken.
    controller.setupWith(seg, size, 0, 100);
    EXPECT_EQ(controller.videoIndexForTime(100), 3);
    EXPECT_FLOAT_EQ(script->takenTimes().back(), 4);
}

TEST_F(SlideshowRenderControllerTest, OnlyVisiblePhotosHoldPictures)
{
    std::vector<std::shared_ptr<PhotoLineItem>> photos;
    for (QColor c : {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta})
        photos.push_back(still(c));
    auto seg = segment(photos, Timing());
    // Photo i shows for template times 3i - 1 .. 3i + 4.
    controller.setupWith(seg, size, 0, 1);
    EXPECT_EQ(loaded(), (std::vector<int>{0}));
    // At template time 2.5 photo 0 (-1 to 4) and photo 1 (2 to 7) overlap. At 8 photo 1 is over,
    // photo 2 (5 to 10) is showing and photo 3 (8 to 13) has just begun, so the first two are
    // dropped.
    controller.updateImagesContentAtTime(1 + 2.5);
    EXPECT_EQ(loaded(), (std::vector<int>{0, 1}));
    controller.updateImagesContentAtTime(1 + 8);
    EXPECT_EQ(loaded(), (std::vector<int>{2, 3}));
    // Backwards again: the dropped ones come back.
    controller.updateImagesContentAtTime(1 + 2.5);
    EXPECT_EQ(loaded(), (std::vector<int>{0, 1}));
    // Being listed as loaded is not enough: the picture that came back must be that of photo 0
    // again.
    const QImage first = controller.mtAryImageDics().at(0).toMap().value(QStringLiteral("Image")).value<QImage>();
    EXPECT_EQ(first.pixelColor(first.width() / 2, first.height() / 2), QColor(Qt::red));

    // An index composition that reports nothing, or none at all: no picture is ever loaded.
    for (const QString& name : {kSlideshowHidden, kSlideshowNoIndex}) {
        controller.setupWith(segment(photos, Timing(), name), size, 0, 1);
        controller.updateImagesContentAtTime(5);
        EXPECT_TRUE(loaded().empty()) << name.toStdString();
        // The slideshow must still give a picture when none of its photos is loaded.
        EXPECT_FALSE(controller.snapshotImageAtTime(3).isNull()) << name.toStdString();
    }
}

TEST_F(SlideshowRenderControllerTest, KeepStandardRatioReachesEveryPhoto)
{
    auto photo = still(Qt::red);
    controller.setBKeepStandardRatio(true);
    controller.setupWith(segment({photo}, Timing()), size, 0, 0);
    EXPECT_TRUE(photo->bKeepStandardRatio());
    // A change made after setup reaches the photos with the next content update, with no new setup
    // needed.
    controller.setBKeepStandardRatio(false);
    controller.updateImagesContentAtTime(0);
    EXPECT_FALSE(photo->bKeepStandardRatio());
}

TEST_F(SlideshowRenderControllerTest, TransitionIntoTheFirstSlideshowPicture)
{
    controller.setupWith(segment({still(Qt::red), still(Qt::green)}, Timing()), size, 0, 0);
    // Both background pictures are null here, and the checks below expect the transition to start
    // from black at the full render size.
    controller.setupTransitionBackground(CIImage(), CIImage());
    ASSERT_TRUE(controller.oTransitionRenderer());
    // The transition lasts 1 s, so segment time 0.25 is also a quarter of the way through it.
    EXPECT_FALSE(controller.snapshotImageAtTime(0.25).isNull());
    EXPECT_DOUBLE_EQ(controller.oTransitionRenderer()->valueForInputKey(QStringLiteral("Time")).toDouble(), 0.25);
    const QImage a = controller.oTransitionRenderer()->valueForInputKey(QStringLiteral("ImageA")).value<QImage>();
    const QImage b = controller.oTransitionRenderer()->valueForInputKey(QStringLiteral("ImageB")).value<QImage>();
    EXPECT_EQ(a.size(), QSize(160, 90));
    EXPECT_EQ(a.pixelColor(80, 45), QColor(Qt::black));
    EXPECT_EQ(b.pixelColor(80, 45), QColor(Qt::red));

    // Off: the slideshow from the first moment.
    controller.setupWith(segment({still(Qt::red)}, Timing(), kSlideshow, false), size, 0, 0);
    EXPECT_FALSE(controller.oTransitionRenderer());
    // With no transition nothing is taken off the segment time, so the slideshow begins at 0.
    EXPECT_DOUBLE_EQ(templateTimeAt(0), 0);
}

TEST_F(SlideshowRenderControllerTest, SegmentWithoutPhotosDrawsItsBackgroundOnly)
{
    auto seg = segment({}, Timing());
    seg->oSlideshowBGItem()->setEnumBackgroundType(0);
    seg->oSlideshowBGItem()->setEnumColorType(1);
    seg->oSlideshowBGItem()->setClSingleColor(Qt::yellow);
    controller.setupWith(seg, size, 0, 0);
    controller.setupTransitionBackground(CIImage(), CIImage());
    // With no photos there is no slot to find, and -1 is the answer instead of a last index.
    EXPECT_EQ(controller.indexForTime(3), -1);
    const CIImage shot = controller.snapshotImageAtTime(2);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.extent(), CIRect(0, 0, 160, 90));
    EXPECT_EQ(pixelAt(draw(shot), 80, 45), QColor(Qt::yellow));
    // The transition leads into the background as well, as there is no first photo to show.
    const QImage b = controller.oTransitionRenderer()->valueForInputKey(QStringLiteral("ImageB")).value<QImage>();
    EXPECT_EQ(b.pixelColor(80, 45), QColor(Qt::yellow));

    // No background at all: black.
    controller.setupWith(segment({}, Timing()), size, 0, 0);
    EXPECT_EQ(pixelAt(draw(controller.snapshotImageAtTime(2)), 80, 45), QColor(Qt::black));
}

TEST_F(SlideshowRenderControllerTest, HoldsTheSegmentAndItsPhotosAfterTheTrackDropsThem)
{
    // Weak pointers watch both objects without keeping them alive, so they tell whether somebody
    // else still does.
    std::weak_ptr<SlideLineItem> watch;
    std::weak_ptr<PhotoLineItem> photoWatch;
    {
        auto photo = still(Qt::red);
        photoWatch = photo;
        auto seg = segment({photo, still(Qt::green)}, Timing(), kSlideshowAll);
        watch = seg;
        controller.setupWith(seg, size, 0, 0);
        // The track rebuilds the list meanwhile: the controller keeps the one it was set up with.
        seg->removeAllPhotoLineItems();
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_FALSE(photoWatch.expired());
    EXPECT_EQ(controller.photos().size(), 2u);
    EXPECT_FALSE(controller.snapshotImageAtTime(3).isNull());
    // Clearing has to release both at once and leave the controller with nothing to draw.
    controller.clear();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(photoWatch.expired());
    EXPECT_TRUE(controller.snapshotImageAtTime(3).isNull());
}

// One thread renders the segment again and again while this one replaces its photos, its duration
// and a crop. What the frames look like is left open, since it depends on how the threads
// interleave; the test has to get through and draw its frames.
TEST_F(SlideshowRenderControllerTest, RendersWhileTheTrackRebuildsTheSegment)
{
    std::vector<std::shared_ptr<PhotoLineItem>> photos{still(Qt::red), still(Qt::green), still(Qt::blue)};
    auto seg = segment(photos, Timing(), kSlideshowAll);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread render([&] {
        // The render thread has a controller of its own. What the two threads share is the store,
        // the segment and the photos.
        SlideshowRenderController own(&tree.store());
        // The loop runs until stop is set and five frames are drawn, so the count checked at the
        // end is reached even if the changes finish first.
        for (int i = 0; !stop.load() || frames.load() < 5; ++i) {
            // Setting up anew every fifth round lets the controller work several frames on a
            // segment that has changed since.
            if (i % 5 == 0) {
                own.setupWith(seg, size, 0, i % 11);
                own.setupTransitionBackground(CIImage(), CIImage());
            }
            own.updateImagesContentAtTime(i % 11);
            draw(own.snapshotImageAtTime(i % 11), 160, 90);
            frames.fetch_add(1);
        }
    });
    for (int i = 0; i < 100; ++i) {
        seg->removeAllPhotoLineItems();
        // Odd rounds put in all three photos and even rounds the first alone, so the number of
        // slots keeps changing between setups.
        seg->setMtAryPhotoLineItems(i % 2 ? photos : std::vector<std::shared_ptr<PhotoLineItem>>{photos[0]});
        seg->oSlideshowItem()->setDDuration(2 + i % 3);
        // The second photo's crop changes while a controller may be holding that photo, whether or
        // not the segment lists it in this round.
        photos[1]->oImageCropItem()->setDWidthRatio(0.5 + 0.05 * (i % 5));
        std::this_thread::yield();
    }
    // The flag must be set before the join, or the render loop would never end and the join would
    // wait forever.
    stop = true;
    render.join();
    EXPECT_GE(frames.load(), 5);
}

} // namespace
