// The crop frame headless: press zones and the grabbed corner, resizes under the minimum, the
// limit and the fixed ratio, ratio fitting, arrow keys, what the delegate hears, and the drawing
// of the frame and the dimming, through synthesized mouse and key events.
#include "OverlayEvents.h"
#include "editors/CropDisplayView.h"
#include "editors/CropFrameView.h"
#include "support/fakes/CallLog.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace editorstest;

namespace {

// Both callbacks write to one log, so a test can check their order relative to each other as well
// as their number.
class RecordingCropDelegate : public CropFrameViewDelegate {
public:
    fakes::CallLog log;
    void updateCropRatioRectInformation() override { log.record("updateCropRatioRectInformation"); }
    void setCropRectDisplayOnSuperview() override { log.record("setCropRectDisplayOnSuperview"); }
};

// Overrides one callback only, which compiles because the base class gives the other a default
// body; a delegate may therefore leave the display callback out.
class OnlyTheRecordDelegate : public CropFrameViewDelegate {
public:
    int updates = 0;
    void updateCropRatioRectInformation() override { ++updates; }
};

// A photo shown at (50, 40, 500, 320) in a 600 x 400 display view over white paper.
class CropFrameViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setFrame(makeRect(0, 0, 700, 500));
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(paper));
        display = new CropDisplayView(&window);
        display->setFrame(makeRect(50, 50, 600, 400));
        crop = new CropFrameView(display);
        // The display view dims around the crop view it watches. Without this link it would dim
        // its whole area, as the last test shows with an unwatched one.
        display->setVWatchedCropFrameView(crop);
        crop->setLimitedRect(photo);
        crop->setDisplayRect(makeRect(150, 100, 200, 150));
        crop->setODelegate(&delegate);
        window.show();
    }

    // A gesture from a point of the crop view's own coordinates, moving by the offsets.
    void gesture(double x, double y, std::initializer_list<Point> offsets)
    {
        // The start is converted to window coordinates once, before the press, because the crop
        // view moves and resizes under the mouse. Offsets count from this point and not from the
        // previous step: {10, 7}, {20, 3} ends 20 to the right, not 30.
        const Point from = windowPoint(*crop, makePoint(x, y));
        pressAt(*crop, from);
        Point last = from;
        for (const Point& d : offsets) {
            last = makePoint(from.x + d.x, from.y + d.y);
            dragTo(*crop, last);
        }
        releaseAt(*crop, last);
    }
    static bool near(const QColor& a, const QColor& b)
    {
        // One level of tolerance per channel absorbs the rounding of blended colours. Full
        // equality is kept for opaque pixels such as bare paper or the white outline.
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
               && std::abs(a.blue() - b.blue()) <= 1;
    }
    // Takes display view coordinates, the same ones the crop and photo rectangles use, and adds
    // the display's origin (50, 50) to reach the window.
    QColor at(double x, double y) { return pixelAt(window, int(50 + x), int(50 + y)); }

    const Rect photo = makeRect(50, 40, 500, 320);
    const QColor paper = QColor(40, 80, 160);
    // Half of each paper channel: 40, 80, 160 become 20, 40, 80.
    const QColor dimmed = QColor(20, 40, 80);
    View window;
    // Neither view is deleted here; both are created with a parent, the display in the window and
    // the crop in the display.
    CropDisplayView* display = nullptr;
    CropFrameView* crop = nullptr;
    RecordingCropDelegate delegate;
};

} // namespace

TEST_F(CropFrameViewTest, TheFrameIsTheCropGrownByTheMarginAndTheLimitThePhotoGrown)
{
    // The margin is 6 points a side: 150 - 6 = 144 and 200 + 12 = 212. The limit grows by the same
    // 6, so frames can be compared with it directly while the crop itself stays on the photo.
    EXPECT_EQ(crop->frame(), makeRect(144, 94, 212, 162));
    EXPECT_EQ(crop->getDisplayRect(), makeRect(150, 100, 200, 150));
    EXPECT_EQ(crop->rctLimitedRect(), makeRect(44, 34, 512, 332));
    EXPECT_DOUBLE_EQ(crop->dCropRatio(), 200.0 / 150);
    EXPECT_TRUE(crop->bCustomized());

    crop->updateDisplayForRatio(2);
    crop->setDisplayRect(makeRect(150, 100, 300, 100));
    EXPECT_DOUBLE_EQ(crop->dCropRatio(), 3) << "in fixed mode too, the rectangle's own ratio";
    // A zero height cannot give a ratio, so the 3 from the previous rectangle (300 / 100) is kept
    // instead of a division by zero.
    crop->setDisplayRect(makeRect(150, 100, 300, 0));
    EXPECT_DOUBLE_EQ(crop->dCropRatio(), 3) << "no height: the held ratio stays";
}

