/*
 * Checks the named filters, from lookup and default values to the pixels they produce. A filter is
 * made by name, given inputs by key, and asked for outputImage, which is then rendered and
 * compared with hand-computed colours. Compositing is reached both through CIFilter::apply and
 * through the CIImage methods. Missing inputs are expected to give a null picture rather than an
 * error.
 */
#include "PictureTestUtil.h"

#include "picture/CIFilter.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace picturetest;

namespace {

// Sends one flat colour through the colour controls and reads back an inner pixel. The picture is
// uniform, so the result depends on the three parameters alone.
QRgb filteredColour(QRgb in, double saturation, double brightness, double contrast)
{
    const CIImage img = CIImage::imageWithQImage(solid(4, 4, QColor::fromRgba(in)));
    auto f = CIFilter::filterWithName("CIColorControls");
    f->setValue(img, "inputImage");
    f->setValue(saturation, "inputSaturation");
    f->setValue(brightness, "inputBrightness");
    f->setValue(contrast, "inputContrast");
    return render(f->outputImage(), {0, 0, 4, 4}).pixel(1, 1);
}

TEST(CIFilter, NamesAndDefaults)
{
    // An unknown or empty name gives a null pointer, so a caller with a variable name has to test
    // the result before using it.
    EXPECT_EQ(CIFilter::filterWithName("CIGaussianBlur"), nullptr);
    EXPECT_EQ(CIFilter::filterWithName(""), nullptr);
    struct Case {
        const char* filter;
        const char* key;
        double value;
    } cases[] = {
        {"CIColorControls", "inputSaturation", 1},
        {"CIColorControls", "inputBrightness", 0},
        {"CIColorControls", "inputContrast", 1},
        {"CISharpenLuminance", "inputSharpness", 0.4},
    };
    for (const Case& c : cases) {
        auto f = CIFilter::filterWithName(c.filter);
        ASSERT_NE(f, nullptr) << c.filter;
        EXPECT_EQ(f->valueForKey(c.key).toDouble(), c.value) << c.filter << " " << c.key;
        // 7 differs from every default in the table, so the check after setDefaults proves that
        // the value was really restored.
        f->setValue(7.0, c.key);
        f->setDefaults();
        EXPECT_EQ(f->valueForKey(c.key).toDouble(), c.value) << c.filter << " " << c.key;
    }
    for (const char* name : {"CISourceOverCompositing", "CISourceInCompositing"}) {
        auto f = CIFilter::filterWithName(name);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->inputKeys().contains("inputBackgroundImage"));
    }
    auto f = CIFilter::filterWithName("CIColorControls");
    // A value set for an unknown key is dropped, not stored: reading it back gives an invalid
    // QVariant.
    f->setValue(3.0, "inputNoSuchKey");
    EXPECT_FALSE(f->valueForKey("inputNoSuchKey").isValid());
}

TEST(CIFilter, ColourControls)
{
    const QRgb colour = qRgb(200, 50, 10);
    EXPECT_EQ(filteredColour(colour, 1, 0, 1), colour) << "the defaults change nothing";
    const QRgb grey = filteredColour(colour, 0, 0, 1);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
    // The weighted sum is 42.5 + 35.77 + 0.72 = 78.99, so the grey must lie within one level of
    // 79.
    EXPECT_NEAR(qRed(grey), 0.2125 * 200 + 0.7154 * 50 + 0.0721 * 10, 1);
    // Brightness is a fraction of the full range: 0.2 adds 51 levels and turns 100 into 151. With
    // -1 the sum falls far below zero and has to stop at black instead of wrapping round.
    EXPECT_TRUE(near(filteredColour(qRgb(100, 100, 100), 1, 0.2, 1), qRgb(151, 151, 151)));
    EXPECT_TRUE(near(filteredColour(qRgb(100, 100, 100), 1, -1, 1), qRgb(0, 0, 0)));
    // Contrast pivots around the middle grey.
    EXPECT_TRUE(near(filteredColour(qRgb(191, 64, 128), 1, 0, 2), qRgb(255, 0, 128)));
    // Each channel's distance from 127.5 is multiplied by the contrast. Doubling took 191 to 254.5
    // and 64 to 0.5 above; a contrast of 0 brings every channel to the middle.
    EXPECT_TRUE(near(filteredColour(qRgb(191, 64, 10), 1, 0, 0), qRgb(128, 128, 128)));
    // Transparent pixels stay transparent; half-transparent ones keep their alpha.
    EXPECT_EQ(filteredColour(qRgba(0, 0, 0, 0), 0.5, 0.3, 1.5), 0u);
    const QRgb half = filteredColour(qPremultiply(qRgba(255, 0, 0, 128)), 0, 0, 1);
    EXPECT_EQ(qAlpha(half), 128);
    EXPECT_EQ(qRed(half), qGreen(half));
}

