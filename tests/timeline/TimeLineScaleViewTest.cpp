// The ruler headless: ticks and labels from the photo track's end times and time axis, what a
// redraw of part of it converts and draws, and the container's layout of the tracks.
#include "TimelineTestSupport.h"

#include "support/fakes/FakeMainWnd.h"
#include "timeline/PhotoLineViewController.h"
#include "timeline/TimeLineScaleView.h"

#include <QTest>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// The main window's part: the photo track's time axis and end times, handed to the ruler.
class AxisThroughPhotoTrack : public fakes::FakeMainWnd {
public:
    // Installs the fake's two conversion hooks, so a time or pixel the ruler asks its delegate for
    // is worked out by the real track.
    AxisThroughPhotoTrack(PhotoLineViewController& track, TimeLineScaleView& ruler) : m_track(track), m_ruler(ruler)
    {
        pixelForTime = [this](float t) { return m_track.getScalePixelForTime(t); };
        timeForPixel = [this](float x) { return m_track.getTimeForScalePixel(x); };
    }
    // The track reports its end times to this object as its delegate. The base call keeps the
    // fake's own handling, then the same list goes on to the ruler, which shares the delegate.
    void flushDrawLine(const QList<double>& endTimes) override
    {
        FakeMainWnd::flushDrawLine(endTimes);
        m_ruler.flushDrawLine(endTimes);
    }

private:
    PhotoLineViewController& m_track;
    TimeLineScaleView& m_ruler;
};

// An entry whose width is set by hand and no longer follows from its seconds. The frame is changed
// in a copy, so it must be handed back through setFrame to take effect.
std::shared_ptr<PhotoTemplateModel> entry(double seconds, double width)
{
    auto e = singleEntry(photoItem(seconds));
    Rect f = e->frame();
    f.size.width = width;
    e->setFrame(f);
    return e;
}

class TimeLineScaleViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both delegates are set before the insertion, because the end times the insertion
        // produces reach the ruler only through the axis.
        track.setDelegate(&axis);
        ruler.setDelegate(&axis);
        ruler.setFrameSize(makeSize(400, 250));
        // 4 s over 4..74 and 3 s over 84..224.
        track.insertTemplateItems({entry(4, 70), entry(3, 140)}, -1);
    }
    // Runs before the members are destroyed, so the track is emptied while its delegate still
    // exists; the axis, declared last, goes first.
    void TearDown() override { track.clearAllData(); }

    // Declared first so that the temporary paths are in place before the track is built and stay
    // until it is gone. The axis comes last because it binds references to the two members above
    // it.
    FolderScope folders;
    PhotoLineViewController track;
    TimeLineScaleView ruler;
    AxisThroughPhotoTrack axis{track, ruler};
};

} // namespace

TEST_F(TimeLineScaleViewTest, TicksStandLeftOfEachEntrysEndWithItsTimeInTheStrip)
{
    // End times add up along the track: 4, then 4 + 3 = 7.
    ASSERT_EQ(ruler.aryDrawTimeLines_(), (QList<double>{4, 7}));
    const auto ticks = ruler.ticksInRect(ruler.bounds());
    ASSERT_EQ(ticks.size(), 2u);
    // The first entry ends at pixel 74 and the tick stands half a pixel left of it, at 73.5. The
    // second ends at 84 + 140 = 224, which gives 223.5.
    EXPECT_FLOAT_EQ(ticks[0].x, 73.5f);
    EXPECT_FLOAT_EQ(ticks[1].x, 223.5f);
    EXPECT_EQ(ticks[0].label, "4s");
    EXPECT_EQ(ticks[1].label, "7s");
    EXPECT_DOUBLE_EQ(ticks[0].labelOrigin.x, 75.5);
    EXPECT_DOUBLE_EQ(ticks[1].labelOrigin.x, 225.5);
    // The origin is the label's lower edge with y growing upwards, so origin plus font height is
    // its top, 4 below the upper edge of the 250 high ruler.
    const double labelTop = ticks[0].labelOrigin.y + QFontMetricsF(ruler.labelFont()).height();
    EXPECT_DOUBLE_EQ(labelTop, 250 - 4);
    EXPECT_GT(ticks[0].labelOrigin.y, TimeLineScaleView::kStripBottom) << "in the strip";
}

TEST_F(TimeLineScaleViewTest, DrawsTheStripAndOnePixelColumnPerTick)
{
    const QImage drawn = ruler.snapshot(); // top row first
    const QRgb tick = QColor::fromRgbF(0.25f, 0.25f, 0.25f).rgb();
    // Rows near the top, the middle and the bottom show that a tick runs the whole height. A one
    // pixel line centred on 73.5 covers column 73 exactly; centred on a whole number it would
    // spill into a neighbour, which the second loop would notice.
    for (int row : {5, 100, 248}) {
        for (int column : {73, 223})
            EXPECT_EQ(drawn.pixel(column, row), tick) << column << "," << row;
        for (int column : {72, 74, 222, 224})
            EXPECT_NE(drawn.pixel(column, row), tick) << column << "," << row;
    }
    // Column 300 lies right of both ticks, so this pixel shows the strip's own colour.
    const QColor strip(drawn.pixel(300, 20));
    EXPECT_NEAR(strip.redF(), 0.155, 0.02);
}

