// The playhead headless: its bounds, presses and drags through synthesized events, the input
// mask that leaves the tracks their presses, and the controller's hand-over to the main window.
#include "support/fakes/FakeMainWnd.h"
#include "timeline/SliderBarView.h"
#include "timeline/SliderBarViewController.h"
#include "timeline/TimeLineScaleView.h"

#include <QCoreApplication>
#include <QTest>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Views count y up from their bottom edge and Qt counts down from the top, so a test point has to
// pass through toQt before QTest or childAt can use it.
QPoint qtPoint(View* view, double x, double y)
{
    return view->toQt(makePoint(x, y)).toPoint();
}

// The event is built by hand to say that the left button is held while no button changes.
// sendEvent delivers it before returning, so expectations can follow directly.
void dragTo(View* view, double x, double y)
{
    const QPointF at = view->toQt(makePoint(x, y));
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
}

class SliderBarViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        playhead.setDelegate(&mainWnd);
        bar = playhead.sliderBarView();
        bar->setFrame(makeRect(0, 0, 600, 240));
        bar->show();
    }

    // Declared before the controller that is given its address: members are destroyed in reverse
    // order, so the delegate outlives the controller.
    fakes::FakeMainWnd mainWnd;
    SliderBarViewController playhead;
    SliderBarView* bar = nullptr;
};

} // namespace

TEST_F(SliderBarViewTest, PlayPixelNeverGoesBelowTheFirstEntry)
{
    EXPECT_FLOAT_EQ(playhead.playPixel_(), 4) << "where it starts";
    // NaN compares false with every number, so a plain "less than 4" test would let it through.
    // The row before it leaves the value at 4, so refusing NaN and clamping it both pass.
    const struct {
        float set, expected;
    } cases[] = {{2, 4}, {150, 150}, {4, 4}, {-1e9f, 4}, {std::numeric_limits<float>::quiet_NaN(), 4}};
    for (const auto& c : cases) {
        playhead.setPlayPixel_(c.set);
        EXPECT_FLOAT_EQ(playhead.playPixel_(), c.expected) << c.set;
        EXPECT_FLOAT_EQ(bar->playPixel_(), c.expected);
    }
}

TEST_F(SliderBarViewTest, MadeAtTheBottomOfTheRulerWhateverItsFrameSays)
{
    SliderBarView view(makeRect(10, 35, 300, 240));
    EXPECT_EQ(view.frame(), makeRect(10, 0, 300, 240));
}

TEST_F(SliderBarViewTest, PressesInTheStripSeekAndDragsFollowBelowIt)
{
    // The strip is the top 20 px of the 240 px bar, so y = 220 just reaches it. The pixel reported
    // is 1 left of the pointer: 100 gives 99.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, qtPoint(bar, 100, 220));
    EXPECT_TRUE(bar->canMouseDrag_());
    EXPECT_FLOAT_EQ(mainWnd.lastPlayPixel, 99);
    EXPECT_FLOAT_EQ(playhead.playPixel_(), 4) << "the line waits for the main window's answer";

    dragTo(bar, 160, 50); // below the strip: still seeking
    EXPECT_FLOAT_EQ(mainWnd.lastPlayPixel, 159);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, qtPoint(bar, 160, 50));
    EXPECT_FALSE(bar->canMouseDrag_());
    // One seek comes from the press and one from the drag; the release adds none.
    EXPECT_EQ(mainWnd.log.count("playVideoOnPixel"), 2);

    // A press that begins below the strip never seeks, not even when dragged into it.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, qtPoint(bar, 100, 219));
    dragTo(bar, 120, 230);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, qtPoint(bar, 120, 230));
    EXPECT_EQ(mainWnd.log.count("playVideoOnPixel"), 2);
}

TEST_F(SliderBarViewTest, WithoutADelegateAPressGoesNowhere)
{
    playhead.setDelegate(nullptr);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, qtPoint(bar, 100, 225));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, qtPoint(bar, 100, 225));
    EXPECT_EQ(mainWnd.log.count("playVideoOnPixel"), 0);
}

TEST_F(SliderBarViewTest, TracksUnderThePlayheadKeepTheirPresses)
{
    TimeLineScaleView ruler;
    ruler.setFrameSize(makeSize(600, 240));
    // The ruler becomes the parent, since childAt finds this view below, and Qt deletes children
    // with their parent.
    auto* photo = new View(makeRect(0, 0, 600, 100));
    ruler.placeTimelineViews(photo, nullptr, nullptr, nullptr, bar);
    ruler.show();
    playhead.setPlayPixel_(150);

    auto hit = [&](double x, double y) { return ruler.childAt(qtPoint(&ruler, x, y)); };
    EXPECT_EQ(hit(300, 160), photo) << "a press on a track below the strip reaches the track";
    EXPECT_EQ(hit(300, 230), bar) << "the strip belongs to the playhead";
    EXPECT_EQ(hit(151, 160), bar) << "so does its line";

    playhead.setPlayPixel_(400); // the line's press area follows it
    // This point hit the bar while the line stood at 150, so a mask left over from then would fail
    // here.
    EXPECT_EQ(hit(151, 160), photo);
    EXPECT_EQ(hit(401, 160), bar);
}

TEST_F(SliderBarViewTest, DrawsTheLineAtThePlayPixelThroughTheWholeHeight)
{
    playhead.setPlayPixel_(150);
    const QImage drawn = bar->snapshot();
    const QRgb background = drawn.pixel(140, 120);
    // Rows near the top, middle and bottom: a line that stopped short of either end would show the
    // background there.
    for (int row : {2, 120, 237}) {
        EXPECT_NE(drawn.pixel(151, row), background) << row;
        EXPECT_EQ(drawn.pixel(148, row), background) << row;
    }
}
