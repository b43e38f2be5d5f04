/*
 * Checks the geometry of CIImage without drawing anything: the extent each operation reports, how
 * null pictures spread through operations, and when two handles are equal. Operations return a new
 * picture and leave the one they are called on unchanged, so a test can derive many results from a
 * single source. Extents are y-up rectangles in doubles and may have fractional or negative
 * origins, or be infinite.
 */
#include "picture/CIImage.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// Compares with a tolerance because extents come out of floating-point maps. Rotations pass a
// wider one, since their sines and cosines are not exact.
void expectRect(const CIRect& r, double x, double y, double w, double h, double tol = 1e-9)
{
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

TEST(CIImageGeometry, ExtentsAfterOperations)
{
    const CIImage img = CIImage::imageWithQImage(solid(800, 600, Qt::red));
    expectRect(img.extent(), 0, 0, 800, 600);
    expectRect(img.imageByTranslating(10.5, -3).extent(), 10.5, -3, 800, 600);
    expectRect(img.imageByScaling(0.5, 2).extent(), 0, 0, 400, 1200);
    // Mirroring maps x 0 to 800 onto -800 to 0. The extent moves its origin and keeps a positive
    // width.
    expectRect(img.imageByScaling(-1, 1).extent(), -800, 0, 800, 600);
    // Crop is an intersection that keeps the position.
    expectRect(img.imageByCroppingToRect({100, 50, 1000, 100.25}).extent(), 100, 50, 700, 100.25);
    // A crop that misses the picture gives the all-zero rect, not an empty one at x = 900.
    expectRect(img.imageByCroppingToRect({900, 0, 10, 10}).extent(), 0, 0, 0, 0);
    // A chain: translated then cropped keeps the fractional origin.
    expectRect(img.imageByTranslating(-0.5, 0.25).imageByCroppingToRect({0, 0, 400, 400}).extent(), 0, 0.25, 400,
               399.75);
    // Holds only a translation, so the extent moves by (5, 7) and keeps its size.
    QTransform shear;
    shear.translate(5, 7);
    expectRect(img.imageByApplyingTransform(shear).extent(), 5, 7, 800, 600);
}

TEST(CIImageGeometry, RotationGivesBoundingBox)
{
    const CIImage img = CIImage::imageWithQImage(solid(1000, 500, Qt::red));
    // A counter-clockwise turn takes (x, y) to (-y, x), so the height of 500 becomes the x range
    // -500 to 0.
    expectRect(img.imageByRotating(std::numbers::pi / 2).extent(), -500, 0, 500, 1000, 1e-6);
    const CIRect r45 = img.imageByRotating(std::numbers::pi / 4).extent();
    const double s = std::sqrt(0.5);
    // With s = 0.7071 the corners land at (0, 0), (1000s, 1000s), (-500s, 500s) and (500s, 1500s).
    // The box therefore starts at x = -500s and measures 1500s, about 1060.7, each way.
    expectRect(r45, -500 * s, 0, 1500 * s, 1500 * s, 1e-6);
    // The picture functions' quarter turn in single precision, about the centre then moved to (0, 0).
    const CIImage cropped = img.imageByCroppingToRect({0, 0, 1000, 499});
    const CIImage centred = cropped.imageByTranslating(-500, -249.5);
    // The angle is slightly off a true quarter turn, so the box grows by a tiny amount over 1000
    // pixels. The size checks below therefore allow 0.01.
    const CIImage turned = centred.imageByRotating(float(0.5 * 3.1415926));
    // The offset is read from the turned extent itself, so the origin comes to 0 whatever the
    // angle's error, and its check can stay strict.
    const CIImage placed = turned.imageByTranslating(-turned.extent().x, -turned.extent().y);
    EXPECT_NEAR(placed.extent().width, 499, 0.01);
    EXPECT_NEAR(placed.extent().height, 1000, 0.01);
    EXPECT_NEAR(placed.extent().x, 0, 1e-9);
}

TEST(CIImageGeometry, ColourIsInfiniteAndCropsToFinite)
{
    const CIImage c = CIImage::imageWithColor({1, 0, 0, 1});
    EXPECT_TRUE(c.extent().isInfinite());
    // Moving or scaling an infinite extent must leave it recognisably infinite, not turn it into
    // some huge finite rect.
    EXPECT_TRUE(c.imageByTranslating(5, 5).extent().isInfinite());
    EXPECT_TRUE(c.imageByScaling(2, 3).extent().isInfinite());
    expectRect(c.imageByCroppingToRect({-1.5, 2, 10, 20}).extent(), -1.5, 2, 10, 20);
    const CIImage small = CIImage::imageWithQImage(solid(10, 10, Qt::blue)).imageByTranslating(100, 100);
    EXPECT_TRUE(small.imageByCompositingOverImage(c).extent().isInfinite());
    // The intersection with an infinite background is the small picture's own extent, whereas the
    // union above is infinite.
    expectRect(small.imageByCompositingInImage(c).extent(), 100, 100, 10, 10);
}

TEST(CIImageGeometry, NullPropagatesThroughEveryOperation)
{
    const CIImage none;
    const CIImage some = CIImage::imageWithQImage(solid(4, 4, Qt::red));
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(bool(none));
    EXPECT_TRUE(bool(some));
    expectRect(none.extent(), 0, 0, 0, 0);
    // Compositing is listed with the null picture on either side, since one missing operand is
    // enough to make the result null. A null QImage gives a null picture too.
    const CIImage results[] = {
        none.imageByCroppingToRect({0, 0, 1, 1}),
        none.imageByTranslating(1, 1),
        none.imageByScaling(2, 2),
        none.imageByRotating(1),
        none.imageByApplyingTransform(QTransform()),
        none.imageByApplyingColorControls(0, 0, 1),
        none.imageBySharpeningLuminance(1),
        none.imageByCompositingOverImage(some),
        some.imageByCompositingOverImage(none),
        none.imageByCompositingInImage(some),
        some.imageByCompositingInImage(none),
        CIImage::imageWithQImage(QImage()),
    };
    for (const CIImage& r : results)
        EXPECT_TRUE(r.isNull());
}

TEST(CIImageGeometry, HandlesShareTheSamePicture)
{
    const CIImage a = CIImage::imageWithQImage(solid(4, 4, Qt::red));
    const CIImage b = a;
    EXPECT_TRUE(a == b);
    // Equality means the same underlying picture, not the same pixels: a move by nothing already
    // makes a new one, and so does a second bitmap of the same colour.
    EXPECT_FALSE(a == a.imageByTranslating(0, 0));
    EXPECT_FALSE(a == CIImage::imageWithQImage(solid(4, 4, Qt::red)));
}

} // namespace
