// The renderer's cached and single-threaded drawing against QPainter's own smooth drawing.
// Pictures stay under 96 rows: taller fills make QPainter split its work over Qt's thread
// pool, whose locking the thread sanitizer cannot see.
#include "ComposerTestUtil.h"

#include "composer/CompositionPainter.h"
#include "composer/PictureSampler.h"
#include "composer/SpriteCache.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QImage photo(QSize size, int hue)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(hue, 200, 230));
    g.setColorAt(1, QColor::fromHsv((hue + 90) % 360, 160, 90));
    p.fillRect(img.rect(), g);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(size.width() / 4, size.height() / 4, size.width() / 3, size.height() / 3));
    return img;
}

struct Difference {
    double mean = 0;     // mean absolute difference per channel
    double farShare = 0; // share of pixels where some channel differs by more than 32
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size())
        return {255, 1};
    double sum = 0;
    qint64 far = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int diffs[4] = {std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                                  std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))};
            sum += diffs[0] + diffs[1] + diffs[2] + diffs[3];
            if (*std::max_element(diffs, diffs + 4) > 32)
                ++far;
        }
    }
    const double n = double(a.width()) * a.height();
    d.mean = sum / (4 * n);
    d.farShare = far / n;
    return d;
}

std::shared_ptr<const QCComposition> shipped(const QString& relative)
{
    return QCComposition::compositionWithFile(QStringLiteral(STUDIO_RESOURCE_DIR "/Template/") + relative);
}

// What every shipped composition here reads, as a renderer stores it.
QHash<QString, QVariant> inputs(double time)
{
    QVariantList images;
    for (int i = 0; i < 12; ++i)
        images << QVariantMap{{QStringLiteral("Image"), photo(QSize(120, 90), i * 30)}};
    return {{QStringLiteral("Time"), time},
            {QStringLiteral("Images"), images},
            {QStringLiteral("BackgroundImage"), photo(QSize(150, 84), 300)},
            {QStringLiteral("ImageA"), photo(QSize(160, 90), 20)},
            {QStringLiteral("ImageB"), photo(QSize(160, 90), 200)}};
}

// The composition drawn by QPainter alone: no sprites, no copied background.
QImage directly(const QCComposition& c, const QHash<QString, QVariant>& values, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    composer::Scope scope;
    scope.values = &values;
    scope.composition = &c;
    composer::paintDocument(out, c.document(), scope);
    return out;
}

TEST(CachedDrawing, ShippedCompositionsLookAsQPainterDrawsThem)
{
    struct Row {
        const char* file;
        std::vector<double> times;
    };
    const Row rows[] = {
        {"Slideshows/01 Grid/Grid.qtz", {0.2, 9.7, 10.5, 11.9}},
        {"Slideshows/03 Stack of Prints/StackOfPrints.qtz", {0.1, 9.6, 10.5, 11.6}},
        {"Slideshows/05 Carousel/Carousel.qtz", {7.5, 8.3, 9.4}},
        {"Slideshows/02 Film Strip/FilmStrip.qtz", {4.0, 7.3}},
        {"Slideshows/04 Mosaic/Mosaic.qtz", {4.0, 7.3}},
        {"Transitions/08 Zoom Dissolve/Zoom Dissolve.qtz", {0.0, 0.3, 0.8}},
        {"Transitions/01 Fold 1/Fold 1.qtz", {0.25, 0.6}},
        {"Transitions/09 Dissolve/Dissolve.qtz", {0.5}},
    };
    const QSize size(160, 90);
    for (const Row& row : rows) {
        const auto c = shipped(QString::fromUtf8(row.file));
        ASSERT_TRUE(c) << row.file;
        QCRenderer r(size, c);
        const QHash<QString, QVariant> start = inputs(0);
        for (auto it = start.begin(); it != start.end(); ++it)
            r.setValue(it.value(), it.key());
        // Twice over, so that the second pass draws from what the first one kept.
        for (int pass = 0; pass < 2; ++pass) {
            for (double t : row.times) {
                r.setValue(t, QStringLiteral("Time"));
                const QImage cached = renderNow(r);
                QHash<QString, QVariant> values = start;
                values.insert(QStringLiteral("Time"), t);
                const Difference d = compare(cached, directly(*c, values, size));
                EXPECT_LT(d.mean, 0.15) << row.file << " at " << t;
                EXPECT_LT(d.farShare, 0.001) << row.file << " at " << t;
            }
        }
    }
}

