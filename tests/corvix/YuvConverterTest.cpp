// Frames to encoder planes: the colours of the standard matrix, chroma as the mean of each 2 x 2
// block, odd edges, and the vector loops against the portable ones.
#include "corvix/YuvConverter.h"
#include "picture/Kernels.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Planes {
    int width, height;
    std::vector<uint8_t> y, u, v;
    Planes(int w, int h) : width(w), height(h), y(size_t(w) * h), u(size_t((w + 1) / 2) * ((h + 1) / 2)), v(u.size()) {}
    corvix::Yuv420Planes view() { return {y.data(), u.data(), v.data(), width, (width + 1) / 2, (width + 1) / 2}; }
    bool operator==(const Planes& o) const { return y == o.y && u == o.u && v == o.v; }
};

Planes convert(const QImage& img, bool portable = false)
{
    using picture::detail::VectorKernels;
    Planes p(img.width(), img.height());
    picture::detail::setVectorKernels(portable ? VectorKernels::Portable : VectorKernels::Automatic);
    corvix::convertToYuv420(img.constBits(), img.bytesPerLine(), img.width(), img.height(), p.view());
    picture::detail::setVectorKernels(VectorKernels::Automatic);
    return p;
}

TEST(YuvConverter, GivesTheStandardColours)
{
    struct Row {
        QRgb colour;
        int y, u, v;
    };
    // BT.601 limited range, as decoders read untagged video.
    const Row rows[] = {
        {0xff000000, 16, 128, 128},
        {0xffffffff, 235, 128, 128},
        {0xffff0000, 81, 90, 240},
        {0xff00ff00, 145, 54, 34},
        {0xff0000ff, 41, 240, 110},
        {0xff808080, 126, 128, 128},
        // Premultiplied half-transparent white is grey: the frame as shown over black.
        {0x80808080, 126, 128, 128},
    };
    for (const Row& row : rows) {
        QImage img(34, 6, QImage::Format_ARGB32_Premultiplied);
        img.fill(row.colour);
        const Planes p = convert(img);
        for (uint8_t y : p.y)
            ASSERT_NEAR(y, row.y, 1) << std::hex << row.colour;
        for (size_t i = 0; i < p.u.size(); ++i) {
            ASSERT_NEAR(p.u[i], row.u, 1) << std::hex << row.colour;
            ASSERT_NEAR(p.v[i], row.v, 1) << std::hex << row.colour;
        }
    }
}

TEST(YuvConverter, ChromaIsTheMeanOfEachBlockAndOddEdgesPairWithThemselves)
{
    // Columns alternate red and blue, rows alternate too: every 2 x 2 block holds two of each.
    // An odd last column and row hold only red.
    QImage img(35, 5, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y,
                         (x == img.width() - 1 || y == img.height() - 1 || (x + y) % 2 == 0) ? 0xffff0000 : 0xff0000ff);
    const Planes p = convert(img);
    const int cw = (img.width() + 1) / 2;
    for (int cy = 0; cy < (img.height() + 1) / 2; ++cy) {
        for (int cx = 0; cx < cw; ++cx) {
            const bool edge = cx == cw - 1 || cy == (img.height() + 1) / 2 - 1;
            // Red: (90, 240); blue: (240, 110); half and half: (165, 175).
            EXPECT_NEAR(p.u[size_t(cy * cw + cx)], edge ? 90 : 165, 1) << cx << "," << cy;
            EXPECT_NEAR(p.v[size_t(cy * cw + cx)], edge ? 240 : 175, 1) << cx << "," << cy;
        }
    }
    EXPECT_NEAR(p.y[size_t(4 * img.width() + 34)], 81, 1);
}

TEST(YuvConverter, VectorLoopsGiveThePortablePlanes)
{
    // Widths with and without a tail after blocks of sixteen; busy content so wrong lanes show.
    for (QSize size : {QSize(1280, 720), QSize(47, 9), QSize(16, 2), QSize(15, 1), QSize(720, 480)}) {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int a = (x * 7 + y * 3) % 256;
                img.setPixel(x, y,
                             qPremultiply(qRgba((x * 29 + y * 7) & 255, (y * 53 + x) & 255, ((x ^ y) * 13) & 255, a)));
            }
        EXPECT_TRUE(convert(img) == convert(img, true)) << size.width() << "x" << size.height();
    }
}

} // namespace
