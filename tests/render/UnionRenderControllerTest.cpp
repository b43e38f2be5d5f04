/*
 * Checks how a UnionRenderController turns the time of a slide into a picture: first the
 * transition from the previous picture, then the slide's motion, whose clock starts when the
 * transition ends. The easing function is tested by itself with plain timings. The other tests
 * call setupWith(), then setupTransitionBackground() where a transition is wanted, and then ask
 * for pictures or read the renderers' inputs. The last ones cover how long a slide is held and
 * edits made while another thread draws.
 */
#include "FrameRenderFixtures.h"

#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemVideo.h"
#include "render/MotionRenderer.h"
#include "render/TransitionRenderer.h"
#include "render/UnionRenderController.h"

#include <gtest/gtest.h>
#include <atomic>
#include <limits>
#include <thread>

using namespace rendertest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

MotionItem::Timing timing(double fadeIn, double fadeOut, double endAt, double duration)
{
    MotionItem::Timing t;
    t.duration = duration;
    t.fadeIn = fadeIn;
    t.fadeOut = fadeOut;
    t.motionEndAt = endAt;
    return t;
}

// The function answers in seconds of motion, so dividing by the end of 5 s gives the ratio. With
// equal fades the middle, 2.5 s, is exactly 0.5. At 1 s a fade-in has only reached about 0.143,
// where the unfaded motion is at about 0.2. From the end on, at 5 s as at 9 s, the ratio must be
// exactly 1, hence the tolerance of 0.
TEST(UnionRenderControllerEasing, EasedMotionRatios)
{
    struct Row {
        double fadeIn, fadeOut, u, ratio, tolerance;
    };
    // E = D = 5.
    const Row rows[] = {
        {1, 1, 2.5, 0.5, 1e-9},  {1, 1, 1, 0.143, 0.003}, {1, 1, 5, 1, 0},    {1, 1, 9, 1, 0},
        {0, 0, 1, 0.201, 0.002}, {0, 0, 4, 0.800, 0.002}, {1, 1, 0, 0, 1e-4},
    };
    for (const Row& row : rows) {
        const double y = UnionRenderController::computeTimeFor(timing(row.fadeIn, row.fadeOut, 5, 5), row.u);
        EXPECT_NEAR(y / 5, row.ratio, row.tolerance) << row.fadeIn << " " << row.u;
    }
    // Without easing the motion runs linearly, ahead of real time by less than 0.01 s.
    for (double u = 0.05; u < 5; u += 0.37) {
        const double y = UnionRenderController::computeTimeFor(timing(0, 0, 5, 5), u);
        EXPECT_GE(y, u - 1e-12);
        EXPECT_LT(y, u + 0.01);
    }
}

TEST(UnionRenderControllerEasing, BisectionEndsOnValuesThatAreNotNumbers)
{
    // These never meet the bisection's test; it must stop by itself.
    const MotionItem::Timing broken[] = {timing(kNaN, 1, 5, 5), timing(1, 1, kNaN, 5), timing(1, kNaN, 5, 5),
                                         timing(1e308, -1e308, 5, 5)};
    // The results do not matter and are dropped: returning at all is the pass, since a bisection
    // that waits for a comparison with NaN to hold would hang here.
    for (const auto& t : broken)
        (void)UnionRenderController::computeTimeFor(t, 2);
    // A time that is not a number as well.
    (void)UnionRenderController::computeTimeFor(timing(1, 1, 5, 5), kNaN);
    SUCCEED();
}

