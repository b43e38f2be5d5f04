// The gallery holder's slide over the timeline and the gallery kind the tabs choose.
#include "app/QuartzGallerySwitcher.h"
#include "render/gallery/QuartzPreviewController.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// With these sizes the scroll view is 900 - 60 = 840 wide while the gallery is hidden and 510
// while it is shown, and the holder moves between x 900 and x 570.
constexpr double kT = 900, kTH = 260, kL = 60, kG = 330;

class GallerySwitcherTest : public ::testing::Test {
protected:
    GallerySwitcherTest()
    {
        timeline.setFrame(makeRect(0, 0, kT, kTH));
        left->setFrame(makeRect(0, 0, kL, kTH));
        scroll->setFrame(makeRect(kL, 0, kT - kL, kTH));
        // The holder starts just past the timeline's right edge, the same frame as
        // holderFrame(false).
        holder->setFrame(makeRect(kT, 0, kG, kTH));
        gallery.view()->setParent(holder);
        timeline.show();
    }
    bool settle()
    {
        return testsupport::waitFor([&] { return !switcher.viewsAnimation(); }, 3000);
    }

    View timeline;
    View* left = new View(&timeline);
    View* scroll = new View(&timeline);
    View* holder = new View(&timeline);
    QuartzPreviewController gallery;
    // Declared last, so the switcher is destroyed before the views and the gallery it points to.
    QuartzGallerySwitcher switcher{&timeline, left, scroll, holder, &gallery};
};

TEST_F(GallerySwitcherTest, ShownAndHiddenFrames)
{
    EXPECT_EQ(switcher.holderFrame(true), makeRect(kT - kG, 0, kG, kTH));
    EXPECT_EQ(switcher.holderFrame(false), makeRect(kT, 0, kG, kTH));
    EXPECT_EQ(switcher.scrollViewFrame(true), makeRect(kL, 0, kT - kL - kG, kTH));
    EXPECT_EQ(switcher.scrollViewFrame(false), makeRect(kL, 0, kT - kL, kTH));
}

TEST_F(GallerySwitcherTest, ATabSlidesTheHolderInThenOut)
{
    switcher.transQuartzShow(true);
    EXPECT_TRUE(switcher.isQuartzVisible());
    EXPECT_EQ(switcher.enumQuartzPreviewType(), 2);
    // The gallery's own type is one higher than the switcher's kind: transitions are 2 there and 3
    // here.
    EXPECT_EQ(gallery.enumQuartzType(), 3);
    // Off screen, the content changed without an animation of its own.
    EXPECT_FALSE(gallery.oViewsAnimation());
    // The slide exists as soon as the call returns, and viewsAnimation goes back to null once it
    // has ended. settle relies on that.
    ASSERT_TRUE(switcher.viewsAnimation());
    EXPECT_DOUBLE_EQ(switcher.viewsAnimation()->duration(), 0.2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(holder->frame(), switcher.holderFrame(true));
    EXPECT_EQ(scroll->frame(), switcher.scrollViewFrame(true));

    switcher.transQuartzShow(false);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(switcher.isQuartzVisible());
    EXPECT_EQ(holder->frame(), switcher.holderFrame(false));
    EXPECT_EQ(scroll->frame(), switcher.scrollViewFrame(false));
}

TEST_F(GallerySwitcherTest, ASecondTabWhileShownSwitchesTheContentWithoutMovingTheHolder)
{
    switcher.slideQuartzShow(true);
    ASSERT_TRUE(settle());
    switcher.textQuartzShow(true);
    // The holder is already in place, so there is no slide; the visible content changes with an
    // animation of the gallery's own.
    EXPECT_FALSE(switcher.viewsAnimation());
    EXPECT_EQ(gallery.enumQuartzType(), 4);
    EXPECT_TRUE(gallery.oViewsAnimation() && gallery.oViewsAnimation()->isAnimating());
    EXPECT_EQ(holder->frame(), switcher.holderFrame(true));
}

TEST_F(GallerySwitcherTest, ATabDuringASlideStartsTheNewSlideFromWhereTheViewsAre)
{
    switcher.motionQuartzShow(true);
    // Waits until the holder has passed x 880, so the reversal comes after the slide has visibly
    // begun.
    ASSERT_TRUE(testsupport::waitFor([&] { return holder->frame().origin.x < kT - 20; }, 3000));
    switcher.motionQuartzShow(false);
    ViewAnimation* slide = switcher.viewsAnimation();
    ASSERT_TRUE(slide);
    // Entry 1 is the holder's: the scroll view's x stays at 60 and could not pass the lower bound
    // of 570. A slide restarted from the fully shown frame would begin at exactly 570 and fail as
    // well.
    const Rect from = slide->entries().at(1).startFrame;
    EXPECT_LT(from.origin.x, kT - 20);
    EXPECT_GT(from.origin.x, kT - kG);
    ASSERT_TRUE(settle());
    EXPECT_EQ(holder->frame(), switcher.holderFrame(false));
}

TEST_F(GallerySwitcherTest, AResizePlacesBothAtOnce)
{
    switcher.slideQuartzShow(true);
    timeline.setFrame(makeRect(0, 0, 1200, kTH));
    // There is no settle before this, so the resize meets a running slide. It has to drop the
    // animation and set the final frames: the holder at 1200 - 330 = 870, the scroll view 810
    // wide.
    switcher.windowDidResize();
    EXPECT_FALSE(switcher.viewsAnimation());
    EXPECT_EQ(holder->frame(), makeRect(1200 - kG, 0, kG, kTH));
    EXPECT_EQ(scroll->frame(), makeRect(kL, 0, 1200 - kL - kG, kTH));
}

} // namespace
