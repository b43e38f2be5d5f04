/*
 * Tests a single preview cell without the controller. A recording delegate takes the controller's
 * place: it counts entries and exits, notes the times the cell's clock sends, and answers frame
 * requests at once or holds them back. Clock tests fire the cell's timer by hand without running
 * the event loop, so the number of ticks is known and the times can be worked out. Mouse, drag and
 * drawing tests put the cell in a shown window, send it synthetic events, and look at recorded
 * drags or snapshot pixels. The last test checks the groove painted by the back view.
 */
#include "appkit/DragSession.h"
#include "render/gallery/QuartzBackView.h"
#include "render/gallery/QuartzPreviewDrag.h"
#include "render/gallery/QuartzPreviewView.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Records what a cell asks of its delegate; answers frames at once unless told to hold them.
class RecordingDelegate : public QuartzPreviewViewDelegate {
public:
    // The times as the cell sent them, one per frame request: seconds for type 0, a fraction of
    // the loop for the other types.
    std::vector<double> times;
    int entered = 0;
    int exited = 0;
    // When true, requests stay unanswered, as if a frame were still being made, and the cell
    // should not ask again.
    bool holdFrames = false;
    QByteArray dragData = QByteArrayLiteral("payload");

    // The cell merely reports the entry; starting its clock is the delegate's part. Without this
    // call a hover would be counted but nothing would run.
    void didEnterQuartzPreview(QuartzPreviewView* cell) override
    {
        ++entered;
        cell->startPreviewing();
    }
    void didExitQuartzPreview(QuartzPreviewView* cell) override
    {
        ++exited;
        cell->stopPreviewing();
    }
    // Runs inside the cell's tick. Setting the flag here tells the cell the frame is done, so it
    // must have been cleared before this call for the next tick to ask again.
    void makeQuartzRendererImageOf(QuartzPreviewView* cell, double time) override
    {
        times.push_back(time);
        if (!holdFrames)
            cell->setBCanRender(true);
    }
    QByteArray getQuartzInformationOf(QuartzPreviewView*) override { return dragData; }
};

QImage solid(int w, int h, const QColor& color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A previewable, draggable cell with title, 100 x 105, in a shown window.
struct CellFixture {
    std::unique_ptr<View> window = std::make_unique<View>(makeRect(0, 0, 200, 200));
    // A plain pointer, because the cell is made as a child of the window and goes away with it.
    QuartzPreviewView* cell = new QuartzPreviewView(makeRect(0, 0, 100, 105), window.get());
    RecordingDelegate delegate;

    CellFixture()
    {
        cell->setODelegate(&delegate);
        // The thumbnail has to come before the drag image, which is made from it; without a
        // thumbnail that call leaves the drag image as it was.
        cell->setImgThumbnailImage(solid(80, 60, Qt::red));
        cell->makeDraggedImageOfAlpha(0.5);
        cell->setBCanPreview(true);
        cell->initInterfaceWithTitle(QStringLiteral("ZoomIn.qtz"));
        window->show();
    }

    // A mouse event at a point of the cell (bottom-left coordinates).
    void send(QEvent::Type type, const Point& p, Qt::MouseButtons buttons, Qt::MouseButton button = Qt::NoButton)
    {
        const QPointF local = cell->toQt(p);
        QMouseEvent e(type, local, cell->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(cell, &e);
    }
    void moveTo(const Point& p) { send(QEvent::MouseMove, p, Qt::NoButton); }
    void dragFrom(const Point& from, const Point& to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::LeftButton);
    }
};

} // namespace

