// The prefetch thread of an export: it makes the next entries' pictures under the renderers' own
// keys (the same pictures a frame makes itself), holds itself to the room in the cache, skips
// what is not cached, and stops at once when told, finishing only the decode in flight.
#include "FrameRenderFixtures.h"

#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/SlideLineItem.h"
#include "render/PicturePrefetcher.h"
#include "render/StillPictures.h"
#include "support/TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace rendertest;

namespace {

// Entries one after another, each as long as its renderDuration; read from any thread.
class FixedTrack : public PhotoTrackSource {
public:
    void append(const std::shared_ptr<PhotoLineItem>& item, bool single = true)
    {
        PhotoTemplateEntry e;
        e.isSinglePhotoTemplate_ = single;
        e.photoLineItem = item;
        if (!single)
            e.slideLineItem = std::make_shared<SlideLineItem>();
        const double start = ends_.empty() ? 0 : ends_.back();
        entries_.push_back(e);
        starts_.push_back(start);
        ends_.push_back(start + item->renderDuration());
    }
    PhotoTemplateEntry getPhotoTemplateForTime(float t) override
    {
        const int i = indexAt(t);
        return i < 0 ? PhotoTemplateEntry{} : entries_[std::size_t(i)];
    }
    float getTimeForTemplateTime(float t) override
    {
        const int i = indexAt(t);
        return i < 0 ? 0.0f : float(t - starts_[std::size_t(i)]);
    }
    std::shared_ptr<PhotoLineItem> item(int i) const { return entries_[std::size_t(i)].photoLineItem; }

private:
    int indexAt(float t) const
    {
        for (std::size_t i = 0; i < ends_.size(); ++i)
            if (ends_[i] >= t)
                return int(i);
        return -1;
    }
    std::vector<PhotoTemplateEntry> entries_;
    std::vector<double> starts_, ends_;
};

std::shared_ptr<PhotoLineItem> photo(const QString& path, double seconds)
{
    std::shared_ptr<PhotoLineItem> item(PhotoLineItem::itemWithSourceImagePath(path, path));
    item->useTransitionOrNot(false);
    item->oMotionItem()->setDDuration(seconds);
    return item;
}

class PicturePrefetcherTest : public ::testing::Test {
protected:
    // Five 2 s photos of distinct colours, with a gradient so that scaling shows.
    void SetUp() override
    {
        for (int i = 0; i < 5; ++i) {
            QImage img(480, 320, QImage::Format_RGB32);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    img.setPixelColor(x, y, QColor::fromHsv(i * 60, 255, (x + y) % 256));
            track.append(photo(tree.writePicture(QStringLiteral("p%1.png").arg(i), img), 2));
        }
    }
    bool cached(int i)
    {
        const int before = cache.misses();
        StillPictures::motionPicture(*track.item(i), 1, 0, size, cache);
        return cache.misses() == before;
    }

    TemplateTree tree;
    FixedTrack track;
    PictureCache cache;
    const Size size = makeSize(160, 90);
};

} // namespace

TEST_F(PicturePrefetcherTest, MakesTheNextTwoEntriesAsTheRenderersWould)
{
    PicturePrefetcher prefetcher(track, size, 1, cache);
    prefetcher.at(0.5f);
    ASSERT_TRUE(testsupport::waitFor([&] { return prefetcher.warmed() == 2; }));
    // Times inside the same entry ask for nothing more.
    for (float t = 0.6f; t < 2; t += 0.1f)
        prefetcher.at(t);
    QThread::msleep(50);
    EXPECT_EQ(prefetcher.warmed(), 2);
    EXPECT_EQ(cache.count(), 2);

    // The pictures are those a frame makes itself, under the keys it asks for.
    for (int i : {1, 2}) {
        const Size cover = StillPictures::motionCoverSize(*track.item(i), size);
        const QString key = StillPictures::motionKey(*track.item(i), 1, cover);
        bool made = false;
        const PictureCache::Entry warm = cache.pictureFor(key, cover, [&] {
            made = true;
            return CIImage();
        });
        EXPECT_FALSE(made) << "entry " << i << " was not made ahead";
        PictureCache fresh;
        StillPictures::motionPicture(*track.item(i), 1, 0, size, fresh);
        ASSERT_TRUE(fresh.count() == 1 && warm);
        EXPECT_EQ(warm.bitmap, fresh.pictureFor(key, cover, {}).bitmap) << "entry " << i;
    }
    EXPECT_FALSE(cached(3));
    EXPECT_FALSE(cached(0)) << "the entry being drawn is the render's own";

    // Into the fourth entry: the last one is made; past the end nothing is left to make.
    prefetcher.at(6.5f);
    ASSERT_TRUE(testsupport::waitFor([&] { return prefetcher.warmed() == 3; }));
    EXPECT_TRUE(cached(4));
    prefetcher.at(9.5f);
    prefetcher.at(12.0f);
    QThread::msleep(50);
    EXPECT_EQ(prefetcher.warmed(), 3);
    prefetcher.stop();
    prefetcher.stop();
}

