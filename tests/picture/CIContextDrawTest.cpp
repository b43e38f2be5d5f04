/*
 * Draws small pictures of known colours through CIContext and compares the resulting pixels with
 * values worked out by hand. Picture coordinates run y-up while a QImage stores its top row first,
 * so probe lists are read through pixelUp, and direct pixel() calls count rows from the top. Tests
 * of placement use render, which returns a new bitmap; tests of blending, clipping and formats
 * prepare a destination themselves and pass it to drawImage. The last two tests guard quality and
 * consistency: a strong shrink must average its source, and drawing in bands must not change a
 * pixel.
 */
#include "PictureTestUtil.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <numbers>

using namespace picturetest;

namespace {

const QRgb red = qRgb(255, 0, 0);
const QRgb blue = qRgb(0, 0, 255);
// Zero in all four channels, which is what a probe outside the picture has to find in a rendered
// bitmap.
const QRgb clear = 0;

// 20 x 10: left half red, right half blue; its top row (in the bitmap) is also the picture's top.
QImage halves(int w = 20, int h = 10)
{
    QImage img = solid(w, h, Qt::red);
    // The temporary painter dies at the end of this statement, so painting has finished before the
    // image is returned. For an odd width the blue part takes the extra column: w = 5 gives 2 red
    // and 3 blue.
    QPainter(&img).fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return img;
}

struct Probe {
    int x, y; // y-up
    QRgb expected;
};

// Uses EXPECT rather than ASSERT, so one wrong probe does not hide the others. The coordinates are
// streamed before std::hex and print in decimal; the two colours after it print in hex.
void expectProbes(const QImage& img, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) {
        EXPECT_TRUE(near(pixelUp(img, p.x, p.y), p.expected)) << "at (" << p.x << ", " << p.y << "): " << std::hex
                                                              << pixelUp(img, p.x, p.y) << " expected " << p.expected;
    }
}

TEST(CIContextDraw, BitmapTopStaysOnTop)
{
    QImage img = solid(4, 6, Qt::blue);
    QPainter(&img).fillRect(0, 0, 4, 3, Qt::red); // upper half in the bitmap
    const QImage out = render(CIImage::imageWithQImage(img), {0, 0, 4, 6});
    ASSERT_EQ(out.size(), QSize(4, 6));
    // Picture row 5 is bitmap row 0 of the 6 rows, hence red; picture row 0 is the bitmap's last
    // row, hence blue.
    expectProbes(out, {{1, 5, red}, {1, 0, blue}});
    EXPECT_EQ(out.pixel(0, 0), red); // the output is a normal top-first bitmap again
}

