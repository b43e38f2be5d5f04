// The picture chain functions, the image additions and the thumbnails.
#include "ModelTestSupport.h"

#include "model/ColorExtention.h"
#include "model/ImageExtention.h"
#include "model/PictureFunctions.h"
#include "model/items/FilterItem.h"
#include "model/items/ImageCropItem.h"
#include "model/items/PhotoLineItem.h"
#include "picture/CIFilter.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace modeltest;

namespace {

CIImage solid(int w, int h, const QColor& color = Qt::green)
{
    return CIImage::imageWithQImage(solidImage(w, h, color));
}

// Left half red, right half blue; for telling which part a crop or a turn kept.
CIImage halves(int w, int h)
{
    // With an odd width the right half gets the extra column: a width of 5 gives 2 red and 3 blue.
    QImage image = solidImage(w, h, Qt::red);
    QPainter(&image).fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return CIImage::imageWithQImage(image);
}

QColor pixel(const QImage& image, int x, int yFromBottom)
{
    // QImage counts rows from the top while the picture functions count from the bottom. In a
    // bitmap 600 high, y = 0 from the bottom is row 599.
    return image.pixelColor(x, image.height() - 1 - yFromBottom);
}

} // namespace

TEST(PictureFunctions, QuarterTurns)
{
    const CIImage source = halves(1000, 500);
    EXPECT_TRUE(rotateCIImage(source, 0) == source);
    // Four quarter turns count as none, and the very same picture is returned rather than a
    // redrawn one.
    EXPECT_TRUE(rotateCIImage(source, 4) == source);

    // Only the turn count modulo 4 matters: 6 acts as 2, and -1 converted to unsigned is
    // 4294967295, which leaves 3. An odd number of turns swaps the sides and loses about one pixel
    // of width, so 500 becomes 499.
    const struct {
        unsigned turns;
        double width, height;
    } cases[] = {{1, 499, 1000},
                 {2, 1000, 500},
                 {3, 499, 1000},
                 {6, 1000, 500},
                 {static_cast<unsigned>(-1), 499, 1000}};
    for (const auto& c : cases) {
        const CIRect e = rotateCIImage(source, c.turns).extent();
        SCOPED_TRACE(c.turns);
        // Turning about the origin would move the picture to negative coordinates, so the result
        // has to be shifted back to 0, 0.
        EXPECT_NEAR(e.x, 0, 1e-6);
        EXPECT_NEAR(e.y, 0, 1e-6);
        EXPECT_NEAR(e.width, c.width, 0.01);
        EXPECT_NEAR(e.height, c.height, 0.01);
    }
    // One turn counter-clockwise puts the left (red) half at the bottom.
    const QImage turned = render(rotateCIImage(source, 1));
    EXPECT_EQ(pixel(turned, turned.width() / 2, 100), QColor(Qt::red));
    EXPECT_EQ(pixel(turned, turned.width() / 2, 900), QColor(Qt::blue));
}

TEST(PictureFunctions, CropTakesTheRecordsRectangle)
{
    const CIImage source = halves(800, 600);
    ImageCropItem crop;
    // A new record covers the whole picture, and the source then comes back untouched.
    EXPECT_TRUE(cropCIImage(source, &crop) == source);

    // The centre lies at 0.25 x 800 = 200 and the width is 0.5 x 800 = 400, so the crop spans x
    // from 0 to 400, exactly the red half. Red in both opposite corners shows that no blue column
    // slipped in.
    crop.setDCenterXRatio(0.25);
    crop.setDWidthRatio(0.5);
    const CIImage left = cropCIImage(source, &crop);
    EXPECT_EQ(left.extent(), CIRect(0, 0, 400, 600));
    const QImage bitmap = render(left);
    EXPECT_EQ(pixel(bitmap, 0, 0), QColor(Qt::red));
    EXPECT_EQ(pixel(bitmap, 399, 599), QColor(Qt::red));
}

TEST(PictureFunctions, CutAndFillToFourThree)
{
    const CIImage frame = solid(1920, 1080);
    const CIImage cut = standardRatioCuttedCIImage(frame, kStandardRatio);
    EXPECT_EQ(cut.extent(), CIRect(240, 0, 1440, 1080));

    const CIImage filled = standardRatioFilledCIImage(frame, kStandardRatio, Qt::black);
    EXPECT_EQ(filled.extent(), CIRect(0, 0, 1920, 1440));
    const QImage bitmap = render(filled);
    // The frame fills rows 180 to 1259 of 1440. Two samples lie in the middle of the bars, and the
    // other two on the first and last frame rows, where an offset of one pixel would show.
    EXPECT_EQ(pixel(bitmap, 960, 90), QColor(Qt::black));
    EXPECT_EQ(pixel(bitmap, 960, 1350), QColor(Qt::black));
    EXPECT_EQ(pixel(bitmap, 960, 180), QColor(Qt::green));
    EXPECT_EQ(pixel(bitmap, 960, 1259), QColor(Qt::green));

    // A tall picture is cut top and bottom, filled left and right.
    EXPECT_EQ(standardRatioCuttedCIImage(solid(600, 1200), kStandardRatio).extent(), CIRect(0, 375, 600, 450));
    // A height of 1200 needs a width of 1600, so 500 is added on each side. Cutting instead keeps
    // 600 x 450 and starts at (1200 - 450) / 2 = 375.
    EXPECT_EQ(standardRatioFilledCIImage(solid(600, 1200), kStandardRatio, Qt::black).extent(),
              CIRect(0, 0, 1600, 1200));
    // Already 4:3: the very same picture.
    const CIImage fourThree = solid(1600, 1200);
    // Equality here means that no new picture was built, a stricter check than comparing extents.
    EXPECT_TRUE(standardRatioCuttedCIImage(fourThree, kStandardRatio) == fourThree);
    EXPECT_TRUE(standardRatioFilledCIImage(fourThree, kStandardRatio, Qt::black) == fourThree);
}

