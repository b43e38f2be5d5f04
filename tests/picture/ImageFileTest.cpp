/*
 * Writes small pictures to a temporary folder and checks what comes back through
 * `CIImage::imageWithContentsOfFile` and `picture::readImageFile`. The bitmaps are encoded in
 * memory, so a test can shorten the bytes or splice in an EXIF segment before they reach the disk.
 * The results are then checked by null state and size, and where colours matter they are rendered
 * and probed at points counted from the bottom-left corner. The warning test also swaps the Qt
 * message handler for a while and counts the lines that name a file.
 */
#include "PictureTestUtil.h"

#include "picture/ImageFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace picturetest;

namespace {

class ImageFile : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // The ASSERT returns only from this helper, so after a failed open the test goes on with its
    // own checks. The file is closed when `f` goes out of scope, so all bytes are on disk before a
    // test reads them.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

// 40 x 20: left half red, right half blue.
QImage halves()
{
    QImage img = solid(40, 20, Qt::red);
    // The painter is a temporary that ends with this statement, so it no longer holds the image
    // when the next line converts it.
    QPainter(&img).fillRect(20, 0, 20, 20, Qt::blue);
    return img.convertToFormat(QImage::Format_RGB32);
}

// The buffer writes straight into `bytes`. Quality 95 keeps the loss of JPEG and WebP small enough
// for the colour tolerance of 12 used by the tests.
QByteArray encode(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(img);
    return bytes;
}

// A JPEG with an EXIF APP1 segment that holds only the orientation tag.
QByteArray jpegWithOrientation(const QImage& img, quint16 orientation)
{
    QByteArray jpeg = encode(img, "jpeg");
    // The length is given because the literal holds zero bytes; without it the array would end at
    // the first one.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const char ifd[] = {1,
                        0, // one entry
                        0x12,
                        0x01,
                        3,
                        0,
                        1,
                        0,
                        0,
                        0, // tag 0x0112, SHORT, count 1
                        char(orientation),
                        0,
                        0,
                        0, // value
                        0,
                        0,
                        0,
                        0}; // no next IFD
    tiff.append(ifd, sizeof ifd);
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    // The length field counts its own two bytes but not the marker. Here that is 6 + 8 + 18 + 2 =
    // 34, stored high byte first as 0x00 0x22.
    const int length = app1.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(app1);
    jpeg.insert(2, segment); // right after SOI
    return jpeg;
}

TEST_F(ImageFile, FormatComesFromTheContent)
{
    for (const char* format : {"png", "jpeg", "bmp", "tiff", "webp"}) {
        SCOPED_TRACE(format);
        write("media", encode(halves(), format)); // no extension, as project media are named
        const CIImage img = CIImage::imageWithContentsOfFile(path("media"));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.extent(), CIRect(0, 0, 40, 20));
        const QImage out = render(img, img.extent());
        // The probes at x = 5 and x = 35 stay far from the colour edge at x = 20, where lossy
        // formats blur.
        EXPECT_TRUE(near(pixelUp(out, 5, 10), qRgb(255, 0, 0), 12));
        EXPECT_TRUE(near(pixelUp(out, 35, 10), qRgb(0, 0, 255), 12));
    }
    // A misleading extension does not matter either.
    write("photo.png", encode(halves(), "jpeg"));
    EXPECT_FALSE(CIImage::imageWithContentsOfFile(path("photo.png")).isNull());
}

