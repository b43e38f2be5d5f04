/*
 * Checks how a photo becomes one output-sized frame: scaled to fill 160 x 90, moved and zoomed
 * between two key frame records, masked, and drawn from the picture that the render type picks.
 * The tests write small pictures of flat colours to a temporary folder, set records on the item
 * and hand it to a MotionRenderer. They then compare the scale, zoom and centre it reports, or
 * single pixels of the drawn frame, counted from the bottom-left corner.
 */
#include "FrameRenderFixtures.h"

#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "render/MotionRenderer.h"
#include "render/PictureCache.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

using namespace rendertest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 400 x 300 picture: left half red, right half blue, its top quarter green.
QImage quarters()
{
    // A new QImage has undefined pixels, so the two halves must cover all of it. Green goes last
    // because it paints over both. QPainter counts y downwards: y from 0 to 75 is the top edge,
    // which pixelAt finds at the high y values.
    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 200, 300, Qt::red);
    p.fillRect(200, 0, 200, 300, Qt::blue);
    p.fillRect(0, 0, 400, 75, Qt::green);
    return img;
}

// A wide 800 x 200 picture: red, blue and yellow columns (a quarter, a half, a quarter).
QImage columns()
{
    QImage img(800, 200, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 200, 200, Qt::red);
    p.fillRect(200, 0, 400, 200, Qt::blue);
    p.fillRect(600, 0, 200, 200, Qt::yellow);
    return img;
}

class MotionRendererTest : public ::testing::Test {
protected:
    // The same path serves as source and as small picture, so render types 0 and 1 show the same
    // image. Pass a name when one test needs several files, because an equal name means the same
    // file.
    std::shared_ptr<PhotoLineItemImage> photo(const QImage& image, const QString& name = QStringLiteral("p.png"))
    {
        const QString path = tree.writePicture(name, image);
        return PhotoLineItem::itemWithSourceImagePath(path, path);
    }
    static void setKeyFrames(PhotoLineItem& item, _MotionStatus_ start, _MotionStatus_ end)
    {
        item.oMotionStatusItem()->setSMotionStatusStart(start);
        item.oMotionStatusItem()->setSMotionStatusEnd(end);
    }
    // The display size is set here for every test that uses the helper; a renderer left at 0 x 0
    // gives a null picture.
    MotionRenderer renderer(const std::shared_ptr<PhotoLineItem>& item, int type = 0)
    {
        MotionRenderer r;
        r.setSzDisplaySize(makeSize(160, 90));
        r.setupWith(item, type);
        return r;
    }

    // GoogleTest builds a new fixture for each test, so the default name p.png never meets a file
    // of another test.
    TemplateTree tree;
};

TEST_F(MotionRendererTest, StillKeyFramesFillTheOutputCentredAtBothEnds)
{
    auto item = photo(quarters());
    setKeyFrames(*item, {0, 0, 1}, {0, 0, 1});
    MotionRenderer r = renderer(item);
    // The output is wider than the picture: it is scaled to the width and cut at top and bottom.
    EXPECT_DOUBLE_EQ(r.preResizeRatio() * r.szImageSize().width / 400, 0.4);
    for (double ratio : {0.0, 1.0}) {
        const CIImage shot = r.snapshotCIImageAtTime(ratio);
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.extent(), CIRect(0, 0, 160, 90));
        const QImage out = draw(shot);
        EXPECT_EQ(pixelAt(out, 40, 40), QColor(Qt::red)) << ratio;
        EXPECT_EQ(pixelAt(out, 120, 40), QColor(Qt::blue)) << ratio;
        // The picture's top quarter is 30 px at this scale, 15 of them cut off.
        EXPECT_EQ(pixelAt(out, 80, 85), QColor(Qt::green)) << ratio;
        // The scaled picture is 160 x 120 and its green band starts at 90. With 15 px cut off
        // below, the band starts at y = 75 in the output, between the two probes at 70 and 85.
        EXPECT_NE(pixelAt(out, 80, 70), QColor(Qt::green)) << ratio;
    }
}

TEST_F(MotionRendererTest, FillScaleFollowsTheProportions)
{
    struct Row {
        int iw, ih;
        double scale;
    };
    // Output 160 x 90: a wider picture is scaled to the height, a taller or 4:3 one to the width.
    const Row rows[] = {{800, 200, 90.0 / 200}, {400, 300, 160.0 / 400}, {100, 400, 160.0 / 100}, {320, 180, 0.5}};
    for (const Row& row : rows) {
        QImage img(row.iw, row.ih, QImage::Format_RGB32);
        img.fill(Qt::gray);
        MotionRenderer r = renderer(photo(img, QStringLiteral("f%1x%2.png").arg(row.iw).arg(row.ih)));
        // The decoded picture may already be smaller than the file, so preResizeRatio alone is not
        // the whole scale. Multiplying by the decoded width and dividing by the file's width gives
        // it: for 800 x 200 that is 90 / 200 = 0.45.
        EXPECT_DOUBLE_EQ(r.szImageSize().width * r.preResizeRatio() / row.iw, row.scale) << row.iw << "x" << row.ih;
    }
}

