// Photos in every format users bring (16-bit and 8-bit TIFF, WebP) reach the exported movie; none
// is skipped for want of an image-format plugin.
#include "ExportFixtures.h"
#include "HarnessRunner.h"
#include "support/TestMedia.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef EXPORT_SLIDESHOW_PROGRAM

namespace {

// One uniform picture per format, each of its own grey so the movie shows which one it holds.
struct FormatPhoto {
    const char* name;
    int grey;
};

QString makePhoto(const QTemporaryDir& dir, const FormatPhoto& p)
{
    const QString path = dir.filePath(QString::fromLatin1(p.name));
    const QString colour = QStringLiteral("0x%1%1%1").arg(p.grey, 2, 16, QLatin1Char('0'));
    if (path.endsWith(QLatin1String("16.tif"))) {
        // 16 bits a sample, as scanners and raw converters write them.
        if (!testmedia::runFfmpeg({"-f", "lavfi", "-i", "color=c=" + colour + ":s=640x360", "-frames:v", "1",
                                   "-pix_fmt", "rgb48le", path}))
            return {};
        return path;
    }
    QImage img(640, 360, QImage::Format_RGB32);
    img.fill(QColor(p.grey, p.grey, p.grey));
    return img.save(path) ? path : QString();
}

} // namespace

TEST(ExportPhotoFormatsTest, TiffAndWebpPhotosAreExported)
{
    QTemporaryDir dir;
    const FormatPhoto photos[] = {{"deep16.tif", 230}, {"plain8.tif", 60}, {"photo.webp", 150}};
    QStringList args{"--out", dir.filePath("show.mov"), "--size", "320x180", "--fps", "10", "--kbps",
                     "800",   "--seconds-per-photo",    "2"};
    for (const FormatPhoto& p : photos) {
        const QString path = makePhoto(dir, p);
        ASSERT_FALSE(path.isEmpty()) << p.name << ": the fixture could not be made";
        args << path;
    }
    const QImage::Format deep = QImageReader(dir.filePath("deep16.tif")).imageFormat();
    EXPECT_TRUE(deep == QImage::Format_RGBX64 || deep == QImage::Format_RGBA64) << "the TIFF is not 16-bit";

    const HarnessRun r = ::runHarness(QStringLiteral(EXPORT_SLIDESHOW_PROGRAM), args, 120000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("skipping")) << r.err.toStdString();

    const auto probe = exportfixtures::probe(dir.filePath("show.mov"), true);
    ASSERT_TRUE(probe.opened);
    ASSERT_EQ(probe.videoFrames, 60);
    ASSERT_EQ(probe.frameLuma.size(), 60u);
    // The middle of each photo's two seconds shows its grey (video luma runs 16..235).
    for (int i = 0; i < 3; ++i) {
        const double expected = 16 + photos[i].grey * 219.0 / 255.0;
        EXPECT_NEAR(probe.frameLuma[size_t(i * 20 + 10)], expected, 12) << photos[i].name;
    }
}

#endif
