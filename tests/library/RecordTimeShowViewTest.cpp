#include "library/record/TimeShowView.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(RecordTimeShowViewTest, ShowsHoursMinutesSecondsAndTruncatedHundredths)
{
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {
        {0.0f, "00:00:00.00"},
        {-3.0f, "00:00:00.00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00:00.00"},
        {3725.5f, "01:02:05.50"},
        {36000.0f, "10:00:00.00"},
        {360000.0f, "00:00:00.00"}, // the tens of hours wrap at 10
        {1.15f, "00:00:01.14"},     // held just below 1.15: truncated, never rounded
        {59.99f, "00:00:59.99"},
        {std::numeric_limits<float>::infinity(), "00:00:00.00"},
    };
    TimeShowView view(makeRect(0, 0, 178, 38));
    for (const auto& c : cases) {
        view.setShowTime(c.seconds);
        EXPECT_EQ(view.timeText().toStdString(), c.shown) << c.seconds;
    }
    // A time past the integers' range still shows digits.
    view.setShowTime(3.0e38f);
    EXPECT_EQ(view.timeText().size(), 11);
    EXPECT_EQ(view.digitForPointNum(8), 0);
    EXPECT_EQ(view.digitForPointNum(-1), 0);
}

TEST(RecordTimeShowViewTest, DrawsEachDigitPictureFromTheFirstDigitsCorner)
{
    TimeShowView view(makeRect(0, 0, 178, 38));
    view.setBackImage(QImage()); // nothing behind the digits
    view.setShowTime(8.0f);      // 00:00:08.00
    const QImage shot = view.snapshot();
    ASSERT_FALSE(shot.isNull());
    // The first digit's cell starts at (24, 9) from the bottom-left: nothing is drawn left of it.
    const Size digit = view.digitalSize();
    ASSERT_GT(digit.width, 0);
    const QRgb ground = shot.pixel(0, 0);
    auto inked = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (shot.pixel(x, y) != ground)
                    return true;
        return false;
    };
    EXPECT_FALSE(inked(0, 24));
    EXPECT_TRUE(inked(24, 24 + static_cast<int>(digit.width)));
    // The picture of "8" differs from the picture of "0" drawn before it.
    EXPECT_NE(view.getImageForPointNum(5), view.getImageForPointNum(4));
}

} // namespace
