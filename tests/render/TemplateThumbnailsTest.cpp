// The shipped thumbnails, as the galleries load them: each one is a real picture and no two of
// one gallery look alike, so a person can choose a template without hovering over it.
// With STUDIO_SCREENSHOT_DIR set, a contact sheet of every gallery is written there.
#include "render/RenderController.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Indexed by kind number, so the order must follow the store's kinds 0 to 4. The names appear in
// failure messages and in the file names of the contact sheets.
const char* const kKindNames[] = {"Slideshows", "Motions", "Subtitles", "Transitions", "Texts"};

struct Thumbnail {
    QString name;
    QImage image;
};

// Keeps the store's order. Null images are passed on as they are, for the caller to check.
std::vector<Thumbnail> thumbnailsOfKind(const RenderController& store, int kind)
{
    std::vector<Thumbnail> out;
    for (const auto& item : store.quartzItemsOfQuartzType(kind))
        out.push_back({item->strQuartzName(), item->imgThumbnailImage()});
    return out;
}

// The share of pixels whose colour differs noticeably (by more than a fifth of the scale in a
// channel): 0 for identical pictures, a few stray pixels for near-copies.
double differingShare(const QImage& a, const QImage& b)
{
    const QImage sa = a.convertToFormat(QImage::Format_RGB32);
    // Brought to the size of the first picture, so that one pair of coordinates is valid in both.
    const QImage sb = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < sa.height(); ++y)
        for (int x = 0; x < sa.width(); ++x) {
            const QRgb p = sa.pixel(x, y), q = sb.pixel(x, y);
            // The largest channel difference decides, and 51 is a fifth of 255. A green of 100
            // against 152 differs by 52 and counts; against 151 it does not.
            differing += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q))}) > 51;
        }
    return double(differing) / (qint64(sa.width()) * sa.height());
}

// Two measures that together tell a real picture from a black or evenly coloured one.
struct Exposure {
    double blackShare = 0; // pixels darker than a grey of 12
    double lumaSpread = 0; // standard deviation of the grey value
};

Exposure exposure(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0, sumSq = 0;
    qint64 black = 0;
    // Zero for a null image, which would make the divisions below meaningless, so callers check
    // for null first.
    const qint64 n = qint64(img.width()) * img.height();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            sum += g;
            sumSq += double(g) * g;
            black += g < 12;
        }
    const double mean = sum / n;
    // Variance as the mean of the squares minus the square of the mean: half the pixels at 0 and
    // half at 100 give 5000 - 2500, a spread of 50. The max() catches a tiny negative result of
    // rounding on flat pictures.
    return {double(black) / n, std::sqrt(std::max(0.0, sumSq / n - mean * mean))};
}

void writeContactSheet(const QString& kindName, const std::vector<Thumbnail>& thumbs)
{
    const QString dir = qEnvironmentVariable("STUDIO_SCREENSHOT_DIR");
    if (dir.isEmpty() || thumbs.empty())
        return;
    const int cellW = 200, cellH = 150, label = 18, columns = 4;
    // Rounds up: 9 thumbnails in 4 columns give (9 + 3) / 4 = 3 rows.
    const int rows = int((thumbs.size() + columns - 1) / columns);
    QImage sheet(columns * (cellW + 8) + 8, rows * (cellH + label + 8) + 8, QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter p(&sheet);
    QFont font;
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(230, 230, 230));
    for (size_t i = 0; i < thumbs.size(); ++i) {
        // Thumbnail 5 lands in column 1, row 1, at x = 8 + 208 = 216 and y = 8 + 176 = 184.
        const int x = 8 + int(i % columns) * (cellW + 8), y = 8 + int(i / columns) * (cellH + label + 8);
        p.drawImage(QRect(x, y, cellW, cellH), thumbs[i].image);
        p.drawText(QRect(x, y + cellH, cellW, label), Qt::AlignCenter, thumbs[i].name);
    }
    // Painting has to be finished before the sheet is saved.
    p.end();
    QDir().mkpath(dir);
    sheet.save(QDir(dir).filePath(QStringLiteral("Thumbnails-%1.png").arg(kindName)));
}

class TemplateThumbnails : public ::testing::Test {
protected:
    // One store for the whole suite, so the templates are loaded once. The tests only read from
    // it.
    static void SetUpTestSuite() { store = new RenderController(); }
    static void TearDownTestSuite()
    {
        delete store;
        store = nullptr;
    }
    static RenderController* store;
};
RenderController* TemplateThumbnails::store = nullptr;

TEST_F(TemplateThumbnails, EveryThumbnailIsAPictureNotABlankOrBlackFrame)
{
    for (int kind = 0; kind < 5; ++kind) {
        const auto thumbs = thumbnailsOfKind(*store, kind);
        ASSERT_FALSE(thumbs.empty()) << kKindNames[kind];
        // Written before the pictures are checked, so a gallery that fails can still be looked at.
        writeContactSheet(QString::fromLatin1(kKindNames[kind]), thumbs);
        for (const Thumbnail& t : thumbs) {
            SCOPED_TRACE(std::string(kKindNames[kind]) + " " + t.name.toStdString());
            // Stops the test here, because exposure() divides by the number of pixels.
            ASSERT_FALSE(t.image.isNull());
            EXPECT_GE(t.image.width(), 80);
            const Exposure e = exposure(t.image);
            EXPECT_LT(e.blackShare, 0.35) << "mostly black";
            EXPECT_GT(e.lumaSpread, 12) << "a flat picture";
        }
    }
}

TEST_F(TemplateThumbnails, NoTwoThumbnailsOfAGalleryLookAlike)
{
    for (int kind = 0; kind < 5; ++kind) {
        const auto thumbs = thumbnailsOfKind(*store, kind);
        // Starting j at i + 1 compares each pair once and no picture with itself.
        for (size_t i = 0; i < thumbs.size(); ++i)
            for (size_t j = i + 1; j < thumbs.size(); ++j) {
                const double d = differingShare(thumbs[i].image, thumbs[j].image);
                // More than one pixel in a hundred must differ: for 80 x 60 pixels, more than 48
                // of 4800.
                EXPECT_GT(d, 0.01) << kKindNames[kind] << ": " << thumbs[i].name.toStdString() << " and "
                                   << thumbs[j].name.toStdString() << " look alike (" << d << ")";
            }
    }
}

} // namespace
