// Pixel probes and thumbnails of the templates the program ships.
#include "picture/CIContext.h"
#include "render/RenderController.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QString kSlideshow = QStringLiteral("QuartzType_Slideshow");
const QString kTransition = QStringLiteral("QuartzType_Transition");
const QString kText = QStringLiteral("QuartzType_Text");

// One controller serves the whole suite: it is built before the first test and deleted after the
// last, so whatever a test changed in it would be seen by the tests that follow. The tests take
// template information from it by value and make their own renderers.
class ShippedTemplates : public ::testing::Test {
protected:
    static void SetUpTestSuite() { store = new RenderController(); }
    static void TearDownTestSuite()
    {
        delete store;
        store = nullptr;
    }

    // The map is taken by value, so the two size keys land in a copy and the template's own
    // information keeps its content. The tests that make a renderer pass the information through
    // here first.
    static QVariantMap sized(QVariantMap info, double w, double h)
    {
        info.insert(QStringLiteral("RenderingWidth"), w);
        info.insert(QStringLiteral("RenderingHeight"), h);
        return info;
    }

    static RenderController* store;
};
RenderController* ShippedTemplates::store = nullptr;

QImage solid(QColor c, QSize size = QSize(64, 48))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

QImage drawn(const CIImage& img)
{
    return CIContext().createQImage(img);
}

// Compares channel by channel and includes the limit itself: with a tolerance of 4, reds of 200
// and 204 are near, 200 and 205 are not. Alpha is ignored.
bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(ShippedTemplates, EveryKindIsThereInItsOrder)
{
    QStringList transitions;
    // Kinds are plain numbers throughout: 0 slideshows, 1 motions, 2 subtitles, 3 transitions, 4
    // texts, the same order as kKindNames.
    for (const auto& item : store->quartzItemsOfQuartzType(3))
        transitions << item->strQuartzName();
    const QStringList expected{"Fold 1.qtz",   "Float Up.qtz",      "Furl1.qtz",    "Evert2.qtz",
                               "Close3.qtz",   "Page Curl Mid.qtz", "Mid Open.qtz", "Zoom Dissolve.qtz",
                               "Dissolve.qtz", "Circle Close.qtz"};
    // The ten expected names must lead the list in this order. Further transitions may follow
    // them, which is why only the first part is compared.
    ASSERT_GE(transitions.size(), expected.size());
    EXPECT_EQ(transitions.mid(0, expected.size()), expected);

    QStringList motions;
    for (const auto& item : store->quartzItemsOfQuartzType(1))
        motions << item->strQuartzName();
    EXPECT_TRUE(motions.contains(QStringLiteral("ZoomIn.qtz")));
    EXPECT_TRUE(motions.contains(QStringLiteral("ZoomOut.qtz")));
    // last() must not be called on an empty list, so the test stops here instead of going on.
    ASSERT_FALSE(motions.isEmpty());
    EXPECT_EQ(motions.last(), QStringLiteral("Custom.qtz"));
    for (const auto& item : store->quartzItemsOfQuartzType(1)) {
        // Each motion has to bring all three argument maps, the Custom entry included.
        const QVariantMap args = item->dicInformation().value(QStringLiteral("DefaultArguments")).toMap();
        EXPECT_TRUE(args.contains(QStringLiteral("FromInfo")) && args.contains(QStringLiteral("ToInfo"))
                    && args.contains(QStringLiteral("MaskInfo")))
            << item->strQuartzName().toStdString();
    }

    const auto subtitles = store->quartzItemsOfQuartzType(2);
    // Custom comes last, so a size of two means at least one real subtitle template besides it.
    // The assertion also protects back() from an empty list.
    ASSERT_GE(subtitles.size(), 2u);
    EXPECT_EQ(subtitles.back()->strQuartzName(), QStringLiteral("Custom.qtz"));
    EXPECT_GE(store->countOfQuartzsForType(4), 6);
    // New text items take the template at index 1.
    EXPECT_FALSE(store->informationOfQuartzType(4, 1).isEmpty());

    const auto shows = store->quartzItemsOfQuartzType(0);
    ASSERT_GE(shows.size(), 5u);
    for (const auto& item : shows) {
        const QVariantMap info = item->dicInformation();
        for (const char* key :
             {"NormalDuration", "FirstRatio", "LastRatio", "VideoStartRatio", "BestCount", "BestDuration"})
            EXPECT_TRUE(info.contains(QString::fromLatin1(key))) << item->strQuartzName().toStdString() << " " << key;
        EXPECT_TRUE(item->oCompositionIndexs()) << item->strQuartzName().toStdString();
    }

    // The checks above look at one kind each; this loop asks every item of all five kinds for a
    // composition and a thumbnail.
    for (int kind = 0; kind < 5; ++kind)
        for (const auto& item : store->quartzItemsOfQuartzType(kind)) {
            EXPECT_TRUE(item->oComposition()) << item->strQuartzName().toStdString();
            EXPECT_FALSE(item->imgThumbnailImage().isNull()) << item->strQuartzName().toStdString();
        }
}

