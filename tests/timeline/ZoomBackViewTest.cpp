// The zoom slider headless: knob presses and drags, the two buttons, the setters' bounds, the
// knob's place and values that are not numbers.
#include "support/fakes/FakeMainWnd.h"
#include "timeline/ZoomBackView.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <vector>
#include <limits>

#include <gtest/gtest.h>

namespace {

// toQt maps the view's coordinates to Qt's, and toPoint rounds to whole pixels. That is enough for
// clicks on the buttons but not for the half pixel positions that hold sends.
QPoint qtPoint(View* view, double x, double y)
{
    return view->toQt(makePoint(x, y)).toPoint();
}

class ZoomBackViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zoom.setDelegate(&mainWnd);
        // With the default maximum of 1 the range is 0.4 to 1, which the numbers in the tests
        // below build on.
        zoom.setMinValue_(0.4f);
        zoom.show();
    }

    // A button press returns at once; a press elsewhere follows the mouse until the release.
    // The drags and then the release are sent one per timer tick, as the mouse loop takes
    // one event each time it waits.
    void click(double x, double y) { QTest::mouseClick(&zoom, Qt::LeftButton, Qt::NoModifier, qtPoint(&zoom, x, y)); }
    // The timers are started before the press is sent, because the press does not return until the
    // release arrives. Two drags fire after 5 and 10 ms and the release after 15. The release is
    // sent at the place of the press, not of the last drag.
    void hold(double x, double y, const std::vector<Point>& drags = {})
    {
        int tick = 0;
        for (const Point& p : drags)
            QTimer::singleShot(5 * ++tick, &zoom, [this, p] { send(QEvent::MouseMove, p, Qt::NoButton); });
        QTimer::singleShot(5 * ++tick, &zoom, [this, x, y] {
            // Read just before the release, the last moment at which the knob can still be held.
            heldDuringPress = zoom.isKnobHeld();
            send(QEvent::MouseButtonRelease, makePoint(x, y), Qt::LeftButton);
        });
        // Sent with its fractional position: the knob's mapping is tested at half pixels.
        send(QEvent::MouseButtonPress, makePoint(x, y), Qt::LeftButton);
    }
    void send(QEvent::Type type, const Point& p, Qt::MouseButton button)
    {
        const QPointF at = zoom.toQt(p);
        // Follows Qt's convention: buttons() holds the state after the event, so it is empty on a
        // release, while a move reports NoButton as its cause but the left button as held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, zoom.mapToGlobal(at), button, held, Qt::NoModifier);
        // sendEvent delivers at once, so the event can live on the stack.
        QCoreApplication::sendEvent(&zoom, &event);
    }
    int reports() const { return mainWnd.log.count("changeSlideZoomValue"); }

    // Declared before the slider, so the delegate outlives it.
    fakes::FakeMainWnd mainWnd;
    ZoomBackView zoom;
    bool heldDuringPress = false;
};

} // namespace

TEST_F(ZoomBackViewTest, KnobPressesMapTheBarOntoTheRange)
{
    const struct {
        double x;
        // The bar runs from 35 to 110 and maps linearly: 72.5 is halfway, 0.4 + 0.5 * 0.6 = 0.7.
        // Presses at 30 and 115 are beyond its ends and are held to 0.4 and 1.
        float expected;
    } cases[] = {{30, 0.4f}, {35, 0.4f}, {72.5, 0.7f}, {110, 1}, {115, 1}};
    int expectedReports = 0;
    for (const auto& c : cases) {
        hold(c.x, 10);
        EXPECT_NEAR(zoom.floatValue_(), c.expected, 1e-6) << c.x;
        EXPECT_NEAR(mainWnd.lastZoom, c.expected, 1e-6) << c.x;
        EXPECT_EQ(reports(), ++expectedReports) << c.x;
        EXPECT_TRUE(heldDuringPress) << "the pressed knob while held";
        EXPECT_FALSE(zoom.isKnobHeld()) << "the resting knob after the release";
    }
}

TEST_F(ZoomBackViewTest, ButtonsStepByTwoPercentOfTheRangeAndAlwaysReport)
{
    const struct {
        float start;
        double x; // 10: minus, 125: plus, 21: where the minus button overlaps the bar
        // The range is 0.6 wide, so a step is 0.012: 1 goes down to 0.988, while 0.995 would reach
        // 1.007 and is held at 1. At 21 the button wins over the bar, which would have given 0.4.
        float expected;
    } cases[] = {{0.995f, 125, 1}, {1, 125, 1}, {1, 10, 0.988f}, {0.4f, 10, 0.4f}, {1, 21, 0.988f}};
    for (const auto& c : cases) {
        zoom.setFloatValue_(c.start);
        // Cleared for each case, so the count of 1 below belongs to this click alone.
        mainWnd.log.clear();
        click(c.x, 10);
        EXPECT_NEAR(zoom.floatValue_(), c.expected, 1e-6) << c.start << " at " << c.x;
        EXPECT_EQ(reports(), 1) << "reported also when a bound kept the value";
        EXPECT_NEAR(mainWnd.lastZoom, c.expected, 1e-6);
    }
}

