// The motion frames view headless: the crossed mapping of a record to frames and back, the hit,
// move and resize rules through synthesized mouse events, the keys, reset, the cursor table and
// the drawing.
#include "OverlayEvents.h"
#include "editors/MotionCropGeometry.h"
#include "editors/MotionEditView.h"
#include "support/fakes/CallLog.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace editorstest;
using namespace MotionCropGeometry;

namespace {

class RecordingFramesDelegate : public MotionEditViewDelegate {
public:
    fakes::CallLog log;
    void updateMotionStatusInfomation() override { log.record("updateMotionStatusInfomation"); }
    void didChangeToCustomStatus() override { log.record("didChangeToCustomStatus"); }
};

// A 16:9 output area of 640 x 360 over a 4:3 picture fitted into it: W = (80, 0, 480, 360).
class MotionEditViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setFrame(makeRect(0, 0, 700, 400));
        view = new MotionEditView(&window);
        view->setFrame(makeRect(30, 20, 640, 360));
        view->setSzDisplaySize(makeSize(1280, 720));
        view->setRctWatchedFrame(makeRect(80, 0, 480, 360));
        view->setODelegate(&delegate);
        window.show();
    }

    // A record holds a zoom, not a width and height, so both rectangles must be 16:9 to come back
    // unchanged; 160 x 90 is a zoom of 160 / 480, one third. Loading a record reports nothing, so
    // the log is still empty when a gesture begins.
    void placeFrames(const Rect& start, const Rect& end)
    {
        // Through the record, as the controller does.
        const MotionStatusPair s = statusFromFrames(view->rctWatchedFrame(), 16.0 / 9, start, end);
        view->updateWithMotionStatusStart(s.start, s.end);
    }
    void press(double x, double y) { pressAt(*view, windowPoint(*view, makePoint(x, y))); }
    void drag(double x, double y) { dragTo(*view, windowPoint(*view, makePoint(x, y))); }
    void release(double x, double y) { releaseAt(*view, windowPoint(*view, makePoint(x, y))); }
    void click(double x, double y)
    {
        press(x, y);
        release(x, y);
    }

    View window;
    MotionEditView* view = nullptr;
    RecordingFramesDelegate delegate;
};

} // namespace

TEST(MotionCropGeometryTest, ZoomsAreCrossedBothWays)
{
    const Rect W = makeRect(80, 0, 480, 360); // 4:3
    const double r = 16.0 / 9;
    // The ratios count half extents from the picture's centre (320, 180): the start centre is 320
    // + 0.5 * 240 = 440 and 180 + 0.25 * 180 = 225. A zoom scales the 480 point width, so 0.4
    // gives 192 x 108 and 0.8 gives 384 x 216.
    const _MotionStatus_ start{0.5, 0.25, 0.8}, end{-0.5, 0, 0.4};
    const MotionFrames frames = framesFromStatus(W, r, start, end);
    EXPECT_TRUE(rectsClose(frames.start, rectAround(makePoint(440, 225), makeSize(0.4 * 480, 0.4 * 480 / r))))
        << "the start frame is drawn at the END key frame's zoom";
    EXPECT_TRUE(rectsClose(frames.end, rectAround(makePoint(200, 180), makeSize(0.8 * 480, 0.8 * 480 / r))));

    // The way back crosses the zooms again: the start record gets its 0.8 from the end frame's 384
    // / 480. Crossing one way only would swap the zooms on a round trip.
    const MotionStatusPair back = statusFromFrames(W, r, frames.start, frames.end);
    EXPECT_DOUBLE_EQ(back.start.dXRatio, 0.5);
    EXPECT_DOUBLE_EQ(back.start.dYRatio, 0.25);
    EXPECT_DOUBLE_EQ(back.start.dZoomRatio, 0.8);
    EXPECT_DOUBLE_EQ(back.end.dXRatio, -0.5);
    EXPECT_DOUBLE_EQ(back.end.dYRatio, 0);
    EXPECT_DOUBLE_EQ(back.end.dZoomRatio, 0.4);
}

