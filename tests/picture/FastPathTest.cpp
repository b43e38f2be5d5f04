// The specialised drawing paths (separable resampling, vector compositing, shared bitmaps) against
// the general ones and against plain formulas.
#include "PictureTestUtil.h"

#include "picture/Kernels.h"

#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
        const CIImage general =
            source.imageByApplyingTransform(nudge).imageByScaling(c.sx, c.sy).imageByTranslating(c.tx, c.ty);
        EXPECT_LE(maxChannelDifference(render(aligned, {0, 0, 80, 60}), render(general, {0, 0, 80, 60})), 2);
        // Composited over a bitmap: the opaque and translucent over-paths.
        EXPECT_LE(maxChannelDifference(render(aligned.imageByCompositingOverImage(background), {0, 0, 80, 60}),
                                       render(general.imageByCompositingOverImage(background), {0, 0, 80, 60})),
                  2);
    }
}

// Runs the rest of a test with one choice of vector kernels, then goes back to the automatic choice.
class KernelChoice {
public:
    explicit KernelChoice(picture::detail::VectorKernels which) { picture::detail::setVectorKernels(which); }
    ~KernelChoice() { picture::detail::setVectorKernels(picture::detail::VectorKernels::Automatic); }
};

QImage renderWith(picture::detail::VectorKernels which, const CIImage& image, const CIRect& rect)
{
    const KernelChoice choice(which);
    return render(image, rect);
}

TEST(FastPaths, VectorKernelsGiveThePortablePixels)
{
    using picture::detail::VectorKernels;
    if (!picture::detail::hasVectorKernels())
        GTEST_SKIP() << "no vector kernels on this processor";
    // Odd widths leave tails after whole vector blocks; scales from strong enlargement to a shrink that
    // needs long runs of source pixels per block, and a mirror (taps running backwards).
    const CIImage opaque = CIImage::imageWithQImage(texture(211, 97, false));
    const CIImage translucent = CIImage::imageWithQImage(texture(211, 97, true));
    const CIImage black = CIImage::imageWithColor({0, 0, 0, 1});
    struct Case {
        const char* name;
        CIImage image;
        CIRect rect;
    };
    const Case cases[] = {
        {"enlarge", opaque.imageByScaling(2.7, 1.9).imageByTranslating(-3.3, -1.1), {0, 0, 203, 77}},
        {"slight enlarge", translucent.imageByScaling(1.05, 1.3), {0, 0, 221, 50}},
        {"shrink", translucent.imageByScaling(0.55, 0.7).imageByTranslating(0.4, 0), {0, 0, 117, 69}},
        {"mirrored", opaque.imageByScaling(-1.6, 1.2).imageByTranslating(300, 0), {0, 0, 301, 99}},
        {"over a backdrop", translucent.imageByScaling(1.3, 1.3).imageByCompositingOverImage(opaque), {0, 0, 250, 120}},
        {"photo chain",
         opaque.imageByScaling(1.4, 1.4)
             .imageByTranslating(-7.5, -3.25)
             .imageByCompositingOverImage(black)
             .imageByCroppingToRect({0, 0, 173, 101})
             .imageByApplyingColorControls(1.2, 0.05, 1.1)
             .imageBySharpeningLuminance(0.4),
         {0, 0, 173, 101}},
        {"colour controls, strong", translucent.imageByApplyingColorControls(0, -0.3, 3.5), {0, 0, 211, 97}},
        {"colour controls, saturated", translucent.imageByApplyingColorControls(2.5, 0.4, 0.3), {0, 0, 211, 97}},
        {"sharpen over translucent", translucent.imageBySharpeningLuminance(2), {0, 0, 211, 97}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage portable = renderWith(VectorKernels::Portable, c.image, c.rect);
        EXPECT_EQ(maxChannelDifference(portable, renderWith(VectorKernels::Automatic, c.image, c.rect)), 0);
        EXPECT_EQ(maxChannelDifference(portable, renderWith(VectorKernels::Avx2, c.image, c.rect)), 0);
    }
}

TEST(FastPaths, ColourControlsStayWithinOneLevelOfTheFormula)
{
    using picture::detail::VectorKernels;
    const QImage source = texture(64, 48, true);
    const CIImage picture = CIImage::imageWithQImage(source);
    struct Params {
        double saturation, brightness, contrast;
    };
    const Params params[] = {{1.2, 0.05, 1.1}, {0, 0, 1},  {2, -0.5, 4}, {0.5, 1, 0.25},
                             {1, 0.2, 1},      {-1, 0, 2}, {3, 0.3, 0}};
    for (const Params& p : params) {
        SCOPED_TRACE(testing::Message() << p.saturation << " " << p.brightness << " " << p.contrast);
        const CIImage filtered = picture.imageByApplyingColorControls(p.saturation, p.brightness, p.contrast);
        for (VectorKernels which : {VectorKernels::Portable, VectorKernels::Avx2, VectorKernels::Automatic}) {
            const QImage out = renderWith(which, filtered, {0, 0, 64, 48});
            int worst = 0;
            for (int y = 0; y < 48; ++y) {
                for (int x = 0; x < 64; ++x) {
                    // The raw premultiplied values the filter sees (pixel() would unpremultiply them).
                    const QRgb pin = reinterpret_cast<const QRgb*>(source.constScanLine(y))[x];
                    const QRgb pgot = reinterpret_cast<const QRgb*>(out.constScanLine(y))[x];
                    const double a = qAlpha(pin);
                    const double l = 0.2125 * qRed(pin) + 0.7154 * qGreen(pin) + 0.0721 * qBlue(pin);
                    auto expected = [&](int c) {
                        const double v = (l + p.saturation * (c - l) + p.brightness * a - a / 2) * p.contrast + a / 2;
                        return std::clamp(std::floor(v + 0.5), 0.0, a);
                    };
                    ASSERT_EQ(qAlpha(pgot), qAlpha(pin));
                    worst = std::max({worst, int(std::abs(expected(qRed(pin)) - qRed(pgot))),
                                      int(std::abs(expected(qGreen(pin)) - qGreen(pgot))),
                                      int(std::abs(expected(qBlue(pin)) - qBlue(pgot)))});
                }
            }
            EXPECT_LE(worst, 1);
        }
    }
}

TEST(FastPaths, ColourControlsUnderASharpenRunInItsPass)
{
    // The chain drawn at once against the same steps drawn one after the other through bitmaps.
    const CIImage source = CIImage::imageWithQImage(texture(83, 61, true)).imageByTranslating(5, 3);
    const CIRect all{0, 0, 95, 70}; // wider than the picture: its edges are repeated, not taken for edges
    const QImage coloured = render(source.imageByApplyingColorControls(1.4, -0.1, 1.3), all);
    const QImage stepwise = render(
        CIImage::imageWithQImage(coloured).imageByCroppingToRect(source.extent()).imageBySharpeningLuminance(0.9), all);
    const QImage chained = render(source.imageByApplyingColorControls(1.4, -0.1, 1.3).imageBySharpeningLuminance(0.9),
                                  all);
    EXPECT_EQ(maxChannelDifference(stepwise, chained), 0);
}

TEST(FastPaths, TallDrawsReuseRowsOnlyOfTheirOwnPicture)
{
    // Many strips share resampled rows; a later draw of another picture with the very same map must
    // not see rows of the first one, even where its pixels land at the same address.
    const QTransform nudge(1, 1e-9, 0, 1, 0, 0);
    QImage first = texture(60, 150, false);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QImage bitmap = round == 0 ? first : texture(60, 150, round == 1);
        if (round == 2)
            bitmap.invertPixels();
        const CIImage source = CIImage::imageWithQImage(bitmap);
        const CIImage aligned = source.imageByScaling(1.7, 2.3);
        const CIImage general = source.imageByApplyingTransform(nudge).imageByScaling(1.7, 2.3);
        EXPECT_LE(maxChannelDifference(render(aligned, {0, 0, 100, 340}), render(general, {0, 0, 100, 340})), 2);
    }
}

