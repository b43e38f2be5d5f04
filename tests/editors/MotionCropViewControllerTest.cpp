// The motion and crop editor on a generated photo, headless: the crossed zooms from the record
// to the frames and back, reset, rotation, the crop option and its start order, the motion
// preview through a player with a recording renderer, the guards that keep every record finite
// without a picture or an output size, and screenshots of both modes.
#include "OverlayEvents.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"
#include "support/fakes/CallLog.h"

#include "appkit/ColorWell.h"
#include "appkit/PopUpButton.h"
#include "editors/CropFrameView.h"
#include "editors/MotionCropGeometry.h"
#include "editors/MotionCropViewController.h"
#include "editors/MotionEditView.h"
#include "editors/NormalDisplayView.h"
#include "model/Globals.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "render/PreviewMotionControl.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace editorstest;
using namespace MotionCropGeometry;

namespace {

// Puts the editor's messages into one log, so tests can check their order and number.
class RecordingEditorDelegate : public MotionCropViewControllerDelegate {
public:
    fakes::CallLog log;
    std::shared_ptr<MotionStatusItem> watched; // its start key frame is noted at the preview
    _MotionStatus_ endAtPreview;
    void didChangeToCustomStatus() override { log.record("didChangeToCustomStatus"); }
    void previewMotionInMotionCrop() override
    {
        // The end key frame is copied during the call, not read afterwards, so a test can tell
        // whether the record had been written before the message was sent. Without a watched
        // record just the message is logged.
        if (watched)
            endAtPreview = watched->sMotionStatusEnd();
        log.record("previewMotionInMotionCrop");
    }
    void doneInMotionCrop() override { log.record("doneInMotionCrop"); }
};

// Hands out a solid picture for every time and records the times asked for.
class SolidSlideRendering : public SingleSlideRendering {
public:
    // The log is borrowed and has to outlive the renderer.
    explicit SolidSlideRendering(fakes::CallLog* log) : m_log(log) {}
    void clear() override {}
    void setupWith(const std::shared_ptr<PhotoLineItem>&, const Size& size, int) override
    {
        // The size goes into the text so that a test can check that a preview renders at the
        // output size and not at the size of the editor's view.
        m_log->record(QStringLiteral("setupWith(%1x%2)").arg(size.width).arg(size.height));
    }
    void setupTransitionBackground(const CIImage&, const CIImage&) override {}
    CIImage snapshotImageAtTime(double t) override
    {
        m_log->record(QStringLiteral("snapshot(%1)").arg(t));
        QImage frame(64, 36, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is filled before it is handed out.
        frame.fill(QColor(200, 30, 30));
        return CIImage::imageWithQImage(frame);
    }

private:
    fakes::CallLog* m_log;
};

// A 640 x 480 photo made once by ffmpeg (4:3), shown in an editor whose picture area is
// 800 x 450, the shape of the 1280 x 720 output: the picture rectangle is (100, 0, 600, 450).
class MotionCropViewControllerTest : public ::testing::Test {
protected:
    // The photos are made once for the whole suite because running ffmpeg for each test would be
    // slow. The tests change item records, not these files, so sharing them is possible.
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        s_photo = s_folder->filePath("photo.jpg");
        s_widePhoto = s_folder->filePath("wide.jpg");
        const bool made = testmedia::runFfmpegCached(
                              {"-f", "lavfi", "-i", "mandelbrot=size=640x480:start_scale=2", "-frames:v", "1", s_photo})
                          && testmedia::runFfmpegCached(
                              {"-f", "lavfi", "-i", "testsrc2=size=640x360", "-frames:v", "1", s_widePhoto});
        ASSERT_TRUE(made) << "ffmpeg made no photo";
    }
    static void TearDownTestSuite()
    {
        // Deleting the temporary folder object also removes the photos in it.
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        // The export size is a global that other tests may have changed, so every test sets it
        // again.
        setG_exportSize(makeSize(1280, 720));
        editor.setODelegate(&delegate);
        // Each preview asks this factory for a new player, so it has to be in place before Play is
        // clicked. The renderers all write to the same log in the fixture.
        editor.setPreviewMotionControlFactory(
            [this] { return std::make_unique<PreviewMotionControl>(std::make_unique<SolidSlideRendering>(&renders)); });
        View* v = editor.view();
        v->setFrame(makeRect(0, 0, 800, 486)); // a 36-point tool strip below 800 x 450
        v->show();
        editor.updateDisplaySize(makeSize(1280, 720));
        editor.endEditting(); // hidden until an edit starts, as the main window does
    }

