/*
 * Exercises the preview controller on the sample store of a GalleryTree: the cells made per
 * template, their layout, switching between galleries, hover previews and drags. Fixture tests get
 * a fresh tree and controller, send synthetic mouse events to a cell, and read the outcome from
 * the controller's current renderer, the cell's clock and the recorded drag requests. Frames are
 * made on a shared operation queue, so a test that needs one either waits for the cell to become
 * ready again or holds the queue with a gate. The last test does without the controller and feeds
 * archives straight to the drag decoder.
 */
#include "QuartzGalleryFixture.h"

#include "support/TestSupport.h"
#include "appkit/DragSession.h"
#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "model/OperationThreadQueue.h"
#include "render/PlenvorRenderer.h"
#include "render/gallery/QuartzPreviewController.h"
#include "render/gallery/QuartzPreviewDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using gallerytest::GalleryTree;

namespace {

class QuartzPreviewControllerTest : public ::testing::Test {
protected:
    // Declared before the controller, so it is built first and destroyed last; the controller is
    // handed a pointer to this tree's store.
    GalleryTree tree;
    QuartzPreviewController controller;

    // The store goes in before the view is asked for, and the load error is read after that. A
    // failed assertion here makes gtest skip the test body. The 330 x 400 size is the base of the
    // layout and slide numbers below.
    void SetUp() override
    {
        controller.setORenderController(&tree.store());
        View* v = controller.view();
        ASSERT_TRUE(controller.loadError().isEmpty()) << controller.loadError().toStdString();
        v->setFrameSize(makeSize(330, 400));
        v->show();
    }

    // An index past the end gives a null pointer, because QList::value() returns a default value
    // instead of asserting.
    QuartzPreviewView* cell(int type, int index) { return controller.previewsOfType(type).value(index); }

    // Takes a point in the cell's own bottom-left coordinates and converts it for Qt. sendEvent()
    // delivers synchronously, so the cell has reacted by the time this returns.
    void moveMouse(QuartzPreviewView* cell, const Point& p)
    {
        const QPointF local = cell->toQt(p);
        QMouseEvent e(QEvent::MouseMove, local, cell->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &e);
    }
    // In a laid-out cell of 94 x 98.7 the picture starts at y = 24.7, so (47, 60) is inside it.
    void hover(QuartzPreviewView* cell) { moveMouse(cell, makePoint(47, 60)); }
    // At y = 5 the mouse is over the title strip: still inside the cell but off the picture, which
    // counts as leaving.
    void leave(QuartzPreviewView* cell) { moveMouse(cell, makePoint(47, 5)); }