TEST_F(CropFrameViewTest, PressesMoveInsideAndGrabTheCornerOfTheirQuadrant)
{
    // Size of the whole frame, margin included. The mid-lines at x 106 and y 81 decide the
    // quadrant, so (11, 100) is in the upper left one. A press exactly at x 106 counts as left, as
    // the two mid-width cases show.
    const double w = 212, h = 162;
    const struct {
        Point p;
        int drag, resize, grabbed;
        const char* what;
    } cases[] = {
        {{12, 12}, CropFrameView::MouseDragMove, -1, -1, "12 points inside every side: a move"},
        {{w - 12, h - 12}, CropFrameView::MouseDragMove, -1, -1, "the far edge of the move zone"},
        {{11, 100},
         CropFrameView::MouseDragResize,
         CropFrameView::ResizeLeftRightEdge,
         CropFrameView::GrabTopLeft,
         "left edge, upper half"},
        {{w - 3, 20},
         CropFrameView::MouseDragResize,
         CropFrameView::ResizeLeftRightEdge,
         CropFrameView::GrabBottomRight,
         "right edge, lower half"},
        {{w / 2, 5},
         CropFrameView::MouseDragResize,
         CropFrameView::ResizeBottomTopEdge,
         CropFrameView::GrabBottomLeft,
         "bottom edge at mid-width"},
        {{w / 2, h - 5},
         CropFrameView::MouseDragResize,
         CropFrameView::ResizeBottomTopEdge,
         CropFrameView::GrabTopLeft,
         "top edge at mid-width"},
        {{w - 4, h - 4},
         CropFrameView::MouseDragResize,
         CropFrameView::ResizeCorner,
         CropFrameView::GrabTopRight,
         "top-right corner"},
    };
    for (const auto& c : cases) {
        const Point from = windowPoint(*crop, c.p);
        pressAt(*crop, from);
        EXPECT_TRUE(crop->bIsDragging());
        EXPECT_EQ(crop->enumMouseDragType(), c.drag) << c.what;
        // Moves carry -1 because the resize type and corner have no expected value for them.
        if (c.resize >= 0) {
            EXPECT_EQ(crop->enumResizeType(), c.resize) << c.what;
            // Despite the accessor's name, the value is the corner that was grabbed; the one that
            // stays put during the resize is diagonally opposite.
            EXPECT_EQ(crop->enumStationaryPointType(), c.grabbed) << c.what;
        }
        // Releasing where the press was must leave the frame alone, which also lets the next case
        // start from the same 212 x 162 frame.
        releaseAt(*crop, from);
        EXPECT_FALSE(crop->bIsDragging());
        EXPECT_EQ(crop->frame(), makeRect(144, 94, 212, 162)) << c.what;
    }
}

TEST_F(CropFrameViewTest, FreeResizesByEdgeAndCornerStopAtThePhotoAndTheMinimum)
{
    // These gestures build on each other, so their start points follow the frame as it changes.
    // Here only the horizontal part counts: 212 + 20 = 232, and the 3 points upwards are dropped
    // because a side edge was taken.
    gesture(209, 30, {{10, 7}, {20, 3}}); // the right edge, lower half
    EXPECT_EQ(crop->frame(), makeRect(144, 94, 232, 162)) << "wider by 20; left side, height and y stay";

    // The photo ends at x 550 and y 360, which leaves 550 - 150 = 400 by 360 - 100 = 260 for a
    // crop whose bottom-left corner is fixed.
    gesture(229, 159, {{1000, 1000}}); // the top-right corner far outwards
    EXPECT_EQ(crop->getDisplayRect(), makeRect(150, 100, 400, 260)) << "on the photo's right and top sides";

    gesture(409, 269, {{-1000, -1000}}); // and far inwards
    EXPECT_EQ(crop->frame(), makeRect(144, 94, 36, 36)) << "a 24 x 24 crop, the bottom-left corner kept";

    // The fixed top-right corner is at (150 + 24, 100 + 24) = (174, 124), and the photo starts at
    // (50, 40), hence 124 x 84.
    gesture(2, 2, {{-1000, -1000}}); // the bottom-left corner outwards
    EXPECT_EQ(crop->getDisplayRect(), makeRect(50, 40, 124, 84)) << "the top-right corner kept";
}