TEST_F(ShippedTemplates, TransitionsRunFromImageAToImageB)
{
    // The two colours lie 180 apart in red and in blue, so with a tolerance of 4 no probe can pass
    // for both.
    const QColor a(200, 40, 30), b(20, 60, 210);
    for (const auto& item : store->quartzItemsOfQuartzType(3)) {
        const std::string name = item->strQuartzName().toStdString();
        auto r = store->transitionRenderWithInformation(sized(item->dicInformation(), 160, 120));
        ASSERT_TRUE(r) << name;
        r->updateImageA(CIImage::imageWithQImage(solid(a)));
        r->updateImageB(CIImage::imageWithQImage(solid(b)));
        const QImage start = drawn(r->snapshotCIImageAtTime(0));
        const QImage end = drawn(r->snapshotCIImageAtTime(1));
        const QImage middle = drawn(r->snapshotCIImageAtTime(0.5));
        int changed = 0;
        // The 81 probes run from 4 to 4 + 8 * 19 = 156 across and from 4 to 4 + 8 * 14 = 116 down,
        // which stays inside the 160 x 120 picture and reaches close to its borders.
        for (int gy = 0; gy < 9; ++gy)
            for (int gx = 0; gx < 9; ++gx) {
                const int x = 4 + gx * 19, y = 4 + gy * 14;
                EXPECT_TRUE(near(start.pixelColor(x, y), a, 4)) << name << " at 0, " << x << "," << y;
                EXPECT_TRUE(near(end.pixelColor(x, y), b, 4)) << name << " at 1, " << x << "," << y;
                // The comparison adds 1 for each probe that has left colour A. At least 9 of the
                // 81 must have done so at the halfway time.
                changed += !near(middle.pixelColor(x, y), a, 4);
            }
        // Halfway something has visibly happened.
        EXPECT_GT(changed, 8) << name;
    }
}