TEST(FastPaths, PhotoOverBlackShowsBlackOnlyWhereItDoesNotReach)
{
    // An opaque photo that covers the frame hides the backdrop, so the backdrop is never painted; one
    // that falls short must leave the backdrop showing, to the pixel.
    const CIImage photo = CIImage::imageWithQImage(texture(50, 40, false));
    const CIImage black = CIImage::imageWithColor({0, 0, 0, 1});
    const QTransform nudge(1, 1e-9, 0, 1, 0, 0);
    struct Case {
        const char* name;
        double scale, tx, ty;
    };
    const Case cases[] = {
        {"covers", 1.5, -2.5, -3},
        {"short on the left", 1.5, 0.75, -3},
        {"short at the top", 1.2, -1, -1},
        {"exactly the frame", 1.2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CIImage aligned = photo.imageByScaling(c.scale, c.scale).imageByTranslating(c.tx, c.ty);
        const CIImage general =
            photo.imageByApplyingTransform(nudge).imageByScaling(c.scale, c.scale).imageByTranslating(c.tx, c.ty);
        const CIRect frame{0, 0, 60, 48};
        const QImage fast = render(aligned.imageByCompositingOverImage(black).imageByCroppingToRect(frame), frame);
        const QImage slow = render(general.imageByCompositingOverImage(black).imageByCroppingToRect(frame), frame);
        EXPECT_LE(maxChannelDifference(fast, slow), 2);
        for (int y = 0; y < 48; ++y)
            ASSERT_EQ(qAlpha(fast.pixel(0, y)), 255) << "row " << y;
    }
    // The left column lies outside a photo moved right by 0.75: it must be the black backdrop.
    const QImage shortLeft = render(
        photo.imageByScaling(1.5, 1.5).imageByTranslating(0.75, -3).imageByCompositingOverImage(black), {0, 0, 60, 48});
    EXPECT_EQ(pixelUp(shortLeft, 0, 20), qRgb(0, 0, 0));
}

TEST(FastPaths, SourceOverMatchesTheFormulaOnEveryPixel)
{
    // 37 columns: whole vector blocks plus a tail; runs of opaque, empty and translucent pixels.
    const int w = 37, h = 3;
    QImage top(w + 2, h + 1, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h + 1; ++y) {
        for (int x = 0; x < w + 2; ++x) {
            const int a = x < 8 ? 255 : x < 16 ? 0 : (x * 41 + y * 17) % 256;
            top.setPixel(x, y, qPremultiply(qRgba((x * 13) & 255, (y * 90) & 255, 200, a)));
        }
    }
    // Both read in place (the lower one opaque or not, the upper one moved by whole pixels), and an
    // upper picture that does not reach the whole frame.
    struct Case {
        const char* name;
        bool opaqueBottom;
        int dx, dy;      // where the upper bitmap's pixel (0, 0) lands, in bitmap rows and columns
        bool smallerTop; // the upper picture is one column short of the frame
    };
    const Case cases[] = {
        {"translucent bottom", false, 0, 0, false},
        {"opaque bottom", true, 0, 0, false},
        {"upper moved by whole pixels", true, -2, -1, false},
        {"upper short of the frame", true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage bottom = texture(w, h, !c.opaqueBottom);
        // The upper bitmap is one row taller than the frame: frame pixel (x, y) shows its (x - dx, y - dy).
        const CIImage upper = c.smallerTop ? CIImage::imageWithQImage(top.copy(0, 0, w - 1, h))
                                           : CIImage::imageWithQImage(top).imageByTranslating(c.dx, -1 - c.dy);
        const QImage out = render(upper.imageByCompositingOverImage(CIImage::imageWithQImage(bottom)),
                                  {0, 0, double(w), double(h)});
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int tx = x - c.dx, ty = y - c.dy;
                const bool inside = !c.smallerTop || x < w - 1;
                const QRgb s = inside ? top.pixel(tx, ty) : 0, d = bottom.pixel(x, y);
                const int inverse = 255 - qAlpha(s);
                auto over = [&](int sc, int dc) { return sc + (dc * inverse + 127) / 255; };
                const QRgb expected = qRgba(over(qRed(s), qRed(d)), over(qGreen(s), qGreen(d)),
                                            over(qBlue(s), qBlue(d)), over(qAlpha(s), qAlpha(d)));
                ASSERT_TRUE(near(out.pixel(x, y), expected, 0))
                    << x << "," << y << ": " << std::hex << out.pixel(x, y) << " != " << expected;
            }
        }
    }
}

