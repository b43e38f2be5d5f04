// The specialised drawing paths (separable resampling, vector compositing, shared bitmaps) against
// the general ones and against plain formulas.
#include "PictureTestUtil.h"

#include <QTransform>
#include <gtest/gtest.h>

using namespace picturetest;

namespace {

// Busy content with a varying alpha, so that wrong taps, weights or lanes show.
QImage texture(int w, int h, bool alpha)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = alpha ? (x * 37 + y * 11) % 256 : 255;
            row[x] = qPremultiply(qRgba((x * 29 + y * 7) & 255, (y * 53) & 255, ((x ^ y) * 13) & 255, a));
        }
    }
    return img;
}

int maxChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

TEST(FastPaths, AxisAlignedSamplingMatchesTheGeneralSampler)
{
    // A shear far below a pixel over the frame sends the same map through the per-pixel path.
    const QTransform nudge(1, 1e-9, 0, 1, 0, 0);
    struct Case {
        const char* name;
        double sx, sy, tx, ty;
        bool alpha;
    };
    const Case cases[] = {
        {"enlarge", 1.37, 1.41, -10.5, -7.25, false},
        {"shrink", 0.63, 0.58, 3.3, 1.7, true},
        {"strong shrink (half-size level)", 0.23, 0.31, 0, 0, false},
        {"mirrored", -1.1, 1.2, 90, 0, true},
        {"unit scale, fractional offset", 1, 1, 0.5, -0.25, true},
    };
    const CIImage background = CIImage::imageWithQImage(texture(80, 60, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CIImage source = CIImage::imageWithQImage(texture(97, 71, c.alpha));
        const CIImage aligned = source.imageByScaling(c.sx, c.sy).imageByTranslating(c.tx, c.ty);
        const CIImage general = source.imageByApplyingTransform(nudge).imageByScaling(c.sx, c.sy).imageByTranslating(c.tx, c.ty);
        EXPECT_LE(maxChannelDifference(render(aligned, {0, 0, 80, 60}), render(general, {0, 0, 80, 60})), 2);
        // Composited over a bitmap: the opaque and translucent over-paths.
        EXPECT_LE(maxChannelDifference(render(aligned.imageByCompositingOverImage(background), {0, 0, 80, 60}),
                                       render(general.imageByCompositingOverImage(background), {0, 0, 80, 60})),
                  2);
    }
}

TEST(FastPaths, SourceOverMatchesTheFormulaOnEveryPixel)
{
    // 37 columns: whole vector blocks plus a tail; runs of opaque, empty and translucent pixels.
    const int w = 37, h = 3;
    QImage top(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int a = x < 8 ? 255 : x < 16 ? 0 : (x * 41 + y * 17) % 256;
            top.setPixel(x, y, qPremultiply(qRgba((x * 13) & 255, (y * 90) & 255, 200, a)));
        }
    }
    const QImage bottom = texture(w, h, true);
    const QImage out = render(CIImage::imageWithQImage(top).imageByCompositingOverImage(CIImage::imageWithQImage(bottom)),
                              {0, 0, double(w), double(h)});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb s = top.pixel(x, y), d = bottom.pixel(x, y);
            const int inverse = 255 - qAlpha(s);
            auto over = [&](int sc, int dc) { return sc + (dc * inverse + 127) / 255; };
            const QRgb expected = qRgba(over(qRed(s), qRed(d)), over(qGreen(s), qGreen(d)), over(qBlue(s), qBlue(d)),
                                        over(qAlpha(s), qAlpha(d)));
            ASSERT_TRUE(near(out.pixel(x, y), expected, 0)) << x << "," << y << ": " << std::hex << out.pixel(x, y)
                                                            << " != " << expected;
        }
    }
}

TEST(FastPaths, PictureOfABitmapKeepsItsPixels)
{
    QImage bitmap = solid(4, 4, Qt::red);
    const CIImage picture = CIImage::imageWithQImage(bitmap);
    bitmap.fill(Qt::blue); // the caller's copy detaches; the picture keeps what it was made from
    EXPECT_EQ(render(picture, {0, 0, 4, 4}).pixel(1, 1), qRgb(255, 0, 0));

    // Other formats are converted: straight alpha becomes premultiplied.
    QImage straight(2, 2, QImage::Format_ARGB32);
    straight.fill(qRgba(200, 100, 0, 128));
    EXPECT_TRUE(near(render(CIImage::imageWithQImage(straight), {0, 0, 2, 2}).pixel(0, 0), qPremultiply(qRgba(200, 100, 0, 128)), 1));

    // RGB32 over outside memory whose top byte is not 0xff still draws opaque.
    uint32_t raw[4] = {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0x12345678u};
    const QImage wrapped(reinterpret_cast<const uchar*>(raw), 2, 2, 8, QImage::Format_RGB32);
    const QImage drawn = render(CIImage::imageWithQImage(wrapped), {0, 0, 2, 2});
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(drawn.pixel(1, 1)), 255);
}

} // namespace