    // The default argument is evaluated at each call, so it gives the path set for the suite and
    // not the empty string the static starts with.
    static std::shared_ptr<PhotoLineItemImage> photo(const QString& path = s_photo)
    {
        return PhotoLineItemImage::itemWithSourceImagePath(path, path);
    }
    MotionEditView& frames() { return *editor.vMotionEditView(); }
    CropFrameView& crop() { return *editor.vCropFrameView(); }
    Point inFrames(double x, double y) { return windowPoint(frames(), makePoint(x, y)); }

    static QTemporaryDir* s_folder;
    static QString s_photo, s_widePhoto;
    // The delegate and the render log are declared before the editor and are therefore destroyed
    // after it. The editor and its player hold pointers to them.
    RecordingEditorDelegate delegate;
    fakes::CallLog renders;
    MotionCropViewController editor;
};

QTemporaryDir* MotionCropViewControllerTest::s_folder = nullptr;
QString MotionCropViewControllerTest::s_photo;
QString MotionCropViewControllerTest::s_widePhoto;

// The ratios are turned into points and back by the editor, so they are compared within a tiny
// tolerance instead of exactly.
void expectStatus(const _MotionStatus_& actual, const _MotionStatus_& expected, const char* what)
{
    EXPECT_NEAR(actual.dXRatio, expected.dXRatio, 1e-12) << what;
    EXPECT_NEAR(actual.dYRatio, expected.dYRatio, 1e-12) << what;
    EXPECT_NEAR(actual.dZoomRatio, expected.dZoomRatio, 1e-12) << what;
}

} // namespace

TEST_F(MotionCropViewControllerTest, TheOutputShapedAreaAndThePictureAreFitted)
{
    auto item = photo();
    editor.startEdittingMotionOn(item);
    EXPECT_FALSE(editor.view()->isHidden());
    EXPECT_EQ(editor.vFreeBackgroundView()->frame(), makeRect(0, 36, 800, 450)) << "above the tool strip";
    EXPECT_EQ(editor.vSizedBackgroundView()->frame(), makeRect(0, 0, 800, 450));
    // At the full height of 450 a 4:3 picture is 600 wide, which leaves (800 - 600) / 2 = 100
    // points on each side.
    EXPECT_EQ(frames().rctWatchedFrame(), makeRect(100, 0, 600, 450)) << "a 4:3 picture fitted by height";
    EXPECT_EQ(editor.vDisplayImageView()->frame(), makeRect(100, 0, 600, 450));

    // The area above the strip is now 1000 x 450. At that height 16:9 needs 800, so x is (1000 -
    // 800) / 2 = 100.
    editor.view()->setFrameSize(makeSize(1000, 486)); // wider than the output: fitted by height
    EXPECT_EQ(editor.vSizedBackgroundView()->frame(), makeRect(100, 0, 800, 450));
    // The area above the strip is now 800 x 600. At that width 16:9 needs 450, so y is (600 - 450)
    // / 2 = 75.
    editor.view()->setFrameSize(makeSize(800, 636)); // taller: by width
    EXPECT_EQ(editor.vSizedBackgroundView()->frame(), makeRect(0, 75, 800, 450));
    EXPECT_EQ(editor.vMotionEditView()->frame(), makeRect(0, 0, 800, 450)) << "over the area exactly";
}

