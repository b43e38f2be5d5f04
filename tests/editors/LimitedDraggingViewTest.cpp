// The limited dragging view headless: the clamp rule on a table of frames and limits, and
// drags through synthesized mouse events measured from the press.
#include "OverlayEvents.h"
#include "editors/LimitedDraggingView.h"

#include <gtest/gtest.h>

using namespace editorstest;

namespace {

// The view is 100 x 80 at (50, 50), and its limit runs from (20, 10) to (320, 260). Its origin can
// therefore move from 20 to 220 across and from 10 to 180 up, which are the bounds the drag tests
// expect.
class LimitedDraggingViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        superview.setFrame(makeRect(0, 0, 400, 300));
        // The superview is passed as the parent, and the tests delete no view themselves.
        view = new LimitedDraggingView(makeRect(50, 50, 100, 80), &superview);
        view->setLimitedRect(makeRect(20, 10, 300, 250));
        superview.show();
    }

    // The window point at the view's centre now.
    Point centre() const { return windowPoint(*view, makePoint(50, 40)); }

    View superview;
    LimitedDraggingView* view = nullptr;
};

// Records each proposed frame and then clamps as the base does.
class WatchingView : public LimitedDraggingView {
public:
    using LimitedDraggingView::LimitedDraggingView;
    std::vector<Rect> proposed;
    Rect derivedFrom;
    void inspectNewFrame(const Rect& frame) override
    {
        // The frame is noted before the base clamps it, so the list holds what the mouse asked for
        // while frame() holds what was allowed.
        proposed.push_back(frame);
        LimitedDraggingView::inspectNewFrame(frame);
    }
    void setLimitedRect(const Rect& rect) override
    {
        // Keeps the rectangle as given and hands the base one that is 6 points larger on each
        // side: (100, 100, 200, 100) becomes (94, 94, 212, 112).
        derivedFrom = rect;
        LimitedDraggingView::setLimitedRect(
            makeRect(rect.origin.x - 6, rect.origin.y - 6, rect.size.width + 12, rect.size.height + 12));
    }
};

} // namespace