TEST(PictureFunctions, FilterSkipsTheIdentity)
{
    const CIImage source = solid(64, 64, QColor(100, 150, 200));
    auto filter = CIFilter::filterWithName("CIColorControls");
    FilterItem record;
    EXPECT_TRUE(filterCIImage(source, &record, filter.get()) == source);

    record.setDSaturation(1.2);
    const CIImage filtered = filterCIImage(source, &record, filter.get());
    EXPECT_FALSE(filtered == source);
    EXPECT_EQ(filtered.extent(), source.extent());

    // Saturation goes back to its neutral value so that brightness alone makes the record differ
    // from the identity.
    record.setDSaturation(1);
    record.setDBrightness(0.3);
    // Passing nullptr shows that the caller need not supply a filter object for the record to take
    // effect.
    const QColor brighter = render(filterCIImage(source, &record, nullptr)).pixelColor(10, 10);
    EXPECT_GT(brighter.red(), 100);
}

TEST(PictureFunctions, RefusedPicturesLogOneLineEach)
{
    const struct {
        const char* name;
        std::function<CIImage(const CIImage&)> apply;
        const char* nilLine;
        const char* sizeLine;
    } functions[] = {
        {"rotate", [](const CIImage& i) { return rotateCIImage(i, 1); }, "RotateCIImage: Image is nil",
         "RotateCIImage: Imagesize isn't valid"},
        {"filter",
         [](const CIImage& i) {
             FilterItem f;
             // Moves the record off the identity, for which filterCIImage can hand the picture
             // back unchanged.
             f.setDContrast(2);
             return filterCIImage(i, &f, nullptr);
         },
         "FilterCIImage: Image is nil", "FilterCIImage: Imagesize isn't valid"},
        {"crop",
         [](const CIImage& i) {
             ImageCropItem c;
             return cropCIImage(i, &c);
         },
         "CropCIImage: Image is nil", "CropCIImage: Imagesize isn't valid"},
        {"cut", [](const CIImage& i) { return standardRatioCuttedCIImage(i, kStandardRatio); },
         "standardRatioCuttedCIImage: Image is nil", "standardRatioCuttedCIImage: Imagesize isn't valid"},
    };
    // Not null, but only 0.001 high, so it gets past the nil check and must be refused by the size
    // check.
    const CIImage flat = solid(500, 1).imageByCroppingToRect(CIRect(0, 0, 500, 0.001));
    for (const auto& f : functions) {
        SCOPED_TRACE(f.name);
        // A new capture for each function, so the comparison below sees only that function's two
        // lines, nil first and then size.
        LogCapture log;
        EXPECT_TRUE(f.apply(CIImage()).isNull());
        EXPECT_TRUE(f.apply(flat).isNull());
        EXPECT_EQ(log.lines(), (QStringList{f.nilLine, f.sizeLine}));
    }
    LogCapture log;
    // Tested apart from the table because only its nil line is checked.
    EXPECT_TRUE(standardRatioFilledCIImage(CIImage(), kStandardRatio, Qt::black).isNull());
    EXPECT_EQ(log.lines(), QStringList{"standardRatioFilledCIImage: Image is nil"});
}