TEST(FastPaths, FadedSourceOverMatchesTheFormulaOnEveryPixel)
{
    using picture::detail::VectorKernels;
    const QImage top = texture(37, 2, true), bottom = texture(37, 2, true);
    for (VectorKernels which : {VectorKernels::Portable, VectorKernels::Avx2, VectorKernels::Automatic}) {
        const KernelChoice choice(which);
        for (uint32_t alpha : {255u, 254u, 128u, 3u, 0u}) {
            SCOPED_TRACE(alpha);
            for (int y = 0; y < top.height(); ++y) {
                const auto* s = reinterpret_cast<const uint32_t*>(top.constScanLine(y));
                std::vector<uint32_t> out(reinterpret_cast<const uint32_t*>(bottom.constScanLine(y)),
                                          reinterpret_cast<const uint32_t*>(bottom.constScanLine(y)) + bottom.width());
                const std::vector<uint32_t> before = out;
                picture::detail::sourceOverRow(s, out.data(), int(out.size()), alpha);
                for (size_t x = 0; x < out.size(); ++x) {
                    // Qt's rounding of a product to 1/255, channel by channel.
                    using picture::detail::byteMul;
                    const uint32_t f = byteMul(s[x], alpha);
                    const uint32_t expected = f + byteMul(before[x], 255 - (f >> 24));
                    ASSERT_EQ(out[x], expected) << x;
                }
            }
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
    EXPECT_TRUE(near(render(CIImage::imageWithQImage(straight), {0, 0, 2, 2}).pixel(0, 0),
                     qPremultiply(qRgba(200, 100, 0, 128)), 1));

    // RGB32 over outside memory whose top byte is not 0xff still draws opaque.
    uint32_t raw[4] = {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0x12345678u};
    const QImage wrapped(reinterpret_cast<const uchar*>(raw), 2, 2, 8, QImage::Format_RGB32);
    const QImage drawn = render(CIImage::imageWithQImage(wrapped), {0, 0, 2, 2});
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(drawn.pixel(1, 1)), 255);
}

} // namespace