TEST(QuartzPreviewView, AreasWithAndWithoutTitle)
{
    // The title adds 30 to the full size, yet the strip checked below is 27 high: the picture area
    // grows from 75 to 78.
    EXPECT_EQ(QuartzPreviewView::viewSizeWithTitleOrNot(true), makeSize(100, 105));
    EXPECT_EQ(QuartzPreviewView::viewSizeWithTitleOrNot(false), makeSize(100, 75));

    QuartzPreviewView titled(makeRect(0, 0, 100, 105));
    titled.initInterfaceWithTitle(QStringLiteral("Zoom In.qtz"));
    EXPECT_EQ(titled.rctImageRect(), makeRect(0, 27, 100, 78));
    EXPECT_EQ(QuartzPreviewView::areasForBounds(titled.bounds(), true).nameRect, makeRect(0, 0, 100, 27));
    // The shown title drops the file extension, while strTitle() keeps the full name.
    EXPECT_EQ(titled.abStrTitle(), QStringLiteral("Zoom In"));
    EXPECT_EQ(titled.strTitle(), QStringLiteral("Zoom In.qtz"));
    // The title is fitted to its text and centred in the strip.
    const Rect name = titled.rctNameRect();
    // The title's size depends on the font, so just its centre is compared. Half a point is
    // allowed for rounding; 13.5 is the middle of the 27 high strip.
    EXPECT_NEAR(midX(name), 50, 0.51);
    EXPECT_NEAR(midY(name), 13.5, 0.51);
    EXPECT_GT(name.size.width, 0);
    EXPECT_LT(name.size.width, 100);

    QuartzPreviewView plain(makeRect(0, 0, 100, 75));
    plain.initInterfaceWithoutTitle();
    EXPECT_EQ(plain.rctImageRect(), makeRect(0, 0, 100, 75));
    EXPECT_TRUE(isEmptyRect(plain.rctNameRect()));
    EXPECT_FALSE(plain.bWithTitle());

    // A laid-out gallery cell: the picture keeps a whole-number height.
    const auto laidOut = QuartzPreviewView::areasForBounds(makeRect(0, 0, 94, 98.7), true);
    EXPECT_TRUE(rectsClose(laidOut.imageRect, makeRect(0, 24.7, 94, 74), 1e-9));
    EXPECT_TRUE(rectsClose(laidOut.nameRect, makeRect(0, 0, 94, 24.7), 1e-9));
}

