// The entry renderer of the preview player: set-up with the previous entry's last picture, and
// when a slideshow segment is set up anew or only has its pictures refreshed.
#include "LogCapture.h"
#include "PlayerFakes.h"

#include "model/Globals.h"
#include "render/VideoPlayControl.h"

#include <gtest/gtest.h>
#include <limits>

using namespace playerfakes;

namespace {

// The two fakes write their calls to the log and belong to the VideoPlayControl; slide and show
// are plain pointers into it and hold only while it lives. The log is declared first so that it
// outlives the fakes that write to it.
struct VideoPlayControlTest : ::testing::Test {
    fakes::CallLog log;
    FakeSlideRendering* slide = nullptr;
    FakeSlideshowRendering* show = nullptr;
    std::unique_ptr<VideoPlayControl> video;

    void SetUp() override
    {
        auto s = std::make_unique<FakeSlideRendering>(&log);
        auto w = std::make_unique<FakeSlideshowRendering>(&log);
        slide = s.get();
        show = w.get();
        video = std::make_unique<VideoPlayControl>(std::move(s), std::move(w));
        setG_exportSize(makeSize(1280, 720));
        g_isConverting = false;
        g_AutoCrop = true;
    }
    // Puts the two global switches back, so that a test that changes them does not affect the next
    // one.
    void TearDown() override
    {
        g_isConverting = false;
        g_AutoCrop = true;
    }
    // A name without arguments counts the calls whatever their arguments were, as with
    // "show.setupWith" below.
    int count(const QString& call) const { return log.count(call); }
};

TEST_F(VideoPlayControlTest, SingleAfterSingleTakesThePreviousLastPictureAsTheOutgoingOne)
{
    const auto previous = singleEntry(makeSlide(1, 4)); // 5 s long
    const auto current = singleEntry(makeSlide(2, 3));
    video->setDataSource(current, previous, 0.5f);
    // One slide controller serves both entries, so the order matters: it is set up with the
    // previous slide, asked for the picture at that slide's end (1 + 4 = 5 s), and only then set
    // up with the current one. The current slide is also 2 + 3 = 5 s long, which is why both
    // set-ups read alike. The 5 in the last call is the picture taken at 5 s.
    EXPECT_EQ(log.calls(), (QStringList{"slide.clear", "show.clear", "show.keep(0)", "slide.setupWith(5, 1280x720, 0)",
                                        "slide.snapshot(5)", "slide.setupWith(5, 1280x720, 0)",
                                        "slide.setupTransitionBackground(nil, 5)"}));
    EXPECT_EQ(slide->slide, current.photoLineItem);
    log.clear();
    const CIImage picture = video->getImageForTime(1.25f);
    // Once set up, a picture costs a single snapshot and no further set-up.
    EXPECT_EQ(log.calls(), QStringList{"slide.snapshot(1.25)"});
    // The fake marks its pictures by their height, which tells which controller made this one.
    EXPECT_EQ(picture.extent().height, kSlideTag);
}

TEST_F(VideoPlayControlTest, FirstEntryStartsFromNoPicture)
{
    video->setDataSource(singleEntry(makeSlide(1, 4)), {}, 0);
    EXPECT_EQ(count("slide.setupTransitionBackground(nil, nil)"), 1);
    // Without a previous entry there is no last picture to ask for.
    EXPECT_EQ(count("slide.snapshot"), 0);
}

TEST_F(VideoPlayControlTest, SegmentAfterSingleSetsUpTheSegmentAndReleasesTheSlide)
{
    const auto previous = singleEntry(makeSlide(0, 4));
    const auto segment = segmentEntry(makeSegment(1, 3, 3, 3));
    video->setDataSource(segment, previous, 2);
    const QStringList calls = log.calls();
    EXPECT_TRUE(calls.contains("slide.snapshot(4)"));
    EXPECT_TRUE(calls.contains("show.setupWith(2, 0)"));
    // The previous slide has no transition and lasts 4 s, so its picture at 4 s is handed over to
    // the segment.
    EXPECT_EQ(calls.last(), "show.setupTransitionBackground(4)");
    EXPECT_EQ(slide->slide, nullptr) << "the single-slide controller only served the previous picture";
    EXPECT_EQ(show->segment, segment.slideLineItem);
}

TEST_F(VideoPlayControlTest, SetUpFollowsTheGlobals)
{
    // All three globals are changed from the fixture's values before the set-up, since the calls
    // checked below show them as they were at that moment.
    g_isConverting = true;
    g_AutoCrop = false;
    setG_exportSize(makeSize(640, 360));
    video->setDataSource(singleEntry(makeSlide(0, 4)), {}, 0);
    EXPECT_EQ(count("show.keep(1)"), 1);
    EXPECT_EQ(count("slide.setupWith(4, 640x360, 1)"), 1);
}

TEST_F(VideoPlayControlTest, JumpOfEightPerPhotoDurationsSetsTheSegmentUpAgainAndLogsFlush)
{
    // T = 1, P = 2: position p = (u - 1) / 2.
    video->setDataSource(segmentEntry(makeSegment(1, 20, 2, 2)), {}, 1);
    EXPECT_EQ(video->flushRenderTime(), 0);
    struct Case {
        float u;
        bool flush;
    };
    // The rows build on each other. Set up at u = 1, position 0, the segment reaches 7 at 15 and
    // 7.95 at 16.9, still short of 8. At 17 it is (17 - 1) / 2 = 8 and is set up anew, which makes
    // 8 the new base, so 8.25 at 17.5 is no jump. Going back to 0 is a jump of 8 again.
    const Case cases[] = {{15.0f, false}, {16.9f, false}, {17.0f, true}, {17.5f, false}, {1.0f, true}};
    for (const Case& c : cases) {
        LogCapture capture;
        log.clear();
        video->getImageForTime(c.u);
        EXPECT_EQ(count("show.setupWith"), c.flush ? 1 : 0) << "u = " << c.u;
        EXPECT_EQ(capture.contains("flush"), c.flush) << "u = " << c.u;
        // The picture is drawn last, after any new set-up, and at the time asked for.
        EXPECT_EQ(log.calls().last(), "show.snapshot(" + fakes::num(c.u) + ")");
    }
}

TEST_F(VideoPlayControlTest, PicturesAreRefreshedOnceTheTemplateTimeMovesAWholeSecondOrBack)
{
    // No transition, m = 1: the template time is the photo time the controller answers.
    video->setDataSource(segmentEntry(makeSegment(0, 3, 3, 3)), {}, 0);
    double photo = 3.4;
    // Captures the variable by reference, so each row changes the fake's answer just by assigning
    // to it.
    show->photoTime = [&photo](double) { return photo; };
    video->flushImageAtTime(0);
    ASSERT_EQ(video->flushImageTime(), 3);
    struct Case {
        double photoTime;
        bool refresh;
    };
    // The whole second last refreshed is what counts, at first 3 from 3.4. Times of 3.99 and 3.0
    // are still in second 3, 4.0 enters second 4, and 3.9 goes back to 3 and refreshes again.
    const Case cases[] = {{3.4, false}, {3.99, false}, {3.0, false}, {4.0, true}, {4.5, false}, {3.9, true}};
    for (const Case& c : cases) {
        photo = c.photoTime;
        log.clear();
        video->getImageForTime(1);
        EXPECT_EQ(count("show.update"), c.refresh ? 1 : 0) << "photo time " << c.photoTime;
    }
}

TEST_F(VideoPlayControlTest, TemplateTimeIsScaledByTheMetaRatio)
{
    // P = 6 over P0 = 3: m = 2, so photo time 5 is template time 2.5.
    video->setDataSource(segmentEntry(makeSegment(0, 3, 6, 3)), {}, 0);
    show->photoTime = [](double) { return 5.0; };
    video->flushImageAtTime(0);
    // Only the whole second is kept, so 2.5 becomes 2.
    EXPECT_EQ(video->flushImageTime(), 2);
}

TEST_F(VideoPlayControlTest, DegenerateSegmentTimingNeverDividesByZeroNorConvertsNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A per-photo duration of 0 (or not a number) gives position 0; a transition that is not a
    // number counts as none. Positions at u = 5 and then at u = 50.
    struct Case {
        double P, P0, transition;
        int at5, at50;
    };
    // In the last two rows the transition counts as 0, so the positions are 5 / 3 = 1.67 and 50 /
    // 3 = 16.67, kept as 1 and 16. That jump is over 8, so the base moves. The other rows stay at
    // position 0 for both times.
    const Case cases[] = {{0, 3, 1, 0, 0},   {0, 0, 0, 0, 0},    {nan, 3, 0, 0, 0},
                          {inf, 3, 0, 0, 0}, {3, 3, nan, 1, 16}, {3, 3, inf, 1, 16}};
    for (const Case& c : cases) {
        video->setDataSource(segmentEntry(makeSegment(c.transition, 3, c.P, c.P0)), {}, 5);
        EXPECT_EQ(video->flushRenderTime(), c.at5) << "P = " << c.P << " T = " << c.transition;
        EXPECT_GE(video->flushImageTime(), 0);
        // From here the fake answers NaN as photo time, which must end as second 0 and not be
        // converted to an integer.
        show->photoTime = [nan](double) { return nan; };
        video->getImageForTime(50);
        EXPECT_EQ(video->flushRenderTime(), c.at50) << "P = " << c.P << " T = " << c.transition;
        EXPECT_EQ(video->flushImageTime(), 0);
        // Gives the fake a usable clock again for the next row's set-up.
        show->photoTime = [](double st) { return st; };
    }
}

TEST_F(VideoPlayControlTest, WithoutControllersPicturesAreEmpty)
{
    VideoPlayControl bare(nullptr, nullptr);
    // A single slide after a segment, and then a segment alone, so that each missing controller is
    // needed once.
    bare.setDataSource(singleEntry(makeSlide(1, 4)), segmentEntry(makeSegment(1, 2, 3, 3)), 0);
    EXPECT_TRUE(bare.getImageForTime(2).isNull());
    bare.setDataSource(segmentEntry(makeSegment(1, 2, 3, 3)), {}, 0);
    EXPECT_TRUE(bare.getImageForTime(2).isNull());
}

TEST_F(VideoPlayControlTest, ClearDropsTheModels)
{
    auto item = makeSlide(0, 4);
    std::weak_ptr<PhotoLineItem> watch = item;
    // The slide is moved into a temporary entry, which leaves the VideoPlayControl as its only
    // holder after this call.
    video->setDataSource(singleEntry(std::move(item)), {}, 0);
    EXPECT_FALSE(watch.expired());
    video->clear();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(video->getImageForTime(1).isNull());
}

} // namespace