    // Waits until the frame in flight of the cell has come back.
    bool waitForFrame(QuartzPreviewView* cell)
    {
        // A tick that asks for a frame clears this flag, and it is set again when the request has
        // been answered, with or without a picture.
        return testsupport::waitFor([cell] { return cell->bCanRender(); });
    }
};

// Holds the render thread until released, so frames can be caught in flight.
class RenderThreadGate {
public:
    // Frames requested after this are queued behind the blocking operation. The operation captures
    // this, so the gate has to outlive it; open() sees to that by waiting for the queue to drain.
    RenderThreadGate()
    {
        OperationThreadQueue::share()->addOperation([this] {
            std::unique_lock lock(m_mutex);
            // The predicate covers spurious wake-ups and the case where open() runs before the
            // operation has started: the flag is then already set and the wait ends at once.
            m_cv.wait(lock, [this] { return m_open; });
        });
    }
    // Opens the gate even when a failed ASSERT leaves the test early, so later tests do not find
    // the queue blocked. After an explicit open() the second call finds nothing left to release.
    ~RenderThreadGate() { open(); }
    void open()
    {
        {
            // The inner scope gives the mutex back before the wait below. Holding it there would
            // deadlock, since the blocked operation needs the mutex to return from its own wait.
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
        // Draining the queue is not the whole hand-back to a cell, so the tests still wait for the
        // cell or process events afterwards.
        OperationThreadQueue::share()->waitUntilAllOperationsAreFinished();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

} // namespace

TEST_F(QuartzPreviewControllerTest, BuildsOneCellPerTemplateWithItsKindsTiming)
{
    struct Case {
        int type;
        int count;
        QString firstName;
        double bestDuration;
        double ratio;
    };
    const Case cases[] = {
        {0, 2, "Show.qtz", 4.0, 2.0}, // "BestDuration", at twice real time
        {1, 2, "ZoomIn.qtz", 3.0, 1.0},
        {3, 1, "Fade.qtz", 3.0, 1.0}, // not its own "BestDuration" of 1.5
        {4, 7, "Text1.qtz", 6.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto cells = controller.previewsOfType(c.type);
        // Fatal, because front() on an empty list is undefined.
        ASSERT_EQ(cells.size(), c.count);
        QuartzPreviewView* first = cells.front();
        EXPECT_EQ(first->strTitle(), c.firstName);
        EXPECT_EQ(first->enumQuartzType(), c.type);
        EXPECT_EQ(first->dBestDuration(), c.bestDuration);
        EXPECT_EQ(first->dTimeRatio(), c.ratio);
        EXPECT_TRUE(first->bCanPreview());
        EXPECT_TRUE(first->bCanBeDragged());
        EXPECT_TRUE(first->bWithTitle());
        EXPECT_EQ(first->oDelegate(), &controller);
        EXPECT_EQ(first->imgThumbnailImage().size(), QSize(80, 60));
        // Half opacity is 127.5 of 255, hence 128 with one step of rounding allowed, read at the
        // middle of the 80 x 60 image.
        EXPECT_NEAR(first->imgDraggedImage().pixelColor(40, 30).alpha(), 128, 1);
        EXPECT_EQ(first->superview(), controller.quartzScrollViewOfType(c.type)->documentView());
    }
    EXPECT_TRUE(controller.previewsOfType(2).isEmpty()); // subtitles have no gallery
    EXPECT_EQ(controller.quartzSubViewOfType(2), nullptr);
}

TEST_F(QuartzPreviewControllerTest, LayoutPlacesCellsInColumnsFromTheTop)
{
    // 330 wide: 3 columns, a gap of 7 (7.5 truncated), cells at 10, 117, 224 after the 3 % inset.
    const auto cells = controller.previewsOfType(4);
    // Fatal, since the loop below indexes seven cells.
    ASSERT_EQ(cells.size(), 7);
    View* document = controller.quartzScrollViewOfType(4)->documentView();
    EXPECT_EQ(document->frame().size, makeSize(330, 400));
    const double xs[] = {10, 117, 224};
    // With y pointing up, rows are counted down from the top edge in steps of 105. Cell 6 is in
    // row 2 and column 0, so x = 7 + 3 = 10 and y = 400 - 315 + 3.15 = 88.15. The inset takes 3 %
    // off each side, which turns 100 x 105 into 94 x 98.7.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const Rect f = cells[i]->frame();
        EXPECT_NEAR(f.origin.x, xs[i % 3], 1e-9);
        EXPECT_NEAR(f.origin.y, 400 - (i / 3 + 1) * 105 + 3.15, 1e-9);
        EXPECT_NEAR(f.size.width, 94, 1e-9);
        EXPECT_NEAR(f.size.height, 98.7, 1e-9);
    }
    // The cells' areas come from their laid-out size.
    EXPECT_TRUE(rectsClose(cells[0]->rctImageRect(), makeRect(0, 24.7, 94, 74), 1e-9));
}

TEST_F(QuartzPreviewControllerTest, LayoutFollowsThePanelSize)
{
    struct Case {
        Size panel;
        Size document;
        std::vector<double> firstRowX; // before the inset
        double seventhX;
        double seventhY;
    };
    // The seventh cell shows how rows wrap. With five columns it is the second cell of the second
    // row, so x is 120 and y is two rows of 105 below the top. With one column it is in the
    // seventh row, 7 * 105 = 735 below the top.
    const Case cases[] = {
        // Five columns: the 60 left over spread over six gaps.
        {makeSize(560, 400), makeSize(560, 400), {10, 120, 230, 340, 450}, 120, 400 - 210},
        // Narrower than a cell: one column of cell width, no gap, the panel scrolls.
        {makeSize(80, 1000), makeSize(100, 1000), {0}, 0, 1000 - 735},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel.width);
        controller.view()->setFrameSize(c.panel); // the panel lays itself out again
        View* document = controller.quartzScrollViewOfType(4)->documentView();
        EXPECT_EQ(document->frame().size, c.document);
        const auto cells = controller.previewsOfType(4);
        // The table holds positions before the inset, so 3 is added across and 3.15 upwards.
        for (size_t i = 0; i < c.firstRowX.size(); ++i)
            EXPECT_NEAR(cells[qsizetype(i)]->frame().origin.x, c.firstRowX[i] + 3, 1e-9) << i;
        EXPECT_NEAR(cells[6]->frame().origin.x, c.seventhX + 3, 1e-9);
        EXPECT_NEAR(cells[6]->frame().origin.y, c.seventhY + 3.15, 1e-9);
    }

    // Too short for three rows: the document grows to them, and the vertical scroller takes its
    // width from the columns, so nothing scrolls sideways.
    controller.view()->setFrameSize(makeSize(330, 200));
    ScrollView* scroll = controller.quartzScrollViewOfType(4);
    // The scroller's width depends on the Qt style in use, so it is asked for instead of being
    // written down as a number.
    const double scroller = scroll->scrollArea()->verticalScrollBar()->sizeHint().width();
    // Three columns need 300 of the 330, so a scroller wider than 30 would drop a column and the
    // expectations below would not apply.
    ASSERT_LE(scroller, 30);
    const double W = 330 - scroller;
    EXPECT_EQ(scroll->documentView()->frame().size, makeSize(W, 315));
    const auto cells = controller.previewsOfType(4);
    // Three columns have four gaps, cut to whole numbers. A scroller of 14, for example, leaves W
    // = 316 and a gap of 4, which puts the second cell at 100 + 8 + 3 = 111.
    const double gap = std::trunc((W - 300) / 4);
    EXPECT_NEAR(cells[1]->frame().origin.x, 100 + 2 * gap + 3, 1e-9);
    // The seventh alone at the left of the bottom row.
    EXPECT_NEAR(cells[6]->frame().origin.x, gap + 3, 1e-9);
    // The document is exactly three rows high (3 * 105 = 315), so the bottom row starts at 0 and
    // just the inset remains.
    EXPECT_NEAR(cells[6]->frame().origin.y, 3.15, 1e-9);
}

TEST_F(QuartzPreviewControllerTest, StartsOnTheSlideshowGallery)
{
    EXPECT_EQ(controller.enumQuartzType(), 0);
    EXPECT_EQ(controller.scvCurrentDisplayScrollView(), controller.quartzScrollViewOfType(0));
    // Kind 2 is left out because it has no gallery view; asking a null pointer whether it is
    // hidden would crash.
    for (int type : {0, 1, 3, 4})
        EXPECT_EQ(controller.quartzSubViewOfType(type)->isHidden(), type != 0) << type;
    EXPECT_EQ(controller.quartzSubViewOfType(0)->frame(), controller.view()->bounds());
}

TEST_F(QuartzPreviewControllerTest, SwitchingWithoutAnimationIsImmediate)
{
    // Without a slide the switch is complete on return, so everything is checked directly, with no
    // waiting.
    controller.quartzTextWithAnimation(false);
    EXPECT_EQ(controller.enumQuartzType(), 4);
    EXPECT_EQ(controller.oViewsAnimation(), nullptr);
    EXPECT_EQ(controller.scvCurrentDisplayScrollView(), controller.quartzScrollViewOfType(4));
    for (int type : {0, 1, 3, 4})
        EXPECT_EQ(controller.quartzSubViewOfType(type)->isHidden(), type != 4) << type;
    EXPECT_EQ(controller.quartzSubViewOfType(4)->frame(), controller.view()->bounds());
}

TEST_F(QuartzPreviewControllerTest, SlideDirectionFollowsTheKindOrder)
{
    // B is where a shown gallery rests; L and R are the same rectangle moved one panel width of
    // 330 to either side, just out of sight.
    const Rect B = controller.view()->bounds();
    const Rect L = makeRect(-330, 0, 330, 400), R = makeRect(330, 0, 330, 400);
    struct Case {
        int from;
        int to;
        Rect oldEnd;   // where the shown gallery goes
        Rect newStart; // where the new one comes from
    };
    const Case cases[] = {
        {4, 0, R, L}, // text to slideshow: out to the right, in from the left
        {1, 3, L, R}, // motion to transition: in from the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // Brings the panel to the case's starting gallery without a slide. The first case ends on
        // kind 0, so passing through motion gives both cases a known start.
        controller.quartzMotionWithAnimation(false);
        if (c.from != 1)
            controller.quartzTextWithAnimation(false);
        ASSERT_EQ(controller.enumQuartzType(), c.from);
        if (c.to == 0)
            controller.quartzSlideshowWithAnimation(true);
        else
            controller.quartzTransitionWithAnimation(true);
        ViewAnimation* animation = controller.oViewsAnimation();
        ASSERT_NE(animation, nullptr);
        EXPECT_DOUBLE_EQ(animation->duration(), 0.3);
        // The order of the entries matters to the checks below: the outgoing gallery comes first,
        // the incoming one second.
        ASSERT_EQ(animation->entries().size(), 2u);
        const auto& out = animation->entries()[0];
        const auto& in = animation->entries()[1];
        EXPECT_EQ(out.view, controller.quartzSubViewOfType(c.from));
        EXPECT_EQ(out.startFrame, B);
        EXPECT_EQ(out.endFrame, c.oldEnd);
        EXPECT_EQ(in.view, controller.quartzSubViewOfType(c.to));
        EXPECT_EQ(in.startFrame, c.newStart);
        EXPECT_EQ(in.endFrame, B);
        // The current kind changes as soon as the slide starts, not when it ends, and the incoming
        // gallery has to be visible for the slide to be seen.
        EXPECT_EQ(controller.enumQuartzType(), c.to);
        EXPECT_FALSE(controller.quartzSubViewOfType(c.to)->isHidden());

        // The controller lets go of the animation when the slide has ended. The old gallery is
        // expected to be hidden by then.
        ASSERT_TRUE(testsupport::waitFor([&] { return controller.oViewsAnimation() == nullptr; }));
        EXPECT_TRUE(controller.quartzSubViewOfType(c.from)->isHidden());
        EXPECT_EQ(controller.quartzSubViewOfType(c.to)->frame(), B);
    }
}

TEST_F(QuartzPreviewControllerTest, AskingForTheShownGalleryChangesNothing)
{
    // Asked with animation first: a slide from a gallery to itself would move one view both in and
    // out, so no animation may be made.
    controller.quartzSlideshowWithAnimation(true);
    EXPECT_EQ(controller.oViewsAnimation(), nullptr);
    controller.quartzSlideshowWithAnimation(false);
    EXPECT_EQ(controller.enumQuartzType(), 0);
    EXPECT_FALSE(controller.quartzSubViewOfType(0)->isHidden());
}

TEST_F(QuartzPreviewControllerTest, SlideCutShortLeavesOnlyTheNewGalleries)
{
    controller.quartzMotionWithAnimation(true);
    controller.quartzTextWithAnimation(true); // before the first slide has ended
    // Checked before the event loop runs again, so the second call itself has to finish off the
    // first slide. Otherwise gallery 0 could be left partly visible.
    EXPECT_TRUE(controller.quartzSubViewOfType(0)->isHidden());
    ASSERT_TRUE(testsupport::waitFor([&] { return controller.oViewsAnimation() == nullptr; }));
    for (int type : {0, 1, 3, 4})
        EXPECT_EQ(controller.quartzSubViewOfType(type)->isHidden(), type != 4) << type;
}

TEST_F(QuartzPreviewControllerTest, SlideshowHoverFeedsTheSamplePicturesAt100x75)
{
    QuartzPreviewView* show = cell(0, 0);
    hover(show);
    ASSERT_TRUE(show->isPreviewing());
    const auto renderer = controller.oCurrentRender();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->size(), QSize(100, 75));

