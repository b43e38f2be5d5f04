#include "FrameRenderFixtures.h"

#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "render/PictureCache.h"
#include "render/StillPictures.h"

#include <QThread>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <gtest/gtest.h>

using namespace rendertest;

namespace {

CIImage solid(int w, int h, const QColor& color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return CIImage::imageWithQImage(img);
}

TEST(PictureCacheFlatten, PreScalesToCoverNeverUp)
{
    struct Row {
        int w, h;
        QSize result;
    };
    // Cover 320 x 180.
    const Row rows[] = {
        {1600, 1200, {320, 240}}, // 4:3 is held by the width
        {3200, 900, {640, 180}},  // a wide picture by the height
        {200, 100, {200, 100}},   // smaller than needed: kept
        {20000, 100, QSize()},    // extreme proportions
    };
    for (const Row& row : rows) {
        const PictureCache::Entry e = PictureCache::flatten(solid(row.w, row.h, Qt::red), makeSize(320, 180));
        ASSERT_TRUE(e) << row.w;
        if (row.result.isValid()) {
            EXPECT_EQ(e.bitmap.size(), row.result) << row.w << "x" << row.h;
        } else {
            // An extreme panorama is held to 4 times the covered area.
            EXPECT_LE(double(e.bitmap.width()) * e.bitmap.height(), 4 * 320 * 180 * 1.01);
        }
        EXPECT_EQ(e.picture.extent(), CIRect(0, 0, e.bitmap.width(), e.bitmap.height()));
    }
    EXPECT_FALSE(PictureCache::flatten(CIImage(), makeSize(160, 90)));
    EXPECT_FALSE(PictureCache::flatten(CIImage::imageWithColor(CIColor(1, 0, 0)), makeSize(160, 90)));
    EXPECT_FALSE(PictureCache::flatten(solid(10, 10, Qt::red), makeSize(0, 0)));
}

TEST(PictureCacheLru, KeepsTheRecentlyUsedWithinTheLimit)
{
    // Each 320 x 240 entry counts its 307200 bitmap bytes and a third more for its smaller levels.
    PictureCache cache(3 * 320 * 240 * 4 * 4 / 3);
    int made = 0;
    const auto make = [&] {
        ++made;
        return solid(320, 240, Qt::green);
    };
    const Size out = makeSize(1280, 720);
    for (const char* key : {"a", "b", "c"})
        ASSERT_TRUE(cache.pictureFor(QString::fromLatin1(key), out, make));
    cache.pictureFor(QStringLiteral("a"), out, make); // a is now the newest
    cache.pictureFor(QStringLiteral("d"), out, make); // b goes
    EXPECT_EQ(made, 4);
    EXPECT_EQ(cache.count(), 3);
    EXPECT_LE(cache.bytes(), cache.byteLimit());
    cache.pictureFor(QStringLiteral("a"), out, make);
    EXPECT_EQ(made, 4);
    cache.pictureFor(QStringLiteral("b"), out, make);
    EXPECT_EQ(made, 5);

    // A picture handed out survives its entry.
    const PictureCache::Entry held = cache.pictureFor(QStringLiteral("a"), out, make);
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(draw(held.picture).pixelColor(5, 5), QColor(Qt::green));

    // Nothing made is nothing stored.
    EXPECT_FALSE(cache.pictureFor(QStringLiteral("x"), out, [] { return CIImage(); }));
    EXPECT_EQ(cache.count(), 0);
}

TEST(PictureCacheLru, ThreadsMissingOneKeyDecodeItOnce)
{
    // The prefetcher and the render thread often ask for the next photo at the same moment.
    PictureCache cache;
    std::atomic<int> made{0};
    std::atomic<bool> release{false};
    const auto slowMake = [&] {
        ++made;
        while (!release.load())
            QThread::msleep(1);
        return solid(320, 240, Qt::blue);
    };
    const Size out = makeSize(1280, 720);
    PictureCache::Entry first, second;
    std::thread a([&] { first = cache.pictureFor(QStringLiteral("k"), out, slowMake); });
    while (made.load() == 0)
        QThread::msleep(1);
    std::thread b([&] { second = cache.pictureFor(QStringLiteral("k"), out, slowMake); });
    QThread::msleep(20);
    release.store(true);
    a.join();
    b.join();
    EXPECT_EQ(made.load(), 1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first.bitmap.constBits(), second.bitmap.constBits());
    EXPECT_EQ(cache.misses(), 1);

    // A maker that throws lets the waiters go with nothing; the next ask makes it again.
    std::atomic<bool> go{false};
    std::thread c([&] {
        try {
            cache.pictureFor(QStringLiteral("t"), out, [&]() -> CIImage {
                while (!go.load())
                    QThread::msleep(1);
                throw std::runtime_error("broken photo");
            });
        } catch (const std::runtime_error&) {
        }
    });
    QThread::msleep(5);
    std::thread d([&] { second = cache.pictureFor(QStringLiteral("t"), out, slowMake); });
    QThread::msleep(20);
    go.store(true);
    c.join();
    d.join();
    EXPECT_TRUE(cache.pictureFor(QStringLiteral("t"), out, slowMake));
}

TEST(StillPicturesKeys, FollowTheFileAndTheSettings)
{
    TemplateTree tree;
    const QString path = tree.writeSolid(QStringLiteral("p.png"), 64, 48, Qt::red);
    auto item = PhotoLineItem::itemWithSourceImagePath(path, path);
    const Size out = makeSize(160, 90);
    const QString motion = StillPictures::motionKey(*item, 0, out);
    const QString slideshow = StillPictures::slideshowKey(*item, 0, out);
    ASSERT_FALSE(motion.isEmpty());
    EXPECT_NE(motion, slideshow);
    EXPECT_NE(motion, StillPictures::motionKey(*item, 1, out));
    EXPECT_NE(motion, StillPictures::motionKey(*item, 0, makeSize(320, 180)));
    item->oMotionStatusItem()->setEnumRotationDegree(1);
    EXPECT_NE(StillPictures::motionKey(*item, 0, out), motion);

    // A motion picture covers the output at the motion's largest zoom, at most twice.
    struct Zoom {
        double start, end, factor;
    };
    for (const Zoom& z : {Zoom{1, 1, 1}, {0.6, 1, 1.75}, {1, 0.5, 2}, {0.1, 1, 2}, {0, 0, 1}, {4, 1, 1}}) {
        item->oMotionStatusItem()->setSMotionStatusStart({0, 0, z.start});
        item->oMotionStatusItem()->setSMotionStatusEnd({0, 0, z.end});
        EXPECT_DOUBLE_EQ(StillPictures::motionCoverFactor(*item), z.factor) << z.start << " " << z.end;
    }
    item->oImageCropItem()->setDWidthRatio(0.5);
    EXPECT_NE(StillPictures::slideshowKey(*item, 0, out), slideshow);

    // The file replaced under the same name is read again.
    PictureCache cache;
    const auto colourOf = [&] {
        return draw(StillPictures::slideshowPicture(*item, 0, 0, out, cache).picture).pixelColor(2, 2);
    };
    EXPECT_EQ(colourOf(), QColor(Qt::red));
    QThread::msleep(20);
    tree.writeSolid(QStringLiteral("p.png"), 64, 40, Qt::blue);
    EXPECT_EQ(colourOf(), QColor(Qt::blue));

    // Clips and text slides are not cached.
    EXPECT_TRUE(StillPictures::motionKey(*PhotoLineItem::itemWithText(QStringLiteral("t")), 0, out).isEmpty());
}

} // namespace