TEST(CachedDrawing, KeptPicturesFollowTheirInputs)
{
    const auto c = shipped(QStringLiteral("Slideshows/03 Stack of Prints/StackOfPrints.qtz"));
    ASSERT_TRUE(c);
    const QSize size(160, 90);
    auto photos = [](int hue) {
        QVariantList images;
        for (int i = 0; i < 6; ++i)
            images << QVariantMap{{QStringLiteral("Image"), photo(QSize(80, 60), hue + i * 40)}};
        return images;
    };
    auto fresh = [&](const QVariantList& images, const QImage& background, double t) {
        QCRenderer r(size, c);
        r.setValue(images, QStringLiteral("Images"));
        r.setValue(background, QStringLiteral("BackgroundImage"));
        r.setValue(t, QStringLiteral("Time"));
        return renderNow(r);
    };

    QCRenderer r(size, c);
    r.setValue(photos(0), QStringLiteral("Images"));
    r.setValue(photo(QSize(160, 90), 100), QStringLiteral("BackgroundImage"));
    for (double t : {10.0, 10.5, 10.0})
        r.setValue(t, QStringLiteral("Time")), renderNow(r);
    // The same time again, after others, is the same picture a new renderer draws.
    EXPECT_EQ(renderNow(r), fresh(photos(0), photo(QSize(160, 90), 100), 10.0));

    // New photos and a new background replace what was kept, at once.
    r.setValue(photos(15), QStringLiteral("Images"));
    EXPECT_EQ(renderNow(r), fresh(photos(15), photo(QSize(160, 90), 100), 10.0));
    r.setValue(photo(QSize(160, 90), 250), QStringLiteral("BackgroundImage"));
    EXPECT_EQ(renderNow(r), fresh(photos(15), photo(QSize(160, 90), 250), 10.0));
}

TEST(CachedDrawing, MovingPicturesDrawnOntoTheFrameMatchKeptOnes)
{
    // A fresh renderer draws the zooming pictures straight onto its frame; one that drew the same
    // time before blends what it kept. Both give the very same frame.
    const auto c = shipped(QStringLiteral("Transitions/08 Zoom Dissolve/Zoom Dissolve.qtz"));
    ASSERT_TRUE(c);
    const QSize size(160, 90);
    auto renderer = [&](double t) {
        auto r = std::make_unique<QCRenderer>(size, c);
        const QHash<QString, QVariant> start = inputs(0);
        for (auto it = start.begin(); it != start.end(); ++it)
            r->setValue(it.value(), it.key());
        r->setValue(t, QStringLiteral("Time"));
        return r;
    };
    for (double t : {0.3, 0.8}) {
        const auto kept = renderer(t);
        for (int i = 0; i < 3; ++i)
            renderNow(*kept);
        EXPECT_EQ(renderNow(*kept), renderNow(*renderer(t))) << t;
    }
}

