/*
 * Pins down the arithmetic of rectangles given as x, y, width and height from a bottom-left
 * origin. It also covers the conversion to and from Qt's top-left coordinates, which needs the
 * parent's height, and the text forms of points, sizes and rectangles.
 */
#include "foundation/Geometry.h"

#include <gtest/gtest.h>

TEST(Geometry, RectOperationsFollowBottomLeftEdges)
{
    const Rect a = makeRect(0, 0, 10, 10);
    const Rect b = makeRect(5, 5, 10, 10);
    const Rect far = makeRect(20, 20, 5, 5);

    EXPECT_EQ(intersectionRect(a, b), makeRect(5, 5, 5, 5));
    // Rectangles that do not meet give the zero rectangle rather than one with a negative size.
    EXPECT_EQ(intersectionRect(a, far), zeroRect());
    EXPECT_EQ(unionRect(a, b), makeRect(0, 0, 15, 15));
    EXPECT_EQ(unionRect(zeroRect(), b), b); // an empty rectangle does not stretch the union
    EXPECT_TRUE(intersectsRect(a, b));
    // Touching edges do not overlap.
    EXPECT_FALSE(intersectsRect(a, makeRect(10, 0, 5, 5)));
    EXPECT_EQ(insetRect(a, 2, 3), makeRect(2, 3, 6, 4));
    // A negative inset grows the rectangle on all sides: 0 - 1 = -1 and 10 + 2 = 12.
    EXPECT_EQ(insetRect(a, -1, -1), makeRect(-1, -1, 12, 12));
    EXPECT_EQ(offsetRect(a, 3, -2), makeRect(3, -2, 10, 10));
    EXPECT_DOUBLE_EQ(midX(b), 10);
    EXPECT_DOUBLE_EQ(maxY(b), 15);
    EXPECT_TRUE(containsRect(a, makeRect(1, 1, 2, 2)));
    EXPECT_FALSE(containsRect(a, b));
}

TEST(Geometry, PointInRectIsHalfOpen)
{
    const Rect r = makeRect(10, 20, 30, 40);
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},  {{39.9, 59.9}, true}, {{40, 30}, false},
        {{20, 60}, false}, {{9.9, 30}, false},   {{20, 19.9}, false},
    };
    // The left and bottom edges count as inside, the right and top ones do not: x runs from 10 up
    // to but not including 40, y from 20 up to 60. Adjoining rectangles therefore never both claim
    // a point.
    for (const auto& c : cases)
        EXPECT_EQ(pointInRect(c.p, r), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(pointInRect({0, 0}, zeroRect()));
}

TEST(Geometry, QtConversionFlipsAgainstParentHeight)
{
    // A 20-high rectangle 10 above the bottom of a 100-high parent sits 70 below its top.
    const Rect r = makeRect(5, 10, 30, 20);
    const QRectF q = toQRectF(r, 100);
    EXPECT_EQ(q, QRectF(5, 70, 30, 20));
    EXPECT_EQ(fromQRectF(q, 100), r);
    // A point has no height to take off, so y = 0 becomes 50 - 0 = 50.
    EXPECT_EQ(toQPointF({3, 0}, 50), QPointF(3, 50));
    EXPECT_EQ(fromQPointF(QPointF(3, 50), 50), makePoint(3, 0));
}

TEST(Geometry, StringFormsRoundTripAndReadLeniently)
{
    const Rect r = makeRect(1.5, -2, 640, 480);
    EXPECT_EQ(stringFromRect(r), QStringLiteral("{{1.5, -2}, {640, 480}}"));
    EXPECT_EQ(rectFromString(stringFromRect(r)), r);
    EXPECT_EQ(stringFromSize({720, 576}), QStringLiteral("{720, 576}"));
    EXPECT_EQ(sizeFromString(QStringLiteral("{720,576}")), makeSize(720, 576));
    EXPECT_EQ(pointFromString(QStringLiteral("{0.25, 1e2}")), makePoint(0.25, 100));
    // Garbage and missing numbers read as 0.
    EXPECT_EQ(rectFromString(QStringLiteral("nonsense")), zeroRect());
    // Numbers fill the fields in order, so 1 and 2 become the origin and the size stays 0.
    EXPECT_EQ(rectFromString(QStringLiteral("{{1, 2}")), makeRect(1, 2, 0, 0));
}
