// The preview player: the clock, frame requests collapsing on the render thread, the end of the
// timeline, the audio players' part, the export's frame source, and lifetime across threads.
#include "PlayerFakes.h"

#include "support/TestSupport.h"
#include "support/fakes/FakeMainWnd.h"

#include "foundation/MonotonicClock.h"
#include "model/Globals.h"
#include "model/OperationThreadQueue.h"
#include "model/items/PhotoLineItemImage.h"
#include "render/PlayControl.h"
#include "render/RenderController.h"

#include <QCoreApplication>
#include <QTest>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <future>
#include <random>

using namespace playerfakes;

namespace {

// Holds the render thread until released, so requests pile up behind it.
class RenderThreadGate {
public:
    // Returns only once the render thread is inside the blocking operation, so whatever the test
    // queues next must wait behind it. Without that wait a request could still run before the gate
    // closes.
    RenderThreadGate()
    {
        // Shared ownership keeps the promise alive for the operation, which may still be inside
        // set_value when this constructor has already returned.
        auto entered = std::make_shared<std::promise<void>>();
        std::future<void> inside = entered->get_future();
        OperationThreadQueue::share()->addOperation([entered, release = release_.get_future().share()] {
            entered->set_value();
            release.wait();
        });
        inside.wait();
    }
    // Opening here frees the render thread on each way out of the scope, so later tests do not
    // find it blocked.
    ~RenderThreadGate() { open(); }
    void open()
    {
        // A promise takes its value once and throws on a second try; the flag lets a test call
        // open() before the destructor does.
        if (!opened_) {
            opened_ = true;
            release_.set_value();
        }
    }

private:
    std::promise<void> release_;
    bool opened_ = false;
};

// The order matters: the render thread first finishes and posts its pictures, then the main thread
// takes them in. Call it on the main thread with no gate closed, or the wait never ends.
void drainRenderThread()
{
    OperationThreadQueue::share()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents(); // the pictures handed back to the main thread
}

// The main window's end-of-timeline rule: pause once the time reaches the length less 0.1 s.
class EndPausingMainWnd : public fakes::FakeMainWnd {
public:
    PlayControl* player = nullptr;
    // The tick is recorded before the pause, so the test still sees the time that caused it. With
    // a length of 20 the limit is 19.9: 19.5 plays on, 20.0 pauses. Timelines shorter than 0.1 s
    // are left out, since their limit would be below zero and the first tick would pause them. The
    // state check keeps a seek on a paused player from pausing it again.
    void flushPlayTime(float seconds) override
    {
        FakeMainWnd::flushPlayTime(seconds);
        if (player && seconds >= 0 && seconds >= videoLength - 0.1f && videoLength >= 0.1f && player->playState() == 1)
            player->pause();
    }
};

// A player over fake renderers that write their calls to the log. The fakes, the player and the
// window hold plain pointers to one another, so the members here must outlive the player and the
// work it has queued.
struct PlayControlTest : ::testing::Test {
    fakes::CallLog log;
    FakePhotoTrack track;
    EndPausingMainWnd mainWnd;
    std::unique_ptr<PlayControl> player;

