/*
 * Checks that View keeps a bottom-left origin with y going up on top of Qt's top-left widgets:
 * geometry, resizing, input, painting, tracking and ownership. Tests build a small view tree,
 * drive it with Qt calls or synthetic events, and read back frames or the events stored by the
 * test views. Subviews are created with new and belong to their superview. The last tests cover a
 * mouse-down handler that waits for later events, so the events it waits for must be scheduled
 * before the press is sent.
 */
#include "TestViews.h"

#include "foundation/NotificationCenter.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Turns a point in the view's own y-up coordinates into the whole-pixel widget position that QTest
// expects.
QPoint qtPoint(const View& v, double x, double y)
{
    return v.toQt(makePoint(x, y)).toPoint();
}

} // namespace

TEST(View, NestedFramesRoundTripThroughQtGeometry)
{
    View root(makeRect(0, 0, 400, 300));
    auto* track = new View(makeRect(10, 120, 300, 80));
    auto* tile = new View(makeRect(4, 5, 50, 40));
    root.addSubview(track);
    track->addSubview(tile);

    EXPECT_EQ(track->frame(), makeRect(10, 120, 300, 80));
    EXPECT_EQ(tile->frame(), makeRect(4, 5, 50, 40));
    EXPECT_EQ(tile->bounds(), makeRect(0, 0, 50, 40));
    // Qt's geometry is the top-left image of the same frame.
    EXPECT_EQ(track->geometry(), QRect(10, 300 - 200, 300, 80));
    // The tile's upper edge is at 5 + 40 = 45 inside a track 80 high, so Qt sees its top at 80 -
    // 45 = 35.
    EXPECT_EQ(tile->geometry(), QRect(4, 80 - 45, 50, 40));
    EXPECT_EQ(track->superview(), &root);
    EXPECT_EQ(root.subviews(), QList<View*>{track});

    // The tile's origin seen from the root and the window.
    EXPECT_EQ(tile->convertPointToView(makePoint(0, 0), &root), makePoint(14, 125));
    // The origins add up along the chain: 10 + 4 = 14 across and 120 + 5 = 125 up.
    EXPECT_EQ(root.convertPointFromView(makePoint(0, 0), tile), makePoint(14, 125));
    // A null view stands for the window, and here the window is root itself, so the numbers match
    // those above.
    EXPECT_EQ(tile->convertPointFromView(makePoint(14, 125), nullptr), makePoint(0, 0));
    EXPECT_EQ(tile->convertRectToView(tile->bounds(), track), tile->frame());
}

TEST(View, SuperviewResizeKeepsBottomLeftPlacement)
{
    View root(makeRect(0, 0, 200, 100));
    auto* child = new View(makeRect(10, 10, 20, 20));
    auto* stretchy = new View(makeRect(0, 0, 200, 30));
    // The width takes up the change, 200 to 300, while the space above absorbs the extra height,
    // so the view stays 30 high at the bottom.
    stretchy->setAutoresizingMask(ViewWidthSizable | ViewMaxYMargin);
    auto* topPinned = new View(makeRect(0, 80, 50, 20));
    // Only the space below may grow. The superview gains 60 in height, so y goes from 80 to 140
    // and the upper edge still touches the top.
    topPinned->setAutoresizingMask(ViewMinYMargin);
    root.addSubview(child);
    root.addSubview(stretchy);
    root.addSubview(topPinned);

    root.setFrameSize(makeSize(300, 160));
    EXPECT_EQ(child->frame(), makeRect(10, 10, 20, 20));
    // The frame is unchanged, yet Qt's y has to move from 100 - 30 = 70 to 160 - 30 = 130 to keep
    // the same distance from the bottom.
    EXPECT_EQ(child->geometry(), QRect(10, 160 - 30, 20, 20));
    EXPECT_EQ(stretchy->frame(), makeRect(0, 0, 300, 30));
    EXPECT_EQ(topPinned->frame(), makeRect(0, 140, 50, 20));
    EXPECT_EQ(topPinned->geometry().top(), 0);

    // A resize made by Qt (not through setFrame) is followed as well.
    root.show();
    root.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(root.frame().size, makeSize(300, 200));
    EXPECT_EQ(child->geometry(), QRect(10, 200 - 30, 20, 20));
}

TEST(View, ViewInsidePlainWidgetFollowsItsResize)
{
    QWidget holder;
    holder.resize(100, 100);
    auto* v = new View(makeRect(0, 0, 10, 10), &holder);
    // Even in a plain QWidget the frame counts from the bottom: 100 - 10 gives a Qt top of 90, and
    // 140 once the holder is 150 high.
    EXPECT_EQ(v->geometry(), QRect(0, 90, 10, 10));
    holder.show();
    holder.resize(100, 150);
    EXPECT_EQ(v->frame(), makeRect(0, 0, 10, 10));
    EXPECT_EQ(v->geometry(), QRect(0, 140, 10, 10));
}