TEST(LimitedDraggingClampTest, OriginsLandInsideTheLimitRightAndTopWinning)
{
    // The right and top bounds have the last word. A frame 400 wide at x 100 is not past the left
    // bound of 20, but its right edge must not pass 320, so x becomes 320 - 400 = -80. In the same
    // way a height of 300 gives y 260 - 300 = -40.
    const Rect limit = makeRect(20, 10, 300, 250); // max (320, 260)
    const struct {
        Rect frame;
        Point expected;
        const char* what;
    } cases[] = {
        {makeRect(50, 50, 100, 80), {50, 50}, "inside stays"},
        {makeRect(-40, -5, 100, 80), {20, 10}, "past the left and bottom"},
        {makeRect(300, 240, 100, 80), {220, 180}, "past the right and top: flush"},
        {makeRect(220, 180, 100, 80), {220, 180}, "touching the right and top edges"},
        {makeRect(100, 50, 400, 80), {-80, 50}, "wider than the limit: flush right, out on the left"},
        {makeRect(100, 0, 50, 300), {100, -40}, "taller than the limit: flush with the top"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LimitedDraggingView::clampedOrigin(c.frame, limit), c.expected) << c.what;

    // The empty limit ends at (0, 0), so the right and top rule gives 0 - 100 and 0 - 80, whatever
    // the frame's origin was.
    EXPECT_EQ(LimitedDraggingView::clampedOrigin(makeRect(30, 40, 100, 80), zeroRect()), makePoint(-100, -80))
        << "the empty limit at the origin puts the origin at minus the size";
}

TEST_F(LimitedDraggingViewTest, StartsWithTheInitialFields)
{
    LimitedDraggingView fresh;
    EXPECT_EQ(fresh.rctLimitedRect(), zeroRect());
    EXPECT_TRUE(fresh.bCanDragNow());
    EXPECT_EQ(fresh.pntDragStartPoint(), zeroPoint());
    EXPECT_EQ(fresh.rctDragStartRect(), zeroRect());
}

TEST_F(LimitedDraggingViewTest, DragsFollowTheMouseFromThePressAndStopAtTheLimit)
{
    // Taken once, before the view moves. Calling centre() again later would give a point that has
    // moved with the view, and the distances below would no longer count from the press.
    const Point start = centre();
    pressAt(*view, start);
    EXPECT_EQ(view->pntDragStartPoint(), start);
    EXPECT_EQ(view->rctDragStartRect(), makeRect(50, 50, 100, 80));

    dragTo(*view, start);
    EXPECT_EQ(view->frame(), makeRect(50, 50, 100, 80)) << "no movement, no change";

    // Window points grow upward like frames: 20 less in y takes the frame from 50 down to 30.
    dragTo(*view, makePoint(start.x + 30, start.y - 20));
    EXPECT_EQ(view->frame().origin, makePoint(80, 30));

    dragTo(*view, makePoint(start.x + 1000, start.y));
    EXPECT_EQ(view->frame().origin, makePoint(220, 50)) << "flush against the right edge";

    // The new origin is the pressed frame plus the whole distance, 50 + 100 = 150. Adding steps to
    // the clamped frame would give 220 - 900, which would be held at 20.
    dragTo(*view, makePoint(start.x + 100, start.y));
    EXPECT_EQ(view->frame().origin, makePoint(150, 50)) << "back with the mouse at once, without drift";

    dragTo(*view, makePoint(start.x - 1000, start.y - 1000));
    EXPECT_EQ(view->frame().origin, makePoint(20, 10));

    // Release clears the start point and start frame but leaves the view where the last drag put
    // it.
    releaseAt(*view, makePoint(start.x - 1000, start.y - 1000));
    EXPECT_EQ(view->pntDragStartPoint(), zeroPoint());
    EXPECT_EQ(view->rctDragStartRect(), zeroRect());
    EXPECT_EQ(view->frame(), makeRect(20, 10, 100, 80)) << "the size never changes";
}

TEST_F(LimitedDraggingViewTest, AFrameWiderThanTheLimitSticksToItsRightEdge)
{
    // The limit spans 60 to 120, narrower than the 100-point view, so no position fits and each
    // drag ends at the same x, even the one with no movement. The shared press point still lies on
    // the view after the first drag: it is at x 100, and the view then spans 20 to 120.
    view->setLimitedRect(makeRect(60, 10, 60, 250));
    const Point start = centre();
    for (const double dx : {-200.0, 0.0, 200.0}) {
        dragGesture(*view, start, {makePoint(start.x + dx, start.y)});
        EXPECT_DOUBLE_EQ(view->frame().origin.x, 20) << dx; // 120 - 100
    }
}

TEST_F(LimitedDraggingViewTest, WithoutALimitADragPutsTheOriginAtMinusTheSize)
{
    // No limit is set, so the initial zero rectangle applies. A move of 5 points is enough to
    // throw the view to minus its size; a limit has to be set before a view is dragged.
    LimitedDraggingView* free = new LimitedDraggingView(makeRect(200, 100, 60, 40), &superview);
    free->show();
    const Point start = windowPoint(*free, makePoint(10, 10));
    pressAt(*free, start);
    dragTo(*free, makePoint(start.x + 5, start.y + 5));
    EXPECT_EQ(free->frame().origin, makePoint(-60, -40));
}

TEST_F(LimitedDraggingViewTest, SwitchedOffOrReleasedWithoutAPressNothingChanges)
{
    view->setBCanDragNow(false);
    const Point start = centre();
    dragGesture(*view, start, {makePoint(start.x + 40, start.y + 40)});
    EXPECT_EQ(view->frame(), makeRect(50, 50, 100, 80));
    // With dragging off, the press itself is ignored. If it were recorded, switching dragging on
    // later could continue from an old start.
    EXPECT_EQ(view->pntDragStartPoint(), zeroPoint());

    view->setBCanDragNow(true);
    releaseAt(*view, start);
    EXPECT_EQ(view->frame(), makeRect(50, 50, 100, 80));
}

TEST_F(LimitedDraggingViewTest, SubclassesSeeEveryStepAndDeriveTheirLimit)
{
    auto* watching = new WatchingView(makeRect(100, 100, 50, 50), &superview);
    watching->setLimitedRect(makeRect(100, 100, 200, 100));
    EXPECT_EQ(watching->derivedFrom, makeRect(100, 100, 200, 100));
    EXPECT_EQ(watching->rctLimitedRect(), makeRect(94, 94, 212, 112));
    EXPECT_EQ(watching->frame().origin, makePoint(100, 100)) << "setting the limit does not move the view";
    watching->show();

    const Point start = windowPoint(*watching, makePoint(25, 25));
    // Both steps count from the press at x 100: the first asks for 97, the second for 50 and not
    // 97 - 50 = 47. The widened limit starts at 94, so the first is allowed as it is and the
    // second stops at 94.
    dragGesture(*watching, start, {makePoint(start.x - 3, start.y), makePoint(start.x - 50, start.y + 2)});
    ASSERT_EQ(watching->proposed.size(), 2u);
    EXPECT_EQ(watching->proposed[0], makeRect(97, 100, 50, 50));
    EXPECT_EQ(watching->proposed[1], makeRect(50, 102, 50, 50)) << "measured from the press";
    EXPECT_EQ(watching->frame().origin, makePoint(94, 102));
}