TEST_F(TimeLineScaleViewTest, ARedrawConvertsOnlyTheTicksInsideItsTimeSpan)
{
    // Drops the calls logged during SetUp, so the counts below belong to this one query.
    axis.log.clear();
    const auto ticks = ruler.ticksInRect(makeRect(150, 0, 100, 250));
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].label, "7s");
    // Two pixel-to-time conversions suffice for the rect from 150 to 250. The end times are then
    // compared as times, so 4 s, which ends at pixel 74, is dropped before it costs a conversion.
    EXPECT_EQ(axis.log.count("getTimeForScalePixel"), 2);
    EXPECT_EQ(axis.log.calls().filter("getScalePixelForTime").size(), 1) << "the tick at 4 s is not converted";
}

TEST_F(TimeLineScaleViewTest, NothingIsDrawnInANarrowRectOrALowRuler)
{
    // The rect spans 73 to 74 and so contains the tick at 73.5; its width of 1 alone keeps the
    // result empty.
    EXPECT_TRUE(ruler.ticksInRect(makeRect(73, 0, 1, 250)).empty());
    ruler.setFrameSize(makeSize(400, 222.5));
    EXPECT_TRUE(ruler.ticksInRect(ruler.bounds()).empty());
    const QImage drawn = ruler.snapshot();
    EXPECT_NE(drawn.pixel(73, 10), QColor::fromRgbF(0.25f, 0.25f, 0.25f).rgb());
}

TEST(TimeLineScaleView, PixelsThatAreNotNumbersAndMissingDelegatesDrawNoTick)
{
    TimeLineScaleView ruler;
    ruler.setFrameSize(makeSize(400, 250));
    // There is a time to draw, so the empty result below comes from the absent delegate and not
    // from an empty list.
    ruler.flushDrawLine({65});
    EXPECT_FLOAT_EQ(ruler.getScalePixelForTime(65), 0);
    EXPECT_FLOAT_EQ(ruler.getTimeForScalePixel(100), 0);
    EXPECT_TRUE(ruler.ticksInRect(ruler.bounds()).empty()) << "without a delegate every time is 0";

    fakes::FakeMainWnd axis;
    // A linear axis with its exact inverse: 65 s falls on 4 + 650 = 654, so the tick stands at
    // 653.5. The ruler is widened to 1000 below because 654 lies beyond 400.
    axis.pixelForTime = [](float t) { return 4 + t * 10; };
    axis.timeForPixel = [](float x) { return (x - 4) / 10; };
    ruler.setDelegate(&axis);
    ruler.setFrameSize(makeSize(1000, 250));
    auto ticks = ruler.ticksInRect(ruler.bounds());
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].label, "1:05s");
    EXPECT_FLOAT_EQ(ticks[0].x, 653.5f);

    // Only the time-to-pixel hook changes, so 65 s still passes the time span test. 73.9 is cut to
    // 73 and the tick stands at 72.5; rounding to 74 would give 73.5.
    axis.pixelForTime = [](float) { return 73.9f; };
    ticks = ruler.ticksInRect(ruler.bounds());
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_FLOAT_EQ(ticks[0].x, 72.5f) << "the whole part, not the nearest";

    // None of these has a whole part that fits an int, and converting such a float to one is
    // undefined in C++. 1e30 is finite, so a check for NaN and infinity alone would let it
    // through.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
        axis.pixelForTime = [bad](float) { return bad; };
        EXPECT_TRUE(ruler.ticksInRect(ruler.bounds()).empty()) << bad;
    }
    ruler.flushDrawLine({});
    EXPECT_TRUE(ruler.ticksInRect(ruler.bounds()).empty());
}

TEST(TimeLineScaleView, HoldsTheTracksAtTheirHeightsWithThePlayheadOnTop)
{
    TimeLineScaleView ruler;
    auto* photo = new View(makeRect(0, 0, 400, 100));
    auto* text = new View(makeRect(0, 0, 400, 32));
    auto* music = new View(makeRect(0, 0, 400, 32));
    auto* voice = new View(makeRect(0, 0, 400, 32));
    auto* playhead = new View(makeRect(0, 0, 400, 240));
    ruler.placeTimelineViews(photo, text, music, voice, playhead);
    // Heights stack upwards from the voice track at 0: each 32 high track is followed by a gap of
    // 8, giving 40, 80 and 120.
    EXPECT_EQ(photo->frame().origin, makePoint(0, 120));
    EXPECT_EQ(text->frame().origin, makePoint(0, 80));
    EXPECT_EQ(music->frame().origin, makePoint(0, 40));
    EXPECT_EQ(voice->frame().origin, makePoint(0, 0));
    // back() on an empty list is undefined, so the test stops here if nothing was added.
    ASSERT_FALSE(ruler.subviews().isEmpty());
    EXPECT_EQ(ruler.subviews().back(), playhead);
}