TEST_F(MotionRendererTest, WidePictureIsCutAtTheSides)
{
    MotionRenderer r = renderer(photo(columns()));
    // Of the 360 px, columns 100 to 260 are visible and blue spans 90 to 270, so even the probes
    // next to the edges must be blue.
    const QImage out = draw(r.snapshotCIImageAtTime(0.5));
    // Scaled to 360 x 90 and centred: only the blue middle half shows.
    for (int x : {1, 80, 158})
        EXPECT_EQ(pixelAt(out, x, 45), QColor(Qt::blue)) << x;
}

TEST_F(MotionRendererTest, CentreAndZoomRunInOppositeRecords)
{
    auto item = photo(columns());
    // Each record is x, y and zoom. The centre follows the records in order, x from -0.5 to 0.5,
    // while the zoom takes them crosswise: 1 / 0.5 = 2 at ratio 0 and 1 / 1 = 1 at ratio 1.
    setKeyFrames(*item, {-0.5, 0.2, 1}, {0.5, -0.2, 0.5});
    MotionRenderer r = renderer(item);
    // Zoom starts at 1 / the end record's zoom and ends at 1 / the start record's.
    EXPECT_DOUBLE_EQ(r.imageZoomForRatio(0), 2);
    EXPECT_DOUBLE_EQ(r.imageZoomForRatio(1), 1);
    EXPECT_DOUBLE_EQ(r.centerForRatio(0).x, -0.5);
    EXPECT_DOUBLE_EQ(r.centerForRatio(1).x, 0.5);
    EXPECT_DOUBLE_EQ(r.centerForRatio(0.5).y, 0);

    // Ratios outside 0..1 are clamped; one that is not a number counts as 0.
    const QImage atStart = draw(r.snapshotCIImageAtTime(0));
    const QImage atEnd = draw(r.snapshotCIImageAtTime(1));
    // The two ends must differ, or the clamping checks below would pass whichever end was drawn.
    EXPECT_NE(atStart, atEnd);
    EXPECT_EQ(draw(r.snapshotCIImageAtTime(-0.5)), atStart);
    EXPECT_EQ(draw(r.snapshotCIImageAtTime(kNaN)), atStart);
    EXPECT_EQ(draw(r.snapshotCIImageAtTime(1.7)), atEnd);
}

TEST_F(MotionRendererTest, ZoomOfZeroOrNonNumbersFromArchivesDrawAsNoMotion)
{
    auto item = photo(quarters());
    // Each bad number has its own check: the end record's NaN zoom is read at ratio 0, the start
    // record's zero at ratio 1, where 1 / 0 would be infinite. The NaN x and the infinite y must
    // both become 0.
    setKeyFrames(*item, {kNaN, 0, 0}, {0, std::numeric_limits<double>::infinity(), kNaN});
    MotionRenderer r = renderer(item);
    EXPECT_DOUBLE_EQ(r.imageZoomForRatio(0), 1);
    EXPECT_DOUBLE_EQ(r.imageZoomForRatio(1), 1);
    EXPECT_DOUBLE_EQ(r.centerForRatio(0).x, 0);
    EXPECT_DOUBLE_EQ(r.centerForRatio(1).y, 0);
    const QImage out = draw(r.snapshotCIImageAtTime(0.3));
    EXPECT_EQ(pixelAt(out, 40, 40), QColor(Qt::red));
}

TEST_F(MotionRendererTest, MaskLeavesOnlyItsAreaOpaque)
{
    auto item = photo(quarters());
    item->oMaskItem()->setDX(0.25);
    item->oMaskItem()->setDY(0.25);
    item->oMaskItem()->setDWidth(0.5);
    item->oMaskItem()->setDHeight(0.5);
    ASSERT_TRUE(item->isMasked());
    MotionRenderer r = renderer(item);
    const CIImage shot = r.snapshotCIImageAtTime(0);
    EXPECT_EQ(shot.extent(), CIRect(0, 0, 160, 90));
    const QImage out = draw(shot);
    // Inside: (40..120) x (22.5..67.5).
    EXPECT_EQ(pixelAt(out, 50, 30).alpha(), 255);
    EXPECT_EQ(pixelAt(out, 110, 60).alpha(), 255);
    // One point near the corner, then one on each side of the area: left, right, below and above.
    for (auto [x, y] : {std::pair{5, 5}, {30, 45}, {130, 45}, {80, 10}, {80, 80}})
        EXPECT_EQ(pixelAt(out, x, y).alpha(), 0) << x << "," << y;

    // A mask with numbers that are not numbers shows nothing, and does not fail.
    item->oMaskItem()->setDWidth(kNaN);
    // The mask was changed after the last set-up, so the item is handed over again before drawing.
    r.setupWith(item, 0);
    EXPECT_EQ(pixelAt(draw(r.snapshotCIImageAtTime(0)), 80, 45).alpha(), 0);
}