TEST(ImageExtention, CompositingAndColour)
{
    const CIImage red = solid(10, 10, Qt::red);
    // Blue now spans -5 to 15 on both axes and so surrounds the red square with a margin of 5.
    const CIImage blue = solid(20, 20, Qt::blue).imageByTranslating(-5, -5);
    const CIImage over = ImageExtention::sourceOverImage(red, blue);
    EXPECT_EQ(over.extent(), CIRect(-5, -5, 20, 20));
    const QImage bitmap = render(over);
    // The bitmap starts at the extent's corner, -5, -5. Pixel 10, 10 is therefore point 5, 5
    // inside red, and pixel 1, 1 is point -4, -4 in the blue margin.
    EXPECT_EQ(pixel(bitmap, 10, 10), QColor(Qt::red));
    EXPECT_EQ(pixel(bitmap, 1, 1), QColor(Qt::blue));

    // Source-in keeps the first picture only where the second one is, so the blue shrinks to the
    // red square's extent.
    EXPECT_EQ(ImageExtention::sourceInImage(blue, red).extent(), CIRect(0, 0, 10, 10));
    EXPECT_TRUE(ImageExtention::imagewithColor(Qt::red).extent().isInfinite());
    EXPECT_EQ(ImageExtention::translateImageWithSize(red, {3, 4}).extent(), CIRect(3, 4, 10, 10));
    EXPECT_EQ(ImageExtention::scaleImageWithSize(red, {2, 0.5}).extent(), CIRect(0, 0, 20, 5));

    const CIColor c = ColorExtention::cicolor(QColor::fromHsvF(0, 1, 1, 0.5));
    EXPECT_FLOAT_EQ(c.red, 1);
    EXPECT_FLOAT_EQ(c.green, 0);
    // QColor stores its channels as 16-bit integers, so 0.5 does not survive exactly and needs a
    // wider tolerance than EXPECT_FLOAT_EQ allows.
    EXPECT_NEAR(c.alpha, 0.5f, 1e-4);
}

TEST(Thumbnails, CoverCutsTheExcessAndFitLeavesBlackBars)
{
    // 400 x 300 with a red strip of 40 px at the left: drawn 93.33 x 70 centred, so the strip
    // shrinks to 9.33 px of which 6.67 px fall outside the thumbnail.
    QImage strip = solidImage(400, 300, Qt::green);
    QPainter(&strip).fillRect(0, 0, 40, 300, Qt::red);
    const QImage cover = PhotoLineItem::thumbnailOfImage(strip, PhotoLineItem::ThumbnailFit::Cover);
    ASSERT_EQ(cover.size(), QSize(80, 70));
    // About 9.33 - 6.67 = 2.67 px of the strip stay visible, so column 1 is red and column 4
    // already green.
    EXPECT_EQ(cover.pixelColor(1, 35), QColor(Qt::red));
    EXPECT_EQ(cover.pixelColor(4, 35), QColor(Qt::green));
    EXPECT_EQ(cover.pixelColor(40, 0), QColor(Qt::green));
    EXPECT_EQ(cover.pixelColor(40, 69), QColor(Qt::green));

    // A tall picture covers by its width.
    const QImage tall = PhotoLineItem::thumbnailOfImage(solidImage(100, 400, Qt::green),
                                                        PhotoLineItem::ThumbnailFit::Cover);
    // Scaled to 80 x 320, so 250 rows are cut and both opposite corners still show the picture.
    EXPECT_EQ(tall.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(tall.pixelColor(79, 69), QColor(Qt::green));

    // 400 x 100 fitted: 80 x 20 centred, black above and below.
    const QImage fit = PhotoLineItem::thumbnailOfImage(solidImage(400, 100, Qt::green),
                                                       PhotoLineItem::ThumbnailFit::Fit);
    ASSERT_EQ(fit.size(), QSize(80, 70));
    // The picture takes rows 25 to 44, so rows 10 and 60 lie in the bars and row 35 in the
    // picture.
    EXPECT_EQ(fit.pixelColor(40, 10), QColor(Qt::black));
    EXPECT_EQ(fit.pixelColor(40, 35), QColor(Qt::green));
    EXPECT_EQ(fit.pixelColor(40, 60), QColor(Qt::black));
    EXPECT_EQ(fit.pixelColor(0, 35), QColor(Qt::green));

    // Exactly 80:70 fills the thumbnail either way.
    const QImage exact = PhotoLineItem::thumbnailOfImage(solidImage(160, 140, Qt::green),
                                                         PhotoLineItem::ThumbnailFit::Fit);
    EXPECT_EQ(exact.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(exact.pixelColor(79, 69), QColor(Qt::green));

    EXPECT_TRUE(PhotoLineItem::thumbnailOfImage(CIImage(), PhotoLineItem::ThumbnailFit::Cover).isNull());
    // A plain colour has an infinite extent, which gives no scale to fit to 80 x 70, so the result
    // is null just as for a null picture.
    EXPECT_TRUE(
        PhotoLineItem::thumbnailOfImage(ImageExtention::imagewithColor(Qt::red), PhotoLineItem::ThumbnailFit::Cover)
            .isNull());
}

TEST(Thumbnails, BitmapOfAPictureNeedsMoreThanOnePixel)
{
    EXPECT_TRUE(PhotoLineItem::NSImageFromCIImage(CIImage()).isNull());
    // A single pixel on either side is enough for refusal, however long the other side is. At 2 x
    // 3 the bitmap is made at the picture's own size.
    EXPECT_TRUE(PhotoLineItem::NSImageFromCIImage(solid(1, 50)).isNull());
    EXPECT_TRUE(PhotoLineItem::NSImageFromCIImage(solid(50, 1)).isNull());
    EXPECT_EQ(PhotoLineItem::NSImageFromCIImage(solid(2, 3)).size(), QSize(2, 3));
}