TEST_F(CropFrameViewTest, FixedRatioGrowsByTheWidthAndStopsWithTheHeightFollowing)
{
    crop->setDisplayRect(makeRect(150, 100, 160, 90));
    // The rectangle already has this ratio, so the call only switches to fixed mode and leaves the
    // geometry as set.
    crop->updateDisplayForRatio(16.0 / 9);
    ASSERT_FALSE(crop->bCustomized());
    const Rect before = crop->frame();
    gesture(before.size.width - 3, before.size.height - 3, {{32, -7}});
    EXPECT_TRUE(rectsClose(crop->frame(),
                           makeRect(before.origin.x, before.origin.y, before.size.width + 32, before.size.height + 18),
                           1e-9))
        << "32 x 18, whatever the vertical movement";

    // The width runs out first: 550 - 150 = 400 needs a height of 225, which ends at y 325, still
    // under the photo's top at 360.
    gesture(crop->frame().size.width - 3, crop->frame().size.height - 3, {{1000, 0}});
    const Rect c = crop->getDisplayRect();
    EXPECT_NEAR(maxX(c), 550, 1e-9) << "the width stops on the photo's right side; the height follows it";
    EXPECT_NEAR(c.size.width / c.size.height, 16.0 / 9, 1e-9);
    EXPECT_EQ(c.origin, makePoint(150, 100));

    crop->setDisplayRect(makeRect(150, 100, 160, 90));
    crop->updateDisplayForRatio(16.0 / 9);
    // Pulling the bottom edge down by 45 gives a height of 90 + 45 = 135, and the width is derived
    // from it: 135 * 16 / 9 = 240.
    gesture(100, 3, {{0, -45}}); // the bottom edge: the height leads in fixed mode
    EXPECT_NEAR(crop->getDisplayRect().size.height, 135, 1e-9);
    EXPECT_NEAR(crop->getDisplayRect().size.width, 240, 1e-9);
}

TEST_F(CropFrameViewTest, RatioFittingKeepsTheLongerSideAndTheCentreInsideThePhoto)
{
    crop->setDisplayRect(makeRect(150, 100, 200, 100)); // centre (250, 150)
    // The 200 width is the longer side and stays; the height becomes 200 / (4 / 3) = 150, spread
    // evenly about the centre, so y goes from 100 to 75.
    crop->updateDisplayForRatio(4.0 / 3);
    EXPECT_TRUE(rectsClose(crop->getDisplayRect(), makeRect(150, 75, 200, 150), 1e-9)) << "width kept, centred";

    crop->setDisplayRect(makeRect(60, 320, 300, 30)); // centre (210, 335): 25 below the photo's top
    // Keeping the width of 300 would need a height of 150, but only 25 points lie between the
    // centre and the photo's top. The height is cut to 2 * 25 = 50 and the width follows at 100.
    crop->updateDisplayForRatio(2);
    const Rect c = crop->getDisplayRect();
    EXPECT_NEAR(c.size.height, 50, 1e-9) << "shrunk about the centre to stay on the photo";
    EXPECT_NEAR(c.size.width, 100, 1e-9);
    EXPECT_TRUE(pointsClose(makePoint(midX(c), midY(c)), makePoint(210, 335), 1e-9));
    EXPECT_TRUE(delegate.log.calls().isEmpty()) << "fitting is not reported";

    CropFrameView lonely;
    lonely.setDisplayRect(makeRect(0, 0, 100, 50));
    lonely.updateDisplayForRatio(1);
    EXPECT_EQ(lonely.getDisplayRect(), makeRect(0, 0, 100, 50)) << "no photo yet: nothing to fit into";
    // NaN must not become the held ratio, since sizes are computed from it.
    lonely.updateDisplayForRatio(std::nan(""));
    EXPECT_DOUBLE_EQ(lonely.dCropRatio(), 1);
}