TEST(MotionCropGeometryTest, ZoomOneIsTheLargestOutputShapedFrame)
{
    // The full width is used while its height fits: 400 / (16 / 9) = 225 is below 300. In the
    // second row a width of 320 would need a height of 240, above 180, so the height decides
    // instead.
    const struct {
        Rect picture;
        double r;
        Size zoomOne;
        const char* what;
    } cases[] = {
        {makeRect(0, 0, 400, 300), 16.0 / 9, {400, 225}, "16:9 output on a 4:3 picture: the picture's width"},
        {makeRect(0, 0, 320, 180), 4.0 / 3, {240, 180}, "4:3 output on a 16:9 picture: the picture's height"},
        {makeRect(0, 0, 400, 300), 4.0 / 3, {400, 300}, "equal aspects: the width rule"},
    };
    for (const auto& c : cases) {
        const Size s = frameSizeOfZoom(c.picture, c.r, 1);
        EXPECT_NEAR(s.width, c.zoomOne.width, 1e-9) << c.what;
        EXPECT_NEAR(s.height, c.zoomOne.height, 1e-9) << c.what;
    }
    EXPECT_EQ(fittedRect(makeRect(0, 0, 800, 600), 16.0 / 9), makeRect(0, 75, 800, 450));
    EXPECT_EQ(fittedRect(makeRect(0, 0, 800, 600), 4.0 / 3), makeRect(0, 0, 800, 600)) << "equal: by height";
    EXPECT_EQ(fittedRect(makeRect(0, 0, 800, 600), 0), makeRect(0, 0, 0, 0)) << "no aspect, no area";
}

TEST_F(MotionEditViewTest, RecordsPlaceTheFramesWithCrossedZooms)
{
    view->updateWithMotionStatusStart({0.5, 0.25, 0.8}, {-0.5, 0, 0.4});
    EXPECT_NEAR(view->rctStartFrame().size.width, 0.4 * 480, 1e-9);
    EXPECT_NEAR(view->rctEndFrame().size.width, 0.8 * 480, 1e-9);
    EXPECT_EQ(centreOf(view->rctStartFrame()), makePoint(440, 225));
}

TEST_F(MotionEditViewTest, TheMinusKeyStopsAtTwelvePointsHighAndEqualsGrowsByTheAspect)
{
    placeFrames(makeRect(200, 100, 160, 90), makeRect(300, 150, 160, 90));
    view->makeFirstResponder();
    const Point centre = centreOf(view->rctStartFrame());
    // Going from 90 to 12 points would take 39 presses at the 2 points that the equals key adds
    // below, so sixty also press against the minimum.
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(view, Qt::Key_Minus);
    const Rect shrunk = view->rctStartFrame();
    EXPECT_NEAR(shrunk.size.height, 12, 1e-9);
    EXPECT_NEAR(shrunk.size.width, 21.333333, 1e-5);
    EXPECT_TRUE(pointsClose(centreOf(shrunk), centre, 1e-9)) << "centred where the frame was";

    QTest::keyClick(view, Qt::Key_Equal);
    const Rect grown = view->rctStartFrame();
    // The width gains 2 * 16 / 9 = 3.5556 for 2 points of height. Half of it goes to each side, so
    // the origin moves left by 1.7778.
    EXPECT_NEAR(grown.size.width - shrunk.size.width, 3.5556, 1e-4);
    EXPECT_NEAR(grown.size.height - shrunk.size.height, 2, 1e-9);
    EXPECT_NEAR(grown.origin.x, shrunk.origin.x - 16.0 / 9, 1e-9) << "1.78 per side";
    EXPECT_EQ(delegate.log.count("updateMotionStatusInfomation"), 61) << "every key writes the record";
    EXPECT_EQ(delegate.log.count("didChangeToCustomStatus"), 61);
}