class UnionRenderControllerTest : public ::testing::Test {
protected:
    // A 4:3 photo with a 1 s transition and Fi = Fo = 1, E = D = 5.
    std::shared_ptr<PhotoLineItemImage> slide(const QColor& color = Qt::red, bool transition = true)
    {
        // The file is named after the colour without its leading #, as in ff0000.png, so slides of
        // different colours get different files.
        const QString path = tree.writeSolid(color.name().mid(1) + QStringLiteral(".png"), 320, 240, color);
        auto item = PhotoLineItem::itemWithSourceImagePath(path, path);
        configure(*item, transition);
        return item;
    }
    // Shared by photos and clips. Callers that need other values set them afterwards, since this
    // overwrites the motion and transition settings.
    static void configure(PhotoLineItem& item, bool transition)
    {
        item.oMotionItem()->setStrMotionName(kMotion);
        item.oMotionItem()->setDDuration(5);
        item.oMotionItem()->setDMotionEndAt(5);
        item.oMotionItem()->setDFadeInDuration(1);
        item.oMotionItem()->setDFadeOutDuration(1);
        item.oTransitionItem()->setStrTransitionName(kTransition);
        item.oTransitionItem()->setDDuration(1);
        // The transition keeps its name and duration even when it is switched off, so the test of
        // that case depends on the switch alone.
        item.useTransitionOrNot(transition);
    }

    TemplateTree tree;
    UnionRenderController controller{&tree.store()};
    const Size size = makeSize(160, 90);
};

TEST_F(UnionRenderControllerTest, TransitionAtItsMiddleThenTheMotionFromItsStart)
{
    auto item = slide();
    // Start and end differ so that a picture drawn at the wrong ratio would not match the expected
    // one.
    item->oMotionStatusItem()->setSMotionStatusStart({-0.5, 0, 1});
    item->oMotionStatusItem()->setSMotionStatusEnd({0.5, 0, 0.5});
    controller.setupWith(item, size, 0);
    controller.setupTransitionBackground(CIImage(), CIImage());
    ASSERT_TRUE(controller.oTransitionRenderer());
    ASSERT_TRUE(controller.oMotionRenderer());
    EXPECT_DOUBLE_EQ(controller.transitionDuration(), 1);

    EXPECT_FALSE(controller.snapshotImageAtTime(0.5).isNull());
    // Half a second of a 1 s transition is 0.5.
    EXPECT_DOUBLE_EQ(controller.oTransitionRenderer()->valueForInputKey(QStringLiteral("Time")).toDouble(), 0.5);

    // Right after the transition: the motion at a ratio within 0.0001 of 0.
    EXPECT_LT(controller.motionRatioAtTime(0), 1e-4);
    const QImage afterTransition = draw(controller.snapshotImageAtTime(1.0));
    // snapshotImageAtTime() counts from the start of the slide and motionRatioAtTime() from the
    // end of the transition, so 1.0 there is 0 here. The eased ratio is not exactly 0, but the
    // pixels must be equal.
    EXPECT_EQ(afterTransition, draw(controller.oMotionRenderer()->snapshotCIImageAtTime(0)));
    EXPECT_NEAR(controller.motionRatioAtTime(2.5), 0.5, 1e-9);
    // 3.5 s less the 1 s transition is 2.5 s of motion, whose ratio was just shown to be 0.5.
    EXPECT_EQ(draw(controller.snapshotImageAtTime(3.5)),
              draw(controller.oMotionRenderer()->snapshotCIImageAtTime(0.5)));
}

TEST_F(UnionRenderControllerTest, TransitionStartsFromBlackOfThePictureWithoutAPreviousOne)
{
    controller.setupWith(slide(Qt::blue), size, 0);
    controller.setupTransitionBackground(CIImage(), CIImage());
    const QImage a = controller.oTransitionRenderer()->valueForInputKey(QStringLiteral("ImageA")).value<QImage>();
    // The size is asserted before the centre pixel is read, so that the read falls inside the
    // picture.
    ASSERT_EQ(a.size(), QSize(160, 90));
    EXPECT_EQ(a.pixelColor(80, 45), QColor(Qt::black));
    const QImage b = controller.oTransitionRenderer()->valueForInputKey(QStringLiteral("ImageB")).value<QImage>();
    EXPECT_EQ(b.pixelColor(80, 45), QColor(Qt::blue));

    // A previous picture given is the outgoing one.
    QImage green(160, 90, QImage::Format_RGB32);
    green.fill(Qt::green);
    // The slide is not set up again: a second call alone replaces the outgoing picture.
    controller.setupTransitionBackground(CIImage(), CIImage::imageWithQImage(green));
    const QImage given = controller.oTransitionRenderer()->valueForInputKey(QStringLiteral("ImageA")).value<QImage>();
    EXPECT_EQ(given.pixelColor(80, 45), QColor(Qt::green));
}