TEST_F(CropFrameViewTest, ArrowKeysMoveAPointUnreportedAndStopAtTheLimit)
{
    // The steps are cumulative, each starting from where the previous key left the frame. Down
    // lowers the origin's y, as y grows upwards in these coordinates.
    const struct {
        Qt::Key key;
        Point origin;
    } steps[] = {{Qt::Key_Left, {143, 94}},
                 {Qt::Key_Right, {144, 94}},
                 {Qt::Key_Down, {144, 93}},
                 {Qt::Key_Up, {144, 94}}};
    for (const auto& s : steps) {
        QTest::keyClick(crop, s.key);
        EXPECT_EQ(crop->frame().origin, s.origin) << s.key;
    }
    crop->setDisplayRect(makeRect(50, 40, 100, 100));
    QTest::keyClick(crop, Qt::Key_Left);
    QTest::keyClick(crop, Qt::Key_Down);
    EXPECT_EQ(crop->getDisplayRect().origin, makePoint(50, 40)) << "held on the photo";
    EXPECT_TRUE(delegate.log.calls().isEmpty());
}

TEST_F(CropFrameViewTest, EveryDragStepIsReportedAndMovesAreClamped)
{
    // The press is well inside the 12 point band, so this is a move. Two drag steps give two pairs
    // of calls; x stops at the limit's 44, while y still takes its 94 + 5 = 99.
    gesture(100, 80, {{10, 0}, {-1000, 5}});
    EXPECT_EQ(delegate.log.calls(), (QStringList{"updateCropRatioRectInformation", "setCropRectDisplayOnSuperview",
                                                 "updateCropRatioRectInformation", "setCropRectDisplayOnSuperview"}))
        << "the release's last step is not reported";
    EXPECT_EQ(crop->frame().origin, makePoint(44, 99));

    OnlyTheRecordDelegate partial;
    crop->setODelegate(&partial);
    gesture(100, 80, {{3, 0}, {4, 0}, {5, 0}});
    EXPECT_EQ(partial.updates, 3);
}

TEST_F(CropFrameViewTest, ClearForgetsTheGestureAndTheMode)
{
    // Leaves the free mode and its ratio first, so that the values after clear() are seen to be
    // restored. The frame and the photo limit survive, as they belong to the layout and not to the
    // gesture.
    crop->updateDisplayForRatio(2);
    const Rect frame = crop->frame();
    crop->clear();
    EXPECT_TRUE(crop->bCustomized());
    EXPECT_DOUBLE_EQ(crop->dCropRatio(), 1);
    EXPECT_EQ(crop->rctLastSelfFrame(), zeroRect());
    EXPECT_EQ(crop->frame(), frame);
    EXPECT_EQ(crop->rctLimitedRect(), makeRect(44, 34, 512, 332));
}

TEST_F(CropFrameViewTest, CursorRegionsCoverTheBandAndTheInside)
{
    using K = CropFrameView::CursorKind;
    const std::vector<CropFrameView::CursorRegion> regions = crop->customizedCursorsLocation();
    ASSERT_EQ(regions.size(), 9u);
    // Regions are in the crop view's own coordinates and use the same 12 point band as the
    // presses: the top-right corner starts at 212 - 12 = 200 and 162 - 12 = 150. Edges span what
    // lies between the corners, 212 - 24 = 188 and 162 - 24 = 138.
    EXPECT_EQ(regions[1].rect, makeRect(200, 150, 12, 12));
    EXPECT_EQ(regions[1].kind, K::ResizeL);
    EXPECT_EQ(regions[4].rect, makeRect(0, 12, 12, 138));
    EXPECT_EQ(regions[7].rect, makeRect(12, 150, 188, 12));
    EXPECT_EQ(regions[8].rect, makeRect(12, 12, 188, 138));
    EXPECT_EQ(regions[8].kind, K::Arrow);
}