TEST_F(MotionEditViewTest, ArrowsMoveOnePointAndOtherKeysStillReport)
{
    placeFrames(makeRect(200, 100, 160, 90), makeRect(300, 150, 160, 90));
    // Each origin is the position after all the keys so far. The y axis points up, so Up takes 100
    // to 101; the last key moves nothing but is reported all the same.
    const struct {
        Qt::Key key;
        Point origin;
    } steps[] = {{Qt::Key_Left, {199, 100}},
                 {Qt::Key_Up, {199, 101}},
                 {Qt::Key_Right, {200, 101}},
                 {Qt::Key_Down, {200, 100}},
                 {Qt::Key_A, {200, 100}}};
    for (const auto& s : steps) {
        delegate.log.clear();
        QTest::keyClick(view, s.key);
        EXPECT_TRUE(pointsClose(view->rctStartFrame().origin, s.origin, 1e-9)) << s.key;
        EXPECT_EQ(delegate.log.calls(), (QStringList{"didChangeToCustomStatus", "updateMotionStatusInfomation"}));
    }
}

TEST_F(MotionEditViewTest, AFarLeftDragLeavesSixPointsInside)
{
    placeFrames(makeRect(200, 100, 160, 90), makeRect(300, 150, 160, 90));
    press(280, 145); // the start frame's middle: a move
    EXPECT_EQ(view->enumDragFrameType(), MotionEditView::DragFrameMove);
    // The frame stops with its right edge at x = 6, an origin of 6 - 160 = -154, so a strip
    // remains to be grabbed.
    drag(-2000, 145);
    release(-2000, 145);
    EXPECT_DOUBLE_EQ(maxX(view->rctStartFrame()), 6);
    EXPECT_DOUBLE_EQ(view->rctStartFrame().origin.y, 100);
    EXPECT_EQ(delegate.log.count("updateMotionStatusInfomation"), 1) << "one write at the mouse-up";

    // 6 - 80 = -74 is the middle of the moved frame. It lies outside the view, which works because
    // the events are sent to the view directly.
    press(6 - 80, 145);
    drag(6 - 80, 5000);
    release(6 - 80, 5000);
    EXPECT_DOUBLE_EQ(view->rctStartFrame().origin.y, 360 - 6) << "the top edge holds the same way";
}

TEST_F(MotionEditViewTest, AClickInTheOverlapSwitchesTheChosenFrameAtMouseUp)
{
    placeFrames(makeRect(200, 100, 160, 90), makeRect(250, 120, 160, 90));
    ASSERT_EQ(view->enumMotionFrameType(), MotionEditView::MotionFrameStart);
    // The frames share x 250 to 360 and y 120 to 190, so this point hits both. A press may still
    // become a drag, so the switch waits for the release, and one point of movement is enough to
    // cancel it.
    press(300, 150);
    EXPECT_TRUE(view->bIsOverlapPart());
    EXPECT_EQ(view->enumMotionFrameType(), MotionEditView::MotionFrameStart) << "not yet at the press";
    release(300, 150);
    EXPECT_EQ(view->enumMotionFrameType(), MotionEditView::MotionFrameEnd);
    click(300, 150);
    EXPECT_EQ(view->enumMotionFrameType(), MotionEditView::MotionFrameStart) << "a second click switches back";

    press(300, 150);
    drag(301, 150);
    release(301, 150);
    EXPECT_EQ(view->enumMotionFrameType(), MotionEditView::MotionFrameStart) << "a drag in the overlap keeps it";
}