TEST(View, FrameChangeNotificationIsPostedWhenAsked)
{
    View v(makeRect(0, 0, 10, 10));
    int posts = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(kViewFrameDidChangeNotification, &v,
                                                                 [&](const Notification&) { ++posts; });
    v.setFrameOrigin(makePoint(1, 1));
    // Posting is off by default, so the move to 1, 1 goes unreported.
    EXPECT_EQ(posts, 0);
    v.setPostsFrameChangedNotifications(true);
    v.setFrameSize(makeSize(20, 20));
    v.setFrameSize(makeSize(20, 20)); // no change, no post
    EXPECT_EQ(posts, 1);
}

TEST(View, ClickArrivesInBottomLeftViewCoordinatesWithModifiers)
{
    View root(makeRect(0, 0, 200, 100));
    auto* target = new TestDotView(makeRect(50, 20, 100, 60));
    root.addSubview(target);
    root.show();

    // 10 right of and 15 above the target's bottom-left corner.
    QTest::mouseClick(target, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, qtPoint(*target, 10, 15));
    ASSERT_EQ(target->downs.size(), 1u);
    const MouseEvent& e = target->downs[0];
    EXPECT_EQ(e.location, makePoint(10, 15));
    // The target's origin 50, 20 plus the click at 10, 15 gives 60, 35 in the window.
    EXPECT_EQ(e.locationInWindow, makePoint(60, 35));
    // Qt's Control modifier arrives as ModifierCommand, and Alt arrives as ModifierOption further
    // down.
    EXPECT_EQ(e.modifierFlags, unsigned(ModifierCommand | ModifierShift));
    EXPECT_TRUE(e.command());
    EXPECT_EQ(e.clickCount, 1);
    ASSERT_EQ(target->ups.size(), 1u);

    QTest::mouseClick(target, Qt::RightButton, Qt::AltModifier, qtPoint(*target, 1, 1));
    ASSERT_EQ(target->rights.size(), 1u);
    EXPECT_EQ(target->rights[0].modifierFlags, unsigned(ModifierOption));
}

TEST(View, DoubleClickCountsTwoAndDragsReportMovement)
{
    View root(makeRect(0, 0, 200, 100));
    auto* target = new TestDotView(makeRect(0, 0, 200, 100));
    root.addSubview(target);
    root.show();

    // Qt's own order: press, release, double-click, release.
    QTest::mouseClick(target, Qt::LeftButton, {}, qtPoint(*target, 20, 20));
    QTest::mouseDClick(target, Qt::LeftButton, {}, qtPoint(*target, 20, 20));
    QTest::mouseRelease(target, Qt::LeftButton, {}, qtPoint(*target, 20, 20));
    // Qt sends a double-click event in place of a second press; the view must turn it into another
    // mouseDown, with a click count of 2.
    ASSERT_EQ(target->downs.size(), 2u);
    EXPECT_EQ(target->downs.back().clickCount, 2);

    target->downs.clear();
    QTest::mousePress(target, Qt::LeftButton, {}, qtPoint(*target, 30, 30), 1000);
    // QTest::mouseMove takes no button argument, so the move is built by hand with the left button
    // held, which is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(qtPoint(*target, 40, 70)),
                     target->mapToGlobal(QPointF(qtPoint(*target, 40, 70))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QTest::mouseRelease(target, Qt::LeftButton, {}, qtPoint(*target, 40, 70));
    ASSERT_EQ(target->downs.size(), 1u);
    EXPECT_EQ(target->downs[0].clickCount, 1); // a press long after the last one starts over
    ASSERT_EQ(target->drags.size(), 1u);
    EXPECT_EQ(target->drags[0].location, makePoint(40, 70));
}

TEST(View, UnhandledMouseDownGoesToTheSuperview)
{
    auto root = std::make_unique<TestDotView>(makeRect(0, 0, 200, 100));
    auto* inner = new TestDotView(makeRect(100, 50, 50, 50));
    // The inner view now hands the press to View::mouseDown, which should pass it up to the
    // superview.
    inner->handlesMouse = false;
    root->addSubview(inner);
    root->show();

    QTest::mouseClick(inner, Qt::LeftButton, {}, qtPoint(*inner, 5, 5));
    EXPECT_TRUE(inner->downs.empty());
    ASSERT_EQ(root->downs.size(), 1u);
    // The location is converted for the receiver: 100 + 5 and 50 + 5, not the 5, 5 that the inner
    // view was clicked at.
    EXPECT_EQ(root->downs[0].location, makePoint(105, 55));
}

TEST(View, DrawRectPainterHasYGoingUp)
{
    View root(makeRect(0, 0, 40, 30));
    auto* v = new TestDotView(makeRect(0, 0, 40, 30));
    v->fill = Qt::red;
    v->fillRect = makeRect(0, 0, 10, 5); // the bottom-left corner
    root.addSubview(v);

    const QImage image = v->snapshot();
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixelColor(2, 29), QColor(Qt::red)); // bottom row in Qt's image
    // Five units of height cover image rows 25 to 29, so row 25 is the last red one going up and
    // row 24 must be clear.
    EXPECT_EQ(image.pixelColor(2, 25), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(2, 24), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(2, 0), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(12, 29), QColor(Qt::red));
    ASSERT_FALSE(v->dirtyRects.empty());
    // A snapshot paints the whole view, so the dirty rectangle equals the bounds.
    EXPECT_EQ(v->dirtyRects.back(), v->bounds());
}