    void SetUp() override
    {
        // These globals outlive a test, so each one starts from known values.
        setG_exportSize(makeSize(1280, 720));
        g_isConverting = false;
        player = std::make_unique<PlayControl>(std::make_unique<VideoPlayControl>(
            std::make_unique<FakeSlideRendering>(&log), std::make_unique<FakeSlideshowRendering>(&log)));
        // Two single slides of 10 s each: the timeline is 20 s long.
        track.setEntries({singleEntry(makeSlide(0, 10)), singleEntry(makeSlide(0, 10))});
        player->setPhotoLineViewController(&track);
        player->setDelegate(&mainWnd);
        mainWnd.player = player.get();
        mainWnd.videoLength = 20;
    }
    // The player goes first, then the queue is drained while the log, the track and the window
    // still exist, because frames left in the queue belong to this test.
    void TearDown() override
    {
        player.reset();
        drainRenderThread();
    }
};

TEST_F(PlayControlTest, PlayTimeComesFromTheClockWhateverTheTicks)
{
    // The overridden clock moves only through advance(), which makes the times exact. The four
    // uneven steps add up to 2.0 s, so 10 becomes 12 however the ticks fall.
    MonotonicClockOverride clock(100);
    player->seekPlayTime(10);
    player->play();
    EXPECT_EQ(player->playState(), PlayStatePlaying);
    for (double step : {0.01, 0.7, 0.02, 1.27}) {
        clock.advance(step);
        player->playProcess();
    }
    EXPECT_FLOAT_EQ(player->playTime(), 12.0f);
    EXPECT_FLOAT_EQ(mainWnd.lastPlayTime, 12.0f);

    // A seek while playing continues from the new time.
    player->seekPlayTime(3);
    clock.advance(0.5);
    player->playProcess();
    EXPECT_FLOAT_EQ(player->playTime(), 3.5f);

    // Paused, the clock's time no longer counts; playing again goes on from the paused time.
    player->pause();
    EXPECT_EQ(player->playState(), PlayStatePaused);
    EXPECT_FALSE(player->isClockRunning());
    // These 5 s pass while paused and must not count: 3.5 plus the 1 s after play() gives 4.5.
    clock.advance(5);
    player->play();
    clock.advance(1);
    player->playProcess();
    EXPECT_FLOAT_EQ(player->playTime(), 4.5f);
}

TEST_F(PlayControlTest, WithoutDelegateTheTimeIsNotTaken)
{
    player->setDelegate(nullptr);
    player->seekPlayTime(7);
    EXPECT_FLOAT_EQ(player->playTime(), 0.0f);
}

TEST_F(PlayControlTest, QueuedRequestsCollapseToTheNewest)
{
    {
        // The inner scope ends before the drain, which would otherwise wait for a thread the gate
        // still holds. All five requests are queued by then, so one snapshot remains, for time 5,
        // and one picture reaches the window.
        RenderThreadGate gate;
        for (float t : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
            player->flushNewThreadPlayImage(t);
    }
    drainRenderThread();
    EXPECT_EQ(log.count("slide.snapshot"), 1);
    EXPECT_TRUE(log.calls().contains("slide.snapshot(5)"));
    EXPECT_EQ(mainWnd.log.count("flushPlayImage"), 1);
}

TEST_F(PlayControlTest, EachEntryIsSetUpOnceAndAgainAfterClearPlay)
{
    for (float t : {0.5f, 3.0f, 9.0f})
        player->getImageForTime(t);
    EXPECT_EQ(log.count("slide.setupWith"), 1);
    // Into the second entry: the first one's last picture, then the second's set-up.
    const CIImage picture = player->getImageForTime(12);
    // The second entry starts at 10 s, so time 12 is 2 s into it. Crossing over raises the set-up
    // count from 1 to 3: the first entry again for its picture at 10, then the second.
    EXPECT_EQ(timeOfPicture(picture), 2.0);
    EXPECT_TRUE(log.calls().contains("slide.snapshot(10)"));
    EXPECT_TRUE(log.calls().contains("slide.setupTransitionBackground(nil, 10)"));
    EXPECT_EQ(log.count("slide.setupWith"), 3);
    player->getImageForTime(13);
    EXPECT_EQ(log.count("slide.setupWith"), 3);
    // clearPlay makes the player forget both set-ups, so the same time 13 that cost nothing a
    // moment ago now costs two, from 3 to 5.
    player->clearPlay();
    player->getImageForTime(13);
    EXPECT_EQ(log.count("slide.setupWith"), 5);
}

TEST_F(PlayControlTest, NothingPastTheEnd)
{
    EXPECT_TRUE(player->getImageForTime(20.5f).isNull());
    EXPECT_EQ(log.count("slide.setupWith"), 0);
    // No renderers and no track: the request must end in a null picture instead of reaching for
    // either.
    PlayControl unbound(std::make_unique<VideoPlayControl>(nullptr, nullptr));
    EXPECT_TRUE(unbound.getImageForTime(1).isNull());
}

TEST_F(PlayControlTest, PlaybackPausesAtTheEnd)
{
    MonotonicClockOverride clock(50);
    // Unlike the tests above, this one lets the player's own clock tick and waits for the result.
    // The ticks come in real time, but the play time moves only with advance().
    player->seekPlayTime(19);
    player->play();
    clock.advance(0.5);
    ASSERT_TRUE(testsupport::waitFor([&] { return mainWnd.lastPlayTime >= 19.5f; }, 3000));
    EXPECT_EQ(player->playState(), PlayStatePlaying);
    clock.advance(0.5); // 20.0: the main window pauses from inside the clock's tick
    ASSERT_TRUE(testsupport::waitFor([&] { return player->playState() == PlayStatePaused; }, 3000));
    EXPECT_FALSE(player->isClockRunning());
    // Counted right after the pause; the events and the 100 ms that follow give a leftover tick
    // the chance to show itself.
    const int ticks = mainWnd.log.count("flushPlayTime");
    QCoreApplication::processEvents();
    QTest::qWait(100);
    EXPECT_EQ(mainWnd.log.count("flushPlayTime"), ticks) << "no tick after the pause";
    drainRenderThread();
    EXPECT_TRUE(log.calls().contains("slide.snapshot(10)")) << "the last frame of the last entry";
}

TEST_F(PlayControlTest, MutedPlayLeavesTheAudioAloneButSeekStillMovesIt)
{
    FakeMusicTrack music;
    // The sound file does not exist: the test looks only at which item is chosen, not at playback.
    // The item covers 0 to 20 s, so the seek to 2 must land on it.
    music.items.push_back(makeMusicItem("/nonexistent/tone.wav", 0, 20, 0, 5));
    player->setMusicLineViewController(&music);
    player->setAudioMute(true);
    player->play();
    player->playProcess();
    EXPECT_EQ(player->musicPlayControl()->currentMusicItem(), nullptr);
    player->seekPlayTime(2);
    EXPECT_EQ(player->musicPlayControl()->currentMusicItem(), music.items.front());
    player->setAudioMute(false);
    player->pause();
    player->musicPlayControl()->stop();
    player->play();
    EXPECT_EQ(player->musicPlayControl()->currentMusicItem(), music.items.front()) << "unmuted play seeks the tracks";
}

TEST_F(PlayControlTest, ExportFrameIsTheDelegatesCompositeOnTheCallersThread)
{
    // The crop to a height of 0.5 marks the delegate's work: a result of that height has passed
    // through playImage, while its time can still be read from it.
    mainWnd.playImage = [](const CIImage& frame) { return frame.imageByCroppingToRect(CIRect(0, 0, 100000, 0.5)); };
    CIImage result;
    // The export asks for frames on the render thread, so the call is made there. The wait that
    // follows must come before result is read, as the operation writes to it by reference.
    OperationThreadQueue::share()->addOperation([&] { result = player->getVideoImageAtTime(4.25); });
    OperationThreadQueue::share()->waitUntilAllOperationsAreFinished();
    EXPECT_FLOAT_EQ(player->videoConvertedTime(), 4.25f);
    EXPECT_EQ(timeOfPicture(result), 4.25);
    EXPECT_EQ(result.extent().height, 0.5);
}

TEST_F(PlayControlTest, QueuedFrameAfterThePlayerIsGoneDrawsNothing)
{
    auto item = makeSlide(0, 10);
    // The weak pointer does not keep the slide alive, and the track takes over the only strong
    // one. At the end it shows whether the queued frame or the player still holds the slide.
    std::weak_ptr<PhotoLineItem> watch = item;
    track.setEntries({singleEntry(std::move(item))});
    {
        RenderThreadGate gate;
        player->flushNewThreadPlayImage(1);
        // Player and entries go while the frame is still stuck behind the gate, so by the time it
        // runs there is nothing left to draw.
        player.reset();
        track.setEntries({});
    }
    drainRenderThread();
    EXPECT_EQ(log.count("slide.snapshot"), 0);
    EXPECT_EQ(mainWnd.log.count("flushPlayImage"), 0);
    EXPECT_TRUE(watch.expired());
}

TEST_F(PlayControlTest, EditsAndSeeksWhileTheRenderThreadDraws)
{
    // Entries replaced, the player cleared and the time moved on the main thread while frames
    // render: every model the render thread uses stays alive, and the thread checker sees no race.
    std::mt19937 random(3);
    // The fixed seed gives the same seeks on each run; only the interleaving of the threads
    // changes. The periods 7, 11 and 5 share no factor, so replacing, clearing and event handling
    // meet in many combinations.
    std::uniform_real_distribution<float> anyTime(0, 25);
    for (int round = 0; round < 200; ++round) {
        if (round % 7 == 0)
            track.setEntries(
                {singleEntry(makeSlide(1, 5)), segmentEntry(makeSegment(1, 4, 2, 2)), singleEntry(makeSlide(0, 3))});
        if (round % 11 == 0)
            player->clearPlay();
        player->seekPlayTime(anyTime(random));
        if (round % 5 == 0)
            QCoreApplication::processEvents();
    }
    {
        // The last seek is queued behind the gate and the player is destroyed before it can run.
        RenderThreadGate gate;
        player->seekPlayTime(1);
        player.reset();
    }
    drainRenderThread();
    // No value is compared: the test passes by getting here without a crash or a thread checker
    // report.
    SUCCEED();
}

} // namespace

namespace {

// The player over the real renderers and the shipped templates: pictures come out for photos
// and a slideshow segment, also while the main thread edits the records under the render thread.
class PlayControlWithRenderersTest : public ::testing::Test {
protected:
    // One store serves the whole suite, so the templates are loaded once and not for each test.
    static void SetUpTestSuite() { store = new RenderController(); }
    static void TearDownTestSuite()
    {
        delete store;
        store = nullptr;
    }
    void SetUp() override
    {
        // The old pointer is saved before the assertion below. If that fails, GoogleTest skips the
        // test but still runs TearDown, which then has the right value to put back.
        previousStore = g_renderController.exchange(store);
        setG_exportSize(makeSize(320, 180));
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        g_renderController = previousStore;
        setG_exportSize(makeSize(1280, 720));
    }
    // The number chooses both file name and hue, so different photos need different numbers; the
    // segment uses 10 to 12 to stay clear of the single photos 1 and 2. The remainder keeps the
    // hue below 360: number 10 gives 500 % 360 = 140. A photo takes 3 s of motion and 1 s of
    // transition, 4 s in all.
    std::shared_ptr<PhotoLineItem> photo(int i)
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("p%1.png").arg(i));
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 50 % 360, 200, 200));
        image.save(path);
        auto item = PhotoLineItem::itemWithSourceImagePath(path, path);
        item->updateTheInfoDic(store->informationOfQuartzType(1, 0));
        item->updateTheInfoDic(store->informationOfQuartzType(3, 0));
        item->useTransitionOrNot(true);
        item->oTransitionItem()->setDDuration(1);
        item->oMotionItem()->setDDuration(3);
        return item;
    }
    std::shared_ptr<SlideLineItem> segment()
    {
        auto s = std::make_shared<SlideLineItem>();
        s->updateTheInfoDic(store->informationOfQuartzType(0, 0));
        s->updateTheInfoDic(store->informationOfQuartzType(3, 0));
        s->useTransitionOrNot(true);
        s->oTransitionItem()->setDDuration(1);
        for (int i = 0; i < 3; ++i)
            s->addPhotoLineItem(photo(10 + i));
        return s;
    }

    static RenderController* store;
    RenderController* previousStore = nullptr;
    QTemporaryDir dir;
    FakePhotoTrack track;
    fakes::FakeMainWnd mainWnd;
};