TEST_F(MotionRendererTest, RenderTypeChoosesThePicture)
{
    const QString source = tree.writeSolid(QStringLiteral("big.png"), 320, 240, Qt::red);
    const QString small = tree.writeSolid(QStringLiteral("small.png"), 160, 120, Qt::blue);
    // The two files differ in colour and have the same 4:3 shape, so the pixel in the middle tells
    // which one was drawn: red for the source (type 1), blue for the small one (type 0).
    auto item = PhotoLineItem::itemWithSourceImagePath(source, small);
    MotionRenderer r = renderer(item, 1);
    EXPECT_EQ(pixelAt(draw(r.snapshotCIImageAtTime(0)), 80, 45), QColor(Qt::red));
    r.setupWith(item, 0);
    EXPECT_EQ(pixelAt(draw(r.snapshotCIImageAtTime(0)), 80, 45), QColor(Qt::blue));
    // Another type keeps the picture it has.
    r.setupWith(item, 7);
    EXPECT_EQ(pixelAt(draw(r.snapshotCIImageAtTime(0)), 80, 45), QColor(Qt::blue));
}

TEST_F(MotionRendererTest, NothingWithoutSizeOrPicture)
{
    MotionRenderer r;
    r.setupWith(photo(quarters()), 0);
    EXPECT_TRUE(r.snapshotCIImageAtTime(0.5).isNull()); // display size 0 x 0

    // Both renderers below have a display size, so the null picture comes from the item: one is
    // text, the other names a file that does not exist.
    MotionRenderer text = renderer(PhotoLineItem::itemWithText(QStringLiteral("Hello")));
    EXPECT_TRUE(text.snapshotCIImageAtTime(0.5).isNull());
    MotionRenderer broken = renderer(
        PhotoLineItem::itemWithSourceImagePath(QStringLiteral("/nonexistent.png"), QStringLiteral("/nonexistent.png")));
    EXPECT_TRUE(broken.snapshotCIImageAtTime(0.5).isNull());
}

TEST_F(MotionRendererTest, FactoryTakesMotionTemplatesOnly)
{
    const QVariantMap motion{{QStringLiteral("QuartzType"), QStringLiteral("QuartzType_Motion")},
                             {QStringLiteral("QuartzName"), kMotion},
                             {QStringLiteral("RenderingWidth"), 320.0},
                             {QStringLiteral("RenderingHeight"), 180.0}};
    auto r = MotionRenderer::motionRenderWithInformation(tree.store(), motion);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->szDisplaySize(), makeSize(320, 180));

    // Each refused map differs from the accepted one in a single value, first the type and then
    // the name, so the refusal can only come from that value.
    QVariantMap subtitle = motion;
    subtitle.insert(QStringLiteral("QuartzType"), QStringLiteral("QuartzType_Subtitle"));
    EXPECT_FALSE(MotionRenderer::motionRenderWithInformation(tree.store(), subtitle));
    QVariantMap unknown = motion;
    unknown.insert(QStringLiteral("QuartzName"), QStringLiteral("Nope.qtz"));
    EXPECT_FALSE(MotionRenderer::motionRenderWithInformation(tree.store(), unknown));
}

TEST_F(MotionRendererTest, PhotoIsDecodedOncePerEntryNotPerFrame)
{
    auto item = photo(quarters(), QStringLiteral("once.png"));
    // The shared cache serves the whole process and other tests add to its count, so only the
    // difference from here on means anything.
    const int before = PictureCache::shared().misses();
    MotionRenderer r = renderer(item);
    for (int i = 0; i < 5; ++i)
        r.snapshotCIImageAtTime(i / 4.0);
    MotionRenderer again = renderer(item);
    EXPECT_EQ(PictureCache::shared().misses() - before, 1);
    // A new look of the photo is another picture.
    item->oFilterItem()->setDBrightness(0.3);
    r.setupWith(item, 0);
    EXPECT_EQ(PictureCache::shared().misses() - before, 2);
}

} // namespace