TEST(View, UprightTextDrawsAboveItsBaseline)
{
    // Text drawn at a baseline near the bottom must land in the lower rows, not mirrored.
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // Moving down by 40 and then flipping y maps a height y to image row 40 - y, the same y-up
        // setup a view draws in. The baseline at 4 therefore lies at row 36.
        p.translate(0, 40);
        p.scale(1, -1);
        p.setPen(Qt::black);
        QFont f = p.font();
        f.setPixelSize(16);
        p.setFont(f);
        View::drawTextAt(p, makePoint(2, 4), QStringLiteral("HH"));
    }
    // The painter's block has ended, so the image is complete. Capitals of a 16-pixel font
    // standing on row 36 should stay below row 20, the dividing line between the two counts.
    int darkTop = 0, darkBottom = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                (y < 20 ? darkTop : darkBottom)++;
    EXPECT_GT(darkBottom, 0);
    EXPECT_EQ(darkTop, 0);
}

TEST(View, TrackingAreaReportsEnteringAndLeaving)
{
    View root(makeRect(0, 0, 200, 100));
    auto* v = new TestDotView(makeRect(0, 0, 200, 100));
    root.addSubview(v);
    root.show();
    const int area = v->addTrackingArea(makeRect(0, 0, 50, 50));

    // Starting outside the area makes the next move a real crossing, so exactly one entry is
    // expected.
    QTest::mouseMove(v, qtPoint(*v, 100, 80));
    QTest::mouseMove(v, qtPoint(*v, 10, 10));
    ASSERT_EQ(v->entered.size(), 1u);
    EXPECT_EQ(v->entered[0].trackingArea, area);
    EXPECT_TRUE(v->isMouseInTrackingArea(area));
    // The point 60, 10 is still inside the view but beyond the 50-wide area: leaving is judged by
    // the area, not by the widget.
    QTest::mouseMove(v, qtPoint(*v, 60, 10));
    ASSERT_EQ(v->exited.size(), 1u);
    EXPECT_FALSE(v->isMouseInTrackingArea(area));
}

TEST(View, KeysCarryVirtualKeyCodes)
{
    View root(makeRect(0, 0, 100, 100));
    auto* v = new TestDotView(makeRect(0, 0, 100, 100));
    root.addSubview(v);
    root.show();
    // The view takes the keyboard focus before the keys are sent.
    v->makeFirstResponder();
    for (auto [qtKey, code] :
         {std::pair{Qt::Key_Left, 123}, {Qt::Key_Up, 126}, {Qt::Key_Return, 36}, {Qt::Key_Backspace, 51}})
        QTest::keyClick(v, qtKey);
    // A key click is a press and a release, but only presses reach keyDown, so four clicks give
    // four entries in the order sent.
    ASSERT_EQ(v->keys.size(), 4u);
    EXPECT_EQ(v->keys[0].keyCode, 123);
    EXPECT_EQ(v->keys[1].keyCode, 126);
    EXPECT_EQ(v->keys[2].keyCode, 36);
    EXPECT_EQ(v->keys[3].keyCode, 51);
}

TEST(View, RemovedViewIsFreedUnlessReAdded)
{
    View root(makeRect(0, 0, 100, 100));
    // QPointer turns null when its object is deleted, so the test can ask about a view that may be
    // gone.
    QPointer<View> gone = new View(makeRect(0, 0, 10, 10));
    QPointer<View> moved = new View(makeRect(0, 0, 10, 10));
    root.addSubview(gone);
    root.addSubview(moved);
    auto* other = new View(makeRect(0, 0, 50, 50));
    root.addSubview(other);

    gone->removeFromSuperview();
    moved->removeFromSuperview();
    // Removal does not delete at once. Adding the view to a new superview before the loop turns
    // has to keep it alive.
    other->addSubview(moved);
    // Lets any postponed deletion happen, so that the next checks see the final state.
    QApplication::processEvents();
    EXPECT_TRUE(gone.isNull());
    ASSERT_FALSE(moved.isNull());
    EXPECT_EQ(moved->superview(), other);
    // Changing a Qt widget's parent hides it, so adding must show it again. isHidden is the right
    // question because root was never shown, which would make isVisible false anyway.
    EXPECT_FALSE(moved->isHidden());
}