TEST(PictureSampler, FadesAsQPainterFadesAPicture)
{
    const QImage img = photo(QSize(100, 75), 40);
    QImage sprite(70, 50, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < sprite.height(); ++y)
        for (int x = 0; x < sprite.width(); ++x)
            sprite.setPixel(x, y, qPremultiply(qRgba(x * 3, y * 5, 200, (x * 37 + y * 11) % 256)));
    QImage backdrop(150, 95, QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(Qt::transparent);
    QPainter(&backdrop).drawImage(QRect(0, 0, 120, 95), photo(QSize(120, 95), 250));
    const QTransform device = QTransform::fromScale(1.3, 1.1);
    const QRectF src(0, 0, 100, 75), dst(12.5, 3.2, 80, 60);
    for (double opacity : {1.0, 0.999, 0.8, 0.5, 0.2, 0.0137}) {
        QImage expected = backdrop;
        {
            QPainter p(&expected);
            p.setOpacity(opacity);
            p.drawImage(QPoint(-5, 40), sprite);
        }
        const uint32_t alpha = uint32_t(int(opacity * 256) * 255) >> 8;
        QImage actual = backdrop;
        composer::blendOnto(actual, QPoint(), sprite, QPoint(-5, 40), alpha);
        EXPECT_EQ(actual, expected) << opacity;

        // Sampled onto the canvas, or sampled apart and then blended: the same pixels.
        QPoint origin;
        const QImage sampled = composer::sampleTransformed(img, src, dst, device, backdrop.rect(), &origin);
        QImage blended = backdrop, onto = backdrop;
        composer::blendOnto(blended, QPoint(), sampled, origin, alpha);
        composer::sampleOnto(onto, QPoint(), img, src, dst, device, alpha);
        EXPECT_EQ(onto, blended) << opacity;
    }
}

TEST(PictureSampler, DrawsAsQPainterSmoothTransforms)
{
    const QImage img = photo(QSize(100, 75), 40);
    const QSize canvas(150, 95);
    auto rotated = [](double degrees, double scale) {
        QTransform t;
        t.translate(75, 47);
        t.rotate(degrees);
        t.scale(scale, scale);
        t.translate(-75, -47);
        return t;
    };
    struct Row {
        const char* what;
        QRectF src, dst;
        QTransform device;
    };
    const Row rows[] = {
        {"down", QRectF(0, 0, 100, 75), QRectF(10.3, 5.6, 65.2, 48.7), QTransform()},
        {"up", QRectF(15, 10, 50, 40), QRectF(0, 0, 150, 95), QTransform()},
        {"part, stretched", QRectF(5.5, 0, 60, 75), QRectF(20, 2, 100, 70), QTransform::fromScale(1.1, 0.9)},
        {"turned", QRectF(0, 0, 100, 75), QRectF(25, 10, 100, 75), rotated(7, 1)},
        {"turned, grown", QRectF(0, 0, 100, 75), QRectF(25, 10, 100, 75), rotated(-8, 1.5)},
        {"mirrored", QRectF(0, 0, 100, 75), QRectF(10, 5, 120, 80), QTransform(-1, 0, 0, 1, 150, 0)},
    };
    for (const Row& row : rows) {
        QImage expected(canvas, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            p.setTransform(row.device);
            p.drawImage(row.dst, img, row.src);
        }
        QPoint origin;
        const QImage sprite = composer::sampleTransformed(img, row.src, row.dst, row.device, QRect(QPoint(), canvas),
                                                          &origin);
        ASSERT_FALSE(sprite.isNull()) << row.what;
        QImage actual(canvas, QImage::Format_ARGB32_Premultiplied);
        actual.fill(Qt::transparent);
        QPainter(&actual).drawImage(origin, sprite);
        const Difference d = compare(actual, expected);
        EXPECT_LT(d.mean, 0.2) << row.what;
        EXPECT_LT(d.farShare, 0.002) << row.what;

        // Blended onto a canvas, it is the same picture over what was there.
        QImage onto(canvas, QImage::Format_ARGB32_Premultiplied);
        onto.fill(Qt::transparent);
        composer::sampleOnto(onto, QPoint(), img, row.src, row.dst, row.device);
        EXPECT_EQ(onto, actual) << row.what;
    }
}

TEST(PictureSampler, DegenerateDrawsGiveNothing)
{
    const QImage img = photo(QSize(40, 30), 10);
    const QRect bounds(0, 0, 100, 100);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* what;
        QRectF src, dst;
        QTransform device;
    };
    const Row rows[] = {
        {"flat transform", QRectF(0, 0, 40, 30), QRectF(0, 0, 50, 50), QTransform::fromScale(0, 1)},
        {"empty source", QRectF(0, 0, 0, 30), QRectF(0, 0, 50, 50), QTransform()},
        {"empty target", QRectF(0, 0, 40, 30), QRectF(10, 10, 0, 0), QTransform()},
        {"not a number", QRectF(0, 0, 40, 30), QRectF(0, 0, 50, 50), QTransform(nan, 0, 0, 1, 0, 0)},
        {"outside", QRectF(0, 0, 40, 30), QRectF(500, 500, 50, 50), QTransform()},
    };
    for (const Row& row : rows) {
        QPoint origin;
        EXPECT_TRUE(composer::sampleTransformed(img, row.src, row.dst, row.device, bounds, &origin).isNull())
            << row.what;
    }
    // A huge zoom is cut to the reachable pixels.
    QPoint origin;
    const QImage zoomed = composer::sampleTransformed(img, QRectF(0, 0, 40, 30), QRectF(-1e6, -1e6, 4e6, 3e6),
                                                      QTransform(), bounds, &origin);
    EXPECT_EQ(QRect(origin, zoomed.size()), bounds);
    // Pictures of other formats are not read as if they were 32-bit.
    EXPECT_TRUE(composer::sampleTransformed(img.convertToFormat(QImage::Format_RGB888), QRectF(0, 0, 40, 30),
                                            QRectF(0, 0, 50, 50), QTransform(), bounds, &origin)
                    .isNull());
}