    // "BestCount" 4: "Preview0.jpg" to "Preview3.jpg", in order.
    const QVariantList& samples = controller.mtArySlideshowImages();
    ASSERT_EQ(samples.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QImage image = samples[i].toMap().value(QStringLiteral("Image")).value<QImage>();
        ASSERT_FALSE(image.isNull()) << i;
        // JPEG compression shifts colours a little, so channels may differ by 12. The sample
        // colours tell the pictures apart, which makes this a check of their order too.
        const QColor c = gallerytest::centreColor(image), want = GalleryTree::previewColor(i);
        EXPECT_NEAR(c.red(), want.red(), 12) << i;
        EXPECT_NEAR(c.green(), want.green(), 12) << i;
        EXPECT_NEAR(c.blue(), want.blue(), 12) << i;
    }
    EXPECT_EQ(renderer->valueForInputKey(QStringLiteral("Images")).toList().size(), 4);
    // The hover alone sets the first frame's time; the clock moves on with the first tick.
    EXPECT_EQ(renderer->valueForInputKey(QStringLiteral("Time")).toDouble(), 0.0);

    // A tick brings back one 100 x 75 frame.
    show->tTimer()->fire();
    // The request is still open right after the tick, because the frame comes back later and not
    // from within fire().
    EXPECT_FALSE(show->bCanRender());
    ASSERT_TRUE(waitForFrame(show));
    EXPECT_EQ(show->imgRenderingImage().size(), QSize(100, 75));
    // Each tick moves the time on by 2/30 s; the cell's own 30 Hz timer may have ticked as well
    // while the frame was awaited (a slow sanitizer build), so whole ticks, at least the one.
    const double ticks = renderer->valueForInputKey(QStringLiteral("Time")).toDouble() / (2.0 / 30);
    // A Time of 0.2 would be 3 ticks of 2/30. A clock that stood still fails the first check, and
    // a step of another size is caught by the second.
    EXPECT_GE(std::lround(ticks), 1);
    EXPECT_NEAR(ticks, std::round(ticks), 1e-9);
}

TEST_F(QuartzPreviewControllerTest, MotionAndTransitionHoversGetTheirInputs)
{
    controller.quartzMotionWithAnimation(false);
    hover(cell(1, 0));
    auto renderer = controller.oCurrentRender();
    ASSERT_NE(renderer, nullptr);
    // The expected values are read from the template's own default arguments in the store, so the
    // test does not repeat the numbers.
    const QVariantMap args = tree.store()
                                 .oMotionQuartzController()
                                 ->getQuartzItemByName("ZoomIn.qtz")
                                 ->dicInformation()
                                 .value("DefaultArguments")
                                 .toMap();
    for (const char* key : {"FromInfo", "ToInfo", "MaskInfo"})
        EXPECT_EQ(renderer->valueForInputKey(QString::fromLatin1(key)).toMap(),
                  args.value(QString::fromLatin1(key)).toMap())
            << key;
    EXPECT_FALSE(renderer->valueForInputKey(QStringLiteral("Image")).isNull());
    // Ends the motion hover before the gallery changes, so the renderer read next belongs to the
    // transition cell.
    leave(cell(1, 0));

    controller.quartzTransitionWithAnimation(false);
    hover(cell(3, 0));
    renderer = controller.oCurrentRender();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->valueForInputKey(QStringLiteral("ImageA")).isValid());
    EXPECT_TRUE(renderer->valueForInputKey(QStringLiteral("ImageB")).isValid());
}