TEST_F(ShippedTemplates, TextsDrawTheContentCentredAndNothingElse)
{
    // All text templates get the same ports, so the limits below hold for each of them without
    // special cases.
    TextRenderer::TextPorts ports;
    ports.content = QStringLiteral("Hello there");
    ports.fontName = QStringLiteral("DejaVu Sans");
    ports.fontSize = 48;
    ports.fontColor = QColor(255, 230, 0);
    ports.moveInDuration = 1;
    ports.moveOutDuration = 1;
    ports.templateDuration = 4;
    for (const auto& item : store->quartzItemsOfQuartzType(4)) {
        const std::string name = item->strQuartzName().toStdString();
        auto r = store->textRenderWithInformation(sized(item->dicInformation(), 640, 360));
        ASSERT_TRUE(r) << name;
        r->setupWith(ports);
        const QImage img = drawn(r->snapshotCIImageAtTime(0.5));
        QRect box;
        bool yellow = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // Faint pixels with an alpha of 60 or less do not widen the box. The box starts as
                // a null rectangle, and uniting with that gives the other rectangle, so the first
                // solid pixel sets it.
                if (qAlpha(p) > 60)
                    box |= QRect(x, y, 1, 1);
                // One fully opaque pixel close to the requested 255, 230, 0 is enough to show that
                // the font colour reached the drawing. Blended edge pixels are not opaque and do
                // not count.
                if (qAlpha(p) == 255 && qRed(p) > 230 && qGreen(p) > 200 && qBlue(p) < 40)
                    yellow = true;
            }
        ASSERT_FALSE(box.isEmpty()) << name;
        EXPECT_TRUE(yellow) << name;
        // The middle of the 640 x 360 picture is 320, 180. The box surrounds the visible ink, and
        // these letters have no descenders, so a few pixels of offset are allowed.
        EXPECT_NEAR(box.center().x(), 320, 6) << name;
        EXPECT_NEAR(box.center().y(), 180, 8) << name;
        // Transparent away from the letters.
        EXPECT_LT(box.width(), 500) << name;
        EXPECT_LT(box.height(), 120) << name;
        // Alpha must be exactly 0 at these points, which also catches the faint pixels that the
        // box leaves out.
        for (QPoint p :
             {QPoint(2, 2), QPoint(637, 2), QPoint(2, 357), QPoint(637, 357), QPoint(320, 20), QPoint(320, 340)})
            EXPECT_EQ(qAlpha(img.pixel(p)), 0) << name << " at " << p.x() << "," << p.y();
    }
}

// Plays each slideshow beside its index composition and compares the photos found in the pixels
// with the indexes reported for the same time. The check goes one way: a photo listed but not
// drawn is accepted.
TEST_F(ShippedTemplates, IndexCompositionsListEveryPhotoTheSlideshowDraws)
{
    const int n = 12;
    QVariantList images;
    QList<QRgb> colours;
    for (int i = 0; i < n; ++i) {
        // Hues 30 degrees apart at full saturation give twelve distinct colours, so a pixel's
        // colour alone tells which photo it belongs to.
        const QColor c = QColor::fromHsv(i * 30, 255, 255);
        colours << c.rgb();
        images << QVariantMap{{QStringLiteral("Image"), QVariant::fromValue(CIImage::imageWithQImage(solid(c)))}};
    }
    for (const auto& item : store->quartzItemsOfQuartzType(0)) {
        const std::string name = item->strQuartzName().toStdString();
        const QVariantMap info = sized(item->dicInformation(), 320, 240);
        auto show = store->slideshowRendererWithInformation(info);
        auto index = store->indexsRenderWithInformation(info);
        ASSERT_TRUE(show && index) << name;
        show->setValue(images, QStringLiteral("Images"));
        index->setValue(n, QStringLiteral("Count"));
        const double period = info.value(QStringLiteral("NormalDuration")).toDouble();
        ASSERT_GT(period, 0) << name;
        int mostAtOnce = 0;
        // Three samples per photo period, running to one period past the last photo. With 12
        // photos and a period of 3 that is every second from 0 to 39.
        for (double t = 0; t <= (n + 1) * period; t += period / 3) {
            // snapshotImage() is read only after plainSnapshotAtTime() has produced a picture.
            // Without one the image stays empty, the pixel loops do nothing and no photo counts as
            // visible.
            const QImage img = show->plainSnapshotAtTime(t).isNull() ? QImage() : show->snapshotImage();
            // The time goes in through the Time port, so it must be set before the render, and the
            // output is read after it. The render call itself gets 0 at every step.
            index->setValue(t, QStringLiteral("Time"));
            index->renderAtTime(0);
            QSet<int> listed;
            for (const QVariant& v : index->valueForOutputKey(QStringLiteral("Indexs")).toMap())
                listed.insert(v.toInt());
            QList<int> counts(n, 0);
            for (int y = 0; y < img.height(); ++y) {
                // The cast reads four bytes per pixel, so it depends on the snapshot having a
                // 32-bit format.
                const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    // The stored colours carry full alpha, so it is set here before the lookup.
                    // The match is exact: a pixel blended from two photos belongs to neither. The
                    // next test then drops pixels that were not opaque to begin with.
                    const int i = colours.indexOf(line[x] | 0xff000000u);
                    if (i >= 0 && qAlpha(line[x]) == 255)
                        ++counts[i];
                }
            }
            int visible = 0;
            // Up to 30 matching pixels out of 76800 are treated as stray and do not make a photo
            // visible.
            for (int i = 0; i < n; ++i)
                if (counts[i] > 30) {
                    ++visible;
                    EXPECT_TRUE(listed.contains(i))
                        << name << ": photo " << i << " drawn at " << t << " but not listed";
                }
            mostAtOnce = std::max(mostAtOnce, visible);
        }
        // Keeps the test from passing emptily: if no colour ever matched, the check against the
        // list would never run. Some sample must show two photos together.
        EXPECT_GE(mostAtOnce, 2) << name;
    }
}

