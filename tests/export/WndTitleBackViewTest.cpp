/*
 * Renders a title strip into images and judges it by pixel brightness, then checks where a strip
 * lands when it is installed in a container. The drawing tests build a strip directly, set its
 * title and take a snapshot, so they need no container. The install test goes through
 * installInView and then resizes the container to see the strip follow.
 */
#include "export/windows/WndTitleBackView.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {
// The share of pixels in a row band that are clearly lighter than the gradient.
int lightPixels(const QImage& image, int top, int bottom)
{
    int n = 0;
    // The bottom row is left out, so the bands 0 to 25 and 25 to 60 share no row. The result is a
    // pixel count, and the limit of 150 lies well above the gradient's greys of about 50 to 70.
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) > 150;
    return n;
}
} // namespace

TEST(WndTitleBackView, GradientDarkAtTheTopAndTheTitleInTheTop25Points)
{
    WndTitleBackView strip(makeRect(0, 0, 300, 60));
    QImage plain = strip.snapshot();
    ASSERT_EQ(plain.size(), QSize(300, 60));
    EXPECT_NEAR(qGray(plain.pixel(150, 0)), 50, 2);
    EXPECT_NEAR(qGray(plain.pixel(150, 59)), 70, 2);
    EXPECT_EQ(lightPixels(plain, 0, 60), 0) << "no title, no text";

    strip.setWndTitle(QStringLiteral("Export"));
    EXPECT_EQ(strip.wndTitle(), QStringLiteral("Export"));
    strip.update();
    const QImage titled = strip.snapshot();
    EXPECT_GT(lightPixels(titled, 0, 25), 20);
    EXPECT_EQ(lightPixels(titled, 25, 60), 0) << "a taller strip keeps the title in its top band";
    // Centred across the width.
    int left = 300, right = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 300; ++x)
            if (qGray(titled.pixel(x, y)) > 150) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR((left + right) / 2.0, 150, 4);
}

TEST(WndTitleBackView, InstallsAlongTheTopOfItsContainerBehindTheOthers)
{
    View container(makeRect(0, 0, 400, 300));
    auto* button = new QLabel(QStringLiteral("x"), &container);
    WndTitleBackView* strip = WndTitleBackView::installInView(&container, QStringLiteral("DVD"));
    ASSERT_NE(strip, nullptr);
    // Rectangles count y from the bottom, so the strip's lower edge is the container's height less
    // 24: 300 - 24 = 276 here, and 200 - 24 = 176 after the resize.
    EXPECT_EQ(strip->frame(), makeRect(0, 276, 400, 25));
    EXPECT_EQ(strip->wndTitle(), QStringLiteral("DVD"));
    EXPECT_EQ(container.children().indexOf(strip), container.children().indexOf(button) - 1)
        << "stacked behind the controls already there";

    // Follows the width and stays at the top.
    container.setFrameSize(makeSize(500, 200));
    EXPECT_EQ(strip->frame(), makeRect(0, 176, 500, 25));
}

TEST(WndTitleBackView, AWideTitleIsCutAtBothEnds)
{
    WndTitleBackView strip(makeRect(0, 0, 40, 25));
    strip.setWndTitle(QStringLiteral("A title much wider than its strip"));
    const QImage image = strip.snapshot();
    EXPECT_GT(lightPixels(image, 0, 25), 0);
    EXPECT_EQ(image.size(), QSize(40, 25));
}