TEST(CIContextDraw, GeometryProbes)
{
    const CIImage base = CIImage::imageWithQImage(halves());
    {
        SCOPED_TRACE("translate");
        const QImage out = render(base.imageByTranslating(10, 20), {0, 0, 40, 40});
        // The moved picture covers x 10 to 30 and y 20 to 30, with the colours meeting at x = 20.
        // The last two probes lie just past its right and upper edges.
        expectProbes(out, {{11, 21, red}, {25, 29, blue}, {5, 5, clear}, {31, 25, clear}, {15, 31, clear}});
    }
    {
        SCOPED_TRACE("scale");
        const QImage out = render(base.imageByScaling(2, 3), {0, 0, 40, 30});
        // The colour border moves from x = 10 to x = 20, so the probes at 18 and 22 stand close on
        // either side of it without touching the blended columns.
        expectProbes(out, {{5, 15, red}, {35, 28, blue}, {18, 1, red}, {22, 1, blue}});
    }
    {
        SCOPED_TRACE("rotate a quarter turn counter-clockwise");
        // The turn is about the origin, so the 20 x 10 picture ends up at x -10 to 0 and y 0 to
        // 20. Rendering its own extent brings that area back into the bitmap, and the probes count
        // from its lower left corner.
        const CIImage turned = base.imageByRotating(std::numbers::pi / 2);
        // (x, y) -> (-y, x): the red left half goes to the bottom.
        const QImage out = render(turned, turned.extent());
        ASSERT_EQ(out.size(), QSize(10, 20));
        expectProbes(out, {{5, 3, red}, {5, 16, blue}});
    }
    {
        SCOPED_TRACE("crop keeps position");
        const QImage out = render(base.imageByCroppingToRect({8, 2, 4, 6}), {0, 0, 20, 10});
        // The crop keeps x 8 to 12 and y 2 to 8, upper bounds excluded: column 12 and row 8 are
        // already clear. The colours still meet at x = 10, which shows that the content did not
        // move to the crop's origin.
        expectProbes(out, {{9, 4, red}, {10, 4, blue}, {7, 4, clear}, {12, 4, clear}, {9, 1, clear}, {9, 8, clear}});
    }
    {
        SCOPED_TRACE("rotated crop is masked per pixel");
        const CIImage c = CIImage::imageWithColor({1, 0, 0, 1}).imageByCroppingToRect({0, 0, 10, 10});
        const CIImage diamond = c.imageByRotating(std::numbers::pi / 4);
        // The diamond's corners are (0, 0), (7.07, 7.07), (0, 14.14) and (-7.07, 7.07), and bitmap
        // column 8 is picture x = 0. The two clear probes lie inside the bounding box but outside
        // the diamond, so filling the box would fail here.
        const QImage out = render(diamond, {-8, 0, 16, 15});
        expectProbes(out, {{8, 7, red}, {1, 1, clear}, {14, 1, clear}});
    }
    {
        SCOPED_TRACE("y-up transform");
        QTransform t;
        t.translate(0, 10);
        // A positive y offset moves the picture up: it now fills rows 10 to 19 and leaves the
        // lower ten clear.
        const QImage out = render(base.imageByApplyingTransform(t), {0, 0, 20, 20});
        expectProbes(out, {{2, 15, red}, {2, 5, clear}});
    }
}

TEST(CIContextDraw, FromRectMapsIntoInRect)
{
    // The right half of the picture, stretched over a 10 x 10 area at (5, 5) of the destination.
    QImage dst = solid(20, 20, Qt::green);
    // The destination rect comes first, the source rect second. Both are 10 x 10, so picture x =
    // 10 lands on column 5. The red column x = 9 would land on column 4, which must stay green
    // because drawing is clipped to the destination rect.
    CIContext().drawImage(CIImage::imageWithQImage(halves()), dst, {5, 5, 10, 10}, {10, 0, 10, 10});
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
            ASSERT_EQ(pixelUp(dst, x, y), inside ? blue : qRgb(0, 255, 0)) << x << "," << y;
        }
    }
}

TEST(CIContextDraw, DrawsSourceOverTheDestination)
{
    QImage dst = solid(4, 4, Qt::blue);
    const CIImage halfRed = CIImage::imageWithColor({1, 0, 0, 0.5f});
    CIContext().drawImage(halfRed, dst, {0, 0, 4, 4}, {0, 0, 4, 4});
    // Half of full red is 127.5, rounded to 128, and the remaining half of the blue is 127. A draw
    // that replaced the destination would leave no blue at all.
    EXPECT_TRUE(near(dst.pixel(1, 1), qRgb(128, 0, 127)));
}

TEST(CIContextDraw, OtherDestinationFormats)
{
    QImage rgb32(8, 8, QImage::Format_RGB32);
    rgb32.fill(Qt::black);
    CIContext().drawImage(CIImage::imageWithColor({0, 1, 0, 1}), rgb32, {0, 0, 4, 8}, {0, 0, 4, 8});
    EXPECT_EQ(rgb32.format(), QImage::Format_RGB32);
    EXPECT_EQ(rgb32.pixel(1, 1), qRgb(0, 255, 0));
    // Column 6 lies outside the 4-wide destination rect and keeps the black fill.
    EXPECT_EQ(rgb32.pixel(6, 1), qRgb(0, 0, 0));

    QImage rgb888(8, 8, QImage::Format_RGB888);
    rgb888.fill(Qt::black);
    CIContext().drawImage(CIImage::imageWithColor({0, 0, 1, 1}), rgb888, {0, 0, 8, 8}, {0, 0, 8, 8});
    EXPECT_EQ(rgb888.pixel(3, 3), qRgb(0, 0, 255));
}