TEST_F(UnionRenderControllerTest, TransitionOffOrMissing)
{
    // Off: T = 0, the first picture is already the motion.
    controller.setupWith(slide(Qt::red, false), size, 0);
    EXPECT_FALSE(controller.oTransitionRenderer());
    EXPECT_DOUBLE_EQ(controller.transitionDuration(), 0);
    EXPECT_EQ(pixelAt(draw(controller.snapshotImageAtTime(0)), 80, 45), QColor(Qt::red));

    // A template that cannot be found: the transition phase is empty, the motion still draws.
    auto missing = slide(Qt::red);
    missing->oTransitionItem()->setStrTransitionName(QStringLiteral("Gone.qtz"));
    // Drops what the first slide left, so that the empty transition below comes from the missing
    // template.
    controller.clear();
    controller.setupWith(missing, size, 0);
    controller.setupTransitionBackground(CIImage(), CIImage());
    // 0.5 s lies in the transition, which still takes its 1 s without a renderer; 2 s is 1 s into
    // the motion.
    EXPECT_TRUE(controller.snapshotImageAtTime(0.5).isNull());
    EXPECT_EQ(pixelAt(draw(controller.snapshotImageAtTime(2)), 80, 45), QColor(Qt::red));
}

TEST_F(UnionRenderControllerTest, MotionDurationOfZeroStaysAtTheStart)
{
    auto item = slide(Qt::red, false);
    // With both at 0 the ratio would be 0 / 0; it has to be exactly 0 at any of these times, and a
    // picture must still come.
    item->oMotionItem()->setDDuration(0);
    item->oMotionItem()->setDMotionEndAt(0);
    controller.setupWith(item, size, 0);
    for (double t : {0.0, 1.0, 100.0})
        EXPECT_EQ(controller.motionRatioAtTime(t), 0) << t;
    EXPECT_FALSE(controller.snapshotImageAtTime(3).isNull());
}

TEST_F(UnionRenderControllerTest, RenderersFollowTheSlideAndTheSize)
{
    auto item = slide();
    controller.setupWith(item, size, 0);
    MotionRenderer* first = controller.oMotionRenderer();
    // The same size keeps the motion renderer, whatever motion the slide names.
    auto other = slide(Qt::blue);
    other->oMotionItem()->setStrMotionName(QStringLiteral("Unknown.qtz"));
    controller.setupWith(other, size, 0);
    // The renderer is the same object, while the blue pixel below shows that it now draws the new
    // slide.
    EXPECT_EQ(controller.oMotionRenderer(), first);
    EXPECT_EQ(pixelAt(draw(controller.snapshotImageAtTime(3)), 80, 45), QColor(Qt::blue));

    // Another size needs another renderer; the named motion can be found for this slide.
    controller.setupWith(item, makeSize(320, 180), 0);
    ASSERT_TRUE(controller.oMotionRenderer());
    EXPECT_EQ(controller.oMotionRenderer()->szDisplaySize(), makeSize(320, 180));

    // After clear() a slide whose motion template is missing has no picture.
    controller.clear();
    EXPECT_TRUE(controller.snapshotImageAtTime(3).isNull());
    // This slide drew earlier only because a renderer of the right size was already there. Once
    // clear() has dropped it, the unknown name gives none.
    controller.setupWith(other, size, 0);
    EXPECT_FALSE(controller.oMotionRenderer());
    EXPECT_TRUE(controller.snapshotImageAtTime(3).isNull());
}