TEST_F(ImageFile, BrokenOrMissingFilesGiveNoPicture)
{
    const QByteArray png = encode(halves(), "png");
    write("truncated", png.left(png.size() / 3));
    write("garbage", QByteArray(500, '\x5a'));
    write("empty", QByteArray());
    // The name "missing" is never written, so it stands for a path that does not exist.
    for (const char* name : {"truncated", "garbage", "empty", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(CIImage::imageWithContentsOfFile(path(name)).isNull());
        EXPECT_TRUE(CIImage::imageWithContentsOfFile(path(name), QSize(10, 10)).isNull());
    }
    EXPECT_TRUE(CIImage::imageWithContentsOfFile(dir.path()).isNull()) << "a folder";
}

// Lines logged while it lives.
class Warnings {
public:
    // Takes over the process-wide handler until destruction, and messages are not passed on to the
    // previous one. The lines are static because a handler is a plain function without an object,
    // which also lets a test read them after the handler is restored.
    Warnings() { m_previous = qInstallMessageHandler(&Warnings::collect); }
    ~Warnings() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler m_previous;
};

TEST_F(ImageFile, ACutShortJpegIsUsedWithAWarningNamingIt)
{
    QImage big(200, 160, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QByteArray jpeg = encode(big, "jpeg");
    write("whole.jpg", jpeg);
    write("cut.jpg", jpeg.left(jpeg.size() * 3 / 5));
    // The list outlives each `Warnings` object, so lines from earlier use have to go first.
    Warnings::lines().clear();
    {
        Warnings w;
        EXPECT_FALSE(picture::readImageFile(path("whole.jpg")).isNull());
        EXPECT_FALSE(picture::readImageFile(path("cut.jpg")).isNull());
        EXPECT_FALSE(picture::readImageFile(path("cut.jpg"), QSize(50, 40)).isNull());
    }
    const QStringList named = Warnings::lines().filter(path("cut.jpg"));
    // Exactly two: one for the full read of the cut file and one for the read with a size bound.
    EXPECT_EQ(named.size(), 2) << qPrintable(Warnings::lines().join('\n'));
    EXPECT_TRUE(Warnings::lines().filter(path("whole.jpg")).isEmpty());
}

TEST_F(ImageFile, ExifOrientationIsAppliedOnce)
{
    // 6: the stored picture must be turned a quarter clockwise: its left (red) side ends on top.
    write("turned", jpegWithOrientation(halves(), 6));
    const CIImage img = CIImage::imageWithContentsOfFile(path("turned"));
    ASSERT_FALSE(img.isNull());
    // One quarter turn swaps 40 x 20 to 20 x 40; a second one would bring back 40 x 20.
    EXPECT_EQ(img.extent(), CIRect(0, 0, 20, 40));
    const QImage out = render(img, img.extent());
    EXPECT_TRUE(near(pixelUp(out, 10, 35), qRgb(255, 0, 0), 12));
    EXPECT_TRUE(near(pixelUp(out, 10, 5), qRgb(0, 0, 255), 12));
    // The shared reader gives the same upright bitmap.
    EXPECT_EQ(picture::readImageFile(path("turned")).size(), QSize(20, 40));
    // Orientation 1 leaves it as stored.
    write("upright", jpegWithOrientation(halves(), 1));
    EXPECT_EQ(CIImage::imageWithContentsOfFile(path("upright")).extent(), CIRect(0, 0, 40, 20));
}

TEST_F(ImageFile, ReducedSizeDecoding)
{
    write("big", encode(halves().scaled(400, 200), "jpeg"));
    write("turned", jpegWithOrientation(halves().scaled(400, 200), 6));
    // The picture is scaled by the tighter side and keeps its shape: 400 x 200 within 100 x 100
    // gives a factor of 0.25, so 100 x 50. An invalid `QSize()` sets no bound.
    struct Case {
        const char* file;
        QSize maxSize;
        CIRect extent;
    } cases[] = {
        {"big", QSize(100, 100), {0, 0, 100, 50}},
        {"big", QSize(1000, 1000), {0, 0, 400, 200}}, // never enlarged
        {"big", QSize(), {0, 0, 400, 200}},
        {"turned", QSize(100, 100), {0, 0, 50, 100}}, // the bound applies to the upright picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(CIImage::imageWithContentsOfFile(path(c.file), c.maxSize).extent(), c.extent);
    }
    const CIImage small = CIImage::imageWithContentsOfFile(path("turned"), QSize(100, 100));
    const QImage out = render(small, small.extent());
    // Of 100 rows, y = 90 lies near the top, so the red side is still up after the reduction.
    EXPECT_TRUE(near(pixelUp(out, 25, 90), qRgb(255, 0, 0), 12));
}

} // namespace
