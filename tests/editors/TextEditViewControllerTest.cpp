// The text-box editor headless: the output-shaped layout in its superview, the box's size from
// a measured text, the place <-> ratio mapping at the range's ends, the extended limit under
// synthesized drags and arrow keys, resizing and text changes keeping the stored place, the
// guards against areas without extent, and a screenshot over a generated photo.
#include "OverlayEvents.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"

#include "editors/EditTextView.h"
#include "editors/NormalDisplayView.h"
#include "editors/TextEditViewController.h"
#include "model/items/TextItem.h"
#include "model/items/TextLineItem.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace editorstest;

namespace {

class RecordingTextDelegate : public TextEditViewControllerDelegate {
public:
    int changes = 0;
    void textEditViewDidChangeFrame() override { ++changes; }
};

class CountingBoxDelegate : public EditTextViewDelegate {
public:
    int moves = 0;
    void textEditViewDidMove() override { ++moves; }
};

// Every text measures 100.2 x 30 points.
Size fixedMeasure(const QString&, const QFont&)
{
    return makeSize(100.2, 30);
}

class TextEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        superview.setFrame(makeRect(0, 0, 800, 600));
        superview.addSubview(editor.view());
        editor.view()->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
        editor.setODelegate(&delegate);
        box()->setTextMeasurer(fixedMeasure);
        superview.show();
        editor.updateDisplaySize(makeSize(1280, 720));
        item->oTextItem()->setTextAndStyle("Hello", "DejaVu Sans", 60, Qt::white);
    }
    EditTextView* box() { return editor.vEditTextView(); }
    Point boxCentreInWindow() { return windowPoint(*box(), makePoint(10, 10)); }

    View superview;
    TextEditViewController editor;
    RecordingTextDelegate delegate;
    std::shared_ptr<TextLineItem> item = std::make_shared<TextLineItem>();
};

} // namespace

TEST_F(TextEditTest, LayoutTakesTheOutputShapeAndPlacesTheBoxFromTheRatios)
{
    editor.startEdittingTextLineItem(item);
    EXPECT_FALSE(editor.view()->isHidden());
    EXPECT_TRUE(rectsClose(editor.view()->frame(), makeRect(0, 75, 800, 450)))
        << stringFromRect(editor.view()->frame()).toStdString();
    EXPECT_TRUE(rectsClose(editor.vBackgroundView()->frame(), makeRect(0, 0, 800, 450)));
    EXPECT_DOUBLE_EQ(box()->dResizeRatio(), 800.0 / 592.0);
    EXPECT_EQ(box()->displayFont().pixelSize(), int(std::lround(60 * 800.0 / 592.0)));
    EXPECT_TRUE(rectsClose(box()->rctLimitedRect(), makeRect(8, 8, 784, 434)));
    // 100.2 x 30 measured: 102 x 31; the extended limit grows the limit by that on every side.
    EXPECT_EQ(box()->frame().size, makeSize(102, 31));
    EXPECT_TRUE(rectsClose(box()->rctExternLimitedRect(), makeRect(8 - 102, 8 - 31, 784 + 204, 434 + 62)));
    EXPECT_TRUE(rectsClose(editor.testRect(), makeRect(8 - 51, 8 - 15.5, 784 + 102, 434 + 31)));
    // 0.5 / 0.5: centred, each coordinate rounded up to a whole point.
    const Rect f = box()->frame();
    EXPECT_DOUBLE_EQ(midX(f), 400);
    EXPECT_NEAR(midY(f), 225, 0.5);
    EXPECT_EQ(f.origin.y, std::ceil(f.origin.y));

    // A taller superview: full width, centred vertically; a wider one: full height.
    struct Case {
        Size superview, output;
        Rect view;
    };
    const Case cases[] = {
        {makeSize(1200, 600), makeSize(1280, 720), makeRect(((1200 - 600 * 16.0 / 9) / 2), 0, 600 * 16.0 / 9, 600)},
        {makeSize(1000, 600), makeSize(1280, 720), makeRect(0, 18.75, 1000, 562.5)},
        {makeSize(600, 600), makeSize(720, 480), makeRect(0, 100, 600, 400)},
        {makeSize(640, 480), makeSize(640, 480), makeRect(0, 0, 640, 480)},
    };
    for (const Case& c : cases) {
        superview.setFrameSize(c.superview);
        editor.updateDisplaySize(c.output);
        EXPECT_TRUE(rectsClose(editor.view()->frame(), c.view, 1e-9))
            << stringFromRect(editor.view()->frame()).toStdString();
    }
}

