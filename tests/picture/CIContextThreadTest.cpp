/*
 * Runs the same drawing and filter objects from several threads at once and checks that the
 * results do not depend on timing. One test lets six threads draw a single lazily evaluated
 * picture and compares their bitmaps with a later single-threaded draw; the other has four threads
 * change and read one filter.
 */
#include "PictureTestUtil.h"

#include "picture/CIFilter.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace picturetest;

namespace {

CIImage sharedChain()
{
    QImage src(120, 90, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            src.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
    // A strong downscale too, so the half-size levels are made lazily while threads race for them.
    const CIImage photo = CIImage::imageWithQImage(src);
    // The enlarged photo starts at y = 2.25, so the small copy, 12 x 9 pixels, shows only in the
    // lowest rows, and the black beside it.
    return photo.imageByScaling(1.5, 1.5)
        .imageByTranslating(-3.5, 2.25)
        .imageByCompositingOverImage(photo.imageByScaling(0.1, 0.1))
        .imageByCompositingOverImage(CIImage::imageWithColor({0, 0, 0, 1}))
        .imageByCroppingToRect({0, 0, 160, 120})
        .imageByApplyingColorControls(0.7, 0.05, 1.2)
        .imageBySharpeningLuminance(0.4);
}

TEST(PictureThreads, OneSharedPictureDrawnFromSeveralThreads)
{
    const CIImage chain = sharedChain();
    const CIContext sharedBands(CIContext::Options{3});
    std::vector<QImage> results(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // its own element of a vector that is not resized, so the results need no lock.
        threads.emplace_back([&, i] {
            QImage out = solid(160, 120, Qt::black);
            // Odd threads share one context and even ones make their own, so both ways of sharing
            // the picture run at once.
            if (i % 2)
                sharedBands.drawImage(chain, out, {0, 0, 160, 120}, {0, 0, 160, 120});
            else
                CIContext().drawImage(chain, out, {0, 0, 160, 120}, {0, 0, 160, 120});
            results[i] = out;
        });
    }
    for (std::thread& t : threads)
        t.join();
    QImage reference = solid(160, 120, Qt::black);
    // Builds the chain anew, so the reference cannot reuse anything the threads left behind in the
    // shared picture.
    CIContext().drawImage(sharedChain(), reference, {0, 0, 160, 120}, {0, 0, 160, 120});
    for (const QImage& r : results)
        EXPECT_EQ(r, reference);
}

TEST(PictureThreads, OneFilterUsedFromSeveralThreads)
{
    auto filter = CIFilter::filterWithName("CIColorControls");
    const CIImage img = CIImage::imageWithQImage(solid(8, 8, Qt::red));
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            for (int k = 0; k < 200; ++k) {
                filter->setValue(img, "inputImage");
                filter->setValue(0.1 * i, "inputSaturation");
                // Another thread may have set a different saturation in between, so only the
                // presence of a picture is checked, not its colour.
                const CIImage out = filter->outputImage();
                EXPECT_FALSE(out.isNull());
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
}

} // namespace