TEST(QuartzPreviewView, ClockTimesPerKind)
{
    struct Case {
        int type;
        double bestDuration;
        double ratio;
        int ticks;
        std::vector<double> expectedHead; // the first times sent
    };
    // A tick moves the clock on by the ratio times 1/30 s. Type 0 sends that sum, so a ratio of 2
    // gives 2/30, then 4/30. The others divide it by the duration: the third tick of a 3 s loop
    // sends (3/30) / 3 = 3/90.
    const Case cases[] = {
        // Slideshows send their own seconds.
        {0, 4, 2, 4, {2.0 / 30, 4.0 / 30, 6.0 / 30, 8.0 / 30}},
        // The other kinds a fraction of the loop.
        {3, 3, 1, 3, {1.0 / 90, 2.0 / 90, 3.0 / 90}},
        {4, 6, 1, 2, {1.0 / 180, 2.0 / 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RecordingDelegate delegate;
        QuartzPreviewView cell(makeRect(0, 0, 100, 105));
        cell.setODelegate(&delegate);
        cell.setEnumQuartzType(c.type);
        cell.setDBestDuration(c.bestDuration);
        cell.setDTimeRatio(c.ratio);
        cell.startPreviewing();
        ASSERT_TRUE(cell.isPreviewing());
        // The delegate answers at once, so no tick is skipped and the number of times sent equals
        // the number of ticks.
        for (int i = 0; i < c.ticks; ++i)
            cell.tTimer()->fire();
        ASSERT_EQ(delegate.times.size(), c.expectedHead.size());
        for (size_t i = 0; i < c.expectedHead.size(); ++i)
            EXPECT_NEAR(delegate.times[i], c.expectedHead[i], 1e-12);
    }
}

TEST(QuartzPreviewView, ClockWrapsToZeroPastTheLoop)
{
    // Ratio 2 over 4 s: 60 steps of 2/30 reach about 4; the step past it sends 0, the next 2/30.
    RecordingDelegate delegate;
    QuartzPreviewView cell(makeRect(0, 0, 100, 105));
    cell.setODelegate(&delegate);
    cell.setEnumQuartzType(0);
    cell.setDBestDuration(4);
    cell.setDTimeRatio(2);
    cell.startPreviewing();
    // 70 ticks pass the end of the 60-step loop once and stop well short of a second time.
    for (int i = 0; i < 70; ++i)
        cell.tTimer()->fire();
    // The first tick already sends 2/30, so a 0 in the list can come just from the wrap.
    const auto zero = std::find(delegate.times.begin(), delegate.times.end(), 0.0);
    ASSERT_NE(zero, delegate.times.end());
    const size_t at = size_t(zero - delegate.times.begin());
    EXPECT_TRUE(at == 59 || at == 60) << at; // whether the step landing on 4 is sent depends on rounding
    // Also makes sure the clock did not wrap early: 59 steps of 2/30 are already 3.93.
    EXPECT_GT(delegate.times[at - 1], 3.9);
    EXPECT_LE(delegate.times[at - 1], 4.0 + 1e-9);
    EXPECT_NEAR(delegate.times[at + 1], 2.0 / 30, 1e-12);

    // A transition over 3 s climbs to about 1, then restarts at 0.
    RecordingDelegate transitionDelegate;
    QuartzPreviewView transition(makeRect(0, 0, 100, 105));
    transition.setODelegate(&transitionDelegate);
    transition.setEnumQuartzType(3);
    transition.setDBestDuration(3);
    transition.startPreviewing();
    // A 3 s loop takes 90 ticks at 1/30 s, so 95 go just past its end.
    for (int i = 0; i < 95; ++i)
        transition.tTimer()->fire();
    const double peak = *std::max_element(transitionDelegate.times.begin(), transitionDelegate.times.end());
    // The step landing on 3 s may or may not be sent, depending on rounding, so the highest value
    // is 90/90 or 89/90. One step of 1/90 is allowed for that.
    EXPECT_NEAR(peak, 1.0, 1.0 / 90 + 1e-9);
    EXPECT_LE(peak, 1.0 + 1e-9);
    EXPECT_NE(std::find(transitionDelegate.times.begin(), transitionDelegate.times.end(), 0.0),
              transitionDelegate.times.end());
}

TEST(QuartzPreviewView, OneFrameInFlightAndZeroLengthLoop)
{
    RecordingDelegate delegate;
    // Held from the start, so the first request stays open through the five ticks below.
    delegate.holdFrames = true;
    QuartzPreviewView cell(makeRect(0, 0, 100, 105));
    cell.setODelegate(&delegate);
    cell.setEnumQuartzType(1);
    cell.setDBestDuration(3);
    cell.startPreviewing();
    for (int i = 0; i < 5; ++i)
        cell.tTimer()->fire();
    // Only the first tick asked; the clock kept going.
    ASSERT_EQ(delegate.times.size(), 1u);
    EXPECT_FALSE(cell.bCanRender());
    // The cell's own clock counts in seconds for this type too; the division by the duration is
    // made for the value sent.
    EXPECT_NEAR(cell.dCurrentTime(), 5.0 / 30, 1e-12);
    // Answers the open request by hand, after which the next tick may ask again.
    cell.setBCanRender(true);
    cell.tTimer()->fire();
    ASSERT_EQ(delegate.times.size(), 2u);
    // The sixth tick stands at 6/30 = 0.2 s, a fifteenth of the 3 s loop. The ticks skipped
    // meanwhile still count, so a slow frame makes the preview jump ahead instead of falling
    // behind.
    EXPECT_NEAR(delegate.times[1], (6.0 / 30) / 3, 1e-12);

    // A loop of 0 s stays on the first frame, for every kind, and never sends a non-number.
    for (int type : {0, 1, 3, 4}) {
        RecordingDelegate d;
        QuartzPreviewView still(makeRect(0, 0, 100, 105));
        still.setODelegate(&d);
        still.setEnumQuartzType(type);
        still.setDBestDuration(0);
        still.startPreviewing();
        for (int i = 0; i < 3; ++i)
            still.tTimer()->fire();
        ASSERT_EQ(d.times.size(), 3u);
        // Dividing by a length of 0 would give a NaN, which compares unequal to 0 and so fails
        // here.
        for (double t : d.times)
            EXPECT_EQ(t, 0.0) << type;
    }
}

TEST(QuartzPreviewView, StartAndStopPreviewing)
{
    RecordingDelegate delegate;
    QuartzPreviewView cell(makeRect(0, 0, 100, 105));
    cell.setODelegate(&delegate);
    cell.setDBestDuration(3);
    EXPECT_FALSE(cell.isPreviewing());
    cell.startPreviewing();
    RunLoopTimer* timer = cell.tTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_NEAR(timer->timeInterval(), 1.0 / 30, 1e-12);
    EXPECT_TRUE(timer->repeats());
    // Moves the clock off 0, so the second start below would be noticed if it reset the time.
    cell.tTimer()->fire();
    cell.startPreviewing(); // already running: the same clock, not restarted
    EXPECT_EQ(cell.tTimer(), timer);
    EXPECT_GT(cell.dCurrentTime(), 0);

    cell.setImgRenderingImage(solid(100, 75, Qt::blue));
    cell.stopPreviewing();
    EXPECT_FALSE(cell.isPreviewing());
    EXPECT_EQ(cell.tTimer(), nullptr);
    // The last frame stays for the next hover.
    EXPECT_FALSE(cell.imgRenderingImage().isNull());
    // Stopping a cell that is already stopped must do no harm, since there is no timer left to
    // end.
    cell.stopPreviewing();
    cell.startPreviewing();
    // A new start begins the loop again at 0, although the last picture was kept.
    EXPECT_EQ(cell.dCurrentTime(), 0);
}

TEST(QuartzPreviewView, DelegateThatStopsTheClockFromATick)
{
    // The controller may stop a cell while that cell's own tick runs.
    struct Stopper : RecordingDelegate {
        // Ends the clock from within its own tick, so the cell's tick code must not rely on its
        // timer once the delegate has returned.
        void makeQuartzRendererImageOf(QuartzPreviewView* cell, double) override { cell->stopPreviewing(); }
    } delegate;
    QuartzPreviewView cell(makeRect(0, 0, 100, 105));
    cell.setODelegate(&delegate);
    cell.setDBestDuration(3);
    cell.startPreviewing();
    cell.tTimer()->fire();
    EXPECT_FALSE(cell.isPreviewing());
    // Lets whatever the stop left pending run while the cell still exists.
    QCoreApplication::processEvents();
}

TEST(QuartzPreviewView, DragImageIsTheThumbnailAtAnOpacity)
{
    QuartzPreviewView cell(makeRect(0, 0, 100, 105));
    cell.makeDraggedImageOfAlpha(0.5);
    EXPECT_TRUE(cell.imgDraggedImage().isNull()); // no thumbnail: left as it was

    cell.setImgThumbnailImage(solid(40, 30, Qt::white));
    struct Case {
        double alpha;
        int expected;
    };
    // Opacity is limited to the range 0 to 1, so 2.0 gives 255 and -1.0 gives 0. Half of 255 is
    // 127.5, expected as 128 with one step allowed.
    for (const Case c : {Case{0.5, 128}, Case{2.0, 255}, Case{-1.0, 0}}) {
        cell.makeDraggedImageOfAlpha(c.alpha);
        ASSERT_EQ(cell.imgDraggedImage().size(), QSize(40, 30));
        EXPECT_NEAR(cell.imgDraggedImage().pixelColor(20, 15).alpha(), c.expected, 1) << c.alpha;
    }
}

TEST(QuartzPreviewView, MouseEntryAndExitDriveThePreview)
{
    CellFixture f;
    f.moveTo(makePoint(50, 10)); // title strip: outside the picture
    EXPECT_EQ(f.delegate.entered, 0);
    f.moveTo(makePoint(50, 60));
    EXPECT_EQ(f.delegate.entered, 1);
    EXPECT_TRUE(f.cell->bDidEnter());
    EXPECT_TRUE(f.cell->isPreviewing());
    EXPECT_EQ(f.cell->cursor().shape(), Qt::OpenHandCursor);
    // A second move within the picture must not count as another entry, or the delegate would be
    // told to start again on each small movement.
    f.moveTo(makePoint(52, 62));
    EXPECT_EQ(f.delegate.entered, 1);
    // The mouse is still over the cell here; leaving the picture area is what ends the preview.
    f.moveTo(makePoint(50, 10));
    EXPECT_EQ(f.delegate.exited, 1);
    EXPECT_FALSE(f.cell->bDidEnter());
    EXPECT_FALSE(f.cell->isPreviewing());
}

TEST(QuartzPreviewView, CellThatCannotPreviewIgnoresTheMouse)
{
    CellFixture f;
    // Turning previews off also blocks dragging, although bCanBeDragged was not changed.
    f.cell->setBCanPreview(false);
    DragRecorder drags;
    f.moveTo(makePoint(50, 60));
    EXPECT_EQ(f.delegate.entered, 0);
    EXPECT_NE(f.cell->cursor().shape(), Qt::OpenHandCursor);
    f.dragFrom(makePoint(50, 60), makePoint(80, 90));
    EXPECT_TRUE(drags.requests().empty());
    EXPECT_FALSE(f.cell->isPreviewing());
}

TEST(QuartzPreviewView, CellThatCannotBeDraggedStillPreviews)
{
    CellFixture f;
    // The reverse does not hold: without dragging the preview still starts, and just the open hand
    // and the drag itself are missing.
    f.cell->setBCanBeDragged(false);
    DragRecorder drags;
    f.moveTo(makePoint(50, 60));
    EXPECT_EQ(f.delegate.entered, 1);
    EXPECT_NE(f.cell->cursor().shape(), Qt::OpenHandCursor);
    f.dragFrom(makePoint(50, 60), makePoint(60, 70));
    EXPECT_TRUE(drags.requests().empty());
}

TEST(QuartzPreviewView, DragCarriesTheDataAndKeepsTheGrabPoint)
{
    struct Case {
        Point press;   // in the cell
        Point hotSpot; // in the 80 x 60 drag image, bottom-left
    };
    // The picture area is (0, 27, 100, 78).
    const Case cases[] = {
        {makePoint(0, 27), makePoint(0, 0)},      // lower-left corner stays under the mouse
        {makePoint(50, 66), makePoint(40, 30)},   // the middle
        {makePoint(75, 85.5), makePoint(60, 45)}, // three quarters up and across
    };
    for (const Case& c : cases) {
        CellFixture f;
        DragRecorder drags;
        f.moveTo(c.press);
        f.send(QEvent::MouseButtonPress, c.press, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(f.cell->pntTempPoint(), c.press);
        EXPECT_EQ(f.cell->cursor().shape(), Qt::ClosedHandCursor);
        f.send(QEvent::MouseMove, makePoint(c.press.x + 5, c.press.y + 5), Qt::LeftButton);
        // A second move with the button still held, to show that a press which already started a
        // drag does not start another.
        f.send(QEvent::MouseMove, makePoint(c.press.x + 9, c.press.y + 9), Qt::LeftButton);
        ASSERT_EQ(drags.requests().size(), 1u); // one drag per press
        const DragRequest& r = drags.requests().front();
        EXPECT_EQ(r.type, QStringLiteral("TORV_Quartz_Preview_Drag"));
        EXPECT_EQ(r.data, QByteArrayLiteral("payload"));
        EXPECT_EQ(r.image, f.cell->imgDraggedImage());
        EXPECT_TRUE(pointsClose(r.hotSpot, c.hotSpot, 1e-9)) << r.hotSpot.x << "," << r.hotSpot.y;
        // The release clears the remembered press point and puts the open hand back, since the
        // mouse is still over the picture.
        f.send(QEvent::MouseButtonRelease, c.press, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(f.cell->pntTempPoint(), zeroPoint());
        EXPECT_EQ(f.cell->cursor().shape(), Qt::OpenHandCursor);
    }
}

TEST(QuartzPreviewView, NoDragWithoutImageOrData)
{
    {
        CellFixture f;
        // Takes away the image made by the fixture. A drag needs both an image and data, so the
        // two blocks remove one at a time.
        f.cell->setImgDraggedImage(QImage());
        DragRecorder drags;
        f.dragFrom(makePoint(50, 60), makePoint(70, 80));
        EXPECT_TRUE(drags.requests().empty());
    }
    {
        CellFixture f;
        f.delegate.dragData.clear(); // the delegate does not know the template
        DragRecorder drags;
        f.dragFrom(makePoint(50, 60), makePoint(70, 80));
        EXPECT_TRUE(drags.requests().empty());
    }
}

TEST(QuartzPreviewView, DrawsThumbnailPreviewFrameOrPlaceholder)
{
    CellFixture f;
    f.cell->setImgThumbnailImage(solid(80, 60, Qt::red));
    // The snapshot is top row first: the picture area is the top 78 rows.
    EXPECT_EQ(f.cell->snapshot().pixelColor(50, 30), QColor(Qt::red));

    // The thumbnail and the rendered picture have different colours, so one pixel inside the
    // picture area tells which of them was drawn.
    f.cell->setImgRenderingImage(solid(100, 75, Qt::blue));
    f.cell->startPreviewing();
    EXPECT_EQ(f.cell->snapshot().pixelColor(50, 30), QColor(Qt::blue));
    f.cell->stopPreviewing();
    EXPECT_EQ(f.cell->snapshot().pixelColor(50, 30), QColor(Qt::red));

    // Previewing without a frame yet: the black picture area.
    f.cell->setImgRenderingImage(QImage());
    f.cell->startPreviewing();
    EXPECT_EQ(f.cell->snapshot().pixelColor(50, 30), QColor(Qt::black));
    f.cell->stopPreviewing();

    // The placeholder hides the template, and the mouse still starts a preview.
    f.cell->switchToCustomType(true);
    const QImage custom = f.cell->snapshot();
    EXPECT_NE(custom.pixelColor(50, 30), QColor(Qt::red));
    EXPECT_NE(custom.pixelColor(1, 1), custom.pixelColor(10, 10)); // the dashed frame
    f.moveTo(makePoint(50, 60));
    EXPECT_TRUE(f.cell->isPreviewing());
}

TEST(QuartzPreviewView, DelegateThatWentAwayIsNotCalled)
{
    // Also a QObject, so that the cell has a way to notice its destruction; the plain recorder is
    // not one.
    struct ObjectDelegate : QObject, RecordingDelegate {};
    QuartzPreviewView cell(makeRect(0, 0, 100, 105));
    auto delegate = std::make_unique<ObjectDelegate>();
    cell.setODelegate(delegate.get());
    EXPECT_EQ(cell.oDelegate(), delegate.get());
    delegate.reset();
    EXPECT_EQ(cell.oDelegate(), nullptr);
    cell.setDBestDuration(3);
    // Started directly, because the delegate that would normally do this in answer to an entry is
    // gone.
    cell.startPreviewing();
    cell.tTimer()->fire(); // would reach a dead delegate
    // With no delegate to ask, the answer is empty data, the same result that keeps a drag from
    // starting.
    EXPECT_TRUE(cell.getQuartzInformationOf(&cell).isEmpty());
}

TEST(QuartzBackView, DrawsAGrooveAlongTheLeftEdge)
{
    QuartzBackView back(makeRect(0, 0, 60, 40));
    EXPECT_EQ(back.clLineColor(), QColor(Qt::black));
    const QImage image = back.snapshot();
    // The two shades as 8-bit values: 0.15 * 255 = 38.25 gives 38 and 0.13 * 255 = 33.15 gives 33.
    // They differ by 5, so the tolerance of 2 below still tells them apart.
    const int light = int(std::lround(0.15 * 255)), deep = int(std::lround(0.13 * 255));
    struct Case {
        int x;
        int grey;
    };
    // The groove is a darker band at x = 2 between black lines at 0 and 4. The samples at 30 and
    // 59 show that the rest has the lighter shade up to the right edge.
    for (const Case c : {Case{0, 0}, Case{2, deep}, Case{4, 0}, Case{30, light}, Case{59, light}})
        EXPECT_NEAR(image.pixelColor(c.x, 20).red(), c.grey, 2) << c.x;
}