TEST_F(QuartzPreviewControllerTest, MovingToTheNextCellStopsTheFirstAndMakesAFreshRenderer)
{
    controller.quartzTextWithAnimation(false);
    QuartzPreviewView* a = cell(4, 0);
    QuartzPreviewView* b = cell(4, 1);
    hover(a);
    const auto first = controller.oCurrentRender();
    ASSERT_NE(first, nullptr);
    // B's entry arrives before A's exit.
    controller.didEnterQuartzPreview(b);
    // A's exit has not arrived yet, so B's entry has to stop A by itself; otherwise two cells
    // would be running at once.
    EXPECT_FALSE(a->isPreviewing());
    EXPECT_TRUE(b->isPreviewing());
    const auto second = controller.oCurrentRender();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // A's late exit leaves B's renderer alone; B's own exit drops it.
    controller.didExitQuartzPreview(a);
    // An exit may drop the renderer just when it comes from the cell being previewed. Dropping it
    // on A's late exit would leave B running without one.
    EXPECT_EQ(controller.oCurrentRender(), second);
    controller.didExitQuartzPreview(b);
    EXPECT_EQ(controller.oCurrentRender(), nullptr);
    EXPECT_FALSE(b->isPreviewing());
}

TEST_F(QuartzPreviewControllerTest, FramesInFlightAreSafeAcrossHoversAndCellLifetimes)
{
    controller.quartzTextWithAnimation(false);
    QuartzPreviewView* a = cell(4, 0);
    QuartzPreviewView* b = cell(4, 1);
    {
        // A's frame runs after the mouse moved to B: A does not take B's picture.
        RenderThreadGate gate;
        hover(a);
        // With the gate closed this request stays queued, so the moves below happen while A's
        // frame is still outstanding.
        a->tTimer()->fire();
        leave(a);
        hover(b);
        gate.open();
        // A must become ready again even though its picture was discarded. If the flag stayed
        // cleared, later hovers over A would not ask for frames.
        ASSERT_TRUE(waitForFrame(a));
        EXPECT_TRUE(a->imgRenderingImage().isNull());
    }
    {
        // The hover's renderer is dropped while its frame is being made; then the cell goes.
        RenderThreadGate gate;
        b->tTimer()->fire();
        leave(b);
        EXPECT_EQ(controller.oCurrentRender(), nullptr);
        // Deletes the cell while its request is still held back, so whatever comes back later has
        // no cell to go to.
        delete b;
        gate.open();
        // Gives a result posted for the deleted cell the chance to arrive within this test, where
        // a dangling pointer would show.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(controller.previewsOfType(4).size(), 6);
}

TEST_F(QuartzPreviewControllerTest, TemplateWithoutCompositionPreviewsBlack)
{
    QuartzPreviewView* missing = cell(0, 1);
    ASSERT_EQ(missing->strTitle(), QStringLiteral("Missing.qtz"));
    // Puts an old picture in first, so the null check at the end shows that the answered request
    // cleared it and not that it was empty from the start.
    missing->setImgRenderingImage(QImage(4, 4, QImage::Format_RGB32));
    hover(missing);
    // Without a renderer the cell still previews and its requests are still answered. With no
    // picture to show, it draws black.
    EXPECT_EQ(controller.oCurrentRender(), nullptr);
    ASSERT_TRUE(missing->isPreviewing());
    missing->tTimer()->fire();
    ASSERT_TRUE(waitForFrame(missing));
    EXPECT_TRUE(missing->imgRenderingImage().isNull());
}

TEST_F(QuartzPreviewControllerTest, PreviewsCanBeTurnedOff)
{
    hover(cell(0, 0));
    // Has to stop the preview already running as well as refuse new ones, in the hidden galleries
    // as much as in the shown one.
    controller.previewsEnableOrNot(false);
    EXPECT_FALSE(cell(0, 0)->isPreviewing());
    for (int type : {0, 1, 3, 4})
        for (QuartzPreviewView* c : controller.previewsOfType(type))
            EXPECT_FALSE(c->bCanPreview());
}

TEST_F(QuartzPreviewControllerTest, DragFromACellCarriesTheStoresDictionary)
{
    controller.quartzMotionWithAnimation(false);
    QuartzPreviewView* zoom = cell(1, 0);
    DragRecorder drags;
    const QPointF at = zoom->toQt(makePoint(47, 60));
    const QPointF to = zoom->toQt(makePoint(60, 70));
    QMouseEvent press(QEvent::MouseButtonPress, at, zoom->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // For a move Qt reports no causing button; the held left button appears in the button state,
    // and that is what makes this a drag.
    QMouseEvent move(QEvent::MouseMove, to, zoom->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zoom, &press);
    QApplication::sendEvent(zoom, &move);
    ASSERT_EQ(drags.requests().size(), 1u);
    const DragRequest& r = drags.requests().front();
    EXPECT_EQ(r.type, kQuartzPreviewDragType);

    const QVariant root = KeyedUnarchiver::unarchiveObjectWithData(r.data);
    const QVariantMap& loaded =
        tree.store().oMotionQuartzController()->getQuartzItemByName("ZoomIn.qtz")->dicInformation();
    EXPECT_EQ(root.toMap(), loaded);
    EXPECT_FALSE(root.toMap().contains(QStringLiteral("RenderingWidth")));
    // The drop side reads it back to the same template.
    EXPECT_EQ(QuartzPreviewDrag::informationFromDragData(r.data, tree.store()), loaded);

    // Even after a hover has made its sized copy.
    hover(zoom);
    // A hover works on a copy of the dictionary with the rendering size added. The drag has to
    // carry the original, so the added keys must not show up here.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(controller.getQuartzInformationOf(zoom))
                     .toMap()
                     .contains(QStringLiteral("RenderingHeight")));
}

// The dragged archive merely names a template by kind and name. What comes back is the store's own
// dictionary for that pair, or nothing when the store has no such template.
TEST(QuartzPreviewDrag, DecodesStrictlyAndOnlyTemplatesTheStoreHas)
{
    GalleryTree tree;
    const QVariantMap fade = tree.store().informationOfQuartzType(3, 0);
    auto archive = [](const QVariant& root) { return KeyedArchiver::archivedData(root); };
    QVariantMap hostile = fade;
    hostile.insert(QStringLiteral("BestDuration"), 1e9); // a dragged value never replaces the store's
    hostile.insert(QStringLiteral("Extra"), QStringLiteral("../../etc"));
    // Fade.qtz exists as a transition, so the same name under the slideshow kind must find
    // nothing: the name is looked up within its kind.
    QVariantMap wrongKind = fade;
    wrongKind.insert(QStringLiteral("QuartzType"), QStringLiteral("QuartzType_Slideshow"));
    QVariantMap unknownKind = fade;
    unknownKind.insert(QStringLiteral("QuartzType"), QStringLiteral("QuartzType_Index"));
    QVariantMap numberName = fade;
    numberName.insert(QStringLiteral("QuartzName"), 7);
    QVariantMap noName = fade;
    noName.remove(QStringLiteral("QuartzName"));
    const QVariantMap custom{{QStringLiteral("QuartzType"), QStringLiteral("QuartzType_Motion")},
                             {QStringLiteral("QuartzName"), QStringLiteral("Custom.qtz")}};

    struct Case {
        const char* what;
        QByteArray data;
        bool accepted;
    };
    const Case cases[] = {
        {"the store's dictionary", archive(fade), true},
        {"extra and changed keys", archive(hostile), true},
        {"a name of another kind", archive(wrongKind), false},
        {"an unknown kind", archive(unknownKind), false},
        {"a name that is no string", archive(numberName), false},
        {"no name", archive(noName), false},
        {"the custom stand-in, no template of its own", archive(custom), false},
        {"a list at the root", archive(QVariantList{fade}), false},
        {"garbage",
         QByteArray("bplist00\xff\xff"
                    " garbage"),
         false},
        {"truncated", archive(fade).left(40), false},
        {"empty", QByteArray(), false},
        {"oversized", QByteArray(QuartzPreviewDrag::kMaxDataSize + 1, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto info = QuartzPreviewDrag::informationFromDragData(c.data, tree.store());
        // Fatal, because the optional is dereferenced below for accepted cases.
        ASSERT_EQ(info.has_value(), c.accepted);
        if (c.accepted) {
            // Compared with the store's dictionary and not with what was sent, so the changed
            // duration and the extra key must both be gone.
            EXPECT_EQ(*info, fade);
        }
    }
}
