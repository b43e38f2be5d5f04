/*
 * Checks that scrolling and frame animation work in coordinates whose y grows upward, while Qt's
 * scroll bar and widget geometry count from the top. The scroll test moves the view and compares
 * both systems; the animation test runs one animation to its end and stops another early, counting
 * the delegate calls.
 */
#include "appkit/ScrollView.h"
#include "appkit/ViewAnimation.h"
#include "support/TestSupport.h"

#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

TEST(ScrollView, VisibleRectIsMeasuredFromTheDocumentsBottom)
{
    ScrollView scroll(makeRect(0, 0, 200, 200));
    scroll.setHasHorizontalScroller(false);
    scroll.documentView()->setFrameSize(makeSize(180, 600));
    // The tile starts at y 514 and is 86 high, so its upper edge is at 600, the document's full
    // height.
    auto* tile = new View(makeRect(0, 600 - 86, 180, 86)); // the top row
    scroll.documentView()->addSubview(tile);
    scroll.show();
    const double visible = scroll.contentSize().height;
    ASSERT_GT(visible, 0);

    // The top of the document: the visible rectangle starts at height - visible.
    scroll.scrollToPoint(makePoint(0, 600 - visible));
    EXPECT_EQ(scroll.scrollArea()->verticalScrollBar()->value(), 0);
    EXPECT_DOUBLE_EQ(scroll.documentVisibleRect().origin.y, 600 - visible);
    // The top tile sits at the top of Qt's document widget.
    EXPECT_EQ(tile->geometry().top(), 0);

    scroll.scrollToPoint(makePoint(0, 0));
    EXPECT_DOUBLE_EQ(scroll.documentVisibleRect().origin.y, 0);
    // The view was just moved to the bottom, so revealing the top tile has to scroll.
    scroll.scrollRectToVisible(tile->frame());
    EXPECT_GE(maxY(scroll.documentVisibleRect()), 600 - 1);
}

namespace {
struct Delegate : AnimationDelegate {
    int ended = 0, stopped = 0;
    void animationDidEnd(ViewAnimation*) override { ++ended; }
    void animationDidStop(ViewAnimation*) override { ++stopped; }
};
} // namespace

TEST(ViewAnimation, MovesViewsToTheirEndFramesAndTellsTheDelegate)
{
    View root(makeRect(0, 0, 300, 100));
    auto* a = new View(makeRect(0, 0, 100, 100));
    auto* b = new View(makeRect(300, 0, 100, 100));
    root.addSubview(a);
    root.addSubview(b);
    // Declared before both animations, so it outlives them; they hold its address.
    Delegate d;
    ViewAnimation anim({{a, a->frame(), makeRect(-300, 0, 100, 100)}, {b, b->frame(), makeRect(0, 0, 100, 100)}}, 0.05);
    anim.setDelegate(&d);
    anim.startAnimation();
    EXPECT_TRUE(anim.isAnimating());
    ASSERT_TRUE(testsupport::waitFor([&] { return d.ended == 1; }));
    EXPECT_EQ(a->frame(), makeRect(-300, 0, 100, 100));
    EXPECT_EQ(b->frame(), makeRect(0, 0, 100, 100));

    // With ten seconds to run, this animation cannot finish by itself before stopAnimation, so
    // only the stopped count may rise.
    ViewAnimation back({{b, b->frame(), makeRect(300, 0, 100, 100)}}, 10.0);
    back.setDelegate(&d);
    back.startAnimation();
    back.stopAnimation();
    EXPECT_EQ(d.stopped, 1);
    EXPECT_EQ(d.ended, 1);
    EXPECT_FALSE(back.isAnimating());
}