TEST_F(TextEditTest, DraggingToTheRangesEndsStoresZeroAndOne)
{
    editor.startEdittingTextLineItem(item);
    EditTextView& b = *box();
    const Point press = boxCentreInWindow();
    // Far left: the box's right edge stops on the limit's left edge.
    dragGesture(b, press, {makePoint(press.x - 100, press.y), makePoint(press.x - 2000, press.y)});
    EXPECT_DOUBLE_EQ(maxX(b.frame()), 8);
    EXPECT_DOUBLE_EQ(item->dPositionX(), 0);
    EXPECT_GT(delegate.changes, 0);
    // Far right: its left edge on the limit's right edge.
    dragGesture(b, boxCentreInWindow(), {makePoint(press.x + 3000, press.y)});
    EXPECT_DOUBLE_EQ(minX(b.frame()), 792);
    EXPECT_DOUBLE_EQ(item->dPositionX(), 1);
    // Down and up likewise.
    Point at = boxCentreInWindow();
    dragGesture(b, at, {makePoint(at.x, at.y - 3000)});
    EXPECT_DOUBLE_EQ(maxY(b.frame()), 8);
    EXPECT_DOUBLE_EQ(item->dPositionY(), 0);
    at = boxCentreInWindow();
    dragGesture(b, at, {makePoint(at.x, at.y + 3000)});
    EXPECT_DOUBLE_EQ(minY(b.frame()), 442);
    EXPECT_DOUBLE_EQ(item->dPositionY(), 1);
    // Back to where the drag began: the mouse is followed from the press, without drift.
    const Point corner = boxCentreInWindow();
    dragGesture(b, corner, {makePoint(corner.x - 3000, corner.y - 3000), corner});
    EXPECT_DOUBLE_EQ(item->dPositionX(), 1);
    EXPECT_DOUBLE_EQ(item->dPositionY(), 1);
}

TEST_F(TextEditTest, ArrowKeysMoveOnePointAndEveryKeyReports)
{
    editor.startEdittingTextLineItem(item);
    EditTextView& b = *box();
    CountingBoxDelegate counter;
    const Point start = b.frame().origin;
    editor.textEditViewDidMove(); // the stored place as the rounded origin has it
    struct Case {
        Qt::Key key;
        double dx, dy;
    };
    const Case cases[] = {
        {Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Down, 0, -1}, {Qt::Key_Up, 0, 1}, {Qt::Key_Space, 0, 0},
    };
    for (const Case& c : cases) {
        const double beforeX = item->dPositionX(), beforeY = item->dPositionY();
        const int changes = delegate.changes;
        QTest::keyClick(&b, c.key);
        EXPECT_EQ(b.frame().origin, makePoint(start.x + c.dx, start.y + c.dy)) << c.key;
        EXPECT_NEAR(item->dPositionX() - beforeX, c.dx / editor.testRect().size.width, 1e-12) << c.key;
        EXPECT_NEAR(item->dPositionY() - beforeY, c.dy / editor.testRect().size.height, 1e-12) << c.key;
        EXPECT_EQ(delegate.changes, changes + 1) << c.key;
        b.setFrameOrigin(start);
        editor.textEditViewDidMove();
    }
    // At the rightmost place the right arrow moves nothing and still reports.
    b.setODelegate(&counter);
    dragGesture(b, boxCentreInWindow(), {makePoint(5000, boxCentreInWindow().y)});
    const Point rightmost = b.frame().origin;
    const int moves = counter.moves;
    QTest::keyClick(&b, Qt::Key_Right);
    EXPECT_EQ(b.frame().origin, rightmost);
    EXPECT_EQ(counter.moves, moves + 1);
    b.setODelegate(&editor);
}

TEST_F(TextEditTest, ResizingAndNewTextKeepTheStoredPlace)
{
    item->setDPositionX(0.25);
    item->setDPositionY(0.75);
    editor.startEdittingTextLineItem(item);
    const auto centreRatio = [this] {
        const Rect t = editor.testRect(), f = box()->frame();
        return makePoint((midX(f) - t.origin.x) / t.size.width, (midY(f) - t.origin.y) / t.size.height);
    };
    EXPECT_NEAR(centreRatio().x, 0.25, 1.0 / 886);
    // The window grows: the view follows its frame, the text scales, the ratios stay.
    superview.setFrameSize(makeSize(1200, 900));
    EXPECT_TRUE(rectsClose(editor.view()->frame(), makeRect(0, (900 - 675) / 2.0, 1200, 675)));
    EXPECT_DOUBLE_EQ(box()->dResizeRatio(), 1200.0 / 592.0);
    EXPECT_TRUE(rectsClose(box()->rctLimitedRect(), makeRect(8, 8, 1184, 659)));
    EXPECT_NEAR(centreRatio().x, 0.25, 1.0 / 1000);
    EXPECT_NEAR(centreRatio().y, 0.75, 1.0 / 600);
    EXPECT_DOUBLE_EQ(item->dPositionX(), 0.25);
    EXPECT_DOUBLE_EQ(item->dPositionY(), 0.75);

    // The text changes size: the box is placed again around the same ratios.
    box()->setTextMeasurer({});
    item->oTextItem()->setStrContent("A much longer line of text");
    editor.updateTextContent();
    const Size measured = EditTextView::measureText("A much longer line of text", box()->displayFont());
    EXPECT_EQ(box()->frame().size.width, std::ceil(measured.width) + 1);
    EXPECT_NEAR(centreRatio().x, 0.25, 1.0 / 1000);
    // An empty text: no box and no drawn text.
    item->oTextItem()->setStrContent("");
    editor.updateTextContent();
    EXPECT_EQ(box()->frame().size, zeroSize());
    EXPECT_FALSE(box()->abStrDisplayTexts().has_value());
}