TEST(SpriteCacheTest, KeepsWhatStaysAndDropsWhatMoves)
{
    using composer::SpriteCache;
    SpriteCache cache;
    int made = 0;
    auto make = [&] {
        ++made;
        SpriteCache::Sprite s;
        s.image = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
        return s;
    };
    const QByteArray still("still"), moving("moving");
    for (int frame = 0; frame < 3; ++frame) {
        cache.sprite(still, QImage(), make);
        cache.endFrame();
    }
    EXPECT_EQ(made, 1);
    // A sprite drawn once is kept into the next frame only, to see whether it is drawn again;
    // one drawn on several frames stays a while longer, as a photo does that fades out and back in.
    cache.sprite(moving, QImage(), make);
    cache.endFrame();
    EXPECT_EQ(cache.size(), 2);
    cache.endFrame();
    EXPECT_EQ(cache.size(), 1);
    cache.sprite(still, QImage(), make);
    EXPECT_EQ(made, 2);
    for (uint64_t i = 0; i < SpriteCache::kKeepFrames; ++i)
        cache.endFrame();
    EXPECT_EQ(cache.size(), 1);
    cache.endFrame();
    EXPECT_EQ(cache.size(), 0);

    // Past the budget, what went longest unused makes room; what this frame drew stays.
    SpriteCache big;
    int bigMade = 0;
    auto makeBig = [&] {
        ++bigMade;
        SpriteCache::Sprite s;
        s.image = QImage(4096, 4096, QImage::Format_ARGB32_Premultiplied); // 64 MiB
        return s;
    };
    const QByteArray a("a"), b("b");
    EXPECT_FALSE(big.sprite(a, QImage(), makeBig).image.isNull());
    EXPECT_FALSE(big.sprite(b, QImage(), makeBig).image.isNull()); // given, but not kept
    EXPECT_EQ(big.size(), 1);
    big.endFrame();
    big.sprite(b, QImage(), makeBig); // replaces a
    big.sprite(b, QImage(), makeBig);
    EXPECT_EQ(bigMade, 3);
    EXPECT_EQ(big.size(), 1);
}

TEST(SpriteCacheTest, TellsStillDrawsFromMovingOnes)
{
    using composer::SpriteCache;
    SpriteCache cache;
    int layer = 0;
    const QByteArray here("here"), there("there");
    // A first sight, or a new place at each frame, is a moving draw; the same place on the next
    // frame, or a kept picture, is still.
    EXPECT_FALSE(cache.isStill(&layer, 0, here));
    cache.endFrame();
    EXPECT_TRUE(cache.isStill(&layer, 0, here));
    EXPECT_FALSE(cache.isStill(&layer, 1, here)); // another copy of the layer
    cache.endFrame();
    EXPECT_FALSE(cache.isStill(&layer, 0, there));
    cache.endFrame();
    cache.endFrame();
    EXPECT_FALSE(cache.isStill(&layer, 0, there)); // a frame went by without it
    cache.sprite(here, QImage(), [] {
        return SpriteCache::Sprite{QImage(4, 4, QImage::Format_ARGB32_Premultiplied), {}};
    });
    EXPECT_TRUE(cache.isStill(&layer, 7, here));
}

} // namespace