TEST_F(CropFrameViewTest, DrawsTheDimmingOutlineHandlesAndCentreLines)
{
    EXPECT_TRUE(near(at(20, 20), dimmed)) << "outside the crop: dimmed by half";
    EXPECT_TRUE(near(at(120, 60), dimmed)) << "on the photo outside the crop: dimmed";
    EXPECT_EQ(at(175, 125), paper) << "inside the crop: clear";
    // The outline straddles the crop's left side at x 150, one point on either side, so 149 and
    // 150 are white and 151 is already paper.
    EXPECT_EQ(at(149, 200), QColor(Qt::white)) << "the 2-point outline";
    EXPECT_EQ(at(150, 200), QColor(Qt::white));
    EXPECT_TRUE(near(at(147, 200), dimmed)) << "outside the outline, in the margin";
    EXPECT_EQ(at(151, 200), paper);
    EXPECT_EQ(at(250, 175), QColor(Qt::red)) << "the centre dot";

    // Handle centres green at 60 % over the 60 % white disc at rest.
    const QColor rest = at(152, 102);
    // Thresholds leave room around the blend. With a full green over paper, red is about 0.4 *
    // (0.6 * 255 + 0.4 * 40) = 68 and green about 227.
    EXPECT_GT(rest.green(), 200);
    EXPECT_LT(rest.red(), 80);
    EXPECT_TRUE(near(at(250, 240), paper)) << "not centred on the photo: no centre lines";

    crop->setDisplayRect(makeRect(200, 100, 200, 100)); // centred horizontally on the photo (x 300)
    // The vertical line starts at the crop's bottom, 5 on, 3 off; the horizontal one is not drawn.
    for (int row = 14; row < 30; ++row) {
        // Rows count from the crop's bottom at y 100 in a period of 8: 16 to 20 are white, 21 to
        // 23 show paper.
        const bool on = row % 8 < 5;
        EXPECT_EQ(at(300, 100 + row) == QColor(Qt::white), on) << "row " << row;
    }
    EXPECT_EQ(at(215, 150), paper) << "the crop is not centred vertically: no horizontal line";

    // The centre falls at 300.5, so the line may land on either pixel column. Row 16 is the first
    // of a dash (16 % 8 = 0), so a missing line cannot be mistaken for a gap.
    crop->setDisplayRect(makeRect(200.5, 100, 200, 100)); // half a point off: still shown
    EXPECT_TRUE(at(300, 100 + 16) == QColor(Qt::white) || at(301, 100 + 16) == QColor(Qt::white));
    crop->setDisplayRect(makeRect(201, 100, 200, 100)); // one point off: gone
    EXPECT_EQ(at(301, 100 + 16), paper);
    EXPECT_EQ(at(300, 100 + 16), paper);

    // The centre is 110 + 180 / 2 = 200, equal to the photo's 40 + 320 / 2. Dashes now count from
    // the crop's left side at x 150.
    crop->setDisplayRect(makeRect(150, 110, 200, 180)); // centred vertically (y 200)
    for (int column = 14; column < 30; ++column)
        EXPECT_EQ(at(150 + column, 200) == QColor(Qt::white), column % 8 < 5) << "column " << column;
}

TEST_F(CropFrameViewTest, TheFixedCornerIsYellowWhileResizing)
{
    const Point from = windowPoint(*crop, makePoint(209, 159)); // the top-right corner
    pressAt(*crop, from);
    // Yellow marks the corner opposite the grabbed one. The colour must be read between press and
    // release, because it lasts only as long as the resize.
    EXPECT_EQ(at(150, 100), QColor(Qt::yellow)) << "the bottom-left handle stays";
    EXPECT_NE(at(350, 250), QColor(Qt::yellow));
    releaseAt(*crop, from);
    EXPECT_NE(at(150, 100), QColor(Qt::yellow)) << "green again at the release";

    const Point inside = windowPoint(*crop, makePoint(100, 80));
    pressAt(*crop, inside);
    EXPECT_NE(at(150, 100), QColor(Qt::yellow)) << "a move keeps every handle green";
    releaseAt(*crop, inside);

    // Placed to the right of the main display, which ends at x 650, so that only its own dimming
    // covers the paper. It needs its own show() because the window is already visible, and its
    // pixel is read in window coordinates.
    auto* alone = new CropDisplayView(&window);
    alone->setFrame(makeRect(660, 0, 40, 30));
    alone->show();
    EXPECT_TRUE(near(pixelAt(window, 680, 15), dimmed)) << "nothing watched: all of it dimmed";
}