TEST_F(TextEditTest, AreasWithoutExtentAndIdleMovesWriteNothing)
{
    // Idle: a move changes no record.
    box()->textEditViewDidMove();
    EXPECT_EQ(delegate.changes, 0);

    // A zero output size or a superview without area skips the layout.
    editor.startEdittingTextLineItem(item);
    const Rect laidOut = editor.view()->frame();
    editor.updateDisplaySize(makeSize(0, 720));
    EXPECT_EQ(editor.view()->frame(), laidOut);
    editor.updateDisplaySize(makeSize(1280, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(editor.view()->frame(), laidOut);
    editor.updateDisplaySize(makeSize(1280, 720));

    // An empty text has no range across: the stored place stays and nothing is not a number.
    item->setDPositionX(0.3);
    item->setDPositionY(0.6);
    item->oTextItem()->setStrContent("");
    editor.updateTextContent();
    box()->setLimitedRect(makeRect(8, 8, 0, 0));
    editor.textEditViewDidMove();
    EXPECT_DOUBLE_EQ(item->dPositionX(), 0.3);
    EXPECT_DOUBLE_EQ(item->dPositionY(), 0.6);

    // Stored ratios that are not numbers place the box in the middle without writing.
    item->oTextItem()->setStrContent("Hello");
    item->setDPositionX(std::numeric_limits<double>::quiet_NaN());
    editor.updateTextContent();
    EXPECT_DOUBLE_EQ(midX(box()->frame()), 400);
    EXPECT_TRUE(std::isnan(item->dPositionX()));

    editor.endEditting();
    EXPECT_TRUE(editor.view()->isHidden());
    EXPECT_EQ(editor.oTextLineItem(), nullptr);
    EXPECT_EQ(EditTextView::getIntegerizedOf(100.2), 101);
    EXPECT_EQ(EditTextView::getIntegerizedOf(-0.5), 0);
    EXPECT_EQ(EditTextView::getIntegerizedOf(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST_F(TextEditTest, BackgroundPictureAndTheYellowOutline)
{
    editor.startEdittingTextLineItem(item);
    QImage red(64, 36, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    editor.updateBackgroundImage(CIImage::imageWithQImage(red));
    EXPECT_EQ(editor.vBackgroundView()->imgDisplayImage().size(), QSize(64, 36));
    // The picture is drawn over the whole view.
    const QColor corner = pixelAt(*editor.view(), 2, 2);
    EXPECT_GT(corner.red(), 200);
    EXPECT_LT(corner.green(), 50);
    // The outline covers the box's outermost pixels, in yellow.
    const QColor edge = pixelAt(*box(), 0, 10);
    EXPECT_EQ(edge, QColor(255, 255, 0));
    EXPECT_EQ(pixelAt(*box(), int(box()->frame().size.width) - 1, 10), QColor(255, 255, 0));
    // A picture one pixel high clears it.
    QImage line(64, 1, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::blue);
    editor.updateBackgroundImage(CIImage::imageWithQImage(line));
    EXPECT_TRUE(editor.vBackgroundView()->imgDisplayImage().isNull());
}

TEST(TextEditScreenshot, TheBoxOverAGeneratedPhoto)
{
    QTemporaryDir temp;
    const QString photo = QDir(temp.path()).filePath("photo.png");
    ASSERT_TRUE(testmedia::runFfmpegCached(
        {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=1", "-frames:v", "1", "-update", "1", photo}));
    NormalDisplayView superview; // the dark preview area
    superview.setEnumContentType(0);
    superview.setClDisplayColor(Qt::black);
    superview.setFrame(makeRect(0, 0, 800, 600));
    TextEditViewController editor;
    superview.addSubview(editor.view());
    superview.show();
    editor.updateDisplaySize(makeSize(1280, 720));
    auto item = std::make_shared<TextLineItem>();
    item->oTextItem()->setTextAndStyle("Summer by the sea", "DejaVu Sans", 48, QColor(255, 240, 200));
    item->setDPositionX(0.5);
    item->setDPositionY(0.2);
    editor.startEdittingTextLineItem(item);
    editor.updateBackgroundImage(CIImage::imageWithContentsOfFile(photo));
    ASSERT_FALSE(editor.vBackgroundView()->imgDisplayImage().isNull());
    const QImage shot = superview.snapshot();
    EXPECT_EQ(shot.size(), QSize(800, 600));
    EXPECT_TRUE(testsupport::saveScreenshot(shot, "text-box-editor.png", temp.path()));
}