TEST_F(MotionCropViewControllerTest, CrossedZoomsDrawAndWriteBackIdentically)
{
    auto item = photo();
    // The two zooms differ on purpose; with equal ones, crossed and straight use could not be told
    // apart.
    const _MotionStatus_ start{0.5, 0.25, 0.8}, end{-0.5, 0, 0.4};
    item->oMotionStatusItem()->setSMotionStatusStart(start);
    item->oMotionStatusItem()->setSMotionStatusEnd(end);
    editor.startEdittingMotionOn(item);

    // 16:9 output on a 4:3 picture: zoom 1 is a frame as wide as the picture (600).
    EXPECT_NEAR(frames().rctStartFrame().size.width, 0.4 * 600, 1e-9) << "the start frame at the end zoom";
    EXPECT_NEAR(frames().rctStartFrame().size.height, 0.4 * 337.5, 1e-9);
    EXPECT_NEAR(frames().rctEndFrame().size.width, 0.8 * 600, 1e-9) << "the end frame at the start zoom";
    // Zooms are crossed but centres are not. Motion ratios count from the picture's centre in half
    // sizes: 0.5 x 300 = 150 to the right and 0.25 x 225 = 56.25 up from (400, 225).
    EXPECT_TRUE(pointsClose(centreOf(frames().rctStartFrame()), makePoint(400 + 150, 225 + 56.25), 1e-9));

    // Closing writes the record from the frames and has to cross the zooms again. Crossing in one
    // direction alone would swap 0.8 and 0.4 each time an item is opened and closed.
    editor.endEditting();
    expectStatus(item->oMotionStatusItem()->sMotionStatusStart(), start, "start written back");
    expectStatus(item->oMotionStatusItem()->sMotionStatusEnd(), end, "end written back");
    EXPECT_TRUE(editor.view()->isHidden());
    EXPECT_EQ(editor.oCurrentPhotoLineItem(), nullptr);
}

TEST_F(MotionCropViewControllerTest, ADragOfAFrameIsWrittenAndReportedCustom)
{
    auto item = photo();
    editor.startEdittingMotionOn(item);
    // The motion counts as standard when the drag begins, so the drag has a change to report, and
    // it must do so once.
    editor.becomeStandardMotion();
    const Point centre = centreOf(frames().rctStartFrame());
    dragGesture(frames(), inFrames(centre.x, centre.y), {inFrames(centre.x - 30, centre.y + 15)});
    EXPECT_EQ(delegate.log.calls(), (QStringList{"didChangeToCustomStatus"}));
    const _MotionStatus_ s = item->oMotionStatusItem()->sMotionStatusStart();
    // The distance is divided by half the picture's size, so 30 points left of 600 is -0.1. The
    // zoom stays 1, so the frame now spans 70 to 670 while the picture starts at 100: a frame may
    // reach past the picture.
    EXPECT_NEAR(s.dXRatio, -30 / 300.0, 1e-12);
    EXPECT_NEAR(s.dYRatio, 15 / 225.0, 1e-12);
    EXPECT_NEAR(s.dZoomRatio, 1, 1e-12);
}