TEST_F(ZoomBackViewTest, TheKnobFollowsDragsUntilTheRelease)
{
    // 65 gives 0.4 + 30 / 75 * 0.6 = 0.64, and 200 lies past the bar's end, so it gives 1.
    hold(35, 10, {makePoint(65, 60), makePoint(200, 10)}); // the height does not matter
    // Three calls, one for the press and one for each drag. The release back at 35 adds none and
    // does not pull the value down to 0.4.
    EXPECT_EQ(mainWnd.log.calls(),
              (QStringList{"changeSlideZoomValue(0.4)", "changeSlideZoomValue(0.64)", "changeSlideZoomValue(1)"}));
    EXPECT_FLOAT_EQ(zoom.floatValue_(), 1);
}

TEST_F(ZoomBackViewTest, APressOutsideKeepsTheMouseButChangesNothing)
{
    zoom.setFloatValue_(0.7f);
    // Where the press lands decides: the drag to 60 is over the bar, yet it moves nothing because
    // the knob was not picked up.
    hold(140, 19, {makePoint(60, 10)});
    EXPECT_FLOAT_EQ(zoom.floatValue_(), 0.7f);
    EXPECT_EQ(reports(), 0);
    EXPECT_FALSE(heldDuringPress);
    EXPECT_FALSE(zoom.isKnobHeld());
}

TEST_F(ZoomBackViewTest, SettersKeepTheValueInsideTheRangeWithoutReporting)
{
    ZoomBackView fresh;
    fresh.setDelegate(&mainWnd);
    EXPECT_FLOAT_EQ(fresh.floatValue_(), 1);
    fresh.setFloatValue_(0.2f);
    // Raising the minimum above the current 0.2 lifts the value with it; lowering the maximum to
    // 0.8 further down pulls it from 1 in the same way.
    fresh.setMinValue_(0.4f);
    EXPECT_FLOAT_EQ(fresh.floatValue_(), 0.4f);
    fresh.setFloatValue_(3);
    EXPECT_FLOAT_EQ(fresh.floatValue_(), 1);
    fresh.setMaxValue_(0.8f);
    EXPECT_FLOAT_EQ(fresh.floatValue_(), 0.8f);
    // Comparisons with NaN are false, so a plain clamp can let it through, and an infinite maximum
    // would leave the range without an end. Each setter has to ignore both and keep what it had.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        fresh.setFloatValue_(bad);
        fresh.setMinValue_(bad);
        fresh.setMaxValue_(bad);
    }
    EXPECT_FLOAT_EQ(fresh.floatValue_(), 0.8f);
    EXPECT_FLOAT_EQ(fresh.minValue_(), 0.4f);
    EXPECT_FLOAT_EQ(fresh.maxValue_(), 0.8f);
    EXPECT_EQ(reports(), 0);
}

TEST_F(ZoomBackViewTest, KnobStandsOneLeftOfItsCentre)
{
    zoom.setFloatValue_(0.7f);
    // The knob's centre for 0.7 is at 72.5; half the width of 12 and 1 more to the left give 65.5.
    // For 0.4 it is 35 - 6 - 1 = 28.
    EXPECT_NEAR(zoom.knobRect(makeSize(12, 12)).origin.x, 65.5, 1e-4);
    zoom.setFloatValue_(0.4f);
    EXPECT_NEAR(zoom.knobRect(makeSize(12, 12)).origin.x, 28, 1e-4);
}

TEST_F(ZoomBackViewTest, AnEmptyRangeOrANaNPositionGivesTheMinimum)
{
    // The value's share of the range would be 0 / 0 here, a NaN that would carry into the knob's
    // place and the painting.
    zoom.setMaxValue_(0.4f); // minimum and maximum both 0.4
    const Rect knob = zoom.knobRect(makeSize(12, 12));
    EXPECT_TRUE(std::isfinite(knob.origin.x));
    EXPECT_FALSE(zoom.snapshot().isNull());

    // Opens the range again, so that the minimum and the maximum can be told apart below.
    zoom.setMaxValue_(1);
    zoom.flushPointX(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(zoom.floatValue_(), 0.4f);
    zoom.flushPointX(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(zoom.floatValue_(), 1);
}