RenderController* PlayControlWithRenderersTest::store = nullptr;

TEST_F(PlayControlWithRenderersTest, PicturesOfPhotosAndSegmentAtTheExportSize)
{
    const auto seg = segment();
    track.setEntries({singleEntry(photo(1)), segmentEntry(seg), singleEntry(photo(2))});
    PlayControl player;
    player.setPhotoLineViewController(&track);
    // The two single photos take 4 s each, the segment its own length. The times below therefore
    // fall in the first photo (0.5, 2.0), from 4 s on in the segment, and in the last photo, which
    // fills the final 4 s.
    const double end = 8 + seg->renderDuration();
    for (double t : {0.5, 2.0, 4.5, 5.5, 7.0, end - 3.5, end - 1.0}) {
        const CIImage picture = player.getImageForTime(float(t));
        ASSERT_FALSE(picture.isNull()) << "t = " << t;
        EXPECT_EQ(picture.extent().width, 320) << "t = " << t;
        EXPECT_EQ(picture.extent().height, 180) << "t = " << t;
    }
    EXPECT_TRUE(player.getImageForTime(float(end + 1)).isNull());
}

TEST_F(PlayControlWithRenderersTest, RecordsEditedAndEntriesDroppedWhileFramesRender)
{
    auto first = photo(1);
    const auto seg = segment();
    track.setEntries({singleEntry(first), segmentEntry(seg), singleEntry(photo(2))});
    auto player = std::make_unique<PlayControl>();
    player->setPhotoLineViewController(&track);
    player->setDelegate(&mainWnd);
    for (int round = 0; round < 60; ++round) {
        // The times run from 0 to 12.6 s in steps of 0.9 and start over every 15 rounds, so frames
        // are asked for across entries whose lengths change in the next two lines.
        player->seekPlayTime(float(round % 15) * 0.9f);
        first->oMotionItem()->setDDuration(3 + (round % 3));
        seg->oSlideshowItem()->setDDuration(2 + (round % 2));
        if (round == 30)
            track.setEntries({segmentEntry(segment())}); // the old entries are dropped mid-play
        if (round % 10 == 0)
            player->clearPlay();
        QCoreApplication::processEvents();
    }
    OperationThreadQueue::share()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    // How many requests collapse depends on timing, so the exact number of pictures is open; at
    // least one must have reached the window.
    EXPECT_GT(mainWnd.log.count("flushPlayImage"), 0);
    player.reset();
}

} // namespace