TEST_F(MotionCropViewControllerTest, ResetGivesTheLargestCentredFramesAndAStandardRecord)
{
    auto item = photo();
    // The record begins away from every default, so the values checked after the reset cannot have
    // been there from the start.
    item->oMotionStatusItem()->setSMotionStatusStart({0.3, -0.2, 0.5});
    item->oMotionStatusItem()->setSMotionStatusEnd({-0.4, 0.1, 0.7});
    editor.startEdittingMotionOn(item);
    // A quarter turn swaps the sides, so the picture is fitted as 3:4: 450 high, 450 x 3 / 4 =
    // 337.5 wide, with (800 - 337.5) / 2 = 231.25 on each side.
    editor.turnLeft();
    EXPECT_EQ(item->oMotionStatusItem()->enumRotationDegree(), 1);
    // The turned picture is 3:4 (within the pixel the quarter turn may round off).
    EXPECT_TRUE(rectsClose(frames().rctWatchedFrame(), makeRect(231.25, 0, 337.5, 450), 1)) << "3:4";

    editor.btnReset()->click();
    // The reset also undoes the turn, so this is measured on the 600 x 450 picture: full width,
    // 600 x 9 / 16 = 337.5 high, and (450 - 337.5) / 2 = 56.25 from the bottom.
    const Rect largest = makeRect(100, 56.25, 600, 337.5);
    EXPECT_TRUE(rectsClose(frames().rctStartFrame(), largest, 1e-9));
    EXPECT_TRUE(rectsClose(frames().rctEndFrame(), largest, 1e-9));
    expectStatus(item->oMotionStatusItem()->sMotionStatusStart(), {0, 0, 1}, "start");
    expectStatus(item->oMotionStatusItem()->sMotionStatusEnd(), {0, 0, 1}, "end");
    EXPECT_EQ(item->oMotionStatusItem()->enumRotationDegree(), 0);
    EXPECT_EQ(editor.enumRotationDegree(), 0);
    // The turn and the reset together leave a single message in the log.
    EXPECT_EQ(delegate.log.calls(), (QStringList{"didChangeToCustomStatus"}));
    EXPECT_EQ(frames().szArrowVector(), makeSize(-5, 0));

    // Closing reads the frames once more, so frames that did not match the reset record would show
    // up as changed ratios here.
    editor.endEditting();
    expectStatus(item->oMotionStatusItem()->sMotionStatusStart(), {0, 0, 1}, "the frames write the same back");
}