TEST(CIContextDraw, NothingToDraw)
{
    QImage dst = solid(4, 4, Qt::green);
    const QImage before = dst;
    const CIContext ctx;
    // Four draws that must leave the destination alone: a null picture, a destination rect of zero
    // width, an infinite source rect, which gives no usable scale, and a destination rect wholly
    // outside the 4 x 4 bitmap.
    ctx.drawImage(CIImage(), dst, {0, 0, 4, 4}, {0, 0, 4, 4});
    ctx.drawImage(CIImage::imageWithColor({1, 0, 0, 1}), dst, {0, 0, 0, 4}, {0, 0, 4, 4});
    ctx.drawImage(CIImage::imageWithColor({1, 0, 0, 1}), dst, {0, 0, 4, 4}, CIRect::infinite());
    ctx.drawImage(CIImage::imageWithColor({1, 0, 0, 1}), dst, {10, 10, 4, 4}, {0, 0, 4, 4});
    EXPECT_EQ(dst, before);
    EXPECT_TRUE(ctx.createQImage(CIImage()).isNull());
    EXPECT_TRUE(ctx.createQImage(CIImage::imageWithColor({1, 0, 0, 1})).isNull()); // infinite extent
    // An explicit rect makes the infinite colour drawable, at a negative origin too. Pixel (4, 1)
    // is the last one of the 5 x 2 result.
    const QImage part = ctx.createQImage(CIImage::imageWithColor({1, 0, 0, 1}), {-3, 7, 5, 2});
    EXPECT_EQ(part.size(), QSize(5, 2));
    EXPECT_EQ(part.pixel(4, 1), red);
}

TEST(CIContextDraw, StrongDownscaleAveragesInsteadOfAliasing)
{
    // A one-pixel checkerboard drawn at a quarter of its size must come out as even grey.
    QImage board(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const CIImage small = CIImage::imageWithQImage(board).imageByScaling(0.25, 0.25);
    const QImage out = render(small, {0, 0, 64, 64});
    // The steps 7 and 5 are odd, so the samples fall on even and odd rows and columns alike. Each
    // output pixel stands for 4 x 4 source pixels, 8 white and 8 black, with a mean of 127.5.
    for (int y = 2; y < 62; y += 7) {
        for (int x = 2; x < 62; x += 5)
            ASSERT_NEAR(qRed(out.pixel(x, y)), 128, 4) << x << "," << y;
    }
}

TEST(CIContextDraw, BandsDrawTheSamePixels)
{
    QImage src(300, 200, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            src.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
    // Scaled to 510 x 340 and moved by a fraction, the photo still covers the whole 400 x 300
    // frame. Sharpening depends on neighbouring pixels, so a band that ignored the rows beyond its
    // own edge would show a seam.
    const CIImage chain = CIImage::imageWithQImage(src)
                              .imageByScaling(1.7, 1.7)
                              .imageByTranslating(-13.3, -7.9)
                              .imageByCompositingOverImage(CIImage::imageWithColor({0, 0, 0, 1}))
                              .imageByCroppingToRect({0, 0, 400, 300})
                              .imageByApplyingColorControls(0.5, 0.1, 1.3)
                              .imageBySharpeningLuminance(0.4);
    QImage one = solid(400, 300, Qt::black), banded = solid(400, 300, Qt::black);
    CIContext().drawImage(chain, one, {0, 0, 400, 300}, {0, 0, 400, 300});
    CIContext(CIContext::Options{4}).drawImage(chain, banded, {0, 0, 400, 300}, {0, 0, 400, 300});
    // The comparison is exact, because the band option may change how the work is split but not a
    // single rounding.
    EXPECT_EQ(one, banded);
}

} // namespace