TEST_F(MotionEditViewTest, ANewlyChosenFrameHasItsMarginsInside)
{
    placeFrames(makeRect(40, 40, 160, 90), makeRect(400, 200, 160, 90));
    press(408, 245); // 8 points inside the end frame's left edge, which is not chosen
    EXPECT_EQ(view->enumMotionFrameType(), MotionEditView::MotionFrameEnd) << "chosen at once";
    EXPECT_EQ(view->enumDragFrameType(), MotionEditView::DragFrameResizeByWidth);
    release(408, 245);

    // On a frame already chosen the resize band is shallower: 8 points inside gives a move, while
    // the 4 points used below still resize. The order of these presses therefore matters.
    press(408, 245); // the same press on the frame already chosen
    EXPECT_EQ(view->enumDragFrameType(), MotionEditView::DragFrameMove);
    release(408, 245);

    press(480, 204); // 4 points inside the bottom edge, mid-width
    EXPECT_EQ(view->enumDragFrameType(), MotionEditView::DragFrameResizeByHeight);
    // The size follows the pointer's distance from the centre, not the distance dragged: 60 points
    // below y = 245 gives a height of 2 * 60 = 120, and a width of 213.33 by the aspect.
    drag(480, 245 - 60); // a height of 120 about the centre
    release(480, 245 - 60);
    EXPECT_TRUE(rectsClose(view->rctEndFrame(), rectAround(makePoint(480, 245), makeSize(120 * 16.0 / 9, 120))));

    delegate.log.clear();
    press(620, 10); // in neither frame
    drag(500, 100);
    release(500, 100);
    EXPECT_TRUE(delegate.log.calls().isEmpty()) << "a press that hits no frame does nothing";
}

TEST_F(MotionEditViewTest, AResizeDragKeepsTheMinimumAndTheFirstDragOfATemplateMotionIsReported)
{
    placeFrames(makeRect(200, 100, 160, 90), makeRect(300, 150, 160, 90));
    // With the flag off, the gesture turns it on and reports that once, although it has two drag
    // steps.
    view->setBIsCustomStatus(false);
    press(195, 145); // in the grown left band of the chosen start frame
    ASSERT_EQ(view->enumDragFrameType(), MotionEditView::DragFrameResizeByWidth);
    // At 279 the pointer is 1 point from the centre, which asks for a width of 2, and at 280 for
    // none. Both are below the minimum, so the height holds at 12.
    drag(279, 145);
    drag(280, 145);
    release(280, 145);
    EXPECT_NEAR(view->rctStartFrame().size.height, 12, 1e-9);
    EXPECT_TRUE(pointsClose(centreOf(view->rctStartFrame()), makePoint(280, 145), 1e-9));
    EXPECT_EQ(delegate.log.calls(), (QStringList{"didChangeToCustomStatus", "updateMotionStatusInfomation"}));
    EXPECT_TRUE(view->bIsCustomStatus());
}

TEST_F(MotionEditViewTest, ResetGivesBothFramesTheLargestCentredFrame)
{
    placeFrames(makeRect(200, 100, 160, 90), makeRect(300, 150, 100, 56.25));
    view->reset();
    const Rect largest = makeRect(80, 180 - 135, 480, 270);
    EXPECT_TRUE(rectsClose(view->rctStartFrame(), largest));
    EXPECT_TRUE(rectsClose(view->rctEndFrame(), largest));
    EXPECT_EQ(view->szArrowVector(), makeSize(-5, 0)) << "coinciding centres: the head points right";
    // Unlike a key or a finished drag, reset does not call updateMotionStatusInfomation.
    EXPECT_EQ(delegate.log.calls(), (QStringList{"didChangeToCustomStatus"}));
}

TEST_F(MotionEditViewTest, ANewOutputSizeReshapesAboutTheCentres)
{
    placeFrames(makeRect(200, 100, 160, 90), makeRect(300, 150, 160, 90));
    // For a 4:3 output zoom 1 is still 480 wide, so 160 remains a zoom of one third and only the
    // height changes, to 160 * 3 / 4 = 120.
    view->updateDisplaySize(makeSize(640, 480)); // the picture's own aspect: widths kept
    EXPECT_TRUE(rectsClose(view->rctStartFrame(), rectAround(makePoint(280, 145), makeSize(160, 120))));
    view->updateDisplaySize(makeSize(0, 0));
    EXPECT_EQ(view->szDisplaySize(), makeSize(640, 480)) << "no size, no change";
}