TEST_F(MotionCropViewControllerTest, PlayWritesFirstThenPreviewsUntilStopOrTheEnd)
{
    auto item = photo();
    editor.startEdittingMotionOn(item);
    const Point centre = centreOf(frames().rctStartFrame());
    // The key press is meant for the frames view, which gets the focus first. Minus makes the
    // start frame smaller, and that is the size looked for in the end key frame below.
    frames().setFocus();
    QTest::keyClick(&frames(), Qt::Key_Minus);
    delegate.watched = item->oMotionStatusItem();
    // The start frame's size is stored in the END key frame (crossed zooms).
    item->oMotionStatusItem()->setSMotionStatusEnd({0, 0, 1}); // stale: Play must write the frames first
    // The key press may have reported a change of its own; clearing the log leaves just what Play
    // sends.
    delegate.log.clear();

    editor.btnMotionPreview()->click();
    EXPECT_EQ(delegate.log.calls(), (QStringList{"previewMotionInMotionCrop"}));
    EXPECT_LT(delegate.endAtPreview.dZoomRatio, 1) << "written before the delegate heard of it";
    EXPECT_TRUE(editor.bIsPreviewingMotion());
    EXPECT_EQ(editor.btnMotionPreview()->text(), "Stop");
    // Turning, resetting or finishing would change or close the record under the running player,
    // so these four wait. The preview button stays usable because it now stops the preview.
    for (QPushButton* b : {editor.btnTurnLeft(), editor.btnTurnRight(), editor.btnReset(), editor.btnDone()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(frames().isHidden());
    EXPECT_TRUE(editor.vDisplayImageView()->isHidden());
    // value(0) gives an empty string when nothing was logged, so a preview that never started
    // fails the comparison instead of reading past the end.
    EXPECT_EQ(renders.calls().value(0), "setupWith(1280x720)");

    // Frames arrive from the running player and not from the click itself, so the test has to wait
    // for the first one before it looks at the shown picture.
    ASSERT_TRUE(testsupport::waitFor([&] { return renders.count("snapshot") > 0; }, 2000));
    EXPECT_FALSE(editor.vSizedBackgroundView()->imgDisplayImage().isNull()) << "the frame is shown stretched";

    // The same button stops the preview and brings back everything Play hid or disabled.
    editor.btnMotionPreview()->click();
    EXPECT_FALSE(editor.bIsPreviewingMotion());
    EXPECT_EQ(editor.btnMotionPreview()->text(), "Play");
    EXPECT_TRUE(editor.btnDone()->isEnabled());
    EXPECT_FALSE(frames().isHidden());
    EXPECT_EQ(editor.vSizedBackgroundView()->enumContentType(), 0) << "black again";

    // To the end by itself: the player hands over its end and is dropped from inside its tick.
    editor.btnMotionPreview()->click();
    editor.previewTheMotionEnd();
    EXPECT_FALSE(editor.bIsPreviewingMotion());

    // Ending the edit during a preview stops it first and then writes the frames.
    editor.btnMotionPreview()->click();
    // A stale zoom of 1 is put in again while the preview runs. It has to be below 1 after
    // endEditting, which shows that the frames are written even when the edit ends in the middle
    // of a preview.
    item->oMotionStatusItem()->setSMotionStatusEnd({0, 0, 1});
    editor.endEditting();
    EXPECT_FALSE(editor.bIsPreviewingMotion());
    EXPECT_TRUE(editor.btnReset()->isEnabled());
    EXPECT_LT(item->oMotionStatusItem()->sMotionStatusEnd().dZoomRatio, 1);
    Q_UNUSED(centre);

    editor.btnDone()->click();
    EXPECT_EQ(delegate.log.count("doneInMotionCrop"), 1);
}

TEST_F(MotionCropViewControllerTest, ACropStartsOnItsOwnPictureAndThenTakesTheOutputAspect)
{
    // A free crop on a wide picture first, then an output-shaped one on a 4:3 picture.
    auto wide = photo(s_widePhoto);
    // This crop is far from 16:9, and its width and height differ from those of the second item.
    // If anything of it stayed in the editor, the size expected for the second crop would not come
    // out.
    wide->oImageCropItem()->setDWidthRatio(0.9);
    wide->oImageCropItem()->setDHeightRatio(0.3);
    editor.startEdittingCropOn(wide);
    EXPECT_EQ(editor.ppbtnCropOption()->indexOfSelectedItem(), 0);
    EXPECT_TRUE(crop().bCustomized());
    editor.endEditting();

    auto item = photo();
    item->setCropFreeOrNot(false);
    // Half of each side of the 600 x 450 picture is 300 x 225, which is 4:3. Held to 16:9 with the
    // longer side kept, it becomes 300 x 168.75 around the same centre.
    item->oImageCropItem()->setDWidthRatio(0.5);
    item->oImageCropItem()->setDHeightRatio(0.5);
    editor.startEdittingCropOn(item);
    EXPECT_EQ(editor.ppbtnCropOption()->indexOfSelectedItem(), 1);
    EXPECT_FALSE(crop().bCustomized());
    const Rect c = crop().getDisplayRect();
    EXPECT_NEAR(c.size.width / c.size.height, 16.0 / 9, 1e-9) << "held to the output's aspect";
    EXPECT_NEAR(c.size.width, 300, 1e-9) << "fitted from this item's crop, its longer side kept";
    EXPECT_TRUE(pointsClose(makePoint(midX(c), midY(c)), makePoint(400, 225), 1e-9));
    // The limit is the picture rectangle (100, 0, 600, 450) widened by 6 points on each side.
    EXPECT_EQ(crop().rctLimitedRect(), makeRect(94, -6, 612, 462));

    // One arrow key moves the crop by one point, from 400 to 399. The resize below must keep this
    // and not go back to the stored crop.
    QTest::keyClick(&crop(), Qt::Key_Left);
    // Without the 36-point strip the area is 960 x 540, which is 1.2 times the old one, and the
    // picture starts at x 120. The nudged centre 399 is expected at 120 + 299 x 1.2 = 478.8.
    editor.view()->setFrameSize(makeSize(960, 576)); // a larger editor: the same crop, scaled
    const Rect scaled = crop().getDisplayRect();
    EXPECT_NEAR(scaled.size.width / scaled.size.height, 16.0 / 9, 1e-9) << "still the output's aspect";
    EXPECT_NEAR(midX(scaled), 120 + (399 - 100) * 1.2, 1e-9) << "the nudge kept";
    editor.view()->setFrameSize(makeSize(800, 486));

    editor.updateDisplaySize(makeSize(640, 480)); // a new output aspect: the crop follows it
    const Rect after = crop().getDisplayRect();
    EXPECT_NEAR(after.size.width / after.size.height, 4.0 / 3, 1e-9);

    editor.endEditting();
    // The stored values are ratios of the picture's sides, so they are multiplied by its 640 x 480
    // pixels before the aspect is taken. On this 4:3 photo a 4:3 crop has equal ratios.
    const ImageCropItem::Rectangle stored = item->oImageCropItem()->cropRectangle();
    EXPECT_NEAR(stored.width * 640 / (stored.height * 480), 4.0 / 3, 1e-9) << "written at the end";
}

TEST_F(MotionCropViewControllerTest, CropDragsAreWrittenAtEveryStepAndRotationResetsTheCrop)
{
    auto item = photo();
    editor.startEdittingCropOn(item);
    const Rect start = crop().getDisplayRect();
    EXPECT_TRUE(rectsClose(start, makeRect(100, 0, 600, 450), 1e-9)) << "the whole picture";

    // Shrink by the top-right corner, then move it; the record follows each step.
    const Point corner = windowPoint(crop(),
                                     makePoint(crop().bounds().size.width - 3, crop().bounds().size.height - 3));
    // The press is 3 points in from the view's corner, where it takes hold of the corner. The
    // opposite corner stays at (100, 0), so the crop becomes 300 x 225 with its centre at x 250.
    // Crop centres count from the picture's edge, unlike motion ratios: (250 - 100) / 600 = 0.25.
    dragGesture(crop(), corner, {makePoint(corner.x - 300, corner.y - 225)});
    EXPECT_NEAR(item->oImageCropItem()->dWidthRatio(), 0.5, 1e-9);
    EXPECT_NEAR(item->oImageCropItem()->dHeightRatio(), 0.5, 1e-9);
    EXPECT_NEAR(item->oImageCropItem()->dCenterXRatio(), 0.25, 1e-9);
    // This point is well away from the edges of the 300 x 225 crop, so the drag moves it instead
    // of resizing it. The moves of 60 of 600 and 45 of 450 points each add 0.1 to a centre of
    // 0.25.
    const Point inside = windowPoint(crop(), makePoint(100, 100));
    dragGesture(crop(), inside, {makePoint(inside.x + 60, inside.y + 45)});
    EXPECT_NEAR(item->oImageCropItem()->dCenterXRatio(), 0.35, 1e-9);
    EXPECT_NEAR(item->oImageCropItem()->dCenterYRatio(), 0.35, 1e-9);

    // The option is switched away from free first, so that the turn has something to set back.
    editor.ppbtnCropOption()->pickByUser(1);
    EXPECT_FALSE(item->isCropFree());
    editor.turnRight();
    // Turns are counted in quarters to the left, modulo four: a left turn from 0 gives 1 and a
    // right turn gives 3.
    EXPECT_EQ(item->oImageCropItem()->enumRotationDegree(), 3);
    EXPECT_TRUE(item->isCropFree()) << "rotating resets the crop to the whole picture, free";
    EXPECT_EQ(editor.ppbtnCropOption()->indexOfSelectedItem(), 0);
    EXPECT_TRUE(rectsClose(crop().getDisplayRect(), makeRect(231.25, 0, 337.5, 450), 1));

    editor.btnReset()->click();
    EXPECT_EQ(item->oImageCropItem()->enumRotationDegree(), 0);
    EXPECT_TRUE(rectsClose(crop().getDisplayRect(), makeRect(100, 0, 600, 450), 1e-9));
    editor.endEditting();
    // Closing writes the crop, but one that covers the whole picture does not count as cropped.
    EXPECT_FALSE(item->oImageCropItem()->isCropped());
}

TEST_F(MotionCropViewControllerTest, WithoutAPictureOrAnOutputSizeNothingBecomesNonFinite)
{
    MotionCropViewController fresh; // no output size has arrived yet
    fresh.view()->setFrame(makeRect(0, 0, 800, 486));
    fresh.view()->show();
    auto missing = photo("/nonexistent/photo.jpg");
    // These values differ from the defaults, so both an overwrite and a reset would be noticed.
    missing->oMotionStatusItem()->setSMotionStatusStart({0.2, 0.1, 0.6});
    fresh.startEdittingMotionOn(missing);
    // A drag and a zoom key are the inputs that write the record. With no picture rectangle to
    // divide by, their ratios would not be finite, so they must leave the record alone.
    dragGesture(*fresh.vMotionEditView(), windowPoint(*fresh.vMotionEditView(), makePoint(10, 10)),
                {windowPoint(*fresh.vMotionEditView(), makePoint(50, 50))});
    QTest::keyClick(fresh.vMotionEditView(), Qt::Key_Equal);
    fresh.endEditting();
    expectStatus(missing->oMotionStatusItem()->sMotionStatusStart(), {0.2, 0.1, 0.6}, "nothing written");

    missing->oImageCropItem()->setDCenterXRatio(0.4);
    fresh.startEdittingCropOn(missing);
    EXPECT_TRUE(fresh.vCropFrameView()->isHidden()) << "no picture, no crop frame to press";
    fresh.endEditting();
    EXPECT_DOUBLE_EQ(missing->oImageCropItem()->dCenterXRatio(), 0.4);
    // The ratio has to be finite as well as unchanged in its centre, since a zero picture width
    // could still spoil the size.
    EXPECT_TRUE(std::isfinite(missing->oImageCropItem()->dWidthRatio()));

    // A text slide has no picture from the model: it is edited over the output-shaped area.
    auto slide = std::make_shared<PhotoLineItemText>(QStringLiteral("Hello"));
    editor.startEdittingMotionOn(slide);
    EXPECT_EQ(frames().rctWatchedFrame(), makeRect(0, 0, 800, 450));
    // The area and the output are both 16:9, so the largest frame covers the whole area here,
    // without the margins it has on a 4:3 photo.
    editor.btnReset()->click();
    EXPECT_TRUE(rectsClose(frames().rctStartFrame(), makeRect(0, 0, 800, 450), 1e-9));
    editor.endEditting();
    expectStatus(slide->oMotionStatusItem()->sMotionStatusStart(), {0, 0, 1}, "a text slide");
}

TEST(MotionCropLetterboxTest, TextSlidePicturesGetBarsToTheOutputsAspect)
{
    // Bars are added and the picture keeps its pixels. 90 x 90 needs a width of 160, so the bars
    // are 35 wide and (10, 45) is in the left one; 320 x 90 needs a height of 180, so the bars are
    // 45 high and (160, 10) is in the top one. A point of -1 means there is no bar to look at.
    const struct {
        QSize picture;
        QSize expected;
        QPoint black;
        const char* what;
    } cases[] = {
        {{160, 90}, {160, 90}, {-1, -1}, "the output's own aspect: unchanged"},
        {{90, 90}, {160, 90}, {10, 45}, "narrower: bars left and right"},
        {{320, 90}, {320, 180}, {160, 10}, "wider: bars above and below"},
    };
    for (const auto& c : cases) {
        QImage picture(c.picture, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        const QImage boxed = MotionCropViewController::makeSizedImageOfTextPhoto(picture, 16.0 / 9);
        EXPECT_EQ(boxed.size(), c.expected) << c.what;
        if (c.black.x() >= 0) {
            EXPECT_EQ(boxed.pixelColor(c.black), QColor(Qt::black)) << c.what;
            // The white centre shows that the picture sits in the middle and was not painted over
            // by the bars.
            EXPECT_EQ(boxed.pixelColor(c.expected.width() / 2, c.expected.height() / 2), QColor(Qt::white)) << c.what;
        }
    }
    EXPECT_TRUE(MotionCropViewController::makeSizedImageOfTextPhoto(QImage(), 16.0 / 9).isNull());
}

TEST_F(MotionCropViewControllerTest, ColourWellsRecolourTheFrames)
{
    ColorPanelScript script;
    // The colour is set up before the well is asked to choose, so the test needs nobody to pick
    // one.
    script.scriptColor(Qt::cyan);
    editor.startEdittingMotionOn(photo());
    editor.clwlStartColor()->chooseColor();
    EXPECT_EQ(frames().clStartColor(), QColor(Qt::cyan));
    EXPECT_TRUE(editor.vControlBackView_()->isHidden());
    EXPECT_FALSE(editor.vColorBackView_()->isHidden());
}

TEST_F(MotionCropViewControllerTest, ScreenshotsOfTheMotionAndCropEditors)
{
    QTemporaryDir shots;
    auto item = photo();
    item->oMotionStatusItem()->setSMotionStatusStart({-0.3, 0.2, 0.9});
    item->oMotionStatusItem()->setSMotionStatusEnd({0.35, -0.25, 0.45});
    editor.startEdittingMotionOn(item);
    QImage motion = editor.view()->snapshot();
    // The checks further down read single pixels by their position in points, which works when the
    // snapshot has one pixel for each point.
    ASSERT_EQ(motion.size(), QSize(800, 486));
    // The end frame is chosen after a click inside it only: its outline is red and on top.
    EXPECT_TRUE(testsupport::saveScreenshot(motion, "motion-editor.png", shots.path()));

    auto inSegment = photo();
    inSegment->oImageCropItem()->setDCenterXRatio(0.45);
    inSegment->oImageCropItem()->setDCenterYRatio(0.55);
    inSegment->oImageCropItem()->setDWidthRatio(0.6);
    inSegment->oImageCropItem()->setDHeightRatio(0.6);
    // The motion edit is closed before the same editor opens another item for cropping, so its
    // frames are written to their own record first.
    editor.endEditting();
    editor.startEdittingCropOn(inSegment);
    QImage cropShot = editor.view()->snapshot();
    EXPECT_TRUE(testsupport::saveScreenshot(cropShot, "crop-editor.png", shots.path()));

    // The picture shows through the crop and is dimmed by half around it. The crop is
    // (190, 67.5, 360, 270) in the picture area, which lies 36 points up in the editor.
    const QImage picture = editor.vDisplayImageView()->imgDisplayImage();
    // The picture's 600 x 450 points map to 640 x 480 pixels, and image rows run downward while y
    // runs upward. The point (220, 300) reads column 120 x 640 / 600 = 128 and row 480 - 1 - 320 =
    // 159.
    const auto source = [&](int x, int y) { // a point of the picture area in the 640 x 480 photo
        return picture.pixelColor((x - 100) * 640 / 600, picture.height() - 1 - y * 480 / 450);
    };
    // The snapshot is turned around in the same way, after adding the 36-point strip below the
    // picture area: y 300 is row 486 - 1 - 336 = 149.
    const auto shown = [&](int x, int y) { return cropShot.pixelColor(x, 486 - 1 - (36 + y)); };
    // The crop spans x 190 to 550, and these points lie at 650, 120 and 680, so all three are
    // outside it. The tolerance of 8 levels leaves room for the smoothing and rounding of a scaled
    // picture.
    for (const QPoint p : {QPoint(650, 420), QPoint(120, 30), QPoint(680, 240)}) {
        EXPECT_NEAR(shown(p.x(), p.y()).red(), source(p.x(), p.y()).red() / 2, 8) << "dimmed at " << p.x();
        EXPECT_NEAR(shown(p.x(), p.y()).blue(), source(p.x(), p.y()).blue() / 2, 8) << "dimmed at " << p.x();
    }
    EXPECT_NEAR(shown(220, 300).blue(), source(220, 300).blue(), 8) << "clear inside the crop";
}