TEST_F(ShippedTemplates, SnapshotsAreIdenticalForIdenticalInputs)
{
    const QVariantMap info = sized(store->informationOfQuartzType(0, 0), 320, 240);
    auto show = store->slideshowRendererWithInformation(info);
    ASSERT_TRUE(show);
    QVariantList images;
    for (int i = 0; i < 5; ++i)
        images << QVariantMap{{QStringLiteral("Image"), solid(QColor::fromHsv(i * 60, 200, 200))}};
    show->setValue(images, QStringLiteral("Images"));
    // The render at 9.0 in between moves the same renderer to another time. The second picture at
    // 4.2 must match the first pixel for pixel, so nothing may carry over from the earlier render.
    const QImage first = drawn(show->snapshotCIImageAtTime(4.2));
    (void)show->snapshotCIImageAtTime(9.0);
    const QImage again = drawn(show->snapshotCIImageAtTime(4.2));
    EXPECT_EQ(first, again);
}

// The thumbnails, as the galleries load them: each one a real picture, and no two of one gallery
// alike, so a person can choose a template without hovering over it. With STUDIO_SCREENSHOT_DIR
// set, a contact sheet of every gallery is written there.

const char* const kKindNames[] = {"Slideshows", "Motions", "Subtitles", "Transitions", "Texts"};

struct Thumbnail {
    QString name;
    QImage image;
};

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
    // Thumbnails may differ in size, so the second is stretched to the first one's size to give
    // every pixel a partner. Both are RGB32 by then, so alpha plays no part.
    const QImage sb =
        b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < sa.height(); ++y)
        for (int x = 0; x < sa.width(); ++x) {
            const QRgb p = sa.pixel(x, y), q = sb.pixel(x, y);
            // The largest of the three channel differences decides, and 51 is a fifth of 255. A
            // green of 100 against 152 counts as differing, 100 against 151 does not.
            differing += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q))})
                         > 51;
        }
    // The product is formed in 64 bits so that it cannot overflow int. Both images must hold
    // pixels, as the count is the divisor.
    return double(differing) / (qint64(sa.width()) * sa.height());
}

// Two measures that complement each other: a black frame shows in the first, an evenly coloured
// one of any brightness in the second.
struct Exposure {
    double blackShare = 0; // pixels darker than a grey of 12
    double lumaSpread = 0; // standard deviation of the grey value
};

// Gathers the count of dark pixels and the sums of the grey values and of their squares in one
// pass, and derives both measures from them. The image must not be empty, because n is the
// divisor.
Exposure exposure(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0, sumSq = 0;
    qint64 black = 0;
    const qint64 n = qint64(img.width()) * img.height();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            sum += g;
            sumSq += double(g) * g;
            black += g < 12;
        }
    const double mean = sum / n;
    // The variance is the mean of the squares less the square of the mean. Half the pixels at 0
    // and half at 100 give 5000 - 2500 = 2500, a spread of 50. Rounding can push a flat picture
    // slightly below zero, where the root would be NaN, hence the max.
    return {double(black) / n, std::sqrt(std::max(0.0, sumSq / n - mean * mean))};
}

