// The preview surface: black without a picture, the picture stretched over it the right way up.
#include "render/PlayShowView.h"

#include "picture/CIColor.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage shown(PlayShowView& view)
{
    view.resize(80, 60);
    return view.grab().toImage();
}

TEST(PlayShowView, BlackWithoutPicture)
{
    PlayShowView view;
    const QImage image = shown(view);
    EXPECT_EQ(image.pixelColor(40, 30), QColor(Qt::black));
}

TEST(PlayShowView, PictureIsStretchedOverTheBoundsTopUp)
{
    // 16 x 9: red over the top half, blue under it (bottom-left origin).
    const CIImage blue = CIImage::imageWithColor(CIColor(0, 0, 1)).imageByCroppingToRect(CIRect(0, 0, 16, 4.5));
    const CIImage red = CIImage::imageWithColor(CIColor(1, 0, 0)).imageByCroppingToRect(CIRect(0, 4.5, 16, 4.5));
    PlayShowView view;
    view.setImageShow(red.imageByCompositingOverImage(blue));
    const QImage image = shown(view);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(77, 57), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(77, 2), QColor(Qt::red)) << "stretched to the full width";
}

} // namespace