namespace {
// Waits, from its mouse down, for what follows, as a track entry does before it drags.
class WaitingView : public View {
public:
    using View::View;
    std::vector<TrackedMouseEvent> tracked;
    int laterDrags = 0;

protected:
    // The handler does not return until a drag or a release arrives, so the sender of the press is
    // held up as well.
    void mouseDown(const MouseEvent&) override { tracked.push_back(nextLeftMouseUpOrDragged()); }
    void mouseDragged(const MouseEvent&) override { ++laterDrags; }
};
} // namespace

TEST(View, MouseDownCanWaitForTheNextDragOrRelease)
{
    View root(makeRect(0, 0, 200, 100));
    auto* v = new WaitingView(makeRect(0, 0, 200, 100));
    root.addSubview(v);
    root.show();

    const QPointF to = v->toQt(makePoint(50, 60));
    // Has to be scheduled before the press: mousePress only returns after mouseDown does, and the
    // drag must come in while that handler is waiting.
    QTimer::singleShot(10, v, [&] {
        QMouseEvent move(QEvent::MouseMove, to, v->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(v, &move);
    });
    QTest::mousePress(v, Qt::LeftButton, {}, qtPoint(*v, 10, 10));
    ASSERT_EQ(v->tracked.size(), 1u);
    EXPECT_EQ(v->tracked[0].type, View::TrackedMouseEvent::LeftMouseDragged);
    EXPECT_EQ(v->tracked[0].event.location, makePoint(50, 60));
    EXPECT_TRUE(v->tracked[0].event.shift());
    EXPECT_EQ(v->laterDrags, 0); // taken out of the queue, not delivered again
    // Ends the first press, so the second round begins with the button up.
    QTest::mouseRelease(v, Qt::LeftButton, {}, qtPoint(*v, 50, 60));

    QTimer::singleShot(10, v, [&] { QTest::mouseRelease(v, Qt::LeftButton, {}, qtPoint(*v, 12, 10)); });
    QTest::mousePress(v, Qt::LeftButton, {}, qtPoint(*v, 12, 10), 500);
    ASSERT_EQ(v->tracked.size(), 2u);
    // No drag was sent this time, so the wait ends with the release itself.
    EXPECT_EQ(v->tracked[1].type, View::TrackedMouseEvent::LeftMouseUp);
}

namespace {
// Follows the mouse until the release, as a slider knob does.
class FollowingView : public View {
public:
    using View::View;
    std::vector<View::TrackedMouseEvent::Type> seen;

protected:
    void mouseDown(const MouseEvent&) override
    {
        for (;;) {
            const TrackedMouseEvent next = nextLeftMouseUpOrDragged();
            // Stored before the type is tested, so the event that ends the loop is also in the
            // list.
            seen.push_back(next.type);
            // Anything other than a drag ends the loop, so an unexpected type cannot keep the
            // handler waiting.
            if (next.type != TrackedMouseEvent::LeftMouseDragged)
                return;
        }
    }
};
} // namespace

// A drag and the release that arrive in one pass of the loop (a busy machine, a batch from the
// window system) both reach the tracking view: the release is not lost while no one waits.
TEST(View, ADragAndAReleaseInOnePassBothReachTheTrackingLoop)
{
    View root(makeRect(0, 0, 200, 100));
    auto* v = new FollowingView(makeRect(0, 0, 200, 100));
    root.addSubview(v);
    root.show();
    // The held argument is the button state after the event: still left for a drag, none for a
    // release. sendEvent delivers before it returns, so the event can live on the stack.
    auto send = [v](QEvent::Type type, Qt::MouseButtons held) {
        const QPointF at = v->toQt(makePoint(40, 50));
        QMouseEvent event(type, at, v->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(v, &event);
    };
    // One timer sends both, so they land in the same pass.
    QTimer::singleShot(5, v, [&] {
        send(QEvent::MouseMove, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    });
    // Without a release, the loop inside mouseDown would not end and the test would hang. After
    // two seconds this timer sends one more, which turns a hang into a failed check.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, v, [&] { send(QEvent::MouseButtonRelease, Qt::NoButton); });
    failsafe.start(2000);
    QTest::mousePress(v, Qt::LeftButton, {}, qtPoint(*v, 10, 10));
    // A single-shot timer is inactive once it has fired, so an active one proves that the first
    // release was enough.
    EXPECT_TRUE(failsafe.isActive()) << "the release was lost and the loop waited for another";
    EXPECT_EQ(v->seen, (std::vector<View::TrackedMouseEvent::Type>{View::TrackedMouseEvent::LeftMouseDragged,
                                                                   View::TrackedMouseEvent::LeftMouseUp}));
}