TEST(CIFilter, SharpenLiftsEdgesOnly)
{
    // The edge runs between columns 9 and 10, with 60 on the left and 180 on the right, leaving
    // room both ways for sharpening to overshoot.
    QImage step = solid(20, 20, QColor(60, 60, 60));
    QPainter(&step).fillRect(10, 0, 10, 20, QColor(180, 180, 180));
    const CIImage img = CIImage::imageWithQImage(step);
    auto f = CIFilter::filterWithName("CISharpenLuminance");
    f->setValue(img, "inputImage");
    // No sharpness has been set, so the default of 0.4 applies.
    const QImage out = render(f->outputImage(), {0, 0, 20, 20});
    // Columns 4 and 15 are equally far from the edge and out of the filter's reach, so they must
    // match exactly.
    EXPECT_EQ(out.pixel(4, 10), qRgb(60, 60, 60)) << "flat area";
    EXPECT_EQ(out.pixel(15, 10), qRgb(180, 180, 180)) << "flat area";
    EXPECT_LT(qRed(out.pixel(9, 10)), 60) << "dark side of the edge gets darker";
    EXPECT_GT(qRed(out.pixel(10, 10)), 180) << "bright side gets brighter";
    // Treating the emptiness outside the picture as dark neighbours would brighten the corners.
    EXPECT_EQ(out.pixel(0, 0), qRgb(60, 60, 60)) << "the picture's border is no edge";
    EXPECT_EQ(out.pixel(19, 19), qRgb(180, 180, 180)) << "the picture's border is no edge";
    f->setValue(0.0, "inputSharpness");
    // Sharpness 0 must give the source back exactly. The same filter is asked again, so this also
    // shows that a changed input takes effect in the next output.
    EXPECT_EQ(render(f->outputImage(), {0, 0, 20, 20}), render(img, {0, 0, 20, 20}));
}

TEST(CIFilter, CompositingAlphaRules)
{
    const CIImage blueBg = CIImage::imageWithColor({0, 0, 1, 1});
    const CIImage halfRed = CIImage::imageWithColor({1, 0, 0, 0.5f}).imageByCroppingToRect({0, 0, 4, 4});
    const CIImage opaqueRed = CIImage::imageWithQImage(solid(4, 4, Qt::red));
    // Only 2 columns wide, so the probe at x = 1 falls inside the mask and the one at x = 3
    // outside it.
    const CIImage maskHalf = CIImage::imageWithQImage(solid(2, 4, QColor(255, 255, 255, 128)));

    // Each case pairs an extent with two pixels. "Over" covers the union of both pictures,
    // infinite here because of the plain colour; "in" covers their intersection, 2 x 4, and scales
    // the red by the mask's alpha.
    struct Case {
        const char* name;
        CIImage output;
        CIRect extent;
        QRgb at11; // y-up (1, 1)
        QRgb at31;
    } cases[] = {
        {"opaque over",
         CIFilter::apply("CISourceOverCompositing", {{"inputImage", QVariant::fromValue(opaqueRed)},
                                                     {"inputBackgroundImage", QVariant::fromValue(blueBg)}}),
         CIRect::infinite(), qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {"half over", halfRed.imageByCompositingOverImage(blueBg), CIRect::infinite(), qRgb(128, 0, 127),
         qRgb(128, 0, 127)},
        {"in, opaque and half mask", opaqueRed.imageByCompositingInImage(maskHalf), CIRect(0, 0, 2, 4),
         qPremultiply(qRgba(255, 0, 0, 128)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops this test before a null picture is rendered, which would only add confusing pixel
        // failures.
        ASSERT_FALSE(c.output.isNull());
        EXPECT_EQ(c.output.extent(), c.extent);
        const QImage out = render(c.output, {0, 0, 4, 4});
        EXPECT_TRUE(near(pixelUp(out, 1, 1), c.at11)) << std::hex << pixelUp(out, 1, 1);
        EXPECT_TRUE(near(pixelUp(out, 3, 1), c.at31)) << std::hex << pixelUp(out, 3, 1);
    }
    // Over: where the foreground has nothing, the background shows.
    const QImage beside = render(opaqueRed.imageByCompositingOverImage(blueBg), {0, 0, 8, 4});
    // Column 6 lies beyond the red picture, which is 4 wide.
    EXPECT_EQ(pixelUp(beside, 6, 1), qRgb(0, 0, 255));
}

TEST(CIFilter, MissingInputsGiveNoPicture)
{
    const CIImage some = CIImage::imageWithQImage(solid(4, 4, Qt::red));
    for (const char* name :
         {"CIColorControls", "CISharpenLuminance", "CISourceOverCompositing", "CISourceInCompositing"}) {
        SCOPED_TRACE(name);
        auto f = CIFilter::filterWithName(name);
        EXPECT_TRUE(f->outputImage().isNull());
        // An input that is set but holds a null picture counts as missing, just like one that was
        // not set.
        f->setValue(CIImage(), "inputImage");
        EXPECT_TRUE(f->outputImage().isNull());
    }
    auto over = CIFilter::filterWithName("CISourceOverCompositing");
    over->setValue(some, "inputImage");
    // One of the two inputs is not enough: the foreground is not passed through alone.
    EXPECT_TRUE(over->outputImage().isNull()) << "no background";
    over->setValue(some, "inputBackgroundImage");
    EXPECT_FALSE(over->outputImage().isNull());
    EXPECT_TRUE(CIFilter::apply("NoSuchFilter", {{"inputImage", QVariant::fromValue(some)}}).isNull());
}

} // namespace