TEST_F(PicturePrefetcherTest, LeavesClipsSlideshowsAndSmallCachesAlone)
{
    // A text slide and a slideshow segment are not cached as motion pictures: nothing is made.
    FixedTrack mixed;
    mixed.append(track.item(0));
    mixed.append(std::shared_ptr<PhotoLineItem>(PhotoLineItem::itemWithText(QStringLiteral("t"))));
    mixed.append(track.item(2), false);
    std::atomic<int> calls{0};
    {
        PicturePrefetcher prefetcher(mixed, size, 1, cache, [&](const PhotoLineItem&) { ++calls; });
        prefetcher.at(0.5f);
        QThread::msleep(100);
    }
    EXPECT_EQ(calls.load(), 0);

    // The cache keeps room for what the renderers hold (three entries) before any ahead.
    const Size cover = makeSize(100, 100);
    // A 100 x 100 picture as the cache counts it, rounded up.
    const std::int64_t entry = 100 * 100 * 4 * 4 / 3 + 1;
    struct Room {
        std::int64_t limit;
        Size cover;
        int ahead;
    };
    for (const Room& r : {Room{0, cover, 0},
                          {3 * entry, cover, 0},
                          {4 * entry, cover, 1},
                          {5 * entry, cover, 2},
                          {100 * entry, cover, 2},
                          {100 * entry, makeSize(0, 0), 0},
                          {100 * entry, makeSize(std::numeric_limits<double>::infinity(), 10), 0}})
        EXPECT_EQ(PicturePrefetcher::aheadFor(r.limit, r.cover), r.ahead) << r.limit << " " << r.cover.width;

    const Size photoCover = StillPictures::motionCoverSize(*track.item(0), size);
    PictureCache small(4 * (std::int64_t(photoCover.width * photoCover.height * 4 * 4 / 3) + 1));
    calls = 0;
    {
        PicturePrefetcher prefetcher(track, size, 1, small, [&](const PhotoLineItem&) { ++calls; });
        prefetcher.at(0.5f);
        ASSERT_TRUE(testsupport::waitFor([&] { return prefetcher.warmed() == 1; }));
        QThread::msleep(50);
    }
    EXPECT_EQ(calls.load(), 1) << "one entry ahead fits next to the three held";
}

TEST_F(PicturePrefetcherTest, StopWhileDecodingFinishesThatDecodeAndStartsNoOther)
{
    std::atomic<int> started{0}, finished{0};
    std::atomic<bool> release{false};
    auto prefetcher = std::make_unique<PicturePrefetcher>(track, size, 1, cache, [&](const PhotoLineItem&) {
        ++started;
        while (!release.load())
            QThread::msleep(1);
        ++finished;
    });
    prefetcher->at(0.5f);
    ASSERT_TRUE(testsupport::waitFor([&] { return started.load() == 1; }));
    // The decode in flight ends a little after the stop was asked for.
    std::thread decodeEnds([&] {
        QThread::msleep(100);
        release = true;
    });
    prefetcher->stop();
    EXPECT_TRUE(release.load()) << "the stop did not wait for the decode in flight";
    EXPECT_EQ(started.load(), 1) << "a decode started after the stop";
    EXPECT_EQ(finished.load(), 1);
    // Nothing after the stop, not even from a render that goes on.
    prefetcher->at(4.5f);
    prefetcher.reset();
    decodeEnds.join();
    EXPECT_EQ(started.load(), 1);
}
