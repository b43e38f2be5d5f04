/*
 * Checks the CommonFunction helpers for hashing, geometry, time strings, threads and pictures by
 * calling them with fixed input and comparing with worked results. Results that involve scaling or
 * pi are compared within a tolerance, most others exactly. Pictures are judged by their size and a
 * few telling pixels. The tests share no state, so their order does not matter.
 */
#include "model/CommonFunction.h"

#include "support/TestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

TEST(CommonFunctionTest, ShaStringIsTheLowerCaseSha256OfTheUtf8Bytes)
{
    // The last input is one character but two bytes in UTF-8; hashing it as Latin-1 would take one
    // byte and give another digest.
    const std::pair<QString, const char*> cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {QString::fromUtf8("\xc3\xa9"), "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c"},
    };
    for (const auto& [input, digest] : cases)
        EXPECT_EQ(CommonFunction::shaString(input), QString(digest)) << input.toStdString();
}

TEST(CommonFunctionTest, ScaleRectFitsAndCentres)
{
    struct Case {
        Rect rect, frame, expected;
    };
    // In the first case the smaller ratio wins: 100/200 = 0.5 gives 100 x 50, and y becomes 10 +
    // (100 - 50) / 2 = 35.
    const Case cases[] = {
        {makeRect(0, 0, 200, 100), makeRect(10, 10, 100, 100), makeRect(10, 35, 100, 50)},
        {makeRect(0, 0, 50, 100), makeRect(0, 0, 100, 100), makeRect(25, 0, 50, 100)},
        // A small rectangle is enlarged to fit.
        {makeRect(5, 5, 10, 20), makeRect(0, 0, 100, 100), makeRect(25, 0, 50, 100)},
        // Empty: the scale falls back to 0.01 and the result is a zero size in the frame's centre.
        {makeRect(0, 0, 0, 0), makeRect(10, 10, 100, 100), makeRect(60, 60, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(rectsClose(CommonFunction::scaleRect(c.rect, c.frame), c.expected, 1e-4));

    // Here the larger ratio wins, so the frame is covered: max(0.5, 1) = 1 keeps 200 x 100, and x
    // becomes (100 - 200) / 2 = -50.
    EXPECT_TRUE(rectsClose(CommonFunction::scaleRectFull(makeRect(0, 0, 200, 100), makeRect(0, 0, 100, 100)),
                           makeRect(-50, 0, 200, 100), 1e-4));
}

TEST(CommonFunctionTest, TimeStrings)
{
    // 3725.9 s is 1 h, 2 min and 5.9 s; the fraction is cut, not rounded.
    EXPECT_EQ(CommonFunction::timeStrFromSecond(3725.9f), "01:02:05");
    EXPECT_EQ(CommonFunction::timeStrFromSecond(-4), "00:00:00");
    // Minutes run on past 59 in the short form: 3725 = 62 * 60 + 5.
    EXPECT_EQ(CommonFunction::shortTimeStrFromSecond(3725), "62:05");
}

TEST(CommonFunctionTest, SmallGeometryHelpers)
{
    EXPECT_EQ(CommonFunction::rectForCenter(makePoint(10, 10), makeSize(4, 6)), makeRect(8, 7, 4, 6));
    // The corners may come in any order: the smaller x and y give the origin, the differences 4
    // and 3 the size.
    EXPECT_EQ(CommonFunction::rectForPoint(makePoint(5, 1), makePoint(1, 4)), makeRect(1, 1, 4, 3));
    EXPECT_EQ(CommonFunction::centerForRect(makeRect(0, 0, 4, 2)), makePoint(2, 1));
    // Angles count from 0 upwards, so straight down is 3/2 pi and not the -pi/2 of atan2.
    EXPECT_NEAR(CommonFunction::angleForPoint(makePoint(0, -1)), 1.5 * std::numbers::pi, 1e-12);
    EXPECT_TRUE(pointsClose(CommonFunction::pointForLength(2, std::numbers::pi / 2), makePoint(0, 2), 1e-12));
    EXPECT_EQ(CommonFunction::minOfOne(3, -1, 2, 0), -1);
    EXPECT_EQ(CommonFunction::maxOfOne(3, -1, 2, 7), 7);
    // Only the part along the line through the first two points counts: 4 - 1 = 3, and the 9
    // across it is ignored.
    EXPECT_DOUBLE_EQ(CommonFunction::lengthForFixed(makePoint(0, 0), makePoint(1, 0), makePoint(4, 9)), 3);
}

TEST(CommonFunctionTest, ObjectRunsTheOperationOnAnotherThread)
{
    std::atomic<bool> ran{false};
    std::atomic<bool> otherThread{false};
    const auto caller = std::this_thread::get_id();
    CommonFunction::object([&] {
        // Set before ran, because the waiting test reads otherThread as soon as ran is true.
        otherThread = std::this_thread::get_id() != caller;
        ran = true;
    });
    EXPECT_TRUE(testsupport::waitFor([&] { return ran.load(); }));
    EXPECT_TRUE(otherThread.load());
}

TEST(CommonFunctionTest, PictureHelpersKeepSizesAndCoverage)
{
    QImage red(10, 5, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // 25 x 12 is no multiple of 10 x 5, so the last pixel lies in a tile that is cut off.
    const QImage tiled = CommonFunction::getNoScaledImage(red, makeSize(25, 12));
    ASSERT_EQ(tiled.size(), QSize(25, 12));
    EXPECT_EQ(tiled.pixelColor(24, 11), QColor(Qt::red));

    const QImage rotated = CommonFunction::rotateImage(red, makeSize(20, 20), 90);
    EXPECT_EQ(rotated.size(), QSize(20, 20));
    EXPECT_EQ(rotated.pixelColor(10, 6), QColor(Qt::red)); // the 10 x 5 picture now stands upright
    EXPECT_EQ(rotated.pixelColor(4, 10).alpha(), 0);
    EXPECT_EQ(rotated.pixelColor(1, 10).alpha(), 0);

    QImage canvas(100, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        p.translate(0, 100);
        p.scale(1, -1); // y up, as the views draw
        CommonFunction::drawImage(p, red, makeRect(0, 0, 100, 100));
    }
    EXPECT_EQ(canvas.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(50, 10), QColor(Qt::black)); // letterboxed: 100 x 50 in the middle
}