void writeContactSheet(const QString& kindName, const std::vector<Thumbnail>& thumbs)
{
    const QString dir = qEnvironmentVariable("STUDIO_SCREENSHOT_DIR");
    if (dir.isEmpty() || thumbs.empty())
        return;
    const int cellW = 200, cellH = 150, label = 18, columns = 4;
    // Rounds up, so a part-filled last row gets its space: 10 thumbnails in 4 columns give 13 / 4
    // = 3 rows.
    const int rows = int((thumbs.size() + columns - 1) / columns);
    QImage sheet(columns * (cellW + 8) + 8, rows * (cellH + label + 8) + 8, QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter p(&sheet);
    QFont font;
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(230, 230, 230));
    for (size_t i = 0; i < thumbs.size(); ++i) {
        // Cells fill row by row with 8 pixels between them. Thumbnail 5 falls in column 1 of row
        // 1, at x = 8 + 208 = 216 and y = 8 + 176 = 184.
        const int x = 8 + int(i % columns) * (cellW + 8), y = 8 + int(i / columns) * (cellH + label + 8);
        // Each thumbnail is stretched to fill the cell, whatever its own proportions.
        p.drawImage(QRect(x, y, cellW, cellH), thumbs[i].image);
        p.drawText(QRect(x, y + cellH, cellW, label), Qt::AlignCenter, thumbs[i].name);
    }
    // The painter lets go of the image before it is saved.
    p.end();
    QDir().mkpath(dir);
    sheet.save(QDir(dir).filePath(QStringLiteral("Thumbnails-%1.png").arg(kindName)));
}

TEST_F(ShippedTemplates, EveryThumbnailIsAPictureNotABlankOrBlackFrame)
{
    for (int kind = 0; kind < 5; ++kind) {
        const auto thumbs = thumbnailsOfKind(*store, kind);
        ASSERT_FALSE(thumbs.empty()) << kKindNames[kind];
        // The sheet is written before the checks, so a gallery that fails them can still be looked
        // at.
        writeContactSheet(QString::fromLatin1(kKindNames[kind]), thumbs);
        for (const Thumbnail& t : thumbs) {
            SCOPED_TRACE(std::string(kKindNames[kind]) + " " + t.name.toStdString());
            // A null image has no pixels and exposure() would divide by zero, so this one stops
            // the test.
            ASSERT_FALSE(t.image.isNull());
            EXPECT_GE(t.image.width(), 80);
            const Exposure e = exposure(t.image);
            EXPECT_LT(e.blackShare, 0.35) << "mostly black";
            EXPECT_GT(e.lumaSpread, 12) << "a flat picture";
        }
    }
}

TEST_F(ShippedTemplates, NoTwoThumbnailsOfAGalleryLookAlike)
{
    for (int kind = 0; kind < 5; ++kind) {
        const auto thumbs = thumbnailsOfKind(*store, kind);
        // The second index starts after the first, so each pair is compared once and no thumbnail
        // meets itself: 10 thumbnails make 45 pairs.
        for (size_t i = 0; i < thumbs.size(); ++i)
            for (size_t j = i + 1; j < thumbs.size(); ++j) {
                const double d = differingShare(thumbs[i].image, thumbs[j].image);
                // More than one pixel in a hundred must differ noticeably, which a few stray
                // pixels in a near-copy do not reach.
                EXPECT_GT(d, 0.01) << kKindNames[kind] << ": " << thumbs[i].name.toStdString() << " and "
                                   << thumbs[j].name.toStdString() << " look alike (" << d << ")";
            }
    }
}

} // namespace