TEST_F(UnionRenderControllerTest, ClipShowsItsFirstFrameInTheTransitionAndPlaysAfterIt)
{
    auto script = std::make_shared<ClipScript>();
    script->length = 8;
    // The factory is in place before the item is made, because the item must have its decoder from
    // the start.
    ScopedClipFactory factory(script);
    // The file only gives the clip a path; the expected colours come from the script and not from
    // this black picture.
    const QString path = tree.writeSolid(QStringLiteral("clip.mov"), 4, 4, Qt::black);
    auto clip = PhotoLineItem::itemWithVideoPath(path);
    ASSERT_TRUE(clip->hasVideoDecoder());
    configure(*clip, true);
    // The clip lasts 8 s while its motion ends at 5 s. This has to follow configure(), which sets
    // both to 5.
    clip->oMotionItem()->setDDuration(8);
    clip->oMotionItem()->setDMotionEndAt(5);

    controller.setupWith(clip, size, 0);
    controller.setupTransitionBackground(CIImage(), CIImage());
    const QImage b = controller.oTransitionRenderer()->valueForInputKey(QStringLiteral("ImageB")).value<QImage>();
    EXPECT_EQ(b.pixelColor(80, 45).red(), clipRed(0));

    // The clip's own time starts after the 1 s transition: 1.0 shows its frame at 0 and 3.5 the
    // one at 2.5.
    for (double t : {1.0, 3.5})
        EXPECT_EQ(pixelAt(draw(controller.snapshotImageAtTime(t)), 80, 45).red(), clipRed(t - 1)) << t;
}

TEST_F(UnionRenderControllerTest, HoldsTheSlideTheTrackDropped)
{
    // A weak pointer sees whether the slide lives without keeping it alive. After the inner block
    // the controller is its only holder, so clear() must destroy it.
    std::weak_ptr<PhotoLineItem> watch;
    {
        auto item = slide();
        watch = item;
        controller.setupWith(item, size, 0);
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_FALSE(controller.snapshotImageAtTime(2).isNull());
    controller.clear();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(controller.snapshotImageAtTime(2).isNull());
}

TEST_F(UnionRenderControllerTest, RendersWhileTheMainThreadEditsTheSlide)
{
    auto item = slide();
    item->oMaskItem()->setDWidth(0.5);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    // The render thread sets the slide up anew and draws, as the player does for each entry.
    std::thread render([&] {
        // The controller belongs to the render thread alone; only the slide is shared with the
        // main thread.
        UnionRenderController own(&tree.store());
        // Runs on until at least five frames are drawn, even if the edits finish before this
        // thread gets going.
        for (int i = 0; !stop.load() || frames.load() < 5; ++i) {
            // A new set-up every fourth frame makes the reading of the slide's models overlap with
            // the edits. The times run from 0 to 5.5 s and so reach both the transition and the
            // motion.
            if (i % 4 == 0) {
                own.clear();
                own.setupWith(item, size, 0);
                own.setupTransitionBackground(CIImage(), CIImage());
            }
            draw(own.snapshotImageAtTime((i % 12) * 0.5), 160, 90);
            frames.fetch_add(1);
        }
    });
    for (int i = 0; i < 200; ++i) {
        // The edits cycle through small ranges, here 1 to 5 s, so that each set-up reads valid but
        // changing values.
        item->oMotionItem()->setDDuration(1 + i % 5);
        item->oMotionStatusItem()->setSMotionStatusEnd({0.1 * (i % 3), 0, 0.5 + 0.1 * (i % 4)});
        item->oMaskItem()->setDX(0.01 * (i % 10));
        item->oFilterItem()->setDBrightness(0.01 * (i % 7));
        item->oTransitionItem()->setDDuration(0.5 + 0.1 * (i % 5));
        std::this_thread::yield();
    }
    stop = true;
    render.join();
    EXPECT_GE(frames.load(), 5);
}

} // namespace