TEST_F(MotionEditViewTest, WithoutAPictureRectangleNothingIsEditedOrReported)
{
    placeFrames(makeRect(200, 100, 160, 90), makeRect(300, 150, 160, 90));
    const Rect before = view->rctStartFrame();
    // Cleared only after the frames are placed, because the mapping needs the picture's size. With
    // a picture, the press below would start a move.
    view->setRctWatchedFrame(zeroRect());
    press(280, 145);
    drag(100, 100);
    release(100, 100);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->rctStartFrame(), before);
    EXPECT_TRUE(delegate.log.calls().isEmpty());
}

TEST_F(MotionEditViewTest, CursorRegionsFollowTheChosenFrame)
{
    placeFrames(makeRect(100, 50, 160, 90), makeRect(300, 150, 160, 90));
    using K = MotionEditView::CursorKind;
    const std::vector<MotionEditView::CursorRegion> regions = view->cursorRegions();
    // Stops on a wrong count, since the loop indexes the eight expected rows by the size of
    // regions.
    ASSERT_EQ(regions.size(), 8u);
    // The chosen frame spans x 100 to 260 and y 50 to 140. Each corner has a 12 point square
    // centred on it, hence 94 and 44; the edge bands start where a square ends, at 56 and 106. The
    // order of the regions is checked too.
    const struct {
        Rect rect;
        K kind;
    } expected[] = {
        {makeRect(94, 44, 12, 12), K::ResizeL},   {makeRect(254, 134, 12, 12), K::ResizeL},
        {makeRect(94, 134, 12, 12), K::ResizeR},  {makeRect(254, 44, 12, 12), K::ResizeR},
        {makeRect(94, 56, 12, 66), K::LeftRight}, {makeRect(254, 56, 12, 66), K::LeftRight},
        {makeRect(106, 44, 136, 12), K::UpDown},  {makeRect(106, 134, 136, 12), K::UpDown},
    };
    for (size_t i = 0; i < regions.size(); ++i) {
        EXPECT_TRUE(rectsClose(regions[i].rect, expected[i].rect, 1e-9)) << i;
        EXPECT_EQ(regions[i].kind, expected[i].kind) << i;
    }
    EXPECT_EQ(EditorCursors::cursorOfKind(K::ResizeL).hotSpot(), QPoint(8, 8)) << "hot spot at the centre";
}

TEST_F(MotionEditViewTest, DrawsTheDimmingFramesAndArrow)
{
    // The view dims whatever lies beneath it, so a white sibling stacked under it gives a known
    // background: half black over white reads as 127.
    auto* paper = new View(&window);
    paper->setFrame(view->frame());
    paper->stackUnder(view);
    paper->setAutoFillBackground(true);
    paper->setPalette(QPalette(Qt::white));
    paper->show();
    placeFrames(makeRect(100, 50, 160, 90), makeRect(380, 200, 160, 90));
    window.setFrameSize(makeSize(700, 400));
    const auto at = [&](int x, int y) { return pixelAt(window, 30 + x, 20 + y); };

    EXPECT_EQ(at(50, 300), QColor(127, 127, 127)) << "outside the chosen frame: half black";
    EXPECT_EQ(at(150, 80), QColor(Qt::white)) << "inside the chosen frame: clear";
    EXPECT_EQ(at(100, 100), QColor(Qt::green)) << "the start frame's outline";
    EXPECT_EQ(at(380, 250), QColor(Qt::red)) << "the end frame's outline over the dimming";
    // The midpoint of the centres (180, 95) and (460, 245), so it lies on the line and in neither
    // frame.
    const QColor line = at(320, 170); // on the yellow centre line, between the frames
    EXPECT_GT(line.red(), 100);
    EXPECT_GT(line.green(), 100);
    EXPECT_LT(line.blue(), 60);
    // This mark's corner is at (94, 44), so its arms end at y = 56 and x = 106; (94, 60) is just
    // past one.
    EXPECT_EQ(at(94, 50), QColor(Qt::green)) << "a corner mark 6 points outside";
    EXPECT_EQ(at(100, 44), QColor(Qt::green));
    EXPECT_EQ(at(94, 60), QColor(127, 127, 127)) << "its arms are 12 points long";
}
